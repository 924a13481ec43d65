// The Action menu: items 1 to 5 double the model buttons of the Controls window, so a
// button toggles alike from the menu and from the window; item 6 the slider limits.
#include "shell/app/menus.h"
#include "shell/base/limits.h"
#include "shell/controls/controls.h"

namespace shell {

void DoActionMenu(int item) {
    if (item >= 1 && item <= kModelButtons)
        ToggleModelButton(item);
    else if (item == kActionSlideLimits)
        SlideLimits();
}

}  // namespace shell
