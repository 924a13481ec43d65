// File helpers of the sweep folder.
#pragma once

#include <string>
#include <string_view>

namespace sweep {

// Writes bytes to a scratch file beside path, fsyncs and renames it over path; on failure
// the old file is intact, no scratch file is left and *error says why.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error);

bool ReadFile(const std::string& path, std::string* bytes);
bool MakeDirs(const std::string& path, std::string* error);  // mkdir -p
void RemoveTree(const std::string& path);                    // rm -rf, errors ignored
std::string HostName();

}  // namespace sweep
