// Drawing plot contents: the frame, the item tables, and when each is drawn.
#pragma once

#include "toolbox/types.h"

namespace shell {

// Draws the frame of the plot (background, axes, ticks, numbers, labels) into ctx.
void StartPlot(int plot, toolbox::ContextRef ctx);
// Draws entries first .. end-1 of one table into ctx and records tableDrawn.
void DrawFromTable(int plot, int table, int first, int end, toolbox::ContextRef ctx);
// Full drawing into the run's context; afterwards the tables count as consumed.
void DrawWindow(int plot);
// Full repaint in a context of its own; does nothing while another context is open.
void ReDrawWindow(int plot);
// Empties every table of the plot and redraws it (the Clear commands).
void ClearPlot(int plot);
// Incremental drawing into the run's context, at most rate times a second.
void DrawWindowNow(int plot, int rate);

}  // namespace shell
