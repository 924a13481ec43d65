// The model's settings, odor input, time step, trial analysis and plot definitions, on
// the shared network. Each test puts back the state it changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "model/piriform.h"
#include "numerics/random.h"
#include "shell/base/console.h"
#include "shell/base/pstring.h"
#include "shell/base/screen.h"
#include "shell/plot/drawing.h"
#include "shell/plot/plot_record.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "tests/model/network_env.h"
#include "toolbox/windows.h"

namespace {

using namespace model;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every test works on one shared network through net but brings its own session, so what a test
// leaves in net or in the plot records would reach the next one. SetUp and TearDown bracket each
// test with a snapshot of the network and the saved visibility of the nine plots.
class Model : public testing::Test {
  protected:
    static void SetUpTestSuite() { modeltest::EnsureNetwork(); }
    model::Network& net = modeltest::Net();
    // This test's own session: declared afresh, so its registries and clocks need no
    // putting back. The plot engine's records are shared: their visibility is.
    shell::Session session;
    // The saving comes first, so that the flags kept are those from before the test. The
    // parameters go in last, because SetParameterValues reads them from the attached session into
    // the network.
    void SetUp() override {
        for (int p = 0; p < 9; ++p) savedVisible[p] = shell::AppPlotRecords().pData[p].visible;
        modeltest::AttachSession(session);
        net.SetParameterValues();
    }
    // GoogleTest calls this after a failed ASSERT too, so the shared state goes back even when a
    // test body returns early.
    void TearDown() override {
        snapshot.Restore();
        for (int p = 0; p < 9; ++p) shell::AppPlotRecords().pData[p].visible = savedVisible[p];
        modeltest::DetachSession();
    }
    // A quiet network: every cell at rest, no input, no bias, no mitral schedule left.
    void Quiet() {
        // The loop covers the padding behind the last cell as well, so no old value is left
        // anywhere in the arrays.
        for (int i = 0; i < kPaddedCells; ++i) {
            net.V[i] = -65;
            net.tSLS[i] = net.gEx[i] = net.gMit[i] = net.gInFF[i] = net.gInFB[i] = net.iBias[i] =
                net.r[i] = 0;
        }
        // BeforeRun applies the session's parameters, a bias for the pyramidal cells among them.
        // The biases are therefore cleared after it; clearing them only before would leave the
        // cells driven.
        net.BeforeRun(session);
        for (int i = 0; i < kCells; ++i) net.iBias[i] = 0;
        // The schedule is played from its last slot down to slot 0, so -1 means that nothing is
        // left to play.
        net.iT = -1;
        net.trialCounts = {};
    }
    std::vector<std::string> Console() const {
        std::vector<std::string> lines;
        for (const auto& l : session.consoleLog) lines.push_back(l.label);
        return lines;
    }
    // Built with the fixture, before SetUp runs, so it holds the network as it was before this
    // test's parameters were applied.
    modeltest::Snapshot snapshot;
    bool savedVisible[9];
};

// ---- settings ----

TEST_F(Model, ParametersBecomeIndicesWithoutOverflow) {
    // The variable is a pointer into the shared network, read only after SetParameterValues has
    // run for the case.
    struct Case {
        int slot;
        double value;
        int32_t* variable;
        int32_t expected;
    };
    // Each group tries a value above the range, one below it and NaN. Fractions are cut, not
    // rounded: 7.9 gives 7. For the background, 1.5 times 22500 cells times 0.3 s is 10125 on
    // paper, and the expected 10124 pins the result of the floating-point arithmetic as well. The
    // last case is limited to 3000 slots of 1000 spikes.
    const Case cases[] = {
        {kOdor, 150, &net.iOdor, 99},
        {kOdor, -3, &net.iOdor, 0},
        {kOdor, 7.9, &net.iOdor, 7},
        {kOdor, kNaN, &net.iOdor, 0},
        {kOdor, 1e300, &net.iOdor, 99},
        {kPyrPlot, 20000, &net.iPlot, 12449},
        {kPyrPlot, -1e300, &net.iPlot, 0},
        {kPyrPlot, kNaN, &net.iPlot, 0},
        {kMBackground, 0, &net.nLotBackSpikes, 0},
        {kMBackground, 1.5, &net.nLotBackSpikes, 10124},
        {kMBackground, -2, &net.nLotBackSpikes, 0},
        {kMBackground, kNaN, &net.nLotBackSpikes, 0},
        {kMBackground, 1e12, &net.nLotBackSpikes, 3000 * 1000},  // what the schedule holds
    };
    for (const Case& c : cases) {
        // Only one slot differs from the session's settings at a time, so a wrong result points at
        // its own case.
        const double saved = session.parameter[c.slot];
        session.parameter[c.slot] = c.value;
        net.SetParameterValues();
        EXPECT_EQ(*c.variable, c.expected) << "slot " << c.slot << " value " << c.value;
        session.parameter[c.slot] = saved;
    }
}

TEST_F(Model, BiasFollowsTheParametersForPyramidalCellsOnly) {
    session.parameter[kIbias] = -0.5;
    session.parameter[kIbiasVar] = 2.0;
    net.SetParameterValues();
    // The comparison is exact: each pyramidal cell gets the common bias plus its own fixed random
    // number scaled by IbiasVar. The cells from kPyramidal on are interneurons and must get
    // exactly 0.
    for (int i = 0; i < kPyramidal; ++i) ASSERT_EQ(net.iBias[i], -0.5 + 2.0 * net.randSig[i]);
    for (int i = kPyramidal; i < kCells; ++i) ASSERT_EQ(net.iBias[i], 0.0);
}

TEST_F(Model, DeclaresItsButtonsSlidersAndParameters) {
    const char* off[] = {"", "Continuous", "Recurrent", "FFI", "Fix Odor", "Parameters"};
    const char* on[] = {"", "Once", "No Recurrent", "No FFI", "Step Odor", "Parameters"};
    net.SetUpButtons(session);
    // Buttons count from 1, which is why both name tables start with an empty entry. Only button 4
    // starts pressed, so a new session steps through the odors.
    for (int b = 1; b <= 5; ++b) {
        EXPECT_EQ(shell::PToString(session.buttonOffName[b]), off[b]);
        EXPECT_EQ(shell::PToString(session.buttonOnName[b]), on[b]);
        EXPECT_EQ(session.button[b], b == 4);
    }
    const double high[] = {4, 10, 10, 50};
    for (int s = 0; s < 4; ++s) EXPECT_EQ(session.slideMax[s], high[s]);
    net.SetUpParameters(session);
    const char* names[] = {"c",           "gP2FB", "gP2P",   "gM2P",     "gM2FF",
                           "gFFI",        "gFBI",  "Ibias",  "IbiasVar", "threshold",
                           "MBackground", "Odor",  "PyrPlot"};
    const double values[] = {1.5, 1.0, 0.25, 10, 10, 10, 10, -0.5, 2.0, 0, 1.5, 0, 256};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(shell::PToString(session.parameterName[i]), names[i]);
        EXPECT_EQ(session.parameter[i], values[i]);
    }
    // The thirteen parameters fill slots 0 to 12; an empty name in the next slot shows that no
    // further one is declared.
    EXPECT_EQ(shell::PToString(session.parameterName[13]), "");
}

