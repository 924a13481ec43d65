/*
 * Defines an array of menu references, one per MenuIndex place, initially null.
 */
#include "shell/base/resource_numbers.h"

namespace shell {

toolbox::MenuRef myMenus[kMenuCount] = {};

}  // namespace shell
