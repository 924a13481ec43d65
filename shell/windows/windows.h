// Plot windows: creation, geometry, placing, showing and hiding.
#pragma once

#include <cstdint>

#include "shell/plot/frame.h"  // ComputeWindowData
#include "toolbox/types.h"

namespace shell {

struct PlotRecord;

// Minimum content size of a plot window.
inline constexpr int16_t kMinPlotWidth = 75;
inline constexpr int16_t kMinPlotHeight = 50;

// Makes every plot's window and item tables (start-up, once).
void SetUpPlotWindows();
// Derives a plot's pixel geometry from its window size, limits and origin (the only
// writer of plotRect, plotCGRect, xScale, yScale, originH, originV, originCGX, originCGY).
void SetWindowData(int plot);
// Its arithmetic for a content of width x height pixels without a window:
// ComputeWindowData (shell/plot/frame.h).
// Places a plot window at fractions of the usable area ("Bad window reference" when out of range).
void SetWindow(int plot, double left, double top, double width, double height);
// The window that the commands on the front plot act on: the front window, except that
// with the Controls window in front (its menus are in reach there) it is the plot window
// nearest the front behind it, when one is shown.
toolbox::WindowRef PlotCommandWindow();
void ShowPlot(int plot);
void HidePlot(int plot);

}  // namespace shell
