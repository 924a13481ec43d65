// The run driver: trial and step counts, the plot-interval clock, stops, the model's
// ways of ending a run, and the overflow report at the run's end.
#include <gtest/gtest.h>

#include <vector>

#include "shell/base/console.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"
#include "shell/run/run.h"
#include "tests/support/console_capture.h"

namespace {

using namespace shell;

struct Trace {
    int beforeRun = 0, beforePlot = 0, steps = 0, afterPlot = 0, afterRun = 0, onStop = 0,
        onControl = 0;
    std::vector<int> intervalSteps;  // step number (within the run) of each plot interval
    int stopAtStep = -1;             // StopButton answers true at this step of the run
    int trialsBeforeOnce = -1;       // AfterPlot clears runGoing after this many trials
    bool cancelInBeforeRun = false;
    std::vector<std::string> order;
};
Trace t;

bool StopPoll() { return t.steps == t.stopAtStep; }

ModelHooks FakeModel() {
    ModelHooks h;
    h.BeforeRun = [] {
        ++t.beforeRun;
        t.order.push_back("BeforeRun");
        if (t.cancelInBeforeRun) runGoing = false;
    };
    h.BeforePlot = [] {
        ++t.beforePlot;
        t.order.push_back("BeforePlot");
    };
    h.RunOneStep = [] { ++t.steps; };
    h.OnPlotInterval = [] { t.intervalSteps.push_back(t.steps); };
    h.OnStop = [] {
        ++t.onStop;
        t.order.push_back("OnStop");
        plotTime = duration;
    };
    h.OnControl = [] { ++t.onControl; };
    h.AfterPlot = [] {
        ++t.afterPlot;
        t.order.push_back("AfterPlot");
        if (t.trialsBeforeOnce > 0 && plotCount >= t.trialsBeforeOnce) runGoing = false;
    };
    h.AfterRun = [] {
        ++t.afterRun;
        t.order.push_back("AfterRun");
    };
    return h;
}

class RunDriver : public testing::Test {
  protected:
    void SetUp() override {
        t = Trace{};
        RegisterModel(FakeModel());
        oldPolls = SetRunPolls({StopPoll, nullptr});
        duration = 0.3;
        dt = 0.0001;
        dtPlot = 0.0003;
        numberOfPlots = kMaxPlots;
        for (auto& p : pData) {
            p.visible = false;
            p.numberOfTables = 0;
        }
    }
    void TearDown() override {
        SetRunPolls(oldPolls);
        RegisterModel({});
    }
    RunPolls oldPolls;
};

TEST_F(RunDriver, DefaultTrialHas3001StepsAndIntervalsAtSteps1_4_7) {
    t.trialsBeforeOnce = 1;
    RunSimulation();
    EXPECT_EQ(t.steps, 3001);
    ASSERT_EQ(t.intervalSteps.size(), 1001u);
    for (size_t k = 0; k < t.intervalSteps.size(); ++k)
        ASSERT_EQ(t.intervalSteps[k], static_cast<int>(3 * k + 1)) << "interval " << k;
    EXPECT_FALSE(runGoing);
}

TEST_F(RunDriver, IntervalClockRunsOnAcrossTrials) {
    // 3001 steps per trial: the clock keeps its phase, so the first interval of trial 2
    // falls 3 steps after the last of trial 1 (step 3004 of the run), not at its step 1.
    t.trialsBeforeOnce = 2;
    RunSimulation();
    EXPECT_EQ(t.steps, 6002);
    ASSERT_EQ(t.intervalSteps.size(), 2001u);
    EXPECT_EQ(t.intervalSteps[1001], 3004);
}

TEST_F(RunDriver, StopEndsTrialAfterCurrentStepThenAfterPlotAndAfterRun) {
    t.stopAtStep = 10;
    RunSimulation();
    EXPECT_EQ(t.steps, 10);  // the stopping step completed, no further step
    EXPECT_EQ(t.onStop, 1);
    EXPECT_EQ(t.beforePlot, 1);
    EXPECT_EQ(t.afterPlot, 1);
    EXPECT_EQ(t.afterRun, 1);
    EXPECT_EQ(t.order, (std::vector<std::string>{"BeforeRun", "BeforePlot", "OnStop", "AfterPlot",
                                                 "AfterRun"}));
}

TEST_F(RunDriver, BeforeRunClearingRunGoingRunsNoTrial) {
    t.cancelInBeforeRun = true;
    RunSimulation();
    EXPECT_EQ(t.beforePlot, 0);
    EXPECT_EQ(t.steps, 0);
    EXPECT_EQ(t.afterPlot, 0);
    EXPECT_EQ(t.afterRun, 1);
}

TEST_F(RunDriver, CountsAcrossTwoRunsOfThreeTrials) {
    int32_t before = runningPlotCount;
    double simBefore = simTime;
    t.trialsBeforeOnce = 3;
    RunSimulation();
    RunSimulation();
    EXPECT_EQ(runningPlotCount - before, 6);
    EXPECT_EQ(plotCount, 3);
    EXPECT_GT(simTime - simBefore, 1.8);  // simTime is never reset
    EXPECT_NEAR(runTime, 3 * 3001 * 0.0001,
                1e-9);  // restarts with each run: 3 trials of 3001 steps
}

TEST_F(RunDriver, ZeroDurationRunsNoStepButCallsTheTrialHooks) {
    duration = 0;
    t.trialsBeforeOnce = 1;
    RunSimulation();
    EXPECT_EQ(t.steps, 0);
    EXPECT_EQ(t.beforePlot, 1);
    EXPECT_EQ(t.afterPlot, 1);
}

TEST_F(RunDriver, OverflowingTableIsReportedAndClampedAtRunEnd) {
    int32_t capacity = 40000, count = 0, drawn = 0, total = 60000;
    unsigned char hold = 0;
    PlotRecord& p = pData[4];  // hidden: its counters survive the run start
    p.numberOfTables = 1;
    p.tableCapacity = &capacity;
    p.tableCount = &count;
    p.tableDrawn = &drawn;
    p.tableTotal = &total;
    p.tableHold = &hold;
    testsupport::ConsoleCapture console;  // the report may be wiped in the middle
    t.cancelInBeforeRun = true;
    RunSimulation();
    p.numberOfTables = 0;
    const auto& log = console.lines();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].Format(), "OVERFLOW");
    EXPECT_EQ(log[1].Format(), "window = 4");
    EXPECT_EQ(log[2].Format(), "table = 0");
    EXPECT_EQ(log[3].Format(), "size = 6E+04");
    EXPECT_EQ(log[3].value, 60000);
    EXPECT_EQ(total, 40000);
}

}  // namespace
