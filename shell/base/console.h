// The text console: the lower part of the Controls window, a write-only list of report
// lines (a text, or "label = value" with the value in "%.4G"). Lines run downwards from
// position 460 in steps of 18; the first write after jWrite has passed the height of
// dragRect wipes the area and starts again at the top. Beyond the window, every line is
// also handed to the console's listeners, so a script or a test sees exactly what the
// console shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shell {

extern int32_t jWrite;  // line position of the next line; 460 after every erase

void WriteText(const char* text);
void WriteLine(const char* label, double value);
void WriteBlankLine();
void CheckTextSpace(int lines);
void EraseControlText();

// A console line as the program sees it: "text", or "label = value" with "%.4G".
struct ConsoleLine {
    bool isValue = false;
    std::string label;  // the text of a text line, or the label
    double value = 0;
    std::string Format() const;  // "label = value" or the text alone
};

// Listeners receive every line written (WriteBlankLine and erases are not lines).
using ConsoleListener = void (*)(const ConsoleLine& line, void* user);
void AddConsoleListener(ConsoleListener listener, void* user);
void RemoveConsoleListener(ConsoleListener listener, void* user);

// Every line written since start-up (or since ClearConsoleLog), for tests and scripts.
const std::vector<ConsoleLine>& ConsoleLog();
void ClearConsoleLog();

// The console's drawing into the Controls window, installed by the Controls window when
// it exists. Without it lines are only logged and sent to listeners.
struct ConsoleDrawer {
    void (*drawText)(int32_t position, const unsigned char* text) = nullptr;
    void (*drawLine)(int32_t position, const unsigned char* label, double value) = nullptr;
    void (*erase)() = nullptr;
};
void SetConsoleDrawer(const ConsoleDrawer& drawer);

}  // namespace shell
