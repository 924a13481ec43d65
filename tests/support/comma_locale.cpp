/*
 * Switches the C library to a decimal-comma locale, first trying an installed one and otherwise
 * building it with localedef in a temporary folder. LOCPATH must point there before setlocale is
 * tried again.
 */
#include "tests/support/comma_locale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {
namespace {

constexpr const char* kName = "de_DE.UTF-8";

bool MakeLocale() {
    // -1 is untried, 0 failed, 1 made. It becomes 0 before the work starts, so an early return is
    // remembered and not retried.
    static int made = -1;
    if (made >= 0) return made == 1;
    made = 0;
    char pattern[] = "/tmp/piriform-locale-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    const std::string dir = pattern;
    // localedef can warn and return non-zero while writing a usable locale: look at the files.
    const std::string cmd =
        "localedef -i de_DE -f UTF-8 '" + dir + "/" + kName + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == -1) return false;
    std::error_code ec;
    if (!std::filesystem::exists(dir + "/" + kName + "/LC_NUMERIC", ec)) return false;
    setenv("LOCPATH", dir.c_str(), 1);
    // Runs at normal process exit, since later setlocale calls may still need the files.
    std::atexit([] {
        if (const char* d = std::getenv("LOCPATH")) {
            std::error_code e;
            std::filesystem::remove_all(d, e);
        }
    });
    made = 1;
    return true;
}

}  // namespace

bool EnterCommaLocale() {
    if (std::setlocale(LC_ALL, kName)) return true;
    if (!MakeLocale()) return false;
    return std::setlocale(LC_ALL, kName) != nullptr;
}

void LeaveCommaLocale() { std::setlocale(LC_ALL, "C"); }

}  // namespace testsupport
