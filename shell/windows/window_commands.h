// Window commands and arrangement: stacking, tiling, aligning the time plots, the true
// aspect ratio, growing and zooming, and the Window menu.
//
// Every layout is computed afresh from dragRect and CWOffSet: the usable width is
// AW = dragRect.right - dragRect.left - CWOffSet, the usable height AH = dragRect.bottom -
// dragRect.top, and content tops start 13 pixels below dragRect.top.
#pragma once

#include "shell/base/desk.h"
#include "toolbox/types.h"

namespace shell {

// The layout option tightFlag (no gap between stacked/tiled windows) is the desk's.

// Lays out the visible plots one above the other, full usable width.
void StackWindows(bool tight);
// Lays out the visible plots in two columns, the left one holding the extra window.
void TileWindows(bool tight);
// Resizes a plot window so that (height - 15) = (width - 76) * |y range / x range|.
void TrueRatio(int plot);
// Aligns the visible time plots on one left edge and one width, 100 pixels high each.
void AlignWindows();
// After the user resized a window (the window manager does the tracking): geometry and redraw.
void MyGrowWindow(toolbox::WindowRef window, toolbox::Point where);
// The zoom command on a window: towards the usable area or back, then moved to the top left.
void MyZoomWindow(toolbox::WindowRef window, toolbox::Point where, int part);
// The Window menu (menu 133).
void DoWindowMenu(int item);

// The usable width and height of the plot area of the screen.
int UsableWidth();
int UsableHeight();

// Places a window so that its frame (content, window manager's frame and menu bar, the
// top at least the classic 13 pixels) fills x, y, width, height in global pixels.
void PlaceFrame(toolbox::WindowRef w, int x, int y, int width, int height);
// The Window menu's item that brings the Controls window back: after the plot list and a
// separator (SetUpMenus adds both).
int WindowControlsItem();

}  // namespace shell
