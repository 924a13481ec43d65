// The menu bar and its commands.
#pragma once

#include "shell/base/resource_numbers.h"
#include "toolbox/types.h"

namespace shell {

// Builds the menu bar from the menu resources, adds "Demo Mode" and one item per plot.
void SetUpMenus();
// menuChoice: menu number in the high 16 bits, item in the low 16 bits; 0 does nothing.
void DoMenu(long menuChoice);
// Action menu: items 1-5 toggle model button k; item 6 the slider-limits dialog.
void DoActionMenu(int item);
// The right-click menu of a plot window: the commands that act on that plot.
void DoPlotContextMenu(int plot, toolbox::Point global);
// Plot menu: item 1 Run, 2 run timing, 4 readout, 5 zoom, 7 adjust, 8 DLOG 250, 9 Demo Mode.
void DoPlotMenu(int item);

}  // namespace shell
