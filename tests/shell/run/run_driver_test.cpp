// The run driver: trial and step counts, the plot-interval clock, stops, the model's
// ways of ending a run, and the overflow report at the run's end.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/base/console.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"
#include "shell/run/run.h"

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

struct FakeModel : ModelHooks {
    void BeforeRun(Session& s) override {
        ++t.beforeRun;
        t.order.push_back("BeforeRun");
        if (t.cancelInBeforeRun) s.runGoing = false;
    }
    void BeforePlot(Session&) override {
        ++t.beforePlot;
        t.order.push_back("BeforePlot");
    }
    void RunOneStep(Session&) override { ++t.steps; }
    void OnPlotInterval(Session&) override { t.intervalSteps.push_back(t.steps); }
    void OnStop(Session& s) override {
        ++t.onStop;
        t.order.push_back("OnStop");
        s.plotTime = s.duration;
    }
    void OnControl(Session&) override { ++t.onControl; }
    void AfterPlot(Session& s) override {
        ++t.afterPlot;
        t.order.push_back("AfterPlot");
        if (t.trialsBeforeOnce > 0 && s.plotCount >= t.trialsBeforeOnce) s.runGoing = false;
    }
    void AfterRun(Session&) override {
        ++t.afterRun;
        t.order.push_back("AfterRun");
    }
};

// Each test drives a session of its own: the fake model, its stop poll, the default run
// timing and nine hidden plots of its own; its console lines stay in its log.
class RunDriver : public testing::Test {
  protected:
    void SetUp() override {
        t = Trace{};
        s.model = &fake;
        s.polls = {StopPoll, nullptr};
        s.duration = 0.3;
        s.dt = 0.0001;
        s.dtPlot = 0.0003;
        s.plotRecords = &plots;
        for (auto& p : plots.pData) p.visible = false;
    }
    FakeModel fake;
    PlotRecords plots;
    Session s;
};

TEST_F(RunDriver, DefaultTrialHas3001StepsAndIntervalsAtSteps1_4_7) {
    t.trialsBeforeOnce = 1;
    RunSimulation(s);
    EXPECT_EQ(t.steps, 3001);
    ASSERT_EQ(t.intervalSteps.size(), 1001u);
    for (size_t k = 0; k < t.intervalSteps.size(); ++k)
        ASSERT_EQ(t.intervalSteps[k], static_cast<int>(3 * k + 1)) << "interval " << k;
    EXPECT_FALSE(s.runGoing);
}

TEST_F(RunDriver, IntervalClockRunsOnAcrossTrials) {
    // 3001 steps per trial: the clock keeps its phase, so the first interval of trial 2
    // falls 3 steps after the last of trial 1 (step 3004 of the run), not at its step 1.
    t.trialsBeforeOnce = 2;
    RunSimulation(s);
    EXPECT_EQ(t.steps, 6002);
    ASSERT_EQ(t.intervalSteps.size(), 2001u);
    EXPECT_EQ(t.intervalSteps[1001], 3004);
}

TEST_F(RunDriver, StopEndsTrialAfterCurrentStepThenAfterPlotAndAfterRun) {
    t.stopAtStep = 10;
    RunSimulation(s);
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
    RunSimulation(s);
    EXPECT_EQ(t.beforePlot, 0);
    EXPECT_EQ(t.steps, 0);
    EXPECT_EQ(t.afterPlot, 0);
    EXPECT_EQ(t.afterRun, 1);
}

TEST_F(RunDriver, CountsAcrossTwoRunsOfThreeTrials) {
    int32_t before = s.runningPlotCount;
    double simBefore = s.simTime;
    const int32_t appTrials = AppSession().runningPlotCount;
    t.trialsBeforeOnce = 3;
    RunSimulation(s);
    RunSimulation(s);
    EXPECT_EQ(s.runningPlotCount - before, 6);
    EXPECT_EQ(s.plotCount, 3);
    EXPECT_EQ(AppSession().runningPlotCount, appTrials);  // the driver keeps to its session
    EXPECT_GT(s.simTime - simBefore, 1.8);                // simTime is never reset
    EXPECT_NEAR(s.runTime, 3 * 3001 * 0.0001,
                1e-9);  // restarts with each run: 3 trials of 3001 steps
}