// ---- odor input ----

TEST_F(Model, ScheduleIsEmptyWithoutBackgroundAndWithoutConcentration) {
    // Both sources have to be off. The background is drawn apart from the odor, and with c at 0
    // the latency tLOT / c is infinite, or NaN for 0 / 0, so no odor spike finds a slot.
    session.parameter[kMBackground] = 0;
    session.parameter[kC] = 0;
    net.SetParameterValues();
    net.NewOdorVexp();
    for (int s = 0; s < net.tSn; ++s) ASSERT_EQ(net.nS[s], 0) << "slot " << s;
}

TEST_F(Model, OdorSpikesStartAtTheGlomerulusLatency) {
    // The latencies belong to the shared network, so the odor's whole row is kept here and copied
    // back at the end.
    std::vector<double> saved(net.tLOT[net.iOdor], net.tLOT[net.iOdor] + kGlomeruli);
    session.parameter[kMBackground] = 0;
    net.SetParameterValues();
    // With c at 1.5 the latency is 0.45 / 1.5 = 0.3 s, and 0.2 - 0.3 is negative: the spike would
    // fall after the last slot played, slot 0.
    for (int g = 0; g < kGlomeruli; ++g) net.tLOT[net.iOdor][g] = 0.45;  // latency 0.3 s: too late
    net.NewOdorVexp();
    for (int s = 0; s < net.tSn; ++s) ASSERT_EQ(net.nS[s], 0);
    for (int g = 0; g < kGlomeruli; ++g) net.tLOT[net.iOdor][g] = 0;  // active from the onset
    net.NewOdorVexp();
    // Slots count down in time, so the onset is the highest slot the odor can reach: 0.2 s /
    // 0.0001 s = 2000. The slots above it are played before the onset and must stay empty.
    EXPECT_GT(net.nS[2000], 0);
    for (int s = 2001; s < net.tSn; ++s) ASSERT_EQ(net.nS[s], 0) << "slot " << s;
    std::copy(saved.begin(), saved.end(), net.tLOT[net.iOdor]);
}

TEST_F(Model, AnOverfullScheduleDropsSpikesAndStaysWithinItsSlots) {
    // The background is limited to 3,000,000 spikes for 3000 slots of 1000. The average slot would
    // then be just full, and since the slots are drawn at random many get more than they hold.
    session.parameter[kMBackground] = 1e9;
    net.SetParameterValues();
    net.trialCounts = {};
    net.NewOdorVexp();
    for (int s = 0; s < net.tSn; ++s) ASSERT_LE(net.nS[s], kSlotRoom);
    EXPECT_GT(net.trialCounts.mitralDropped, 0);
}

