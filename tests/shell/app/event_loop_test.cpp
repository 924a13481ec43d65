// The event loop and the menu commands: clicks by window and part, the first click on a
// window behind, closing and showing plots again, the front-plot test's warnings.
#include <gtest/gtest.h>

#include <string>

#include "alerts/alerts.h"
#include "numerics/random.h"
#include "shell/app/event_loop.h"
#include "shell/app/menus.h"
#include "shell/base/console.h"
#include "shell/base/resource_numbers.h"
#include "shell/controls/controls.h"
#include "shell/plot/plot_record.h"
#include "shell/run/run.h"
#include "shell/windows/window_commands.h"
#include "tests/shell/app/fixture.h"
#include "toolbox/events.h"
#include "toolbox/menus.h"
#include "toolbox/windows.h"

namespace {

using namespace shell;
using app_test::PlotPoint;

// Sends events and menu choices to the program's own handlers, then checks the windows, the menus
// and the plot records. Mouse clicks are injected into the event queue and drained through
// HandleEvent, while close, collapse and key events are built by hand and menu commands go
// straight to DoMenu. Those take the menu number in the upper 16 bits and the item in the lower
// ones, so menu 130, item 6 is 8519686. The desk and the plot records are shared by the whole
// program, so each test starts the shell again before it changes them.
constexpr long Choice(int menu, int item) { return (static_cast<long>(menu) << 16) | item; }

class EventLoop : public testing::Test {
  protected:
    void SetUp() override { app_test::StartShell(); }
    // Input that a test did not use must not reach the next one.
    void TearDown() override { toolbox::ClearInjectedInput(); }

    // Delivers everything queued to the event loop, as MainEvent would one by one.
    void Drain() {
        // Runs until the queue is empty, so events that the handlers add on the way are handled
        // too.
        toolbox::EventRecord e;
        while (toolbox::GetNextEvent(toolbox::everyEvent, &e)) HandleEvent(&e);
    }
    // The caller gives the time in ticks, so whether two clicks make a double click does not
    // depend on how fast the test runs.
    void Click(toolbox::Point where, uint16_t modifiers, uint32_t when) {
        toolbox::InjectClick(where, modifiers, when);
        Drain();
    }
    // A Shift-click 3 pixels right of plot p's y axis in its upper half moves its y range.
    toolbox::Point NearYAxis(int p) {
        return PlotPoint(p, static_cast<int16_t>(AppPlotRecords().pData[p].originH + 3), 30);
    }
};

TEST_F(EventLoop, FirstClickOnAPlotBehindOnlyBringsItForward) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    // Puts plot 1 in front, so that plot 0 is behind when it is clicked.
    toolbox::SelectWindow(desk.myWindow[1]);
    const double top = plots.pData[0].topLimit;
    // Starts well after the present time, clear of any earlier click.
    uint32_t t = toolbox::TickCount() + 1000;
    Click(NearYAxis(0), toolbox::shiftKey, t);
    EXPECT_EQ(toolbox::FrontWindow(), desk.myWindow[0]);
    EXPECT_EQ(plots.pData[0].topLimit, top) << "the first click did not reach the plot";
    Click(NearYAxis(0), toolbox::shiftKey, t + 100);  // far apart: a single click on the front plot
    // One tick spacing down: the second click is handled by the plot because its window is now in
    // front.
    EXPECT_EQ(plots.pData[0].topLimit, top - plots.pData[0].yTickSpacing);
}

TEST_F(EventLoop, FirstClickOnTheControlsWindowBehindAlsoWorksItsControls) {
    Desk& desk = AppDesk();
    toolbox::SelectWindow(desk.myWindow[2]);
    ASSERT_NE(toolbox::FrontWindow(), desk.controlWindow);
    toolbox::Rect b = toolbox::GetControlBounds(desk.buttonControl[0]);
    toolbox::Point o = toolbox::GetWindowContentOrigin(desk.controlWindow);
    // Control bounds are relative to the window and clicks are in screen coordinates, so the
    // window's content origin is added to the middle of the button. A Point takes the vertical
    // value first.
    toolbox::Point run{static_cast<int16_t>(o.v + (b.top + b.bottom) / 2),
                       static_cast<int16_t>(o.h + (b.left + b.right) / 2)};
    Click(run, 0, toolbox::TickCount() + 1000);
    EXPECT_EQ(toolbox::FrontWindow(), desk.controlWindow);
    EXPECT_EQ(app_test::trace.runs, 1) << "the Run button started a run";
    // The run has already ended when the click returns.
    EXPECT_FALSE(AppSession().runGoing);
}

