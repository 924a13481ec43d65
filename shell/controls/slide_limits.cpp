// The slider-limits dialog: maximum, value and minimum of each of the four sliders.
#include "alerts/alerts.h"
#include "shell/base/dialog_toolkit.h"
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

}  // namespace

void SlideLimits() {
    toolbox::DialogRef dialog = PutUpDialog(kSlideLimitsDialog);
    NameColumns(dialog);
    int16_t select = 5;
    int16_t itemHit = 0;
    for (;;) {
        for (int i = 0; i < kSliderCount; ++i) {
            SetVarItem(dialog, kItems[i].max, slideMax[i]);
            SetVarItem(dialog, kItems[i].value, parameter[i]);
            SetVarItem(dialog, kItems[i].min, slideMin[i]);
        }
        toolbox::SelectDialogItemText(dialog, select, 0, 32767);
        do { toolbox::ModalDialog(nullptr, &itemHit); } while (itemHit > kDefault || itemHit < kOK);
        toolbox::FlushEvents(toolbox::everyEvent, 0);

        if (itemHit == kOK) {
            for (int i = 0; i < kSliderCount; ++i) {
                slideMax[i] = GetVarItem(dialog, kItems[i].max);
                parameter[i] = GetVarItem(dialog, kItems[i].value);
                slideMin[i] = GetVarItem(dialog, kItems[i].min);
            }
        } else if (itemHit == kDefault) {
            Model().SetUpSlideLimits();
        }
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
