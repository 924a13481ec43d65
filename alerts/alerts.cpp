#include "alerts/alerts.h"

#include <cstdio>
#include <cstdlib>

namespace shell {
namespace {

constexpr const char* kReturnLine = "Click mouse in window to return.";
constexpr const char* kExitLine = "Click mouse in window to exit.";

void PresentOnStderr(const char* first, const char*, AlertStyle) {
    std::fprintf(stderr, "%s\n", first);
    std::fflush(stderr);
}

AlertPresenter presenter = PresentOnStderr;
void (*beforeExit)() = nullptr;
std::vector<std::string>* recorded = nullptr;

void Show(const char* first, const char* second, AlertStyle style) {
    if (recorded) recorded->emplace_back(first);
    presenter(first, second, style);
}

[[noreturn]] void EndProcess() {
    if (beforeExit) beforeExit();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);  // nothing is torn down: no static destructors, no model hooks
}

}  // namespace

AlertPresenter SetAlertPresenter(AlertPresenter p) {
    AlertPresenter old = presenter;
    presenter = p ? p : PresentOnStderr;
    return old;
}

void SetBeforeExitHook(void (*hook)()) { beforeExit = hook; }

void ErrorAlert(const char* message) {
    Show(message ? message : "", kReturnLine, AlertStyle::kReturn);
    EndProcess();
}

void WarningAlert(const char* message) {
    Show(message ? message : "", kReturnLine, AlertStyle::kReturn);
}

void CantOpen() {
    Show("Can't open resource file.", kExitLine, AlertStyle::kExit);
    EndProcess();
}

void FatalError() {
    Show("Fatal Error", kExitLine, AlertStyle::kExit);
    EndProcess();
}

AlertRecorder::AlertRecorder() {
    static std::vector<std::string> store;
    store.clear();
    recorded = &store;
}
AlertRecorder::~AlertRecorder() { recorded = nullptr; }
const std::vector<std::string>& AlertRecorder::warnings() const { return *recorded; }
void AlertRecorder::clear() { recorded->clear(); }

}  // namespace shell