// The compact schedule against the rule drawn plainly: the same random state, the same
// draws, slots of at most 1000 that drop what comes after, and no more odor draws once
// every slot of the odor window is full; at the defaults, overfull, and with a time step
// so long that its one slot would take 1000 of a Poisson mean of 2.25e9.
TEST_F(Model, TheScheduleHoldsWhatAPlainDrawOfTheRuleHolds) {
    const double savedDt = session.dt;
    const struct {
        double dt, background;
    } cases[] = {{savedDt, 1.5}, {savedDt, 600.0}, {1000.0, 1.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dt << " s, " << c.background << " /s");
        session.dt = c.dt;
        session.parameter[kMBackground] = c.background;
        // This sizes the schedule for the dt of the case, so it has to run before tSn, tIn and
        // nLotBackSpikes are used below.
        net.BeforeRun(session);
        // Holds the random state from just before the draw. The plain draw uses numbers up, and
        // restoring this lets NewOdorVexp start from the same ones.
        const modeltest::Snapshot before;
        std::vector<std::vector<int>> slots(net.tSn);
        const double dt = session.dt;
        int64_t dropped = 0;
        int full = 0;
        // Only the push that fills the slot returns true, so each slot adds at most one to full.
        // Spikes offered after that are counted as dropped.
        auto put = [&](int s, int m) {  // true when the slot has just become full
            if (slots[s].size() < 1000) {
                slots[s].push_back(m);
                return slots[s].size() == 1000;
            }
            ++dropped;
            return false;
        };
        int64_t odorDraws = 0, odorSpikes = 0;
        // Step i counts from a glomerulus's activation, and the mean number of spikes falls off
        // with a time constant of 0.05 s. At a dt of 0.0001 s the mean for i = 0 is 100 * 25 * 900
        // * 0.0001 = 22.5. The loop ends as soon as every slot of the odor window is full.
        for (int i = 0; i < net.tIn && full < net.tIn; ++i) {
            const int n = net.rng.RandPoisson(std::exp((-i) * dt / 0.05) * 100 * 25 * 900 * dt);
            odorSpikes += n;
            for (int k = 0; k < n && full < net.tIn; ++k, ++odorDraws) {
                // The cell is drawn even when its spike then falls outside the window, since the
                // latency that decides this depends on the cell. Skipping the draw would shift
                // every random number after it.
                const int m = static_cast<int>(net.rng.Randx() * 22500.0);
                // Dividing by 25 gives the cell's glomerulus, whose latency moves the spike to a
                // lower, later slot. With tLOT 0.045 and c 1.5 the latency is 0.03 s, so at i = 0
                // and a dt of 0.0001 s the spike lands near slot 1700.
                const double s =
                    std::floor(((0.2 - net.tLOT[net.iOdor][m / 25] / net.c) - i * dt) / dt);
                // The range is tested on the double, before the cast: an infinite or NaN value
                // fails the test and is not converted to int. A spike outside the window is left
                // out without counting as dropped.
                if (s >= 0 && s < net.tIn && put(static_cast<int>(s), m)) ++full;
            }
        }
        // The background comes after the odor, so it finds only the room the odor left. It is
        // spread over all tSn slots and draws first the cell, then the slot; both orders decide
        // which random number goes where.
        for (int k = 0; k < net.nLotBackSpikes; ++k) {
            const int m = static_cast<int>(net.rng.Randx() * 22500.0);
            put(static_cast<int>(net.tSn * net.rng.Randx()), m);
        }
        // Puts the random state back, so that the network draws the very numbers the plain version
        // has just used.
        before.Restore();
        net.trialCounts = {};
        net.NewOdorVexp();
        EXPECT_EQ(net.trialCounts.mitralDropped, dropped);
        // Spikes are dropped in the overfull and the one-slot case only. At 600 per second the
        // cells would give 600 * 22500 * 0.3 = 4,050,000 spikes, more than the 3,000,000 places.
        EXPECT_EQ(c.background > 100 || c.dt > 1, dropped > 0);
        EXPECT_EQ(c.dt > 1, odorDraws < odorSpikes);  // the odor draw stopped early
        for (int s = 0; s < net.tSn; ++s) {
            ASSERT_EQ(net.nS[s], static_cast<int>(slots[s].size())) << "slot " << s;
            // All slots share the one array mList, each starting at its slotStart. The order
            // within a slot is compared too, not just which cells are in it.
            ASSERT_TRUE(std::equal(slots[s].begin(), slots[s].end(), net.mList + net.slotStart[s]))
                << "slot " << s;
        }
    }
    session.dt = savedDt;
    // The shared network was last sized for the long step, so it is set up again with the old dt.
    net.BeforeRun(session);
}

// The schedule follows the dt of the run: the odor still reaches the cells, and the
// background is capped at what the slots of that dt hold before any of it is drawn.
TEST_F(Model, TheScheduleFollowsTheRunsTimeStep) {
    const double savedDt = session.dt;
    const modeltest::Snapshot start;
    session.button[1] = true;  // "Once"
    const double kSteps[] = {0.0001, 0.0002, 0.001, 0.00005};
    for (double dt : kSteps) {
        SCOPED_TRACE(dt);
        // Every step size starts from the same network and random state, so the runs differ only
        // by dt.
        start.Restore();
        session.dt = dt;
        modeltest::RunSimulation(session);
        // Both windows count a slot at each end. At a dt of 0.001 s the odor window has 200 + 1 =
        // 201 slots.
        EXPECT_EQ(net.tIn, static_cast<int>(std::floor(0.2 / dt)) + 1);
        EXPECT_EQ(net.tSn, static_cast<int>(std::floor(0.3 / dt)) + 1);
        EXPECT_GT(net.respondingFraction, 0.09);  // about 14 % at every step
        EXPECT_LT(net.respondingFraction, 0.2);
    }
    session.dt = 0.05;  // six slots of 1000
    session.parameter[kMBackground] = 1e9;
    net.BeforeRun(session);
    // In doubles 0.3 / 0.05 comes out just below 6, so the floor is 5 and adding one gives 6
    // slots, with room for 6000 spikes. In the same way 0.3 / 0.0001 falls just below 3000 and
    // gives 3000 slots, not 3001.
    EXPECT_EQ(net.tSn, 6);
    EXPECT_EQ(net.nLotBackSpikes, 6000);
    session.dt = savedDt;
    net.BeforeRun(session);
    EXPECT_EQ(net.tSn, 3000);
}

