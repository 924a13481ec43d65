// Plot windows: creation, geometry, placing, showing and hiding.
#pragma once

namespace shell {

// Makes every plot's window and item tables (start-up, once).
void SetUpPlotWindows();
// Derives a plot's pixel geometry from its window size, limits and origin (the only
// writer of plotRect, plotCGRect, xScale, yScale, originH, originV, originCGX, originCGY).
void SetWindowData(int plot);
// Places a plot window at fractions of the usable area ("Bad window reference" when out of range).
void SetWindow(int plot, double left, double top, double width, double height);
void ShowPlot(int plot);
void HidePlot(int plot);
void SelectPlot(int plot);

}  // namespace shell
