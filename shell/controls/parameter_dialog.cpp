// The parameter dialog: one row per registry slot, name and value.
#include "shell/controls/parameter_dialog.h"

#include <string>

#include "shell/base/dialog_toolkit.h"
#include "shell/base/limits.h"
#include "shell/base/pstring.h"
#include "shell/base/resource_numbers.h"
#include "shell/controls/controls.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"

namespace shell {
namespace {

enum : int16_t { kOK = 1, kCancel = 2, kDefaults = 3, kFirstName = 4, kFirstValue = 5 };

void ShowParameters(toolbox::DialogRef dialog) {
    Session& app = AppSession();
    for (int i = 0; i < kParameterCount; ++i) {
        SetVarText(dialog, static_cast<int16_t>(2 * i + kFirstName), app.parameterName[i]);
        SetVarItem(dialog, static_cast<int16_t>(2 * i + kFirstValue), app.parameter[i]);
    }
    toolbox::SelectDialogItemText(dialog, kFirstValue, 0, 32767);
}

// Takes every value of the dialog, or none: a field without a number warns naming its
// parameter and is selected.
bool ReadParameters(toolbox::DialogRef dialog) {
    Session& app = AppSession();
    double values[kParameterCount];
    for (int i = 0; i < kParameterCount; ++i) {
        const std::string name = app.parameterName[i][0] > 0 ? PToString(app.parameterName[i])
                                                             : "Parameter " + std::to_string(i + 1);
        if (!GetNumberField(dialog, static_cast<int16_t>(2 * i + kFirstValue), name.c_str(),
                            &values[i]))
            return false;
    }
    for (int i = 0; i < kParameterCount; ++i) app.parameter[i] = values[i];
    return true;
}

}  // namespace

void DoParameterMenu(int item) {
    if (item != 1) return;
    toolbox::DialogRef dialog = PutUpDialog(kParameterDialog);
    int16_t itemHit = 0;
    bool show = true;
    for (;;) {
        if (show) ShowParameters(dialog);
        show = true;
        do {
            toolbox::ModalDialog(nullptr, &itemHit);
        } while (itemHit < kOK || itemHit > kDefaults);
        toolbox::FlushEvents(toolbox::everyEvent, 0);
        if (itemHit == kOK && !ReadParameters(dialog)) {
            show = false;  // the dialog goes on with what was typed
            continue;
        }
        if (itemHit != kDefaults) break;
        // The defaults are written to the registry at once, so they hold after a Cancel too.
        Model().SetUpParameters(AppSession());
    }
    for (int i = 0; i < kSliderCount; ++i) SetSlideValue(i, AppSession().parameter[i]);
    toolbox::DisposeDialog(dialog);
}

}  // namespace shell
