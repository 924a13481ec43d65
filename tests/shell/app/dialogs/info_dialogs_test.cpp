// The built-in help: the topics dialog opens its eight pages and comes back, the pages
// and the information dialogs close with their button or Escape; and every dialog's
// layout fits its window and the screen. Each dialog is also saved as a picture.
#include <gtest/gtest.h>

#include <set>

#include "piriform_version.h"
#include "shell/app/info_dialogs.h"
#include "shell/controls/controls.h"
#include "shell/controls/parameter_dialog.h"
#include "shell/run/run_timing.h"
#include "shell/windows/plot_adjust.h"
#include "tests/support/dialog_script.h"
#include "toolbox/dialogs.h"
#include "toolbox/windows.h"

namespace {

using namespace shell;
using namespace dialogs_test;
using toolbox::DialogRef;

// Runs the real dialogs from a script: a test queues clicks, keys and looks, then calls the
// function that opens the dialog, which takes the steps in order until one closes it. The steps
// must therefore be queued before the call, and the last one must close the dialog. Looks carry
// the checks, since the dialog exists only while the call runs. After each test no step may be
// left over, which shows that no dialog closed early.
class HelpDialogs : public testing::Test {
  protected:
    void SetUp() override { ResetProgram(); }
    void TearDown() override { EXPECT_EQ(StepsLeft(), 0u); }
};

TEST_F(HelpDialogs, EachTopicOpensItsPageAndComesBack) {
    const char* pages[] = {"The network model",
                           "Odor input",
                           "The plots",
                           "Buttons and sliders",
                           "Run timing and parameters",
                           "Reading and adjusting a plot",
                           "Windows, saving and printing",
                           "Keyboard and mouse shortcuts"};
    std::vector<Step> s;
    std::vector<std::string> seen;
    // Items 2 to 9 of the topics dialog open the pages, in the order of the list above.
    for (int k = 2; k <= 9; ++k) {
        s.push_back(Click(k));
        // Captures the list by reference, because the step runs later, inside DoTopicsDialog; the
        // list must outlive that call.
        s.push_back(Look([&seen](DialogRef d) {
            seen.push_back(DialogTitle(d));
            EXPECT_EQ(FieldText(d, 3).size(), 255u)
                << DialogTitle(d) << ": a page of text, more than a counted string holds";
        }));
        // Takes turns at closing: page item 2 closes with its button, item 3 with Escape, and so
        // on.
        s.push_back(k % 2 ? Key(27) : Click(1));  // Escape leaves a page too
        s.push_back(Look([](DialogRef d) { EXPECT_EQ(DialogTitle(d), "Help Topics"); }));
    }
    s.push_back(Key(27));  // and the topics: Escape does not open the first page
    Script(s);
    DoTopicsDialog();
    EXPECT_EQ(seen, std::vector<std::string>(std::begin(pages), std::end(pages)));
}

TEST_F(HelpDialogs, TheAboutBoxGivesTheVersionTheLicenceAndHowToCite) {
    Script({Look([](DialogRef d) {
                EXPECT_EQ(FieldText(d, 4), "Version " PIRIFORM_VERSION);
                EXPECT_NE(FieldText(d, 5).find("MIT License"), std::string::npos);
                const std::string cite = FieldText(d, 6);
                // rfind with position 0 finds the text at the very start or not at all, so this
                // checks how the citation begins.
                EXPECT_EQ(cite.rfind("To cite piriform", 0), 0u) << cite;
                EXPECT_NE(cite.find("piriform " PIRIFORM_VERSION ","), std::string::npos) << cite;
            }),
            Click(1)});
    DoInformationDialog();
}

TEST_F(HelpDialogs, InformationAndNotesCloseWithTheirButton) {
    std::vector<std::string> titles;
    auto look = Look([&](DialogRef d) { titles.push_back(DialogTitle(d)); });
    // One script serves both dialogs: the first takes two steps and closes, and the other two wait
    // for the second. Key 13 is Return, which has to work like the button.
    Script({look, Click(1), look, Key(13)});
    DoInformationDialog();
    DoNotesDialog();
    EXPECT_EQ(titles, (std::vector<std::string>{"About piriform", "About the plots"}));
}

// Every item lies inside its dialog, no two controls overlap, and the tallest dialog fits
// a 768-pixel screen with its title bar and the menu bar.
void CheckLayout(DialogRef d) {
    toolbox::Rect port;
    toolbox::GetWindowPortBounds(toolbox::GetDialogWindow(d), &port);
    // Leaves 706 pixels of height for the content.
    EXPECT_LE(port.bottom, 768 - 22 - 40) << DialogTitle(d);
    const int n = toolbox::CountDITL(d);
    // Dialog items are numbered from 1, so the loop includes n.
    for (int i = 1; i <= n; ++i) {
        toolbox::Rect r = toolbox::GetDialogItemRect(d, int16_t(i));
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= port.right && r.bottom <= port.bottom)
            << DialogTitle(d) << " item " << i;
        // Starting at i + 1 compares each pair once and no item with itself.
        for (int j = i + 1; j <= n; ++j) {
            toolbox::Rect q = toolbox::GetDialogItemRect(d, int16_t(j));
            // Strict comparisons let items touch: one ending at 100 and another starting at 100 do
            // not overlap.
            const bool overlap =
                r.left < q.right && q.left < r.right && r.top < q.bottom && q.top < r.bottom;
            EXPECT_FALSE(overlap) << DialogTitle(d) << " items " << i << " and " << j;
        }
    }
}

TEST_F(HelpDialogs, EveryDialogIsLaidOutToFitAndIsSavedAsAPicture) {
    // Makes a look step that checks the layout before saving the picture. The name is kept as a
    // pointer, so it must be a literal or static text that still exists when the step runs.
    auto shoot = [](const char* name) {
        return Look([name](DialogRef d) {
            CheckLayout(d);
            Snapshot(d, std::string("dialog_") + name + ".png");
        });
    };
    // Item 2 closes this dialog and the next three; the information, notes and help dialogs close
    // with item 1.
    Script({shoot("131_run_timing"), Click(2)});
    DoRunTiming();
    Script({shoot("133_parameters"), Click(2)});
    DoParameterMenu(1);
    Script({shoot("132_slider_limits"), Click(2)});
    SlideLimits();
    Script({shoot("130_plot_adjust"), Click(2)});
    PlotAdjust(0);
    Script({shoot("129_information"), Click(1)});
    DoInformationDialog();
    Script({shoot("250_notes"), Click(1)});
    DoNotesDialog();
    static const char* pageNames[] = {"251", "252", "253", "254", "255", "256", "257", "258"};
    std::vector<Step> s{shoot("128_topics")};
    for (int k = 2; k <= 9; ++k) {
        s.push_back(Click(k));
        // Topic item k has its name at k - 2: item 2 gives 251 and item 9 gives 258.
        s.push_back(shoot(pageNames[k - 2]));
        s.push_back(Click(1));
    }
    // The pages have closed themselves by now; this click closes the topics dialog.
    s.push_back(Click(1));
    Script(s);
    DoTopicsDialog();
}

}  // namespace
