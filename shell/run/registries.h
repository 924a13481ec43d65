// The registries through which the user steers the model without the shell knowing
// what the values mean: 40 named parameters, five two-state buttons, four sliders.
// The model declares them at start-up (SetParameter, SetButton, SetSlideLimits) and
// reads parameter[] and button[] directly while it runs.
#pragma once

#include "shell/base/limits.h"
#include "shell/base/pstring.h"

namespace shell {

extern double parameter[kParameterCount];        // values, index 0 to 39
extern Str255 parameterName[kParameterCount];    // names, same index
extern bool button[kModelButtons + 1];           // state of buttons 1 to 5 (true = on); [0] unused
extern Str255 buttonOffName[kModelButtons + 1];  // title while off, entries 1 to 5
extern Str255 buttonOnName[kModelButtons + 1];   // title while on, entries 1 to 5
extern double slideMin[kSliderCount];            // value at the low end of each slider
extern double slideMax[kSliderCount];            // value at the high end of each slider
extern double
    slideSteps[kSliderCount];  // control steps end to end (100, set by the Controls window)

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

}  // namespace shell
