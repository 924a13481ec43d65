// The run timing dialog: the automatic plot interval while typing, the checks on OK and
// the way back to the offending field, Defaults, Cancel, and the time axes after OK.
#include <gtest/gtest.h>

#include <limits>

#include "alerts/alerts.h"
#include "shell/plot/plot_record.h"
#include "shell/run/run.h"
#include "shell/run/run_timing.h"
#include "tests/support/dialog_script.h"
#include "toolbox/dialogs.h"

namespace {

using namespace shell;
using namespace dialogs_test;
using toolbox::DialogRef;

// Item numbers as the dialog uses them. The script steps address items by them, and the bounds
// test compares them with the field that CheckRunTiming returns, so they must agree with the
// numbering there.
enum {
    kOK = 1,
    kCancel = 2,
    kDefaults = 3,
    kDuration = 5,
    kStep = 7,
    kInterval = 9,
    kAuto = 10,
    kFine = 11,
    kCoarse = 12
};

// Each test queues its user actions with Script and then calls DoRunTiming, which plays them. The
// script must therefore be set first and must end in a step that closes the dialog; the session is
// checked after the call returns.
class RunTiming : public testing::Test {
  protected:
    void SetUp() override { ResetProgram(); }
    void TearDown() override {
        // Steps left over would include Look steps that never ran, and the test would pass without
        // their checks.
        EXPECT_EQ(StepsLeft(), 0u) << "the dialog closed before the script ended";
    }
    // As a member it exists before SetUp and through the whole test, so the Look steps can read
    // the warnings while the dialog is still open.
    AlertRecorder alerts;
};

// The automatic interval is a thousandth of the duration when fine and ten times that when coarse:
// a duration of 1 gives 0.001 or 0.01.
TEST_F(RunTiming, TypingADurationShowsTheAutomaticIntervalAtOnce) {
    struct Case {
        bool coarse;
        const char* shown;
        double value;
    } cases[] = {{false, "0.001", 0.001}, {true, "0.01", 0.001 * 10}};
    // The values are compared exactly, so the coarse one is given as a product: a rounded product
    // can differ from the literal 0.01 in its last bit.
    for (const Case& c : cases) {
        // OK in the case before has stored its duration, interval and resolution, so every case
        // starts again from the reset state.
        ResetProgram();
        std::vector<Step> s;
        if (c.coarse) s.push_back(Click(kCoarse));
        s.push_back(Type(kDuration, "1"));
        s.push_back(Look([&](DialogRef d) {
            EXPECT_EQ(FieldText(d, kInterval), c.shown);
            // The session changes while the dialog is still open, which is why Cancel has to put
            // the old values back.
            EXPECT_EQ(AppSession().dtPlot, c.value) << "written at once";
            EXPECT_EQ(ItemValue(d, c.coarse ? kCoarse : kFine), 1);
            EXPECT_EQ(ItemValue(d, c.coarse ? kFine : kCoarse), 0);
        }));
        s.push_back(Click(kOK));
        Script(s);
        DoRunTiming();
        EXPECT_EQ(AppSession().duration, 1);
        EXPECT_EQ(AppSession().dtPlot, c.value);
        EXPECT_EQ(AppSession().hiResFlag, !c.coarse);
    }
}

// Following the duration of 0.5 would give 0.0005; the typed 0.002 must stay instead, both in the
// field and in the session.
TEST_F(RunTiming, TypingAPlotIntervalUnticksTheAutomaticBox) {
    Script({Look([](DialogRef d) { EXPECT_EQ(ItemValue(d, kAuto), 1); }), Type(kInterval, "0.002"),
            Look([](DialogRef d) { EXPECT_EQ(ItemValue(d, kAuto), 0); }),
            Type(kDuration, "0.5"),  // no longer follows the duration
            Look([](DialogRef d) { EXPECT_EQ(FieldText(d, kInterval), "0.002"); }), Click(kOK)});
    DoRunTiming();
    EXPECT_FALSE(AppSession().autoFlag);
    EXPECT_EQ(AppSession().dtPlot, 0.002);
    EXPECT_EQ(AppSession().duration, 0.5);
}

// The tick factor is not the ratio of the durations. Going from 0.3 to 1.0 is 3.33 times as long,
// yet the spacing only doubles, from 0.05 to 0.1, which gives ten ticks where there were six.
TEST_F(RunTiming, OkMovesEveryTimeAxisAndKeepsTheNumberOfTicks) {
    Session& app = AppSession();
    PlotRecords& plotRecords = AppPlotRecords();
    struct Case {
        const char* duration;
        double factor;
    } cases[] = {{"0.6", 2}, {"1.0", 2}, {"0.1", 0.5}, {"0.3", 1}};
    for (const Case& c : cases) {
        ResetProgram();
        // Read after the reset, so that plot 5 is compared with its fresh values; it serves as the
        // plot that must not move.
        const double mitralTick = plotRecords.pData[5].xTickSpacing,
                     mitralRight = plotRecords.pData[5].rightLimit;
        Script({Type(kDuration, c.duration), Key(13)});  // Return is OK
        DoRunTiming();
        SCOPED_TRACE(c.duration);
        for (int p : {0, 1, 8}) {  // the shown time plots
            EXPECT_DOUBLE_EQ(plotRecords.pData[p].xTickSpacing, 0.05 * c.factor) << "plot " << p;
            EXPECT_EQ(plotRecords.pData[p].leftLimit, 0);
            EXPECT_EQ(plotRecords.pData[p].rightLimit, app.duration);
            // The scale times the duration is the drawn length of the axis, the right edge less
            // 80. A scale kept from the old limits would make it twice as long at 0.6.
            EXPECT_NEAR(plotRecords.pData[p].xScale * app.duration,
                        plotRecords.pData[p].plotRect.right - 80, 1e-6)
                << "geometry follows the new limits";
        }
        EXPECT_EQ(plotRecords.pData[6].leftLimit, 0) << "hidden time plots move too";
        EXPECT_EQ(plotRecords.pData[6].rightLimit, app.duration);
        EXPECT_EQ(plotRecords.pData[5].xTickSpacing, mitralTick) << "not a time axis";
        EXPECT_EQ(plotRecords.pData[5].rightLimit, mitralRight);
        EXPECT_EQ(app.dtPlot, app.duration / 1000);
    }
}

// The refused text stays in its field for correction, and the second OK passes without another
// warning, hence the single one at the end.
TEST_F(RunTiming, ABadValueWarnsAndComesBackWithItsFieldSelected) {
    Script({Type(kStep, "0"), Click(kOK), Look([&](DialogRef d) {
                EXPECT_EQ(alerts.warnings(), std::vector<std::string>{"dt must be positive"});
                EXPECT_EQ(toolbox::GetDialogSelectedItem(d), kStep);
                EXPECT_EQ(FieldText(d, kStep), "0");
            }),
            Type(kStep, "0.0002"), Click(kOK)});
    DoRunTiming();
    EXPECT_EQ(AppSession().dt, 0.0002);
    EXPECT_EQ(alerts.warnings().size(), 1u);
}

// The refused -1 is replaced by the time step, 0.0001, so the second OK succeeds with nothing
// typed in between.
TEST_F(RunTiming, ANonPositiveFixedIntervalIsSetToTheTimeStep) {
    Script({Type(kInterval, "-1"), Click(kOK), Look([&](DialogRef d) {
                EXPECT_EQ(alerts.warnings(),
                          std::vector<std::string>{"Plot interval must be positive (Fixed)"});
                EXPECT_EQ(toolbox::GetDialogSelectedItem(d), kInterval);
                EXPECT_EQ(FieldText(d, kInterval), "0.0001");
            }),
            Click(kOK)});
    DoRunTiming();
    EXPECT_EQ(AppSession().dtPlot, AppSession().dt);
    EXPECT_FALSE(AppSession().autoFlag);
}

// Each OK reports only the first problem it finds. Duration -1 hides the step of 0; with duration
// 0.0001 the step is refused; with step 0.001 that duration is now the shorter one; 0.2 passes at
// last.
TEST_F(RunTiming, ChecksComeInTheirOrder) {
    // Duration before dt, and a duration shorter than the step last.
    Script({Type(kDuration, "-1"), Type(kStep, "0"), Click(kOK),
            Look([&](DialogRef d) { EXPECT_EQ(toolbox::GetDialogSelectedItem(d), kDuration); }),
            Type(kDuration, "0.0001"), Click(kOK),
            Look([&](DialogRef d) { EXPECT_EQ(toolbox::GetDialogSelectedItem(d), kStep); }),
            Type(kStep, "0.001"), Click(kOK),
            Look([&](DialogRef d) { EXPECT_EQ(toolbox::GetDialogSelectedItem(d), kDuration); }),
            Type(kDuration, "0.2"), Click(kOK)});
    DoRunTiming();
    EXPECT_EQ(alerts.warnings(),
              (std::vector<std::string>{"Duration must be positive", "dt must be positive",
                                        "Duration is less than interval"}));
    EXPECT_EQ(AppSession().duration, 0.2);
    EXPECT_EQ(AppSession().dt, 0.001);
}

// The session starts away from the defaults, so the fields can show them only if the button put
// them there. The Look step after the click also needs the dialog to be still open.
TEST_F(RunTiming, DefaultsRestoresTheModelTimingAndStaysOpen) {
    AppSession().duration = 1;
    AppSession().dt = 0.001;
    AppSession().dtPlot = 0.01;
    Script({Click(kDefaults), Look([](DialogRef d) {
                EXPECT_EQ(FieldText(d, kDuration), "0.3");
                EXPECT_EQ(FieldText(d, kStep), "0.0001");
                EXPECT_EQ(FieldText(d, kInterval), "0.0003");
            }),
            Click(kOK)});
    DoRunTiming();
    EXPECT_EQ(AppSession().duration, 0.3);
    EXPECT_EQ(AppSession().dt, 0.0001);
    // The interval is worked out from the duration, so it is compared with a tolerance for
    // rounding.
    EXPECT_DOUBLE_EQ(AppSession().dtPlot, 0.0003);
    EXPECT_TRUE(alerts.warnings().empty());
}

TEST_F(RunTiming, CancelLeavesEveryTimingValueAsItWas) {
    Session& app = AppSession();
    PlotRecords& plots = AppPlotRecords();
    // A recomputed interval, flags flipped and even the model's defaults are all taken back.
    app.duration = 0.5;
    app.dt = 0.0002;
    app.dtPlot = 0.0005;
    const double tick = plots.pData[0].xTickSpacing, right = plots.pData[0].rightLimit;
    // These steps change the duration, step, interval and both flags before leaving, so a value
    // that Cancel missed would show up below.
    Script({Type(kDuration, "2"), Click(kCoarse), Click(kAuto), Click(kDefaults),
            Type(kStep, "0.01"), Key(27)});  // Escape is Cancel
    DoRunTiming();
    EXPECT_EQ(app.duration, 0.5);
    EXPECT_EQ(app.dt, 0.0002);
    EXPECT_EQ(app.dtPlot, 0.0005);
    EXPECT_TRUE(app.autoFlag);
    EXPECT_TRUE(app.hiResFlag);
    EXPECT_EQ(plots.pData[0].xTickSpacing, tick);
    EXPECT_EQ(plots.pData[0].rightLimit, right);
}

// With the box off, neither the coarse button nor the new duration touches 0.0003. Ticking it
// again works out 0.01 from both at once, and the fine button then gives 0.001.
TEST_F(RunTiming, TheCheckBoxAndRadiosRecomputeOnlyWhileAutomatic) {
    Script({Click(kAuto), Click(kCoarse), Type(kDuration, "1"),
            Look([](DialogRef d) { EXPECT_EQ(FieldText(d, kInterval), "0.0003") << "fixed"; }),
            Click(kAuto),
            Look([](DialogRef d) { EXPECT_EQ(FieldText(d, kInterval), "0.01") << "coarse"; }),
            Click(kFine), Look([](DialogRef d) { EXPECT_EQ(FieldText(d, kInterval), "0.001"); }),
            Click(kOK)});
    DoRunTiming();
    EXPECT_TRUE(AppSession().autoFlag);
    EXPECT_TRUE(AppSession().hiResFlag);
    EXPECT_EQ(AppSession().dtPlot, 0.001);
}

}  // namespace

