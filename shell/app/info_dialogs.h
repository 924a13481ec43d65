// The built-in help: the information dialog (129), the topics dialog (128) with its
// eight topic pages (251 to 258), the plot notes (250), and the installed user manual. Each page closes with item 1.
#pragma once

namespace shell {

// Information menu item 1: what the program is and does, at a glance (dialog 129).
void DoInformationDialog();
// Information menu item 2: the topics dialog. Items 2 to 9 open pages 251 to 258; closing
// a page comes back to the topics; item 1 closes the topics.
void DoTopicsDialog();
// Information menu item 3: the user manual's first page in the desktop's browser, or the
// topics dialog when the manual is not installed or no browser can be started (said on
// standard error, with where the manual was looked for).
void DoUserManual();
// Plot menu item 8: notes on the plots and on reading them (dialog 250).
void DoNotesDialog();

}  // namespace shell