TEST_F(Model, StepModeCyclesAndFixedModeKeepsTheOdor) {
    modeltest::InRun([&] {
        session.button[4] = true;
        // 99 is the last odor. Step mode moves on before it presents, so the first trial wraps
        // round to 0 and the second shows 1.
        session.parameter[kOdor] = 99;
        net.BeforeRun(session);
        net.BeforePlot(session);
        EXPECT_EQ(net.iOdor, 0);
        net.BeforePlot(session);
        EXPECT_EQ(net.iOdor, 1);
        session.button[4] = false;
        session.parameter[kOdor] = 42;
        net.BeforeRun(session);
        net.BeforePlot(session);
        EXPECT_EQ(net.iOdor, 42);
        net.BeforePlot(session);
        EXPECT_EQ(net.iOdor, 42);
    });
}

// BeforePlot draws the trial's schedule and records it in table 1 of the raster. The total of that
// table must therefore equal the sum over all slots.
TEST_F(Model, TheMitralRasterShowsEveryScheduledSpike) {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    plots.pData[5].visible = true;
    modeltest::InRun([&] {
        net.BeforeRun(session);
        net.BeforePlot(session);
        int scheduled = 0;
        for (int s = 0; s < net.tSn; ++s) scheduled += net.nS[s];
        EXPECT_EQ(plots.pData[5].tableTotal[1], scheduled);
        // Playback begins at the last slot and goes down by one each step.
        EXPECT_EQ(net.iT, net.tSn - 1);
    });
}

// ---- time step ----

TEST_F(Model, ACellAtRestStaysExactlyAtRest) {
    Quiet();
    for (int n = 0; n < 500; ++n) net.RunOneStep(session);
    // Exact equality holds because the target voltage is also -65: the difference is 0, and 0
    // times the decay factor plus -65 is -65 again, however many steps run.
    for (int i = 0; i < kCells; ++i) ASSERT_EQ(net.V[i], -65.0) << "cell " << i;
}

TEST_F(Model, ABiasedCellFiresIsHeldTenStepsAndIntegratesAgain) {
    Quiet();
    net.dGExEx = net.dGExIn = 0;  // the spike goes nowhere that matters
    // The bias lifts the target voltage to -65 + 20 = -45, above the threshold of -50, so the cell
    // must cross it.
    net.iBias[5] = 20;
    std::vector<double> v;
    for (int n = 0; n < 400; ++n) {
        net.RunOneStep(session);
        v.push_back(net.V[5]);
    }
    int fired = -1;
    // The cell also starts from -65, so a spike is told by the drop: at -65 now and above it one
    // step earlier.
    for (int n = 1; n < 400; ++n)
        if (v[n] == -65 && v[n - 1] > -65) {
            fired = n;
            break;
        }
    ASSERT_GT(fired, 0) << "never fired";
    EXPECT_LT(v[fired - 1], -50.0);  // reset happens in the step that crossed -50
    // The hold lasts 0.001 s, which is ten steps of 0.0001 s after the step of the reset. The cell
    // starts to climb again in the eleventh.
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(v[fired + k], -65.0) << "step " << k;
    EXPECT_GT(v[fired + 11], -65.0);
}

TEST_F(Model, StrongInhibitionStopsAtMinus75) {
    Quiet();
    // This puts the target voltage near -1065, so only the floor of -75 can stop the fall. The
    // input decays meanwhile but is still strong enough after 300 steps to hold the cell there.
    net.gInFB[7] = 1000;
    for (int n = 0; n < 300; ++n) {
        net.RunOneStep(session);
        ASSERT_GE(net.V[7], -75.0);
    }
    EXPECT_EQ(net.V[7], -75.0);
}

TEST_F(Model, NoRecurrentAndNoFfiSilenceTheirSpikes) {
    Quiet();
    // The buttons stop the delivery of spikes, not the firing. The counts below must therefore
    // rise for the driven cells while the two conductances stay at exactly 0.
    session.button[2] = true;
    session.button[3] = true;
    for (int i = 0; i < 50; ++i) net.iBias[i] = 30;                        // pyramidal cells fire
    for (int i = kFirstFfin; i < kFirstFfin + 50; ++i) net.iBias[i] = 30;  // and FFINs
    for (int n = 0; n < 300; ++n) {
        net.RunOneStep(session);
        for (int i = 0; i < kCells; ++i) {
            ASSERT_EQ(net.gEx[i], 0.0);
            ASSERT_EQ(net.gInFF[i], 0.0);
        }
    }
    EXPECT_GT(net.trialCounts.pyramidalSpikes, 0);
    EXPECT_GT(net.trialCounts.ffinSpikes, 0);
    EXPECT_EQ(net.trialCounts.fbinSpikes, 0);  // no excitation reaches them
}

TEST_F(Model, AMitralSpikeRaisesItsTargetsInput) {
    Quiet();
    // Looks for a mitral cell that projects to cell 11225, the first one that takes the dGLIn
    // strength. The test cannot name one beforehand because the connections come from the network.
    int m = -1, copies = 0;
    for (int c = 0; c < kMitral && m < 0; ++c)
        for (int k = 0; k < net.nM2P; ++k)
            if (net.mTo[c][k] == 11225) m = c;
    ASSERT_GE(m, 0);
    // The same target may stand more than once in a mitral cell's list, and each entry delivers
    // its own input.
    for (int k = 0; k < net.nM2P; ++k) copies += net.mTo[m][k] == 11225;
    // A schedule made by hand: a single spike in slot 0, which the next step plays because iT is
    // 0.
    net.nS[0] = 1;
    net.mList[0] = m;  // slot 0 starts the list
    net.iT = 0;
    net.RunOneStep(session);
    double expected = 0;
    // Added one copy at a time, as the step does, because a product could round differently and
    // the result is compared exactly.
    for (int k = 0; k < copies; ++k) expected += net.dGLIn;
    EXPECT_EQ(net.gMit[11225], expected * net.expFacMit);  // added, then decayed in the same step
    EXPECT_EQ(net.iT, -1);
}

