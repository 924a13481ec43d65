// The parameter dialog: one row per registry slot, name and value.
#include "shell/controls/parameter_dialog.h"

#include "shell/base/dialog_toolkit.h"
#include "shell/base/limits.h"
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
    for (int i = 0; i < kParameterCount; ++i) {
        SetVarText(dialog, static_cast<int16_t>(2 * i + kFirstName), parameterName[i]);
        SetVarItem(dialog, static_cast<int16_t>(2 * i + kFirstValue), parameter[i]);
    }
    toolbox::SelectDialogItemText(dialog, kFirstValue, 0, 32767);
}

}  // namespace

void DoParameterMenu(int item) {
    if (item != 1) return;
    toolbox::DialogRef dialog = PutUpDialog(kParameterDialog);
    int16_t itemHit = 0;
    for (;;) {
        ShowParameters(dialog);
        do {
            toolbox::ModalDialog(nullptr, &itemHit);
        } while (itemHit < kOK || itemHit > kDefaults);
        toolbox::FlushEvents(toolbox::everyEvent, 0);
        if (itemHit == kOK) {
            for (int i = 0; i < kParameterCount; ++i)
                parameter[i] = GetVarItem(dialog, static_cast<int16_t>(2 * i + kFirstValue));
        }
        if (itemHit != kDefaults) break;
        // The defaults are written to the registry at once, so they hold after a Cancel too.
        Model().SetUpParameters();
    }
    for (int i = 0; i < kSliderCount; ++i) SetSlideValue(i, parameter[i]);
    toolbox::DisposeDialog(dialog);
}

}  // namespace shell
