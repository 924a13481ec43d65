/*
 * Reports faults and warnings in one place. A warning goes through Show to the current presenter
 * and then returns, while a fatal alert writes standard error itself, calls a presenter other than
 * the default, and ends the process with status 1. Both paths append to the active recorder, if
 * there is one, before a presenter runs. The presenter and the recorder pointer are plain globals
 * without locking.
 */
#include "alerts/alerts.h"

#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace shell {
namespace {

constexpr const char* kReturnLine = "Click mouse in window to return.";
constexpr const char* kExitLine = "Click mouse in window to exit.";

void PresentOnStderr(const char* first, const char*, AlertStyle, const char* detail) {
    if (*detail != '\0')
        std::fprintf(stderr, "%s: %s\n", first, detail);
    else
        std::fprintf(stderr, "%s\n", first);
    std::fflush(stderr);
}

AlertPresenter presenter = PresentOnStderr;
struct Recorded {
    std::vector<std::string> firsts, details;
};
Recorded* recorded = nullptr;

// Neither text nor detail may be null here: the recorder builds strings from them and the default
// presenter reads the first character of detail.
void Show(const char* first, const char* second, AlertStyle style, const char* detail) {
    if (recorded) {
        recorded->firsts.emplace_back(first);
        recorded->details.emplace_back(detail);
    }
    presenter(first, second, style, detail);
}

// A fatal alert's text always reaches standard error too, so a script or a terminal
// sees why the program ended, before any window is shown (which may never be seen).
void FatalToStderr(const char* first, const char* detail) {
    std::string line = std::string(program_invocation_short_name) + ": " + first;
    if (detail != nullptr && *detail != '\0') line += std::string(" ") + detail;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

[[noreturn]] void EndProcess();

[[noreturn]] void Fatal(const char* first, const char* second, AlertStyle style,
                        const char* detail) {
    FatalToStderr(first, detail);
    if (recorded) {
        recorded->firsts.emplace_back(first);
        // The empty entry keeps both lists the same length, so entry i of each belongs to the same
        // alert.
        recorded->details.emplace_back("");
    }
    // The default presenter is skipped because FatalToStderr has already written the text, which
    // would otherwise appear twice.
    if (presenter != PresentOnStderr) presenter(first, second, style, "");
    EndProcess();
}

[[noreturn]] void EndProcess() {
    // _Exit need not flush stdio buffers, so pending output is written out first.
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();  // _Exit skips the check that exit() would run
#endif
    std::_Exit(1);  // nothing is torn down: no static destructors, no model hooks
}

}  // namespace

AlertPresenter SetAlertPresenter(AlertPresenter p) {
    AlertPresenter old = presenter;
    presenter = p ? p : PresentOnStderr;
    return old;
}

void ErrorAlert(const char* message) {
    Fatal(message ? message : "", kReturnLine, AlertStyle::kReturn, nullptr);
}

void WarningAlert(const char* message, const std::string& detail) {
    Show(message ? message : "", kReturnLine, AlertStyle::kReturn, detail.c_str());
}

void CantOpen(const char* detail) {
    Fatal("Can't open resource file.", kExitLine, AlertStyle::kExit, detail);
}

void FatalError() { Fatal("Fatal Error", kExitLine, AlertStyle::kExit, nullptr); }

AlertRecorder::AlertRecorder() {
    // The store is static and emptied for each new recorder, so only one recorder can be in use at
    // a time.
    static Recorded store;
    store = {};
    recorded = &store;
}
AlertRecorder::~AlertRecorder() { recorded = nullptr; }
// The list is reached through the global pointer, so this is valid only while the recorder is
// alive.
const std::vector<std::string>& AlertRecorder::warnings() const { return recorded->firsts; }
const std::vector<std::string>& AlertRecorder::details() const { return recorded->details; }
void AlertRecorder::clear() { *recorded = {}; }

}  // namespace shell
