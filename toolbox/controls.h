// Controls of the Controls window: push buttons and vertical scroll bars.
//
// Drawn by the toolbox with QStyle so they look native, and hit-tested and tracked by the
// toolbox itself, because the shell defines press, track and release precisely.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

namespace toolbox {

// Part codes.
enum : int16_t {
    kControlNoPart = 0,
    kControlButtonPart = 10,  // a push button (also the highlight that shows it pressed)
    kControlUpButtonPart = 20,
    kControlDownButtonPart = 21,
    kControlPageUpPart = 22,
    kControlPageDownPart = 23,
    kControlIndicatorPart = 129,  // the thumb
};

// Called repeatedly while a scroll bar part is held down (TrackControl).
using ControlActionProc = void (*)(ControlRef control, int16_t part);

// Creates a push button at bounds (local) in the window, with a counted-string title.
ControlRef CreatePushButtonControl(WindowRef w, const Rect& bounds, const unsigned char* title);
// Creates a vertical scroll bar: value 0 is the thumb at the top.
ControlRef CreateScrollBarControl(WindowRef w, const Rect& bounds, int16_t value, int16_t minimum,
                                  int16_t maximum, int16_t viewSize, bool liveTracking,
                                  ControlActionProc action);
// Loads control template id of the resource file into the window (nullptr if missing).
ControlRef GetNewControl(int16_t id, WindowRef w);

void ShowControl(ControlRef c);
void HideControl(ControlRef c);
// part 0 shows the control normal, kControlButtonPart pressed, 255 inactive.
void HiliteControl(ControlRef c, int16_t part);
void SetControlTitle(ControlRef c, const unsigned char* title);
void GetControlTitle(ControlRef c, unsigned char* title);
// Values are pinned to minimum..maximum.
void SetControlValue(ControlRef c, int16_t value);
int16_t GetControlValue(ControlRef c);
int16_t GetControlMinimum(ControlRef c);
void SetControlMaximum(ControlRef c, int16_t maximum);
int16_t GetControlMaximum(ControlRef c);
Rect GetControlBounds(ControlRef c);

// The control and part under a local point of the window; kControlNoPart and nullptr if none.
int16_t FindControl(Point local, WindowRef w, ControlRef* control);
// Follows the mouse from a press at local until the button is released: arrows call
// action repeatedly while held; the thumb follows the mouse and its value is set on
// release. Returns the part released in (0 if released outside it).
int16_t TrackControl(ControlRef c, Point local, ControlActionProc action);
// Redraws every control of the window (into its port).
void DrawControls(WindowRef w);

}  // namespace toolbox