TEST_F(EventLoop, ShiftDoubleClickRunsQuickAdjustAndAThirdClickIsComparedWithTheFirst) {
    PlotRecords& plots = AppPlotRecords();
    // Plain clicks on a front plot do nothing; a Shift double-click moves the y range.
    toolbox::SelectWindow(AppDesk().myWindow[0]);
    // Saved before the clicks, as the later checks count whole ticks from this starting limit.
    const double top = plots.pData[0].topLimit, tick = plots.pData[0].yTickSpacing;
    toolbox::Point p = NearYAxis(0);
    // 3 pixels down and 3 to the left, which puts it back on the column of the axis itself.
    toolbox::Point q{static_cast<int16_t>(p.v + 3), static_cast<int16_t>(p.h - 3)};
    uint32_t t = toolbox::TickCount() + 1000;
    // The reference click: the next two are timed from here, at 20 and 40 ticks.
    Click(p, 0, t);
    EXPECT_EQ(plots.pData[0].topLimit, top);
    Click(q, toolbox::shiftKey, t + 20);  // 20 ticks, 3 pixels: a double click
    EXPECT_EQ(plots.pData[0].topLimit, top - tick);
    // 40 ticks after the first (20 after the second): compared with the first, single.
    Click(p, 0, t + 40);
    EXPECT_EQ(plots.pData[0].topLimit, top - tick);
    Click(p, toolbox::shiftKey, t + 40 + 32);  // 32 ticks: single, but Shift acts anyway
    EXPECT_EQ(plots.pData[0].topLimit, top - 2 * tick);
}

TEST_F(EventLoop, ClosingAPlotHidesItAndTheWindowMenuShowsItAgain) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    // Built by hand, as a click on the close box would otherwise depend on the window manager.
    toolbox::EventRecord close;
    close.what = toolbox::kWindowCloseEvent;
    close.window = desk.myWindow[2];
    HandleEvent(&close);
    EXPECT_FALSE(plots.pData[2].visible);
    EXPECT_FALSE(toolbox::IsWindowVisible(desk.myWindow[2]));
    // Plot p has item 14 + p in the Window menu. The item is enabled while the plot is hidden,
    // because choosing it shows the plot.
    EXPECT_TRUE(toolbox::IsMenuItemEnabled(desk.myMenus[kWindowMenuIndex], 14 + 2));
    DoMenu(Choice(133, 14 + 2));
    EXPECT_TRUE(plots.pData[2].visible);
    EXPECT_TRUE(toolbox::IsWindowVisible(desk.myWindow[2]));
    EXPECT_FALSE(toolbox::IsMenuItemEnabled(desk.myMenus[kWindowMenuIndex], 14 + 2));
    EXPECT_EQ(toolbox::FrontWindow(), desk.myWindow[2]);
}

TEST_F(EventLoop, PlotListStartsDisabledExactlyForShownPlots) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    for (int p = 0; p < plots.numberOfPlots; ++p)
        EXPECT_EQ(toolbox::IsMenuItemEnabled(desk.myMenus[kWindowMenuIndex], 14 + p),
                  !plots.pData[p].visible)
            << p;
    Str255 title;
    toolbox::GetMenuItemText(desk.myMenus[kWindowMenuIndex], 14 + 3, title);
    EXPECT_EQ(PToString(title), "Plot 3");
}

