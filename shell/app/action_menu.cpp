// The Action menu: items 1 to 5 double the model buttons of the Controls window, so a
// button toggles alike from the menu and from the window; item 6 the slider limits.
#include "shell/app/menus.h"
#include "shell/base/limits.h"
#include "shell/controls/controls.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "toolbox/menus.h"

namespace shell {

void DoActionMenu(int item) {
    if (item >= 1 && item <= kModelButtons) {
        button[item] = !button[item];
        Model().ButtonAction();
        // The hook may have changed any button: refresh all five and their marks.
        ShowModelButtons();
        if (myMenus[4])
            for (int k = 1; k <= kModelButtons; ++k)
                toolbox::CheckMenuItem(myMenus[4], static_cast<int16_t>(k), button[k]);
    } else if (item == 6) {
        SlideLimits();
    }
}

}  // namespace shell
