// The menu bar and its commands.
#pragma once

#include "shell/base/desk.h"
#include "shell/base/resource_numbers.h"
#include "toolbox/types.h"

namespace shell {

// Builds the menu bar from the menu resources, adds "Demo Mode" and one item per plot.
void SetUpMenus();
// menuChoice: menu number in the high 16 bits, item in the low 16 bits; 0 does nothing.
void DoMenu(long menuChoice);
// Action menu: items 1-5 toggle model button k; item 6 the slider-limits dialog.
void DoActionMenu(int item);
// The session commands of the File menu, supplied by the application (they gather and
// apply the whole program's state, which no floor of the shell knows). Without them the
// items do nothing and Quit quits at once.
void SetSessionCommands(const SessionCommands& commands);
// True when the program may quit now (no commands, or the user did not cancel).
bool SessionMayQuit();

// The right-click menu of a plot window: the commands that act on that plot.
void DoPlotContextMenu(int plot, toolbox::Point global);
// Plot menu: item 1 Run, 2 run timing, 4 readout, 5 zoom, 7 adjust, 8 DLOG 250, 9 Demo Mode.
void DoPlotMenu(int item);

}  // namespace shell
