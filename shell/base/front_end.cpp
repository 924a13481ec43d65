#include "shell/base/front_end.h"

namespace shell {
namespace {

FrontEnd headless;
FrontEnd* installed = &headless;

}  // namespace

FrontEnd& Front() { return *installed; }

void SetFrontEnd(FrontEnd* front) { installed = front ? front : &headless; }

}  // namespace shell
