// The registries through which the user steers the model without the shell knowing
// what the values mean: 40 named parameters, five two-state buttons, four sliders.
// The model declares them at start-up (SetParameter, SetButton, SetSlideLimits) and
// reads its session's parameter[] and button[] while it runs.
#pragma once

#include "shell/base/limits.h"
#include "shell/base/pstring.h"
#include "shell/run/session.h"

namespace shell {

// The application session's declarations (Session::SetParameter and the others).
// Declares parameter index (0 to 39) with its name and value; outside: "Parameter doesn't exist".
void SetParameter(int index, const char* name, double value);
// Declares button position (1 to 5); outside: "Improper Button reference". Does not touch the control.
void SetButton(int position, bool state, const char* offTitle, const char* onTitle);
// Sets slider (0 to 3) limits; outside: "Button doesn't exist". Does not move the slider.
void SetSlideLimits(int slider, double low, double high);

// Clears the registries as start-up does before the model declares anything: buttons
// 1 to 4 off and untitled, button 5 off titled "Parameters", 40 empty names and zeros,
// every slider 0 to 1.
void ClearRegistries();

// Model button k (1 to 5) pressed, from the Controls window, the Action menu or an option:
// flips button[k], calls the model's ButtonAction and has the front end show all five
// buttons and their Action-menu marks.
void ToggleModelButton(int k);

}  // namespace shell
