#include "shell/app/menus.h"

namespace shell {

toolbox::MenuRef myMenus[7] = {};

}  // namespace shell
