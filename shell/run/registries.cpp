/*
 * Range-checked setters fill the session's parameter, button and slider tables; a refused index
 * raises a warning and leaves the tables as they were. The free functions forward to the
 * application session, so code driving another session calls the members on it.
 */
#include "shell/run/registries.h"

#include <cstring>

#include "alerts/alerts.h"
#include "shell/base/front_end.h"
#include "shell/run/hooks.h"

namespace shell {

void Session::SetParameter(int index, const char* name, double value) {
    // The cast turns a negative index into a huge one (-1 becomes 4294967295 with 32-bit ints), so
    // one comparison refuses both ends.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kParameterCount)) {
        WarningAlert("Parameter doesn't exist");
        return;
    }
    TextCopy(name, parameterName[index]);
    parameter[index] = value;
}

void Session::SetButton(int position, bool state, const char* offTitle, const char* onTitle) {
    if (position < 1 || position > kModelButtons) {
        WarningAlert("Improper Button reference");
        return;
    }
    button[position] = state;
    TextCopy(offTitle, buttonOffName[position]);
    TextCopy(onTitle, buttonOnName[position]);
}

void Session::SetSlideLimits(int slider, double low, double high) {
    if (slider < 0 || slider >= kSliderCount) {
        WarningAlert("Button doesn't exist");
        return;
    }
    slideMin[slider] = low;
    slideMax[slider] = high;
}

void Session::ClearRegistries() {
    for (int i = 1; i <= 4; ++i) SetButton(i, false, "", "");
    SetButton(5, false, "Parameters", "Parameters");
    for (int i = 0; i < kParameterCount; ++i) {
        // A zero first element empties the name; the old text after it stays in the array.
        parameterName[i][0] = 0;
        parameter[i] = 0;
    }
    for (int i = 0; i < kSliderCount; ++i) {
        slideMin[i] = 0;
        slideMax[i] = 1;
    }
}

void SetParameter(int index, const char* name, double value) {
    AppSession().SetParameter(index, name, value);
}
void SetButton(int position, bool state, const char* offTitle, const char* onTitle) {
    AppSession().SetButton(position, state, offTitle, onTitle);
}
void SetSlideLimits(int slider, double low, double high) {
    AppSession().SetSlideLimits(slider, low, high);
}
void ClearRegistries() { AppSession().ClearRegistries(); }

void ToggleModelButton(int k) {
    Session& app = AppSession();
    app.button[k] = !app.button[k];
    // Called after the flip, so the hook reads the new state; with no model registered, Model()
    // does nothing and the flip still shows.
    Model().ButtonAction(AppSession());
    app.Front().ShowButtons();  // the hook may have changed any button
}

}  // namespace shell
