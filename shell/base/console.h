// The text console: the lower part of the Controls window, a write-only list of report
// lines (a text, or "label = value" with the value in "%.4G"). Lines run downwards from
// position 460 in steps of 18; the first write after jWrite has passed the height of
// dragRect wipes the area and starts again at the top. Beyond the window, every line is
// also handed to the console's listeners, so a script or a test sees exactly what the
// console shows; the console itself keeps only the lines it shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shell {

// The line position of the next line is the desk's jWrite (desk.h).

// Writes a line of text (a NUL-terminated string, at most 255 characters kept) at jWrite,
// wiping the console first when jWrite has passed the bottom, and moves down one line.
void WriteText(const char* text);
// Writes "label = value" (value in "%.4G") the same way.
void WriteLine(const char* label, double value);
// Moves down one line without writing.
void WriteBlankLine();
// Wipes the console and starts again at the top when `lines` more would pass dragRect's height.
void CheckTextSpace(int lines);
// Wipes the console area and puts jWrite back at the first line.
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
// Adds a listener that receives every later line together with `user`.
void AddConsoleListener(ConsoleListener listener, void* user);
// Removes the listener added with the same listener and user.
void RemoveConsoleListener(ConsoleListener listener, void* user);

// The lines the console shows: those written since it was last wiped (or since
// ClearConsoleLog), no more, however long a run goes. Whoever needs every line listens.
const std::vector<ConsoleLine>& ConsoleLog();
// Empties the log (the console's picture is left as it is).
void ClearConsoleLog();

// The console's drawing into the Controls window, installed by the Controls window when
// it exists. Without it lines are only logged and sent to listeners.
struct ConsoleDrawer {
    void (*drawText)(int32_t position, const unsigned char* text) = nullptr;
    void (*drawLine)(int32_t position, const unsigned char* label, double value) = nullptr;
    void (*erase)() = nullptr;
    // The last line position that fits the drawing (0: the usable screen height, the
    // classic limit); the window holding the console may be shorter than that.
    int32_t limit = 0;
};
// Installs the drawing routines; a null routine draws nothing.
void SetConsoleDrawer(const ConsoleDrawer& drawer);

}  // namespace shell
