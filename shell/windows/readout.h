// Looking into a plot without the adjust dialog: the point readout, the rubber-band
// zoom, quick adjustment by Shift/Option clicks near an axis, the mouse-wheel zoom and
// the middle-button pan.
//
// The readout, the zoom and the pan run their own mouse loops on the main thread and
// return only when the interaction is over. Every change goes to the plot's limits,
// origin values and tick spacings, followed by SetWindowData and ReDrawWindow.
#pragma once

#include <functional>

#include "toolbox/events.h"
#include "toolbox/types.h"

namespace shell {

// Text in the current port at window pixel (h, v): v is the baseline; widths in the
// port's font (the readout's strip).
void DrawChars(int h, int v, const unsigned char* text);
void DrawNums(int h, int v, double value);

// Shows the data x and y under the mouse in a strip at the window edge away from the x
// axis until a press (or Escape); then repaints the plot and discards pending events.
void FindPoint(int plot);
// Waits for a press in the window, tracks a rubber band, shows the dragged rectangle as
// the limits while the readout runs (only for a drag to the right and down), then puts
// the whole record back as it was.
void ZoomIn(int plot);
// A click (or double click) in a plot window: with Shift near an axis, shift its range
// by one tick; with Option, halve or double it. Returns at once without a modifier or
// when the window is not a plot.
void QuickAdjust(toolbox::WindowRef window, toolbox::EventRecord* event);

// One step each; they end with SetWindowData, ReDrawWindow and FlushEvents. The caller
// has checked the plot number. A step that would make the limits meet or overflow is
// refused (the record stays as it was).
void MoveUp(int plot);     // shows lower y values: limits and yOrigin minus yTickSpacing
void MoveDown(int plot);   // shows higher y values
void MoveLeft(int plot);   // shows higher x values: limits and xOrigin plus xTickSpacing
void MoveRight(int plot);  // shows lower x values
void yExpand(int plot);    // y range halved around yOrigin, tick halved
void yContract(int plot);  // y range doubled around yOrigin, tick doubled
void xExpand(int plot);
void xContract(int plot);

// Mouse wheel over a shown plot, between runs: local is the pointer in the window's
// local pixels, delta the wheel turn in 1/8 degree (120 a notch, positive away from the
// user). Each notch away scales both ranges by 0.8 around the data point under the
// pointer, each notch towards by 1 / 0.8. Tick spacings are doubled or halved so that
// each axis keeps 2 to 20 ticks when it leaves that band. An origin value that leaves
// the range goes, as after a move, towards topLimit (rightLimit), onto the nearest tick
// of its lattice inside the range, so that tick numbers stay round.
void WheelZoom(int plot, toolbox::Point local, int delta);
// Middle-button drag in a shown plot, between runs, started at startLocal (local
// pixels): the picture follows the mouse until the middle button is released; Escape
// puts the limits back. Limits and origin values move together, as in the Move routines.
void PanDrag(int plot, toolbox::Point startLocal);

// Test support: called once on every pass of the readout, zoom and pan loops, after the
// pass has taken its event and before it samples the mouse, so that a test can script
// the mouse, probe the port and end the loop. An empty function removes it.
void SetInteractionPassHook(std::function<void()> hook);

}  // namespace shell
