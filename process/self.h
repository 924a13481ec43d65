// The running program itself.
#pragma once

#include <string>

namespace process {

// The absolute path of the running executable (symbolic links resolved); empty when the
// system does not say. The programs find what they ship with beside it.
std::string ProgramPath();

}  // namespace process
