// The plot adjust dialog (dialog 130): one plot's limits, origin, ticks, labels, title,
// font size and time-axis switch, or the model's own definition.
#pragma once

namespace shell {

// Runs the dialog for the plot ("Bad reference to plot", fatal, when out of range). Apply
// takes the values and shows the dialog again, with the offending field selected, until
// the definition is drawable; then the window is retitled in place (title and Window
// menu item) and repainted. Cancel takes no field values, but what the time-axis box and
// Defaults changed stays in the record.
void PlotAdjust(int plot);

// After a plot's title changed: the window's title and its Window menu item (which keeps
// its place, enabled exactly while the plot is hidden).
void RetitlePlot(int plot);

}  // namespace shell
