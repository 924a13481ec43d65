// The slider-limits dialog: maximum, value and minimum of each of the four sliders.
#include <string>

#include "alerts/alerts.h"
#include "shell/base/dialog_toolkit.h"
#include "shell/base/pstring.h"
#include "shell/base/resource_numbers.h"
#include "shell/controls/controls.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"

namespace shell {
namespace {

enum : int16_t { kOK = 1, kCancel = 2, kDefault = 3 };

// Items of slider i: maximum, value, minimum.
struct SliderItems {
    int16_t max, value, min;
};
constexpr SliderItems kItems[kSliderCount] = {{5, 7, 9}, {12, 13, 14}, {15, 16, 17}, {18, 19, 20}};
// Static column headings of the layout; they name each slider's parameter.
constexpr int16_t kHeadings[kSliderCount] = {10, 11, 21, 22};

void NameColumns(toolbox::DialogRef dialog) {
    for (int i = 0; i < kSliderCount; ++i) {
        if (toolbox::GetDialogItemKind(dialog, kHeadings[i]) != toolbox::kStaticTextDialogItem)
            continue;
        if (parameterName[i][0] > 0) SetVarText(dialog, kHeadings[i], parameterName[i]);
    }
}

// What a field of slider i is called in a warning: "Maximum of c", "Value of Slider 2".
std::string FieldName(const char* what, int i) {
    const std::string slider =
        parameterName[i][0] > 0 ? PToString(parameterName[i]) : "Slider " + std::to_string(i + 1);
    return std::string(what) + " of " + slider;
}

// Takes every limit and value of the dialog, or none: a field without a number warns
// naming it and is selected.
bool ReadLimits(toolbox::DialogRef dialog) {
    double max[kSliderCount], value[kSliderCount], min[kSliderCount];
    for (int i = 0; i < kSliderCount; ++i) {
        if (!GetNumberField(dialog, kItems[i].max, FieldName("Maximum", i).c_str(), &max[i]) ||
            !GetNumberField(dialog, kItems[i].value, FieldName("Value", i).c_str(), &value[i]) ||
            !GetNumberField(dialog, kItems[i].min, FieldName("Minimum", i).c_str(), &min[i]))
            return false;
    }
    for (int i = 0; i < kSliderCount; ++i) {
        slideMax[i] = max[i];
        parameter[i] = value[i];
        slideMin[i] = min[i];
    }
    return true;
}

}  // namespace

void SlideLimits() {
    toolbox::DialogRef dialog = PutUpDialog(kSlideLimitsDialog);
    NameColumns(dialog);
    int16_t select = 5;
    int16_t itemHit = 0;
    bool show = true;
    for (;;) {
        if (show) {
            for (int i = 0; i < kSliderCount; ++i) {
                SetVarItem(dialog, kItems[i].max, slideMax[i]);
                SetVarItem(dialog, kItems[i].value, parameter[i]);
                SetVarItem(dialog, kItems[i].min, slideMin[i]);
            }
            toolbox::SelectDialogItemText(dialog, select, 0, 32767);
        }
        show = true;
        do { toolbox::ModalDialog(nullptr, &itemHit); } while (itemHit > kDefault || itemHit < kOK);
        toolbox::FlushEvents(toolbox::everyEvent, 0);

        if (itemHit == kOK && !ReadLimits(dialog)) {
            show = false;  // the dialog goes on with what was typed
            continue;
        }
        if (itemHit == kDefault) { Model().SetUpSlideLimits(); }
        // A slider whose ends are equal has no scale: the dialog cannot be left so.
        bool equal = false;
        for (int i = 0; i < kSliderCount && !equal; ++i) {
            if (slideMax[i] == slideMin[i]) {
                WarningAlert("Max and Min on slide cannot be equal");
                select = i == 0 ? 5 : 11;
                equal = true;
            }
        }
        if (equal || itemHit == kDefault) continue;
        break;
    }
    toolbox::DisposeDialog(dialog);
    for (int i = 0; i < kSliderCount; ++i) SetSlideValue(i, parameter[i]);
}

}  // namespace shell
