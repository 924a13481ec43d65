#include "shell/run/registries.h"

#include <cstring>

#include "alerts/alerts.h"

namespace shell {

double parameter[kParameterCount];
Str255 parameterName[kParameterCount];
bool button[kModelButtons + 1];
Str255 buttonOffName[kModelButtons + 1];
Str255 buttonOnName[kModelButtons + 1];
double slideMin[kSliderCount];
double slideMax[kSliderCount];
double slideSteps[kSliderCount];

void SetParameter(int index, const char* name, double value) {
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kParameterCount)) {
        WarningAlert("Parameter doesn't exist");
        return;
    }
    TextCopy(name, parameterName[index]);
    parameter[index] = value;
}

void SetButton(int position, bool state, const char* offTitle, const char* onTitle) {
    if (position < 1 || position > kModelButtons) {
        WarningAlert("Improper Button reference");
        return;
    }
    button[position] = state;
    TextCopy(offTitle, buttonOffName[position]);
    TextCopy(onTitle, buttonOnName[position]);
}

void SetSlideLimits(int slider, double low, double high) {
    if (slider < 0 || slider >= kSliderCount) {
        WarningAlert("Button doesn't exist");
        return;
    }
    slideMin[slider] = low;
    slideMax[slider] = high;
}

void ClearRegistries() {
    for (int i = 1; i <= 4; ++i) SetButton(i, false, "", "");
    SetButton(5, false, "Parameters", "Parameters");
    for (int i = 0; i < kParameterCount; ++i) {
        parameterName[i][0] = 0;
        parameter[i] = 0;
    }
    for (int i = 0; i < kSliderCount; ++i) {
        slideMin[i] = 0;
        slideMax[i] = 1;
    }
}

}  // namespace shell
