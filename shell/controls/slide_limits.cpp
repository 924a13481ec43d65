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
    Session& app = AppSession();
    for (int i = 0; i < kSliderCount; ++i) {
        if (toolbox::GetDialogItemKind(dialog, kHeadings[i]) != toolbox::kStaticTextDialogItem)
            continue;
        if (app.parameterName[i][0] > 0) SetVarText(dialog, kHeadings[i], app.parameterName[i]);
    }
}

// What a field of slider i is called in a warning: "Maximum of c", "Value of Slider 2".
std::string FieldName(const char* what, int i) {
    Session& app = AppSession();
    const std::string slider = app.parameterName[i][0] > 0 ? PToString(app.parameterName[i])
                                                           : "Slider " + std::to_string(i + 1);
    return std::string(what) + " of " + slider;
}

// The four sliders' maximum, value and minimum, as the dialog shows them or the registries
// hold them.
struct Limits {
    double max[kSliderCount], value[kSliderCount], min[kSliderCount];
};

Limits Stored() {
    Session& app = AppSession();
    Limits l;
    for (int i = 0; i < kSliderCount; ++i) {
        l.max[i] = app.slideMax[i];
        l.value[i] = app.parameter[i];
        l.min[i] = app.slideMin[i];
    }
    return l;
}

void Store(const Limits& l) {
    Session& app = AppSession();
    for (int i = 0; i < kSliderCount; ++i) {
        app.slideMax[i] = l.max[i];
        app.parameter[i] = l.value[i];
        app.slideMin[i] = l.min[i];
    }
}

void ShowLimits(toolbox::DialogRef dialog, const Limits& l, int16_t select) {
    for (int i = 0; i < kSliderCount; ++i) {
        SetVarItem(dialog, kItems[i].max, l.max[i]);
        SetVarItem(dialog, kItems[i].value, l.value[i]);
        SetVarItem(dialog, kItems[i].min, l.min[i]);
    }
    toolbox::SelectDialogItemText(dialog, select, 0, 32767);
}

// Reads every limit and value of the dialog; a field without a number warns naming it and
// is selected, and false is returned.
bool ReadLimits(toolbox::DialogRef dialog, Limits* l) {
    for (int i = 0; i < kSliderCount; ++i) {
        if (!GetNumberField(dialog, kItems[i].max, FieldName("Maximum", i).c_str(), &l->max[i]) ||
            !GetNumberField(dialog, kItems[i].value, FieldName("Value", i).c_str(), &l->value[i]) ||
            !GetNumberField(dialog, kItems[i].min, FieldName("Minimum", i).c_str(), &l->min[i]))
            return false;
    }
    return true;
}

// A slider whose ends are equal has no scale: warns and gives the field to correct (the
// slider's maximum), or 0 when every slider has a scale.
int16_t CheckLimits(const Limits& l) {
    for (int i = 0; i < kSliderCount; ++i) {
        if (l.max[i] == l.min[i]) {
            WarningAlert("Max and Min on slide cannot be equal");
            return kItems[i].max;
        }
    }
    return 0;
}

// A value beyond its slider's ends would leave the thumb pinned at an end while the label
// shows another number: warns and gives the value to correct, or 0 when all lie within.
int16_t CheckValues(const Limits& l) {
    for (int i = 0; i < kSliderCount; ++i) {
        const double low = l.min[i] < l.max[i] ? l.min[i] : l.max[i];
        const double high = l.min[i] < l.max[i] ? l.max[i] : l.min[i];
        if (l.value[i] < low || l.value[i] > high) {
            WarningAlert((FieldName("Value", i) + " must lie between Min and Max").c_str());
            return kItems[i].value;
        }
    }
    return 0;
}

}  // namespace

void SlideLimits() {
    // Cancel, Escape and the close box leave every limit and value as they were when the
    // dialog opened, whatever Default showed meanwhile; OK keeps only values that pass.
    const Limits opened = Stored();
    toolbox::DialogRef dialog = PutUpDialog(kSlideLimitsDialog);
    NameColumns(dialog);
    ShowLimits(dialog, opened, kItems[0].max);
    Limits shown = opened;
    int16_t itemHit = 0;
    for (;;) {
        do { toolbox::ModalDialog(nullptr, &itemHit); } while (itemHit > kDefault || itemHit < kOK);
        toolbox::FlushEvents(toolbox::everyEvent, 0);
        if (itemHit == kCancel) {
            Store(opened);
            break;
        }
        if (itemHit == kDefault) {
            Model().SetUpSlideLimits(AppSession());
            shown = Stored();
            Store(opened);
            const int16_t bad = CheckLimits(shown);
            ShowLimits(dialog, shown, bad ? bad : kItems[0].max);
            continue;
        }
        Limits typed;
        if (!ReadLimits(dialog, &typed)) continue;  // the dialog goes on with what was typed
        int16_t bad = CheckLimits(typed);
        if (!bad) bad = CheckValues(typed);
        if (bad) {
            toolbox::SelectDialogItemText(dialog, bad, 0, 32767);
            continue;
        }
        Store(typed);
        break;
    }
    toolbox::DisposeDialog(dialog);
    for (int i = 0; i < kSliderCount; ++i) SetSlideValue(i, AppSession().parameter[i]);
}

}  // namespace shell
