// The plot adjust dialog: apply-then-check until drawable, the time-axis box, the font
// size, Defaults, and the retitling of the window and of its Window menu item in place.
#include <gtest/gtest.h>

#include "alerts/alerts.h"
#include "shell/app/menus.h"
#include "shell/base/pstring.h"
#include "shell/plot/plot_record.h"
#include "shell/run/run.h"
#include "shell/windows/plot_adjust.h"
#include "shell/windows/windows.h"
#include "tests/support/dialog_script.h"
#include "toolbox/dialogs.h"
#include "toolbox/menus.h"
#include "toolbox/windows.h"

namespace {

using namespace shell;
using namespace dialogs_test;
using toolbox::DialogRef;

// Drives the plot adjust dialog with scripted user actions and checks the fields, the warnings and
// the plot record behind them. A test queues its steps with Script and then calls PlotAdjust,
// which consumes them until an accepted Apply, a Cancel or a key closes the dialog; Look steps
// inspect the state in between. The script must therefore be queued first and must end with a step
// that closes the dialog. The item numbers here address the dialog's buttons and fields. Tests
// that loop over cases reset the program themselves, because records and warnings outlast a single
// dialog.
enum {
    kApply = 1,
    kCancel = 2,
    kDefaults = 3,
    kLeft = 7,
    kXOrigin = 9,
    kRight = 11,
    kXTick = 13,
    kXLabel = 15,
    kBottom = 17,
    kTop = 21,
    kYTick = 23,
    kTitle = 28,
    kTextSize = 30,
    kTimeAxis = 31
};

std::string MenuText(int item) {
    // A Pascal string keeps its length in the first byte, followed by up to 255 characters.
    unsigned char t[256];
    toolbox::GetMenuItemText(AppDesk().myMenus[kWindowMenuIndex], int16_t(item), t);
    return PToString(t);
}

class PlotAdjustDialog : public testing::Test {
  protected:
    void SetUp() override { ResetProgram(); }
    // Steps left over mean that the dialog closed sooner than the script expected, for example
    // because an Apply was accepted that should have been refused.
    void TearDown() override { EXPECT_EQ(StepsLeft(), 0u); }
    AlertRecorder alerts;
};

// The right limit is typed last, yet the refusal selects the left one, so the selection comes from
// the failed check and not from the last edit. The typed 5 and 5 stay in the fields while the
// record is back at 0 and 0.3.
TEST_F(PlotAdjustDialog, EqualLimitsComeBackWithTheLeftLimitSelected) {
    PlotRecords& plots = AppPlotRecords();
    Script({Look([](DialogRef d) {
                EXPECT_EQ(FieldText(d, kRight), "0.3");
                EXPECT_EQ(FieldText(d, kXLabel), "t");
                EXPECT_EQ(FieldText(d, kTitle), "Piriform Raster");
                EXPECT_EQ(ItemValue(d, kTimeAxis), 1);
                EXPECT_EQ(toolbox::GetDialogSelectedItem(d), kLeft);
            }),
            Type(kLeft, "5"), Type(kRight, "5"), Click(kApply), Look([&](DialogRef d) {
                EXPECT_EQ(alerts.warnings(),
                          std::vector<std::string>{"Left Limit can't equal Right Limit"});
                EXPECT_EQ(toolbox::GetDialogSelectedItem(d), kLeft);
                EXPECT_EQ(FieldText(d, kLeft), "5");
                EXPECT_EQ(FieldText(d, kRight), "5");
            }),
            Look([&](DialogRef) {
                EXPECT_EQ(plots.pData[0].leftLimit, 0) << "a refused apply keeps nothing";
                EXPECT_EQ(plots.pData[0].rightLimit, 0.3);
            }),
            Type(kRight, "8"), Type(kXTick, "1"), Click(kApply)});
    PlotAdjust(0);
    // Still one warning: the second Apply passed without another.
    EXPECT_EQ(alerts.warnings().size(), 1u);
    EXPECT_EQ(plots.pData[0].leftLimit, 5);
    EXPECT_EQ(plots.pData[0].rightLimit, 8);
    // The two side margins take 40 pixels each, and the new range is 8 - 5 = 3.
    EXPECT_NEAR(plots.pData[0].xScale, (plots.pData[0].plotRect.right - 80) / 3.0, 1e-9)
        << "geometry derived";
}

// After a refused apply, Cancel and Escape each leave at once with the record as it was
// when the dialog opened (the close box: the real-X scenarios).
TEST_F(PlotAdjustDialog, ARefusedApplyThenCancelLeavesTheOldRecord) {
    PlotRecords& plots = AppPlotRecords();
    for (bool escape : {false, true}) {
        ResetProgram();
        alerts.clear();
        // The title is changed as well, so the checks below show that text is restored along with
        // the limits. Key 27 is Escape.
        Script({Type(kLeft, "5"), Type(kRight, "5"), Type(kTitle, "Mine"), Click(kApply),
                escape ? Key(27) : Click(kCancel)});
        PlotAdjust(0);
        SCOPED_TRACE(escape);
        EXPECT_EQ(alerts.warnings(),
                  std::vector<std::string>{"Left Limit can't equal Right Limit"});
        EXPECT_EQ(plots.pData[0].leftLimit, 0);
        EXPECT_EQ(plots.pData[0].rightLimit, 0.3);
        EXPECT_EQ(PToString(plots.pData[0].title), "Piriform Raster");
    }
}

TEST_F(PlotAdjustDialog, LaterChecksSelectTheirFields) {
    struct Case {
        int item;
        const char* text;
        const char* warning;
        // The top limit 0 equals the bottom limit of this plot, and a y tick of 0.5 would cut its
        // range of 100 into 200 steps.
        int selected;
    } cases[] = {{kTop, "0", "Top Limit can't equal Bottom Limit", kTop},
                 {kXTick, "-1", "x-axis tick spacing must be positive", kXTick},
                 {kYTick, "0.5", "Too Many y-axis Ticks", kYTick}};
    for (const Case& c : cases) {
        ResetProgram();
        alerts.clear();
        const std::string good = "25";
        Script({Type(c.item, c.text), Click(kApply), Look([&](DialogRef d) {
                    EXPECT_EQ(toolbox::GetDialogSelectedItem(d), c.selected);
                }),
                Type(c.item, c.item == kXTick ? "0.1" : good.c_str()), Click(kApply)});
        PlotAdjust(7);  // spike counts: x 0 to 10, y 0 to 100
        EXPECT_EQ(alerts.warnings(), std::vector<std::string>{c.warning});
    }
}

TEST_F(PlotAdjustDialog, AFieldWithoutANumberIsRefusedByNameAndNothingIsApplied) {
    PlotRecords& plots = AppPlotRecords();
    const double left = plots.pData[7].leftLimit;
    // 1e400 is a well-formed number but exceeds the largest double, about 1.8e308, so it draws a
    // different warning from "abc". The left limit 2 is valid and comes earlier in the dialog,
    // which shows that one bad field holds back the good ones too.
    Script({Type(kLeft, "2"), Type(kXOrigin, "1e400"), Type(kTitle, "Renamed"), Click(kApply),
            Look([&](DialogRef d) {
                EXPECT_EQ(toolbox::GetDialogSelectedItem(d), kXOrigin);
                EXPECT_EQ(FieldText(d, kTitle), "Renamed") << "what was typed stays";
                EXPECT_EQ(plots.pData[7].leftLimit, left) << "nothing is applied";
            }),
            Type(kXOrigin, "abc"), Click(kApply), Type(kXOrigin, "0"), Click(kApply)});
    PlotAdjust(7);
    EXPECT_EQ(alerts.warnings(), (std::vector<std::string>{"y axis at x is out of range",
                                                           "y axis at x must be a number"}));
    EXPECT_EQ(plots.pData[7].leftLimit, 2);
    EXPECT_EQ(PToString(plots.pData[7].title), "Renamed");
}

TEST_F(PlotAdjustDialog, TheTimeAxisBoxSpansTheTrialAtOnce) {
    PlotRecords& plots = AppPlotRecords();
    // Must be set before the dialog runs, since ticking the box copies the trial's duration into
    // the right limit.
    AppSession().duration = 0.5;
    Script({Click(kTimeAxis), Look([](DialogRef d) {
                EXPECT_EQ(ItemValue(d, kTimeAxis), 1);
                EXPECT_EQ(FieldText(d, kLeft), "0");
                EXPECT_EQ(FieldText(d, kRight), "0.5");
            }),
            Type(kLeft, "0.1"), Click(kTimeAxis), Look([](DialogRef d) {
                EXPECT_EQ(ItemValue(d, kTimeAxis), 0);
                EXPECT_EQ(FieldText(d, kLeft), "0.1") << "unticking changes no limit";
                EXPECT_EQ(FieldText(d, kRight), "0.5");
            }),
            Click(kTimeAxis), Click(kCancel)});
    PlotAdjust(7);
    EXPECT_FALSE(plots.pData[7].timeAxis) << "Cancel takes the box back too";
    EXPECT_EQ(plots.pData[7].leftLimit, 0);
    EXPECT_EQ(plots.pData[7].rightLimit, 10);
    Script({Click(kTimeAxis), Click(kApply)});
    PlotAdjust(7);
    EXPECT_TRUE(plots.pData[7].timeAxis);
    EXPECT_EQ(plots.pData[7].rightLimit, 0.5);
}

TEST_F(PlotAdjustDialog, FontSizeIsTruncatedToWholePoints) {
    struct Case {
        const char* typed;
        int size;
    } cases[] = {{"10.7", 10}, {"9", 9}, {"1e30", 12}};  // no int holds 1e30: the size stays
    for (const Case& c : cases) {
        // Without this reset the last case would find the 9 left by the case before it, not the 12
        // it expects to be kept.
        ResetProgram();
        Script({Type(kTextSize, c.typed), Click(kApply)});
        PlotAdjust(2);
        EXPECT_EQ(AppPlotRecords().pData[2].textSize, c.size) << c.typed;
    }
}

TEST_F(PlotAdjustDialog, ANewTitleRenamesTheWindowAndItsMenuItemInPlace) {
    Desk& desk = AppDesk();
    const int items = toolbox::CountMenuItems(desk.myMenus[kWindowMenuIndex]);
    // Key 13 is Return, which here accepts the dialog as Apply does.
    Script({Type(kTitle, "Odor map"), Key(13)});
    PlotAdjust(4);
    unsigned char t[256];
    toolbox::GetWTitle(desk.myWindow[4], t);
    EXPECT_EQ(PToString(t), "Odor map");
    EXPECT_EQ(PToString(AppPlotRecords().pData[4].title), "Odor map");
    EXPECT_EQ(toolbox::CountMenuItems(desk.myMenus[kWindowMenuIndex]), items);
    // Plot 4 is item 18 of the menu, and its neighbours 17 and 19 are checked too. With an
    // unchanged item count this shows that the text was replaced where it stood, not removed and
    // added again.
    EXPECT_EQ(MenuText(18), "Odor map");
    EXPECT_EQ(MenuText(17), "FBINs");
    EXPECT_EQ(MenuText(19), "Mitral Cell Raster");
    EXPECT_FALSE(toolbox::IsMenuItemEnabled(desk.myMenus[kWindowMenuIndex], 18))
        << "the plot is shown";
}

TEST_F(PlotAdjustDialog, DefaultsThenCancelKeepsTheUsersDefinition) {
    ShowPlot(3);  // hidden by the model's definition, shown by the user
    // A reference into the live record, so the checks after each PlotAdjust see what the dialog
    // left there.
    PlotRecord& pd = AppPlotRecords().pData[3];
    pd.leftLimit = 5;
    pd.rightLimit = 9;
    TextCopy("mine", pd.title);
    Script({Click(kDefaults), Look([](DialogRef d) {
                EXPECT_EQ(FieldText(d, kLeft), "0");
                EXPECT_EQ(FieldText(d, kTitle), "FBINs");
            }),
            Click(kCancel)});
    PlotAdjust(3);
    EXPECT_EQ(pd.leftLimit, 5);
    EXPECT_EQ(pd.rightLimit, 9);
    EXPECT_EQ(PToString(pd.title), "mine");
    // Defaults followed by Apply makes the model's definition permanent, except for visibility:
    // that definition hides this plot, but the window must stay shown.
    Script({Click(kDefaults), Click(kApply)});
    PlotAdjust(3);
    EXPECT_EQ(pd.leftLimit, 0);
    EXPECT_EQ(pd.rightLimit, 35);
    EXPECT_EQ(PToString(pd.title), "FBINs");
    EXPECT_TRUE(pd.visible) << "the dialog neither shows nor hides the window";
    EXPECT_TRUE(toolbox::IsWindowVisible(AppDesk().myWindow[3]));
}

}  // namespace
