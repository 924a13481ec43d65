#include "shell/base/screen.h"

namespace shell {

toolbox::Rect dragRect;

}  // namespace shell
