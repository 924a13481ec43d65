// The built-in help dialogs. Their texts live in the resource file with the dialogs.
#include "shell/app/info_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "piriform_version.h"
#include "process/self.h"
#include "shell/base/dialog_toolkit.h"
#include "shell/base/pstring.h"
#include "shell/base/resource_numbers.h"
#include "toolbox/desktop.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/resources.h"

namespace shell {
namespace {

// Shows a page until its item 1 is hit, then closes it.
void RunPage(int16_t id) {
    toolbox::DialogRef dialog = PutUpDialog(id);
    toolbox::SetDialogCancelItem(dialog, 1);  // Escape and the close button leave the page
    int16_t itemHit = 0;
    do { toolbox::ModalDialog(nullptr, &itemHit); } while (itemHit != 1);
    toolbox::FlushEvents(toolbox::everyEvent, 0);
    toolbox::DisposeDialog(dialog);
}

// The topics' item 2 is a topic button, not Cancel: Escape must close, not open a page.
toolbox::DialogRef PutUpTopics() {
    toolbox::DialogRef topics = PutUpDialog(kTopicsDialog);
    toolbox::SetDialogCancelItem(topics, 1);
    return topics;
}

}  // namespace

void DoInformationDialog() {
    // The About box names the version it was built as (its "^0").
    Str255 version;
    TextCopy(PIRIFORM_VERSION, version);
    toolbox::ParamText(version);
    RunPage(kInformationDialog);
}

void DoNotesDialog() { RunPage(kNotesDialog); }

void DoTopicsDialog() {
    toolbox::DialogRef topics = PutUpTopics();
    int16_t itemHit = 0;
    for (;;) {
        toolbox::ModalDialog(nullptr, &itemHit);
        if (itemHit == 1) break;
        if (itemHit < 2 || itemHit > 9) continue;
        // Only one dialog is up at a time: the topics close while a page is shown.
        toolbox::FlushEvents(toolbox::everyEvent, 0);
        toolbox::DisposeDialog(topics);
        RunPage(static_cast<int16_t>(kTopicPageFirst - 2 + itemHit));
        topics = PutUpTopics();
    }
    toolbox::FlushEvents(toolbox::everyEvent, 0);
    toolbox::DisposeDialog(topics);
}

void DoUserManual() {
    const std::string page = toolbox::ManualPagePath();
    if (page.empty()) {
        std::string searched;
        for (const std::string& place :
             toolbox::ManualSearchPaths(process::ProgramPath(), std::getenv("XDG_DATA_DIRS")))
            searched += (searched.empty() ? "" : ", ") + place;
        std::fprintf(stderr,
                     "piriform: the user manual is not installed (searched: %s); "
                     "showing the Help Topics\n",
                     searched.c_str());
    } else if (toolbox::OpenInDesktop(page)) {
        return;
    } else {
        std::fprintf(stderr,
                     "piriform: no browser could be started for %s; showing the Help Topics\n",
                     page.c_str());
    }
    DoTopicsDialog();
}

}  // namespace shell
