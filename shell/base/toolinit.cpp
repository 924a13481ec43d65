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

ColorRecord kBlack, kWhite, kRed, kGreen, kBlue, kYellow, kMagenta, kCyan;
ColorRecord colorMap[64];
ColorRecord greyScale[64];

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
    dragRect = DragRectFromAvailable(available);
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

void SetColors() {
    kBlack = {0, 0, 0, 1};
    kWhite = {1, 1, 1, 1};
    kRed = {1, 0, 0, 1};
    kGreen = {0, 1, 0, 1};
    kBlue = {0, 0, 1, 1};
    kYellow = {1, 1, 0, 1};
    kMagenta = {1, 0, 1, 1};
    kCyan = {0, 1, 1, 1};

    // Components move in steps of exactly 1/16, so every value is exact.
    const double s = 0.0625;
    double red = 0, green = 0, blue = 0.5;
    for (int i = 0; i <= 7; ++i) {
        blue += s;
        colorMap[i] = {0, 0, blue, 1};
    }
    for (int i = 8; i <= 23; ++i) {
        green += s;
        colorMap[i] = {0, green, 1, 1};
    }
    blue = 1;
    for (int i = 24; i <= 39; ++i) {
        red += s;
        blue -= s;
        colorMap[i] = {red, 1, blue, 1};
    }
    green = 1;
    for (int i = 40; i <= 55; ++i) {
        green -= s;
        colorMap[i] = {1, green, 0, 1};
    }
    red = 1;
    for (int i = 56; i <= 63; ++i) {
        red -= s;
        colorMap[i] = {red, 0, 0, 1};
    }
    for (int i = 0; i < 64; ++i) {
        colorMap[i].alpha = 1;
        double g = i / 63.0;
        greyScale[i] = {g, g, g, 1};
    }
}

}  // namespace shell
