// Handing a file to the desktop: the user's browser or viewer for its type.
#pragma once

#include <string>

namespace toolbox {

// Asks the desktop to show the local file at path in the application the user chose for
// its type (a web browser for an HTML page), through xdg-open or the desktop's portal.
// Returns at once; false when no such application could be started (no launcher, or no
// display), true when the launcher started: what it then does is the desktop's.
bool OpenInDesktop(const std::string& path);

}  // namespace toolbox
