// The Controls window as start-up leaves it, the slider value mapping, and clicks on
// the sliders' arrows, page areas (with and without Alt) and values beyond the limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/base/pstring.h"
#include "shell/base/screen.h"
#include "shell/controls/controls.h"
#include "shell/run/registries.h"
#include "tests/shell/controls/fixture.h"
#include "toolbox/controls.h"
#include "toolbox/resources.h"
#include "toolbox/windows.h"

namespace {

using namespace shell;
using namespace controls_test;

// Every test starts from the reset window, where slider 0 spans 0..4 in 100 steps. One step is
// therefore 0.04, and the start value 1.5 puts the thumb at 62.
class Sliders : public testing::Test {
  protected:
    void SetUp() override { ResetControls(); }
    void TearDown() override { toolbox::ClearInjectedInput(); }

    // A click on a part of slider 0, released at once, with or without Alt.
    static void ClickSlider(int16_t part, bool alt = false) {
        // Looked up anew for each click, because the page areas grow and shrink as the thumb
        // moves.
        toolbox::Point local = SliderPartLocal(0, part);
        toolbox::Point where = Global(local.h, local.v);
        toolbox::MouseSample press[] = {{where, true, 1}, {where, false, 1}};
        // The script must be in place before DoControlWindow, which follows the mouse until its
        // release and would otherwise have no release to find.
        toolbox::InjectMouseScript(press, 2);
        toolbox::EventRecord e;
        e.what = toolbox::mouseDown;
        e.where = where;
        e.modifiers = alt ? toolbox::optionKey : 0;
        DoControlWindow(&e);
    }
    // Control values count down from the top: 0 stands for the slider's maximum and 100 for its
    // minimum.
    static int Thumb() { return toolbox::GetControlValue(AppDesk().scrollControl[0]); }
};

std::string Title(toolbox::ControlRef c) {
    Str255 t;
    toolbox::GetControlTitle(c, t);
    return PToString(t);
}

TEST_F(Sliders, StartUpShowsTheModelsButtonsAndParameters) {
    Session& app = AppSession();
    Desk& desk = AppDesk();
    EXPECT_EQ(toolbox::GetWRefCon(desk.controlWindow), kControlWindowRefCon);
    toolbox::Rect b;
    toolbox::GetWindowPortBounds(desk.controlWindow, &b);
    EXPECT_EQ(b.right, 185);
    EXPECT_EQ(b.bottom, desk.dragRect.bottom - 14 - desk.dragRect.top);
    toolbox::Point origin = toolbox::GetWindowContentOrigin(desk.controlWindow);
    // With a width of 185 the content reaches 7 pixels past dragRect.right. Vertically it starts
    // 13 below dragRect.top and ends 1 above dragRect.bottom.
    EXPECT_EQ(origin.h, desk.dragRect.right - 178);
    EXPECT_EQ(origin.v, desk.dragRect.top + 13);

    EXPECT_EQ(Title(desk.buttonControl[0]), "Run");
    const char* titles[] = {"", "Continuous", "Recurrent", "FFI", "Step Odor", "Parameters"};
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(Title(desk.buttonControl[k]), titles[k]) << k;

    const double values[] = {1.5, 1, 0.25, 10};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(app.parameter[i], values[i]);
        // The tolerance is one slider step, because the control value is truncated. For c the
        // thumb at 62 reads back as 4 - 62 * 0.04 = 1.52, not 1.5.
        EXPECT_NEAR(GetSlideValue(i), values[i], (app.slideMax[i] - app.slideMin[i]) / 100) << i;
        EXPECT_EQ(app.slideSteps[i], 100);
    }
    // c = 1.5 on 0..4 is control (4 - 1.5) * 100 / 4 = 62.5, truncated.
    EXPECT_EQ(toolbox::GetControlValue(desk.scrollControl[0]), 62);
}

