#include "shell/app/screen.h"

namespace shell {

toolbox::Rect dragRect;

}  // namespace shell
