// The desktop program's front end: the core's calls (shell/base/front_end.h) carried out
// on the windows, the plot engine and the Controls window.
#pragma once

namespace shell {

// Installs the desktop front end and makes the plot engine the application session's
// plot sink. Initialize calls it first; so may a test that draws without starting up.
void UseDesktopFrontEnd();

}  // namespace shell