TEST_F(EventLoop, PlotCommandsFromTheControlsWindowActOnThePlotThatWasInFront) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    // The order of these calls makes the stack: Controls in front, then plot 0, then plot 2. The
    // command has to pick the nearest plot behind the Controls window.
    toolbox::SelectWindow(desk.myWindow[2]);
    toolbox::SelectWindow(desk.myWindow[0]);
    toolbox::SelectWindow(desk.controlWindow);  // its menus are the ones in reach
    // Both plots get the same count, so clearing the wrong one or both would show.
    plots.pData[0].tableTotal[0] = 3;
    plots.pData[2].tableTotal[0] = 3;
    AlertRecorder alerts;
    DoMenu(Choice(130, 6));  // Clear
    EXPECT_TRUE(alerts.warnings().empty());
    EXPECT_EQ(plots.pData[0].tableTotal[0], 0);
    EXPECT_EQ(plots.pData[2].tableTotal[0], 3);
    EXPECT_EQ(toolbox::FrontWindow(), desk.controlWindow) << "the Controls window stays in front";
}

TEST_F(EventLoop, FrontPlotCommandsWarnOnTheControlsWindowAndWithNoWindow) {
    Desk& desk = AppDesk();
    // With every plot hidden, no plot stands behind the Controls window for a command to fall back
    // on.
    for (int p = 0; p < AppPlotRecords().numberOfPlots; ++p) toolbox::HideWindow(desk.myWindow[p]);
    toolbox::SelectWindow(desk.controlWindow);
    {
        AlertRecorder alerts;
        DoMenu(Choice(kFileMenu, kFileSave));  // Save, with no plot behind the Controls window
        EXPECT_EQ(alerts.warnings(), std::vector<std::string>{"Selected window is not a plot"});
    }
    toolbox::HideWindow(desk.controlWindow);
    ASSERT_EQ(toolbox::FrontWindow(), nullptr);
    {
        // No window at all gives a different warning from the case above. Save and Print each give
        // it once, and the other five commands must stay silent, so exactly two warnings are
        // expected.
        AlertRecorder alerts;
        DoMenu(Choice(kFileMenu, kFileSave));
        DoMenu(Choice(kFileMenu, kFilePrint));  // Print
        DoMenu(Choice(kFileMenu, kFileHide));   // Hide: nothing
        DoMenu(Choice(130, 6));                 // Clear: nothing
        DoMenu(Choice(134, 4));                 // Find point: nothing
        DoMenu(Choice(134, 5));                 // Zoom: nothing
        DoMenu(Choice(134, 7));                 // Adjust: nothing
        EXPECT_EQ(alerts.warnings(),
                  (std::vector<std::string>{"No plot window selected", "No plot window selected"}));
    }
    // Leaves the Controls window shown again for whatever runs next in this process.
    toolbox::ShowWindow(desk.controlWindow);
}

TEST_F(EventLoop, HiddenFrontPlotWarnsForFileCommandsButCanBeHidden) {
    Desk& desk = AppDesk();
    toolbox::SelectWindow(desk.myWindow[1]);
    // The record's flag and the window on screen are separate states, and here they disagree. Save
    // goes by the flag and warns; Hide acts on the window and enables the menu item.
    AppPlotRecords().pData[1].visible = false;  // shown on screen but not active for plotting
    AlertRecorder alerts;
    DoMenu(Choice(kFileMenu, kFileSave));
    EXPECT_EQ(alerts.warnings(),
              std::vector<std::string>{"Front window is not active for plotting"});
    DoMenu(Choice(kFileMenu, kFileHide));
    EXPECT_FALSE(toolbox::IsWindowVisible(desk.myWindow[1]));
    EXPECT_TRUE(toolbox::IsMenuItemEnabled(desk.myMenus[kWindowMenuIndex], 14 + 1));
}

TEST_F(EventLoop, ClearOfTheFrontPlotEmptiesItsTables) {
    PlotRecords& plots = AppPlotRecords();
    toolbox::SelectWindow(AppDesk().myWindow[0]);
    // A count set by hand is enough here; no points need to be drawn to see that Clear resets it.
    plots.pData[0].tableTotal[0] = 3;
    DoMenu(Choice(130, 6));
    EXPECT_EQ(plots.pData[0].tableTotal[0], 0);
}

