#include "shell/base/desk.h"

namespace shell {

Desk& AppDesk() {
    static Desk* desk = new Desk;  // lives as long as the program
    return *desk;
}

}  // namespace shell
