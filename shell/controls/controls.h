// The Controls window: the Run/Stop button, five model buttons, four sliders bound to
// parameter[0..3] with their names and values, and the text console (console.h).
#pragma once

#include <cstdint>
#include <string>

#include "shell/base/desk.h"  // the Controls window's handles and flags
#include "shell/base/limits.h"
#include "shell/run/registries.h"  // ToggleModelButton
#include "toolbox/controls.h"
#include "toolbox/events.h"
#include "toolbox/types.h"

namespace shell {

// Line positions of the Controls window's text (names 232, values 248, console from 460)
// were laid out for a screen whose usable area starts 32 pixels down. The window is placed
// and sized from dragRect, so the text is shifted by the same amount to stay where the
// layout puts it (names and values under the sliders, console under the buttons).
int ControlTextV(int linePosition);

// Text centred on h in the Controls window's context (controlCtx; nothing is drawn while
// it is closed), at y = dragRect.bottom - 15 - v.
void CGControlCenterChars(int h, int v, const unsigned char* text);
void CGControlCenterNums(int h, int v, double value);

// Creates the window and its controls (start-up, last step of Initialize).
void SetUpControls();
// Puts value on the slider (thumb pinned to the range) and shows and stores it in parameter[slider].
void SetSlideValue(int slider, double value);
// The value the slider's position stands for.
double GetSlideValue(int slider);
// Stores value in parameter[slider] and redraws the four values.
void DrawSlideValue(int slider, double value);
// Tracks a click on a slider part and applies it; returns the slider's new value.
double DoSlide(toolbox::ControlRef control, int16_t part, toolbox::Point where);
// Tracking routine of the sliders' arrows.
void ScrollControl(toolbox::ControlRef control, int16_t part);
// The slider-limits dialog (DLOG 132).
void SlideLimits();
// The title: "Controls", or "Controls — lesson1" with a session open. Either way the seed
// stands on its own line at the bottom of the window.
void ShowSessionInTitle(const std::string& name);
// Shows model buttons 1 to 5 as button[k] says: title buttonOnName/buttonOffName, pressed or normal.
void ShowModelButtons();
// The Run button shows the state of a run: pressed and "Stop" while it goes (none yet:
// nothing).
void ShowRunButton(bool running);
// ShowModelButtons and the Action menu's marks of the five buttons.
void ShowButtonsAndMarks();
// Repaints the Controls window after an update event: the controls, the slider names and
// values. The console is left as it is (it keeps no copy of its text).
void UpdateControlWindow();

// A click in the Controls window (between runs from the event loop, during runs from DidControls).
void DoControlWindow(toolbox::EventRecord* event);
// Per-step poll: true when the user asks to stop the run.
bool StopButton();
// Per-step poll: true when a click in the Controls window was handled.
bool DidControls();

}  // namespace shell