TEST_F(Sliders, UpArrowRaisesTheValueByOneHundredthOfTheRange) {
    Session& app = AppSession();
    SetSlideValue(0, 2);
    ASSERT_EQ(Thumb(), 50);
    // Up lowers the control value and raises the parameter: 49 gives 4 - 49 * 0.04 = 2.04.
    ClickSlider(toolbox::kControlUpButtonPart);
    EXPECT_EQ(Thumb(), 49);
    EXPECT_NEAR(app.parameter[0], 2.04, 1e-12);
    ClickSlider(toolbox::kControlDownButtonPart);
    EXPECT_EQ(Thumb(), 50);
    EXPECT_NEAR(app.parameter[0], 2.0, 1e-12);
}

TEST_F(Sliders, ThumbAtTheEndsShowsTheLimits) {
    Session& app = AppSession();
    SetSlideValue(0, 4);
    EXPECT_EQ(Thumb(), 0);
    ClickSlider(toolbox::kControlUpButtonPart);  // pinned: stays at the top
    EXPECT_EQ(Thumb(), 0);
    // Exact comparison: a click at the pinned end must leave the limit itself, with no rounding
    // residue.
    EXPECT_EQ(app.parameter[0], 4);
    SetSlideValue(0, 0);
    EXPECT_EQ(Thumb(), 100);
    ClickSlider(toolbox::kControlDownButtonPart);
    EXPECT_EQ(Thumb(), 100);
    EXPECT_EQ(app.parameter[0], 0);
}

TEST_F(Sliders, AltClicksAboveALowThumbGoToTheMiddleThenTheTop) {
    Session& app = AppSession();
    SetSlideValue(0, 0.4);  // control 90: below the middle
    ASSERT_EQ(Thumb(), 90);
    // The jump depends on where the thumb is. From 90 it stops at the middle, 50, and from 50 the
    // same click goes on to 0.
    ClickSlider(toolbox::kControlPageUpPart, true);
    EXPECT_EQ(Thumb(), 50);
    EXPECT_EQ(app.parameter[0], 2);
    ClickSlider(toolbox::kControlPageUpPart, true);
    EXPECT_EQ(Thumb(), 0);
    EXPECT_EQ(app.parameter[0], 4);
    // And back down: the middle, then the bottom.
    ClickSlider(toolbox::kControlPageDownPart, true);
    EXPECT_EQ(Thumb(), 50);
    ClickSlider(toolbox::kControlPageDownPart, true);
    EXPECT_EQ(Thumb(), 100);
    EXPECT_EQ(app.parameter[0], 0);
}

TEST_F(Sliders, PageClicksWithoutAltMoveOneStepOnce) {
    Session& app = AppSession();
    SetSlideValue(0, 2);
    ClickSlider(toolbox::kControlPageUpPart);
    EXPECT_EQ(Thumb(), 49);
    EXPECT_NEAR(app.parameter[0], 2.04, 1e-12);
    // Two separate clicks take the thumb from 49 through 50 to 51, which is 4 - 51 * 0.04 = 1.96.
    ClickSlider(toolbox::kControlPageDownPart);
    ClickSlider(toolbox::kControlPageDownPart);
    EXPECT_EQ(Thumb(), 51);
    EXPECT_NEAR(app.parameter[0], 1.96, 1e-12);
    EXPECT_FALSE(AppDesk().optionKeyOnSlide);
}

