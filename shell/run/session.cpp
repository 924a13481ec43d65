/*
 * Turns a model's report lines into ConsoleLine records, which go to the session's console
 * callback or, when it is empty, onto the end of consoleLog. The one application session is built
 * here too, with a callback that passes each record on to the shell's console functions, choosing
 * by isValue.
 */
#include "shell/run/session.h"

#include "shell/plot/plot_record.h"

namespace shell {

void Session::WriteText(const char* text) {
    ConsoleLine line;
    Str255 p;
    TextCopy(text, p);  // as the text console keeps it: at most 255 characters
    line.label = PToString(p);
    if (console)
        console(line);
    else
        consoleLog.push_back(line);
}

void Session::WriteLine(const char* label, double value) {
    ConsoleLine line;
    line.isValue = true;
    Str255 p;
    TextCopy(label, p);
    line.label = PToString(p);
    line.value = value;
    if (console)
        console(line);
    else
        consoleLog.push_back(line);
}

Session& AppSession() {
    // The initializer runs on the first call alone; later calls return the same object.
    static Session* session = [] {
        auto* s = new Session;  // lives as long as the program
        s->console = [](const ConsoleLine& line) {
            if (line.isValue)
                shell::WriteLine(line.label.c_str(), line.value);
            else
                shell::WriteText(line.label.c_str());
        };
        s->plotRecords = &AppPlotRecords();
        s->checkTextSpace = [](int lines) { shell::CheckTextSpace(lines); };
        return s;
    }();
    return *session;
}

}  // namespace shell