TEST_F(Model, ASpikeIsStrokedIntoItsTraceAndDottedIntoTheRaster) {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    modeltest::InRun([&] {
        session.plotTime = 0.05;
        net.V[2] = -65;
        net.DoPlotNow(2);
        const shell::PlotRecord& pd = plots.pData[1];
        ASSERT_EQ(pd.tableCount[12], 3);
        // Three points at the same time make a vertical stroke: from the trace's resting level of
        // 175 up by 65 and back down.
        const double y[] = {175, 240, 175};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(pd.tableX[12][k], 0.05);
            EXPECT_EQ(pd.tableY[12][k], y[k]);
        }
        EXPECT_EQ(plots.pData[0].tableCount[0], 1);
    });
}

TEST_F(Model, SpikesBeforeTheOnsetAreShownButNotCounted) {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    plots.pData[6].visible = true;
    modeltest::InRun([&] {
        Quiet();
        net.iBias[9] = 30;
        const int before = plots.pData[0].tableCount[0];
        // RunOneStep does not advance the clock, so all 300 steps happen at 0.05 s, before the
        // onset at 0.1 s. Setting it to 0.15 later moves the next 300 behind the onset.
        session.plotTime = 0.05;
        for (int n = 0; n < 300; ++n) net.RunOneStep(session);
        EXPECT_GT(plots.pData[0].tableCount[0], before);
        EXPECT_EQ(net.r[9], 0);
        EXPECT_EQ(plots.pData[6].tableCount[0], 0);
        session.plotTime = 0.15;
        for (int n = 0; n < 300; ++n) net.RunOneStep(session);
        EXPECT_GT(net.r[9], 0);
        EXPECT_GT(plots.pData[6].tableCount[0], 0);
    });
}

// The step written out as plainly as the rule reads, on a copy of a busy network.
TEST_F(Model, TheStepEqualsThePlainUpdateBitForBit) {
    modeltest::InRun([&] {
        net.BeforeRun(session);
        net.BeforePlot(session);
        session.plotTime = 0;
        // 1500 steps of 0.0001 s bring the clock to 0.15 s, 0.05 s past the onset.
        for (int n = 0; n < 1500; ++n) {  // into the odor response
            net.RunOneStep(session);
            session.plotTime += session.dt;
        }
        std::vector<double> v(net.V, net.V + kCells), ts(net.tSLS, net.tSLS + kCells),
            ex(net.gEx, net.gEx + kCells), mit(net.gMit, net.gMit + kCells),
            ff(net.gInFF, net.gInFF + kCells), fb(net.gInFB, net.gInFB + kCells),
            rr(net.r, net.r + kCells);
        // The next slot to be played. The plain update counts down from it by itself, since
        // RunOneStep changes iT in every pass.
        const int slot = net.iT;
        int spikes = 0;
        for (int n = 0; n < 200; ++n, session.plotTime += session.dt) {
            const int t = slot - n;
            if (t >= 0)
                for (int k = 0; k < net.nS[t]; ++k)
                    for (int j = 0; j < net.nM2P; ++j) {
                        const int x = net.mTo[net.mList[net.slotStart[t] + k]][j];
                        // Mitral spikes reach the pyramidal cells below 10000 and the cells from
                        // 11225 on, each with its own strength. Targets in between get nothing.
                        if (x < 10000) mit[x] += net.dGLEx;
                        if (x >= 11225) mit[x] += net.dGLIn;
                    }
            for (int i = 0; i < kCells; ++i) {
                // A conductance of 1e-10 or less is left as it is and no longer decays. The limit
                // has to match the network's exactly, or the last bits would differ.
                if (ex[i] > 1e-10) ex[i] *= net.expFacEx;
                if (mit[i] > 1e-10) mit[i] *= net.expFacMit;
                if (ff[i] > 1e-10) ff[i] *= net.expFacIn;
                if (fb[i] > 1e-10) fb[i] *= net.expFacIn;
                // A cell in its hold still has its conductances decayed above; only the voltage
                // stands still.
                if (ts[i] > 0) {
                    ts[i] -= session.dt;
                    v[i] = -65;
                    continue;
                }
                // The order of the terms is part of the rule: floating-point sums depend on it,
                // and the results are compared bit by bit.
                const double E = mit[i] + (-65) + ex[i] - ff[i] - fb[i] + net.iBias[i];
                v[i] = (v[i] - E) * net.expV + E;
                if (v[i] < -75) v[i] = -75;
            }
            // Spikes are handed out in a second pass, after every cell has been updated. A spike
            // therefore acts on its targets from the next step on, whatever their index.
            for (int i = 0; i < kCells; ++i) {
                if (!(v[i] > -50)) continue;
                ++spikes;
                v[i] = -65;
                ts[i] = 0.001;
                if (session.plotTime > 0.1) rr[i] += 1;
                for (int k = 0; k < net.nConnect[i]; ++k) {
                    const int t2 = net.goesTo[i][k];
                    // The sender decides which conductance is raised: pyramidal cells excite, with
                    // a strength that depends on the target, and the two groups of interneurons
                    // inhibit through separate arrays.
                    if (i <= 9999)
                        ex[t2] += t2 > 9999 ? net.dGExIn : net.dGExEx;
                    else if (i <= 11224)
                        fb[t2] += net.dGInFB;
                    else
                        ff[t2] += net.dGInFF;
                }
            }
            // The clock moves on only after both versions have made the step, so both count spikes
            // against the same time.
            net.RunOneStep(session);
        }
        net.SettleStep();  // the team may still be spreading the last step's spikes
        // Without enough spikes in these 200 steps the comparison would say little about how they
        // are delivered.
        EXPECT_GT(spikes, 100);
        auto same = [&](const std::vector<double>& a, const double* b) {
            // Compares the bytes, so even 0 and -0 would count as different.
            return std::memcmp(a.data(), b, a.size() * sizeof(double)) == 0;
        };
        EXPECT_TRUE(same(v, net.V));
        EXPECT_TRUE(same(ts, net.tSLS));
        EXPECT_TRUE(same(ex, net.gEx));
        EXPECT_TRUE(same(mit, net.gMit));
        EXPECT_TRUE(same(ff, net.gInFF));
        EXPECT_TRUE(same(fb, net.gInFB));
        EXPECT_TRUE(same(rr, net.r));
    });
}