TEST_F(Sliders, ValuesBeyondTheLimitsAreShownAndStoredWithThePinnedThumb) {
    Session& app = AppSession();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The expected thumb is (high - value) * 100 / (high - low), pinned to 0..100. For the
    // reversed limits 4..0 and value 1 that is -100 / -4 = 25. For equal limits 2 and value 3 it
    // is minus infinity, so 0.
    struct Case {
        double low, high, value;
        int thumb;
    } cases[] = {
        {0, 4, 7, 0},                         // above the maximum: thumb at the top
        {0, 4, -3, 100},                      // below the minimum: at the bottom
        {0, 4, 1e300, 0},                     // far beyond the 16-bit range: no overflow
        {0, 4, -1e300, 100}, {0, 4, nan, 0},  // no value at all: the top
        {2, 2, 3, 0},                         // equal limits: division by zero gives infinities
        {2, 2, 1, 100},      {2, 2, 2, 0},    // 0/0
        {4, 0, 1, 25},                        // reversed limits still map linearly
    };
    for (const Case& c : cases) {
        // Limits go first, since SetSlideValue places the thumb by the limits in force at that
        // moment.
        SetSlideLimits(0, c.low, c.high);
        SetSlideValue(0, c.value);
        EXPECT_EQ(Thumb(), c.thumb) << c.low << ".." << c.high << " value " << c.value;
        // NaN is unequal even to itself, so it needs its own check.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(app.parameter[0]));
        else
            EXPECT_EQ(app.parameter[0], c.value)
                << "the value itself is stored, not the pinned one";
    }
    SetSlideLimits(0, 0, 4);
    SetSlideValue(0, 7);
    // GetSlideValue works from the thumb and parameter holds what was stored, so the two differ
    // once a value lies outside the limits.
    EXPECT_EQ(GetSlideValue(0), 4) << "the thumb's position stands for the maximum";
    EXPECT_EQ(app.parameter[0], 7);
}

TEST_F(Sliders, ScrollControlFollowsOnlyTheArrows) {
    Session& app = AppSession();
    Desk& desk = AppDesk();
    SetSlideValue(2, 0.5);  // slider 2: 0..1, control 50
    // Called directly, with no mouse involved. One step here is 0.01, so 50 becomes 49 and the
    // value 0.51.
    ScrollControl(desk.scrollControl[2], toolbox::kControlUpButtonPart);
    EXPECT_NEAR(app.parameter[2], 0.51, 1e-12);
    ScrollControl(desk.scrollControl[2], toolbox::kControlPageUpPart);
    ScrollControl(desk.scrollControl[2], toolbox::kControlIndicatorPart);
    // Still 49: the page and indicator parts passed just above moved nothing.
    EXPECT_EQ(toolbox::GetControlValue(desk.scrollControl[2]), 49);
    ScrollControl(desk.scrollControl[2], toolbox::kControlDownButtonPart);
    ScrollControl(desk.scrollControl[2], toolbox::kControlDownButtonPart);
    EXPECT_NEAR(app.parameter[2], 0.49, 1e-12);
    EXPECT_EQ(app.parameter[0], 1.5) << "other sliders untouched";
}

TEST_F(Sliders, DraggingTheThumbSetsTheValueOnRelease) {
    Session& app = AppSession();
    SetSlideValue(1, 1);  // slider 1: 0..2, control 50
    toolbox::Point thumb = SliderPartLocal(1, toolbox::kControlIndicatorPart);
    toolbox::Point from = Global(thumb.h, thumb.v);
    toolbox::Point to = Global(thumb.h, 8);  // dragged to the top end
    // Held on the thumb for two samples, held at the top end for two more, then released there.
    toolbox::MouseSample drag[] = {{from, true, 2}, {to, true, 2}, {to, false, 1}};
    toolbox::InjectMouseScript(drag, 3);
    toolbox::EventRecord e;
    e.what = toolbox::mouseDown;
    e.where = from;
    DoControlWindow(&e);
    // Only the direction is checked, as the exact position depends on how pixels map to thumb
    // travel.
    EXPECT_LT(toolbox::GetControlValue(AppDesk().scrollControl[1]), 50);
    EXPECT_GT(app.parameter[1], 1);
    // A drag stores the value of the thumb's final position, unlike SetSlideValue, which stores
    // the value it is given.
    EXPECT_EQ(app.parameter[1], GetSlideValue(1));
}

TEST(ControlsWindowDeathTest, MissingTemplateIsFatal) {
    StartControls();
    // The statement runs in a child process, so neither the exit nor the changed resource path
    // reaches the other tests.
    EXPECT_EXIT(
        {
            toolbox::SetResourceFilePath(PIRIFORM_SOURCE_DIR
                                         "/tests/shell/controls/no_window_resources.json");
            SetUpControls();
        },
        testing::ExitedWithCode(1), "Can't Open Window");
}

}  // namespace
