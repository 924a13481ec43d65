// The built-in help: the information dialog (129), the topics dialog (128) with its
// eight topic pages (251 to 258), and the plot notes (250). Each page closes with item 1.
#pragma once

namespace shell {

// Information menu item 1: what the program is and does, at a glance (dialog 129).
void DoInformationDialog();
// Information menu item 2: the topics dialog. Items 2 to 9 open pages 251 to 258; closing
// a page comes back to the topics; item 1 closes the topics.
void DoTopicsDialog();
// Plot menu item 8: notes on the plots and on reading them (dialog 250).
void DoNotesDialog();

}  // namespace shell
