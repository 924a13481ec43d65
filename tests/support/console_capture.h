// Every console line written while a capture lives, whatever the console wipes (the
// console itself keeps only the lines it shows).
#pragma once

#include <vector>

#include "shell/base/console.h"

namespace testsupport {

class ConsoleCapture {
  public:
    ConsoleCapture() { shell::AddConsoleListener(Add, this); }
    ~ConsoleCapture() { shell::RemoveConsoleListener(Add, this); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
    const std::vector<shell::ConsoleLine>& lines() const { return lines_; }

  private:
    static void Add(const shell::ConsoleLine& line, void* self) {
        static_cast<ConsoleCapture*>(self)->lines_.push_back(line);
    }
    std::vector<shell::ConsoleLine> lines_;
};

}  // namespace testsupport