TEST_F(EventLoop, WindowInformationWritesTheFourFractionsAndTheSeed) {
    Desk& desk = AppDesk();
    toolbox::SelectWindow(desk.myWindow[0]);
    // Empties the log first, so that the five entries counted below come from this command alone.
    ClearConsoleLog();
    DoMenu(Choice(133, 3));
    const auto& log = ConsoleLog();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_FALSE(log[4].isValue);  // the seed in full, not rounded to four digits
    EXPECT_EQ(log[4].label, "seed " + std::to_string(numerics::RandxSeedUsed()));
    EXPECT_EQ(log[0].label, "left");
    EXPECT_EQ(log[1].label, "top");
    EXPECT_EQ(log[2].label, "width");
    EXPECT_EQ(log[3].label, "heigth");
    EXPECT_NEAR(log[0].value, 0.0, 0.01);  // plot 0 stands at fraction 0, 0, 0.3 wide
    EXPECT_NEAR(log[2].value, 0.3, 0.01);
    // The same command without a plot must warn. Hiding the plots matters, since one behind the
    // Controls window could be taken instead.
    for (int p = 0; p < AppPlotRecords().numberOfPlots; ++p) toolbox::HideWindow(desk.myWindow[p]);
    toolbox::SelectWindow(desk.controlWindow);
    AlertRecorder alerts;
    DoMenu(Choice(133, 3));
    EXPECT_EQ(alerts.warnings(), std::vector<std::string>{"Selected window is not a plot"});
}

TEST_F(EventLoop, KeyWithTheCommandKeyGoesToTheMenusAndWithoutItDoesNothing) {
    toolbox::SelectWindow(AppDesk().myWindow[0]);
    toolbox::EventRecord key;
    key.what = toolbox::keyDown;
    key.message = 'r';
    HandleEvent(&key);
    EXPECT_EQ(app_test::trace.runs, 0);
    // The same event again, now with the modifier: the key alone must not have started a run, so
    // the count goes from 0 to 1.
    key.modifiers = toolbox::cmdKey;
    HandleEvent(&key);  // Ctrl+R: Run
    EXPECT_EQ(app_test::trace.runs, 1);
    // The modifier is still set, so this key does reach the menus and finds no command there.
    key.message = '`';  // no menu has it
    HandleEvent(&key);
    EXPECT_EQ(app_test::trace.runs, 1);
}

}  // namespace

