// File helpers of the sweep folder. Files are written with shell::WriteFileAtomic.
#pragma once

#include <string>

#include "shell/base/atomic_file.h"

namespace sweep {

bool ReadFile(const std::string& path, std::string* bytes);
bool MakeDirs(const std::string& path, std::string* error);  // mkdir -p
void RemoveTree(const std::string& path);                    // rm -rf, errors ignored
std::string HostName();

}  // namespace sweep