// The bounds that keep every run finite, as the dialog and the batch runner see them.
TEST(RunTimingBounds, RefuseEndlessAndCrawlingTrials) {
    const double inf = std::numeric_limits<double>::infinity();
    // NaN compares false with every number, so a check written as value <= 0 would let it through;
    // the last three rows need it to be refused as not positive.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double trial, step, interval;
        const char* message;  // null: accepted
        int field;
    };
    // Two limits show here: a step of at least 1e-7 and at most 1e8 steps in a trial, so 10 / 1e-7
    // just passes and 10.01 / 1e-7 does not. With a step of 1e-320 the quotient itself would
    // overflow to infinity. A step or an interval longer than the trial gets the same message, set
    // against the duration.
    const Case cases[] = {
        {0.3, 0.0001, 0.0003, nullptr, 0},
        {0.05, 1e-320, 0.0003, kTimeStepTooSmall, kStep},
        {0.05, 0.99e-7, 0.0003, kTimeStepTooSmall, kStep},
        {0.05, 1e-7, 0.0003, nullptr, 0},
        {10, 1e-7, 0.01, nullptr, 0},  // exactly 10^8 steps
        {10.01, 1e-7, 0.01, kTooManySteps, kDuration},
        {1e9, 1, 1, kTooManySteps, kDuration},
        {1000, 1000, 1000, nullptr, 0},  // one long step is finite
        {inf, 0.0001, 0.0003, kTooManySteps, kDuration},
        {0.3, inf, 0.0003, "Duration is less than interval", kDuration},
        {0.3, 0.0001, inf, "Duration is less than interval", kDuration},
        {nan, 0.0001, 0.0003, "Duration must be positive", kDuration},
        {0.3, nan, 0.0003, "dt must be positive", kStep},
        {0.3, 0.0001, nan, "Plot interval must be positive (Fixed)", kInterval},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trial << " " << c.step << " " << c.interval);
        const TimingProblem p = CheckRunTiming(c.trial, c.step, c.interval);
        // EXPECT_STREQ takes null pointers: two nulls are equal and a null never equals a text, so
        // the accepted rows need no case of their own.
        EXPECT_STREQ(p.message, c.message);
        EXPECT_EQ(p.field, c.field);
    }
}

