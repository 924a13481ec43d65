#include "shell/base/toolinit.h"

#include <iterator>
#include <string>
#include <vector>

#include "alerts/alerts.h"
#include "shell/base/resource_numbers.h"
#include "shell/base/screen.h"
#include "toolbox/app.h"
#include "toolbox/dialogs.h"
#include "toolbox/resources.h"
#include "toolbox/windows.h"

namespace shell {

toolbox::Rect DragRectFromAvailable(const toolbox::Rect& a) {
    toolbox::Rect r = a;
    r.top = int16_t(r.top + 10);
    r.bottom = int16_t(r.bottom - 4);
    r.right = int16_t(r.right - 6);
    r.left = int16_t(r.left + 4);
    return r;
}

void ToolInit() {
    toolbox::Rect available;
    toolbox::GetAvailableWindowPositioningBounds(&available);
    AppDesk().dragRect = DragRectFromAvailable(available);
    toolbox::InitCursor();
    // The resource test: without the menus the resource file is missing or unreadable.
    // The alert's words are fixed; what was searched, or what is wrong with the file, goes
    // with them to standard error for the person who has to mend the installation.
    if (!toolbox::HasResource("MENU", kFileMenu)) {
        std::string problem = toolbox::ResourceFileProblem();
        if (problem.empty()) problem = std::string(toolbox::ResourceFilePath()) + " has no menus";
        CantOpen(problem.c_str());
    }
    // A dialog in the file that could not be made, or not closed once open, is found now
    // rather than when a person opens it (a missing one is told when it is asked for).
    struct Closing {
        int16_t dialog;
        int buttons;  // items 1 (OK, Done, Back) and, where there is one, 2 (Cancel)
    };
    const Closing dialogs[] = {{kTopicsDialog, 1},      {kInformationDialog, 1},
                               {kPlotAdjustDialog, 2},  {kRunTimingDialog, 2},
                               {kSlideLimitsDialog, 2}, {kParameterDialog, 2},
                               {kNotesDialog, 1}};
    std::vector<Closing> all(std::begin(dialogs), std::end(dialogs));
    for (int16_t page = kTopicPageFirst; page <= kTopicPageLast; ++page) all.push_back({page, 1});
    for (const Closing& c : all) {
        if (!toolbox::HasResource("DLOG", c.dialog)) continue;
        const std::string problem = toolbox::DialogTemplateProblem(c.dialog, c.buttons);
        if (!problem.empty())
            CantOpen((std::string(toolbox::ResourceFilePath()) + ": " + problem).c_str());
    }
}

}  // namespace shell
