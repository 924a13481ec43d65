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

void TextCopy(const char* text, unsigned char* dest) {
    Str255 scratch;
    size_t n = text ? std::strlen(text) : 0;
    if (n > static_cast<size_t>(kPStringMax)) n = kPStringMax;
    scratch[0] = static_cast<unsigned char>(n);
    if (n) std::memcpy(scratch + 1, text, n);
    StrCopy(scratch, dest);
}

void StrCopy(const unsigned char* source, unsigned char* dest) {
    std::memmove(dest, source, static_cast<size_t>(source[0]) + 1);
}

std::string PToString(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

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