// ---- trial analysis ----

TEST_F(Model, ColourMapsFollowSpikeCountsAndActivationTimes) {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    plots.pData[3].visible = true;
    modeltest::InRun([&] {
        for (int i = 0; i < kCells; ++i) net.r[i] = 0;
        net.r[0] = 2;
        net.r[kFirstFbin] = 30;
        const double saved = net.tLOT[net.iOdor][0];
        // At c = 1.5 this activates the glomerulus 0.15 / 1.5 = 0.1 s after the onset.
        net.tLOT[net.iOdor][0] = 0.15;
        net.c = 1.5;
        net.MakeColorPlot();
        net.tLOT[net.iOdor][0] = saved;
        const shell::ColorRecord cell = plots.pData[2].tableColor[0][0];
        EXPECT_EQ(cell.red, 0);
        EXPECT_NEAR(cell.green, 3.0 / 7, 1e-12);
        EXPECT_EQ(cell.blue, 1);
        EXPECT_EQ(plots.pData[2].tableColor[0][2].blue, 0);  // cell 1: no spikes, black
        const shell::ColorRecord fbin = plots.pData[3].tableColor[0][0];
        EXPECT_EQ(fbin.red + fbin.green + fbin.blue, 3);  // white
        const shell::ColorRecord glom = plots.pData[4].tableColor[0][0];
        EXPECT_EQ(glom.red, 0);
        EXPECT_NEAR(glom.green, 2.0 / 3, 1e-12);
        EXPECT_EQ(glom.blue, 1);
    });
    // A NaN compares false with every limit, so the colour for it is checked on its own: it must
    // be black.
    const MapColour nan = MapColourOf(kNaN);
    EXPECT_EQ(nan.red + nan.green + nan.blue, 0);
}

// Each stop of a map's colour scale names the quantity the map draws in that colour.
TEST_F(Model, ColourScalesNameTheQuantitiesOfTheMapColours) {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    for (int plot : {kPyramidalMap, kFbinMap, kGlomerulusMap}) {
        net.SetPlotData(shell::AppSession(), plot);
        ASSERT_EQ(plots.pData[plot].colorScale.stops, 4) << plot;
    }
    EXPECT_EQ(shell::PToString(plots.pData[kGlomerulusMap].colorScale.unit), "s");
    net.SetPlotData(shell::AppSession(), kRates);
    EXPECT_EQ(plots.pData[kRates].colorScale.stops, 0);
    plots.pData[3].visible = true;
    for (int k = 0; k < 4; ++k) {
        const shell::ColorStop count = plots.pData[kPyramidalMap].colorScale.stop[k];
        const shell::ColorStop time = plots.pData[kGlomerulusMap].colorScale.stop[k];
        modeltest::InRun([&] {
            net.r[0] = count.value;
            net.r[kFirstFbin] = count.value;
            const double saved = net.tLOT[net.trialOdor][0];
            // Turns the activation time tLOT / c + kOdorOnset round, so that the glomerulus
            // becomes active at just the time the stop names.
            net.tLOT[net.trialOdor][0] = (time.value - kOdorOnset) * net.c;
            net.MakeColorPlot();
            net.tLOT[net.trialOdor][0] = saved;
            for (auto [plot, stop] : {std::pair{kPyramidalMap, count}, std::pair{kFbinMap, count},
                                      std::pair{kGlomerulusMap, time}}) {
                const shell::ColorRecord drawn = plots.pData[plot].tableColor[0][0];
                EXPECT_NEAR(drawn.red, stop.red, 1e-9) << plot << " stop " << k;
                EXPECT_NEAR(drawn.green, stop.green, 1e-9) << plot << " stop " << k;
                EXPECT_NEAR(drawn.blue, stop.blue, 1e-9) << plot << " stop " << k;
            }
        });
    }
}

TEST_F(Model, TrialSummaryHistogramResponseAndConsole) {
    modeltest::InRun([&] {
        for (int i = 0; i < kCells; ++i) net.r[i] = 0;
        // 25 spikes are more than the histogram has a bin for. The cell must appear in bin 20, and
        // the total must stay 100 percent.
        net.r[0] = 25;
        net.r[1] = 1;
        net.r[2] = 2;
        net.thresh = 0;
        net.AfterPlot(session);
        EXPECT_EQ(net.respondingFraction, 3.0 / 10000);
        // The bins hold percentages of the 10000 pyramidal cells, so one cell counts 0.01.
        double total = 0;
        for (int k = 0; k < kHistBins; ++k) total += net.hist[k];
        EXPECT_NEAR(total, 100, 1e-9);
        EXPECT_EQ(net.hist[20], 100.0 / 10000);
        // A cell responds when its count is above the threshold, not equal to it: at 1 the cell
        // with one spike drops out and two remain.
        net.thresh = 1;
        net.AfterPlot(session);
        EXPECT_EQ(net.respondingFraction, 2.0 / 10000);
    });
    // AfterPlot ran twice and each call reports, so only the first three lines are compared.
    const std::vector<std::string> lines = Console();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{"Odor", "% Active Glom.", "% Resp. Pyr."}));
}

