/*
 * Finds the running executable through the kernel's /proc/self/exe link, reporting failure without
 * an exception.
 */
#include "process/self.h"

#include <filesystem>

namespace process {

std::string ProgramPath() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

}  // namespace process
