// Drawing plot contents: the frame, the item tables, and when each is drawn.
#pragma once

#include "toolbox/types.h"

namespace shell {

struct PlotRecord;

// Draws the frame of the plot (background, axes, ticks, numbers, labels) into ctx, after
// SelectPlotPort.
void StartPlot(int plot, toolbox::ContextRef ctx);
// The frame of a plot record's definition and layout into ctx; touches no other state,
// so the render thread draws with it.
void DrawFrame(const PlotRecord& pd, toolbox::ContextRef ctx);
// Makes the plot's window the current port, with the plot's text size.
void SelectPlotPort(int plot);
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

// The render threads. Between BeginDrawingAside and EndDrawingAside (StartRun and EndRun)
// DrawWindow and DrawWindowNow do their bookkeeping at once and hand the drawing, with a
// copy of the entries it draws, to the render thread of the plot, which draws into the
// plot's port in the order handed over: the same pixels, while the caller goes on.
// Whoever closes a plot's context or draws into its port otherwise first waits
// (WaitForDrawingAside).
void BeginDrawingAside();
void WaitForDrawingAside();  // until everything handed over is drawn
void EndDrawingAside();      // waits, then draws on the caller's thread again
// False keeps every drawing on the caller's thread (for comparisons); returns the old value.
bool UseRenderThread(bool use);

}  // namespace shell