// A slider or button moved mid-trial sets the odor the next trial starts from, never the
// odor the trial in progress presents: its report names the odor drawn at its start.
TEST_F(Model, AControlChangeMidTrialLeavesTheTrialsOdor) {
    for (bool step : {false, true}) {
        session.consoleLog.clear();
        session.button[4] = step;
        session.parameter[kOdor] = 59;
        modeltest::InRun([&] {
            // In step mode the trial moves on from 59 and presents 60; in fixed mode it presents
            // 59 itself.
            net.iOdor = 59;
            net.BeforePlot(session);
            const int presented = step ? 60 : 59;
            EXPECT_EQ(net.trialOdor, presented);
            session.parameter[kOdor] = 0;
            // Applies the new setting as a moved slider would. It changes iOdor, while trialOdor
            // keeps what the trial began with, and the report must use the latter.
            net.OnControl(session);
            EXPECT_EQ(net.iOdor, 0) << "the sequence goes on from the new setting";
            net.AfterPlot(session);
            ASSERT_FALSE(session.consoleLog.empty());
            EXPECT_EQ(session.consoleLog[0].label, "Odor");
            EXPECT_EQ(session.consoleLog[0].value, presented) << (step ? "step" : "fixed");
        });
    }
}

TEST_F(Model, HiddenPyramidalMapLeavesEveryMapAlone) {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    // The glomerulus map stays visible and still gets no entries: the pyramidal map's visibility
    // decides for all the maps.
    plots.pData[2].visible = false;
    plots.pData[4].visible = true;
    modeltest::InRun([&] {
        net.AfterPlot(session);
        EXPECT_EQ(plots.pData[4].tableTotal[0], 0);
    });
}

// Whole runs through the shell's driver.
int stopAtStep = -1;
int stepsSeen = 0;
// Counts its calls and asks for a stop at exactly the one numbered stopAtStep. stepsSeen has to be
// set to 0 before each run that uses it.
bool StopPoll() { return ++stepsSeen == stopAtStep; }
size_t linesAtErase = 0;  // the console log's length at the last erase
// The length is read inside the callback, while the lines about to be erased are still in the log.
void NoteErase() { linesAtErase = shell::ConsoleLog().size(); }

// A trial's report stands on one page of the console: with room for two more lines the
// console is erased before the trial's first line, not between its lines. A trial stopped
// midway is marked under its report; one run to its end is not.
TEST_F(Model, OnceRunsOneTrialAndAStoppedTrialStillReports) {
    shell::Session& app = shell::AppSession();
    shell::Desk& desk = shell::AppDesk();
    // This session reports into the text console, as the application session does.
    session.console = app.console;
    session.checkTextSpace = app.checkTextSpace;
    shell::EraseControlText();  // the console from its top
    shell::SetConsoleDrawer({nullptr, nullptr, NoteErase, 0});
    session.button[1] = true;  // "Once"
    shell::WriteText("before");
    desk.jWrite = (desk.dragRect.bottom - desk.dragRect.top) - 18;  // two lines left
    linesAtErase = 0;
    modeltest::RunSimulation(session);
    EXPECT_EQ(session.plotCount, 1);
    EXPECT_EQ(net.trialCounts.steps, 3001);
    std::vector<std::string> shown;
    for (const auto& l : shell::ConsoleLog()) shown.push_back(l.label);
    EXPECT_EQ(shown, (std::vector<std::string>{"Odor", "% Active Glom.", "% Resp. Pyr."}))
        << "the page shown holds the whole report";
    // The one line is "before", so none of the report had been written when the page was erased.
    EXPECT_EQ(linesAtErase, 1u) << "erased before the trial's first line";
    shell::SetConsoleDrawer({});
    shell::EraseControlText();
    session.console = nullptr;
    session.checkTextSpace = nullptr;

    // Without "Once" the run would go on to further trials, so it is the poll that ends it, within
    // the first.
    session.button[1] = false;
    session.consoleLog.clear();
    stepsSeen = 0;
    stopAtStep = 1000;
    modeltest::RunSimulation(session, StopPoll);
    EXPECT_EQ(session.plotCount, 1);
    // The poll is asked once per step, so its 1000th call stops the trial after 1000 steps.
    EXPECT_EQ(net.trialCounts.steps, 1000);
    EXPECT_EQ(Console(),
              (std::vector<std::string>{"Odor", "% Active Glom.", "% Resp. Pyr.", "(stopped)"}));
}

// Drawing never draws a random number: the same trial with every plot shown and hidden.
TEST_F(Model, PlotsShownOrHiddenGiveTheSameTrial) {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    session.button[1] = true;
    auto trial = [&] {
        // Emptied so that the values collected below are those of this trial alone.
        session.consoleLog.clear();
        modeltest::RunSimulation(session);
        std::vector<double> out(net.V, net.V + kCells);
        out.insert(out.end(), net.r, net.r + kCells);
        for (const auto& l : session.consoleLog) out.push_back(l.value);
        return out;
    };
    const modeltest::Snapshot start;
    for (int p = 0; p < 9; ++p) plots.pData[p].visible = true;
    const std::vector<double> shown = trial();
    // The second trial must start from the same network and random state as the first, or the two
    // would differ for reasons that have nothing to do with drawing.
    start.Restore();
    for (int p = 0; p < 9; ++p) plots.pData[p].visible = false;
    const std::vector<double> hidden = trial();
    EXPECT_EQ(shown.size(), hidden.size());
    EXPECT_TRUE(std::memcmp(shown.data(), hidden.data(), shown.size() * sizeof(double)) == 0);
}