TEST_F(RunTiming, ATooSmallStepOrTooManyStepsComeBackToTheirField) {
    // 1e-8 is below the smallest step. Then 1000 / 1e-6 makes 1e9 steps, ten times too many, while
    // a duration of 1 makes 1e6 and passes.
    Script({Type(kStep, "1e-8"), Click(kOK),
            Look([&](DialogRef d) { EXPECT_EQ(toolbox::GetDialogSelectedItem(d), kStep); }),
            Type(kStep, "1e-6"), Type(kDuration, "1000"), Click(kOK),
            Look([&](DialogRef d) { EXPECT_EQ(toolbox::GetDialogSelectedItem(d), kDuration); }),
            Type(kDuration, "1"), Click(kOK)});
    DoRunTiming();
    EXPECT_EQ(alerts.warnings(), (std::vector<std::string>{kTimeStepTooSmall, kTooManySteps}));
    EXPECT_EQ(AppSession().duration, 1);
    EXPECT_EQ(AppSession().dt, 1e-6);
}

// A field that holds no number is refused by name and selected; the dialog stays with
// what was typed in every field, and nothing is taken until the values are sound.
TEST_F(RunTiming, AFieldWithoutANumberIsRefusedByNameAndSelected) {
    // 1e400 is a number but larger than a double can hold, so it is called out of range, while the
    // text NaN counts as no number. The automatic box is switched off before the interval is
    // typed, so that the field keeps its own text and is checked too.
    Script({Type(kStep, "0.0002"), Type(kDuration, "abc"), Click(kOK), Look([&](DialogRef d) {
                EXPECT_EQ(toolbox::GetDialogSelectedItem(d), kDuration);
                EXPECT_EQ(FieldText(d, kDuration), "abc");
                EXPECT_EQ(FieldText(d, kStep), "0.0002");
                // The step field already holds a good 0.0002, but one bad field keeps the whole
                // set out of the session.
                EXPECT_EQ(AppSession().dt, 0.0001) << "nothing is taken";
            }),
            Type(kDuration, "0.5"), Type(kStep, "1e400"), Click(kOK),
            Look([&](DialogRef d) { EXPECT_EQ(toolbox::GetDialogSelectedItem(d), kStep); }),
            Click(kAuto), Type(kInterval, "NaN"), Type(kStep, "0.0002"), Click(kOK),
            Look([&](DialogRef d) { EXPECT_EQ(toolbox::GetDialogSelectedItem(d), kInterval); }),
            Type(kInterval, "0.001"), Click(kOK)});
    DoRunTiming();
    EXPECT_EQ(alerts.warnings(),
              (std::vector<std::string>{"Duration must be a number", "Time step is out of range",
                                        "Plot interval must be a number"}));
    EXPECT_EQ(AppSession().duration, 0.5);
    EXPECT_EQ(AppSession().dt, 0.0002);
    EXPECT_EQ(AppSession().dtPlot, 0.001);
}

// Half-typed text must not disturb the interval: with no number to divide, the field keeps the
// 0.0003 that belongs to 0.3.
TEST_F(RunTiming, TypingNoNumberLeavesTheAutomaticIntervalAsItWas) {
    Script({Type(kDuration, "x"),
            Look([&](DialogRef d) { EXPECT_EQ(FieldText(d, kInterval), "0.0003"); }),
            Click(kCancel)});
    DoRunTiming();
}
