// Alerts: the failure convention of the whole system.
//
// A fault is reported where it is found, in fixed words. A fatal alert writes its text
// to standard error ("program: text"), shows it, waits for the user and ends the process
// with exit status 1; code after a fatal alert is never reached. A warning shows its
// text, waits and returns to its caller.
//
// How an alert is shown is one replaceable piece, the presenter. The GUI installs the
// toolbox's alert window when the display can show it; headless programs and tests keep
// the default, which writes the message to standard error (a fatal alert then ends at
// once), or install a recorder.
#pragma once

#include <string>
#include <vector>

namespace shell {

enum class AlertStyle {
    kReturn,  // ErrorAlert, WarningAlert: caller's line, "Click mouse in window to return."
    kExit,    // CantOpen, FatalError: fixed line, "Click mouse in window to exit."
};

// Shows one alert and returns after the user has dismissed it (or at once, for a
// presenter that does not wait). Whether the process then ends is not its business.
// detail (never null, often empty) says what and why below the first line: the path and
// the reason of a file that could not be written.
using AlertPresenter = void (*)(const char* firstLine, const char* secondLine, AlertStyle style,
                                const char* detail);

// Installs a presenter; nullptr restores the default (standard error). Returns the old one.
AlertPresenter SetAlertPresenter(AlertPresenter presenter);

// Fatal alert with the caller's message; ends the process.
[[noreturn]] void ErrorAlert(const char* message);
// Warning with the caller's message; returns after it has been dismissed. detail, when
// given, is shown under the message (the path and the reason of a failed write).
void WarningAlert(const char* message, const std::string& detail = {});
// Fatal alert "Can't open resource file."; ends the process. detail, when given, says
// why ("Searched: " and the places, or what is wrong with the file found); it goes to
// standard error after the text.
[[noreturn]] void CantOpen(const char* detail = nullptr);
// Fatal alert "Fatal Error"; ends the process.
[[noreturn]] void FatalError();

// Test support: while a recorder is active, every alert's first line is appended to
// warnings() (fatal ones too, before the process ends) and its detail to details().
class AlertRecorder {
  public:
    AlertRecorder();
    ~AlertRecorder();
    AlertRecorder(const AlertRecorder&) = delete;
    AlertRecorder& operator=(const AlertRecorder&) = delete;
    const std::vector<std::string>& warnings() const;
    const std::vector<std::string>& details() const;
    void clear();
};

}  // namespace shell