namespace {

// Menu text is a counted string: t[0] holds the length and the characters start at t[1]. 256 bytes
// hold the longest, 255 characters and the length. The length is passed on because no closing zero
// is relied on.
std::string ItemText(toolbox::MenuRef m, int item) {
    unsigned char t[256];
    toolbox::GetMenuItemText(m, static_cast<int16_t>(item), t);
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
}

TEST(FileMenu, EndsWithQuitAfterThePictureExports) {
    // This test does not use the fixture, so it has to start the shell itself.
    app_test::StartShell();
    toolbox::MenuRef file = toolbox::GetMenu(kFileMenu);
    ASSERT_NE(file, nullptr);
    const int last = toolbox::CountMenuItems(file);
    // The item numbers are constants kept apart from the menu itself, so adding or removing an
    // item without changing them fails here.
    EXPECT_EQ(last, kFileQuit);
    EXPECT_EQ(ItemText(file, kFileQuit), "Quit");
    // MenuKey returns the menu and item packed in the same way as Choice, so the two can be
    // compared directly.
    EXPECT_EQ(toolbox::MenuKey('q'), Choice(kFileMenu, kFileQuit));
    EXPECT_EQ(ItemText(file, kFileQuit - 1), "");  // separators have no text
    EXPECT_EQ(ItemText(file, kFileExportFirst).rfind("Export PNG", 0), 0u);
    EXPECT_EQ(ItemText(file, kFileExportLast).rfind("Export SVG", 0), 0u);
    EXPECT_EQ(ItemText(file, kFileExportFirst - 1), "");
    EXPECT_EQ(ItemText(file, kFilePrint).rfind("Print", 0), 0u);
}

TEST_F(EventLoop, AMinimisedPlotsItemIsEnabledUntilItComesBack) {
    Desk& desk = AppDesk();
    toolbox::EventRecord e;
    // Stands for a change made outside the program: message 1 says that the window was minimised
    // and 0 that it was restored.
    e.what = toolbox::kWindowCollapseEvent;
    e.window = desk.myWindow[2];
    e.message = 1;  // minimised by the window manager
    HandleEvent(&e);
    EXPECT_TRUE(toolbox::IsMenuItemEnabled(desk.myMenus[kWindowMenuIndex], kPlotListFirst + 2));
    DoMenu(Choice(kWindowMenu, kPlotListFirst + 2));  // its item shows it again
    // Disabled as soon as the command returns, before any restore event has been handled.
    EXPECT_FALSE(toolbox::IsMenuItemEnabled(desk.myMenus[kWindowMenuIndex], kPlotListFirst + 2));
    EXPECT_EQ(toolbox::FrontWindow(), desk.myWindow[2]);
    e.message = 0;  // restored: a shown plot's item stays disabled, a hidden one's enabled
    HandleEvent(&e);
    EXPECT_FALSE(toolbox::IsMenuItemEnabled(desk.myMenus[kWindowMenuIndex], kPlotListFirst + 2));
    // The restore event must not disable the item blindly: plot 3 is marked hidden, so its item
    // has to be enabled afterwards. The event still carries message 0.
    AppPlotRecords().pData[3].visible = false;
    e.window = desk.myWindow[3];
    HandleEvent(&e);
    EXPECT_TRUE(toolbox::IsMenuItemEnabled(desk.myMenus[kWindowMenuIndex], kPlotListFirst + 3));
}

TEST_F(EventLoop, TheWindowMenuBringsTheControlsWindowBack) {
    Desk& desk = AppDesk();
    Str255 text;
    toolbox::GetMenuItemText(desk.myMenus[kWindowMenuIndex],
                             static_cast<int16_t>(WindowControlsItem()), text);
    EXPECT_EQ(PToString(text), "Controls");
    toolbox::SelectWindow(desk.myWindow[0]);
    // The item number comes from a function, and the text check above makes sure that it points at
    // the Controls entry.
    DoMenu(Choice(kWindowMenu, WindowControlsItem()));
    EXPECT_EQ(toolbox::FrontWindow(), desk.controlWindow);
}

TEST_F(EventLoop, QuickAdjustInTheRightClickMenuStepsThePlot) {
    PlotRecords& plots = AppPlotRecords();
    // Fixed limits give round results: with a tick spacing of 2, one step moves 0 to 10 up to 2 to
    // 12.
    plots.pData[0].bottomLimit = 0;
    plots.pData[0].topLimit = 10;
    plots.pData[0].yOrigin = 0;
    plots.pData[0].yTickSpacing = 2;
    // Each row starts from the limits the row before left: 2 to 12 goes back to 0 to 10, is halved
    // to 0 to 5 and doubled to 0 to 10. Scaling keeps the bottom at 0, where the origin is.
    struct {
        int16_t item;
        double bottom, top;
    } steps[] = {{2, 2, 12}, {1, 0, 10}, {5, 0, 5}, {6, 0, 10}};  // down, up, halve, double
    for (const auto& step : steps) {
        // The choice must be waiting before the menu opens, because the menu takes it in place of
        // a user's click.
        toolbox::InjectPopUpChoice(step.item, kQuickAdjustMenuId);
        DoPlotContextMenu(0, PlotPoint(0, 50, 50));
        EXPECT_DOUBLE_EQ(plots.pData[0].bottomLimit, step.bottom) << step.item;
        EXPECT_DOUBLE_EQ(plots.pData[0].topLimit, step.top) << step.item;
    }
}

}  // namespace