TEST_F(RunDriver, ZeroDurationRunsNoStepButCallsTheTrialHooks) {
    s.duration = 0;
    t.trialsBeforeOnce = 1;
    RunSimulation(s);
    EXPECT_EQ(t.steps, 0);
    EXPECT_EQ(t.beforePlot, 1);
    EXPECT_EQ(t.afterPlot, 1);
}

TEST_F(RunDriver, OverflowingTableIsReportedAndClampedAtRunEnd) {
    int32_t capacity = 40000, count = 0, drawn = 0, total = 60000;
    unsigned char hold = 0;
    PlotRecord& p = plots.pData[4];  // hidden: its counters survive the run start
    p.numberOfTables = 1;
    p.tableCapacity = &capacity;
    p.tableCount = &count;
    p.tableDrawn = &drawn;
    p.tableTotal = &total;
    p.tableHold = &hold;
    t.cancelInBeforeRun = true;
    RunSimulation(s);
    p.numberOfTables = 0;
    const auto& log = s.consoleLog;
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].Format(), "OVERFLOW");
    EXPECT_EQ(log[1].Format(), "window = 4");
    EXPECT_EQ(log[2].Format(), "table = 0");
    EXPECT_EQ(log[3].Format(), "size = 6E+04");
    EXPECT_EQ(log[3].value, 60000);
    EXPECT_EQ(total, 40000);
}

}  // namespace

// The loop hands every hook the session it drives: a second session's run leaves the
// application session's clocks alone, and a model that overrides nothing does nothing.
TEST(RunLoopSession, EveryHookGetsTheSessionItDrives) {
    Session& app = AppSession();
    struct Seen : ModelHooks {
        const Session* expected = nullptr;
        std::map<std::string, int> calls;
        int wrong = 0;
        void See(Session& s, const char* hook) {
            ++calls[hook];
            if (&s != expected) ++wrong;
        }
        void BeforeRun(Session& s) override { See(s, "BeforeRun"); }
        void BeforePlot(Session& s) override { See(s, "BeforePlot"); }
        void RunOneStep(Session& s) override { See(s, "RunOneStep"); }
        void OnPlotInterval(Session& s) override { See(s, "OnPlotInterval"); }
        void OnStop(Session& s) override {
            See(s, "OnStop");
            s.plotTime = s.duration;
        }
        void OnControl(Session& s) override { See(s, "OnControl"); }
        void AfterPlot(Session& s) override { See(s, "AfterPlot"); }
        void AfterRun(Session& s) override { See(s, "AfterRun"); }
    } model;
    Session own;  // trials of about 10 steps; the stop comes at step 15, in trial 2
    own.duration = 0.001;
    own.dt = 0.0001;
    own.dtPlot = 0.0003;
    model.expected = &own;
    StartPlotClock(own);
    const double appSimTime = app.simTime;
    int step = 0;
    RunLoop(
        own, model, [&] { return ++step == 15; }, [&] { return step % 2 == 0; });
    EXPECT_EQ(model.wrong, 0);
    const std::map<std::string, int> expected = {
        {"BeforeRun", 1}, {"BeforePlot", 2}, {"RunOneStep", 15}, {"OnPlotInterval", 5},
        {"OnStop", 1},    {"OnControl", 7},  {"AfterPlot", 2},   {"AfterRun", 1}};
    EXPECT_EQ(model.calls, expected);
    EXPECT_EQ(own.plotCount, 2);
    EXPECT_FALSE(own.runGoing);
    EXPECT_EQ(app.simTime, appSimTime);

    ModelHooks nothing;  // every hook a no-op: a run of it only moves the clocks
    Session quiet;
    quiet.duration = 0.001;
    quiet.dt = 0.0001;
    int steps = 0;
    RunLoop(
        quiet, nothing, [&] { return ++steps == 25; }, [] { return false; });
    EXPECT_EQ(quiet.plotCount, 3);
    EXPECT_FALSE(quiet.runGoing);
}