// The run's drawing on the render thread (live and at the trial's end, every plot shown)
// gives the windows the pixels of the drawing on the run's own thread. Each run starts
// from erased windows, so a drawing the render thread left out would show.
TEST_F(Model, TheRenderThreadDrawsThePicturesOfTheRunsThread) {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    shell::Desk& desk = shell::AppDesk();
    shell::AppSession().button[1] = true;
    auto pictures = [&](bool renderThread) {
        // The call returns the former setting, which is put back once the pixels are read.
        const bool old = shell::UseRenderThread(renderThread);
        std::vector<uint32_t> pixels;
        for (int p = 0; p < 9; ++p) {
            toolbox::SetPortWindowPort(desk.myWindow[p]);
            toolbox::EraseRect(plots.pData[p].plotRect);
        }
        shell::RunSimulation(shell::AppSession());
        for (int p = 0; p < 9; ++p) {
            const toolbox::Rect& r = plots.pData[p].plotRect;
            // Starts at the window's corner, not at the plot's, so the margins above and to the
            // left are compared too.
            for (int16_t v = 0; v < r.bottom; ++v)
                for (int16_t h = 0; h < r.right; ++h)
                    pixels.push_back(toolbox::GetPortPixel(desk.myWindow[p], h, v));
        }
        shell::UseRenderThread(old);
        return pixels;
    };
    const modeltest::Snapshot start;
    for (int p = 0; p < 9; ++p) plots.pData[p].visible = true;
    const std::vector<uint32_t> here = pictures(false);
    start.Restore();
    const std::vector<uint32_t> aside = pictures(true);
    ASSERT_EQ(here.size(), aside.size());
    ASSERT_GT(here.size(), 0u);
    // At least one pixel must differ from the first. Two runs that drew nothing would otherwise
    // pass as equal.
    EXPECT_NE(std::count(here.begin(), here.end(), here.front()), static_cast<long>(here.size()));
    EXPECT_TRUE(here == aside);
}

// ---- plot definitions ----

TEST_F(Model, PlotDefinitionsFollowTheDuration) {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    const double saved = session.duration;
    session.duration = 0.5;
    net.SetPlotData(session, 5);
    EXPECT_EQ(plots.pData[5].rightLimit, 0.5);
    EXPECT_EQ(plots.pData[5].xTickSpacing, 0.5 / 3);
    session.duration = saved;
    // The plot records are shared, so the definition is made again with the old duration before
    // the other checks.
    net.SetPlotData(session, 5);
    const char* titles[] = {"Piriform Raster",
                            "Membrane Potentials",
                            "Pyramidal Cells",
                            "FBINs",
                            "Glomeruli",
                            "Mitral Cell Raster",
                            "I bias",
                            "Pyramidal Cell Spike Counts",
                            "Total Rate and Input"};
    const int tables[] = {3, 30, 1, 1, 1, 2, 2, 1, 4};
    for (int p = 0; p < 9; ++p) {
        EXPECT_EQ(shell::PToString(plots.pData[p].title), titles[p]);
        EXPECT_EQ(plots.pData[p].numberOfTables, tables[p]);
    }
    EXPECT_EQ(plots.pData[1].yOrigin, -75);
}

TEST(ModelDeath, ABadPlotNumberHasNoData) {
    model::Network net;
    shell::Session session;
    // The statement runs in a child process, so the exit does not end the test program. Plots are
    // numbered 0 to 8, and the two calls try the first number beyond each end.
    EXPECT_EXIT(net.SetPlotData(session, 9), testing::ExitedWithCode(1), "Plot data not available");
    EXPECT_EXIT(net.SetPlotData(session, -1), testing::ExitedWithCode(1),
                "Plot data not available");
}

}  // namespace

namespace {

// The active glomeruli at each plot interval are counted as the plain loop counts them,
// for concentrations that give ordinary, infinite, negative and NaN activation times.
TEST_F(Model, ActiveGlomeruliAreThoseActivatedBeforeThePlotTime) {
    // The count must come out right even when no plot shows it.
    for (int p = 0; p < 9; ++p) shell::AppPlotRecords().pData[p].visible = false;
    const int odor = 3;
    const double saved = net.tLOT[odor][0];
    net.tLOT[odor][0] = 0;  // 0 / 0 is NaN when c is 0
    net.trialOdor = odor;
    for (double c : {1.5, 0.0, -2.0, 1e-300, 40.0}) {
        net.c = c;
        // The two times around 0.1 test the strict comparison: a glomerulus with latency 0 becomes
        // active at the onset, is not yet counted at that very time, and is counted just after it.
        for (double t : {0.0, 0.1, 0.1 + 1e-12, 0.15, 0.2, 0.3, 1e300}) {
            int expected = 0;
            // Adds 1 for each comparison that holds. A NaN activation time compares false, so such
            // a glomerulus is not counted at any time.
            for (int g = 0; g < model::kGlomeruli; ++g)
                expected += t > net.tLOT[odor][g] / c + model::kOdorOnset;
            session.plotTime = t;
            net.OnPlotInterval(session);
            EXPECT_EQ(net.pGlom, static_cast<double>(expected) / model::kGlomeruli)
                << "c " << c << ", t " << t;
        }
    }
    net.tLOT[odor][0] = saved;
}

}  // namespace
