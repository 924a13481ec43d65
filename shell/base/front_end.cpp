#include "shell/base/front_end.h"

namespace shell {

FrontEnd& HeadlessFrontEnd() {
    static FrontEnd headless;  // stateless: its calls do nothing
    return headless;
}

}  // namespace shell
