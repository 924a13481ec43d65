// The network built at start-up: wiring counts and exclusions, the distance rule, the
// ranges of the projections and latencies, and a draw-by-draw replay of the whole
// construction with the plain generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "model/piriform.h"
#include "numerics/random.h"
#include "shell/base/console.h"
#include "shell/plot/plot_record.h"
#include "tests/model/network_env.h"

namespace {

using namespace model;

class Wiring : public testing::Test {
  protected:
    static void SetUpTestSuite() { modeltest::EnsureNetwork(); }
    model::Network& net = modeltest::Net();
};

// How many rows among sources first..last list each cell.
std::vector<int> Listings(int first, int last) {
    // Rows hold outgoing targets, so counting how often a cell turns up in them gives its number
    // of sources.
    const model::Network& net = modeltest::Net();
    std::vector<int> n(kCells, 0);
    for (int s = first; s <= last; ++s)
        for (int k = 0; k < net.nConnect[s]; ++k) ++n[net.goesTo[s][k]];
    return n;
}

TEST_F(Wiring, EveryPyramidalCellAndFbinHasExactly1000PyramidalSources) {
    const std::vector<int> n = Listings(0, kPyramidal - 1);
    for (int c = 0; c < kFirstFfin; ++c) ASSERT_EQ(n[c], 1000) << "cell " << c;
    for (int c = kFirstFfin; c < kCells; ++c) ASSERT_EQ(n[c], 0) << "FFIN " << c;
    for (int s = 0; s < kCells; ++s)
        for (int k = 0; k < net.nConnect[s]; ++k) ASSERT_NE(net.goesTo[s][k], s) << "row " << s;
    // An FBIN target lies outside the pyramidal range, so no candidate is skipped and its 9999
    // candidates are cells 0 to 9998. Cell 9999 is reached only when a pyramidal target is
    // skipped, hence no FBIN in its row.
    for (int k = 0; k < net.nConnect[9999]; ++k) EXPECT_LT(net.goesTo[9999][k], kFirstFbin);
}

TEST_F(Wiring, EveryPyramidalCellAndFfinHasExactly50FfinSources) {
    const std::vector<int> n = Listings(kFirstFfin, kCells - 1);
    for (int c = 0; c < kCells; ++c) {
        const bool fbin = c >= kFirstFbin && c < kFirstFfin;
        ASSERT_EQ(n[c], fbin ? 0 : 50) << "cell " << c;
    }
    // The same effect at the other end: 1224 candidates counted from 11225 stop at 12448 unless an
    // FFIN target is itself skipped, so the last FFIN contacts FFINs only.
    for (int k = 0; k < net.nConnect[12449]; ++k) EXPECT_GE(net.goesTo[12449][k], kFirstFfin);
}

TEST_F(Wiring, FbinsContactWhatLiesWithin200Units) {
    std::vector<int> fbinTargets;
    for (int k = 0; k < net.nConnect[10000]; ++k)
        if (net.goesTo[10000][k] >= kFirstFbin) fbinTargets.push_back(net.goesTo[10000][k]);
    // With 35 cells to a grid row, the corner cell 10000 reaches its neighbour, the cell one row
    // on and the diagonal one.
    EXPECT_EQ(fbinTargets, (std::vector<int>{10001, 10035, 10036}));
    for (int s = kFirstFbin; s < kFirstFfin; ++s) {
        EXPECT_GE(net.nConnect[s], 34);
        EXPECT_LE(net.nConnect[s], 112);
    }
    // The build writes exactly one line: the count, and no overflow.
    EXPECT_EQ(modeltest::StartupLines(), std::vector<std::string>{"numExFbcon"});
    // 9384 matches a 35 by 35 grid whose cells contact their nearest neighbours, diagonals
    // included: 2380 straight and 2312 diagonal pairs, each counted in both directions.
    EXPECT_EQ(modeltest::StartupValues(), std::vector<double>{9384});
    EXPECT_FALSE(net.wiringOverflow);
}

TEST_F(Wiring, RowsKeepTheOrderTargetsWereAddedAndSplitAtTheFbins) {
    for (int s = 0; s < kCells; ++s)
        ASSERT_TRUE(std::is_sorted(net.goesTo[s], net.goesTo[s] + net.nConnect[s])) << "row " << s;
    for (int s = 0; s < kPyramidal; ++s) {
        const int split = net.nPyrTargets[s];
        ASSERT_TRUE(split == net.nConnect[s] || net.goesTo[s][split] >= kFirstFbin);
        ASSERT_TRUE(split == 0 || net.goesTo[s][split - 1] < kFirstFbin);
    }
}

TEST_F(Wiring, ProjectionsLatenciesAndScheduleSizes) {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    for (int m = 0; m < kMitral; ++m)
        for (int k = 0; k < net.nM2P; ++k) {
            const int x = net.mTo[m][k];
            ASSERT_TRUE((x >= 0 && x < kPyramidal) || (x >= kFirstFfin && x < kCells)) << x;
        }
    for (int o = 0; o < kOdors; ++o)
        for (int g = 0; g < kGlomeruli; ++g) {
            ASSERT_GE(net.tLOT[o][g], 0.0);
            ASSERT_LT(net.tLOT[o][g], 2.0);
        }
    EXPECT_EQ(net.nM2P, 25);
    EXPECT_EQ(net.tIn, 2001);
    EXPECT_EQ(net.tSn, 3000);
    for (int i = 0; i < kPyramidal; ++i) ASSERT_TRUE(net.infected[i]);
    EXPECT_EQ(plots.pData[0].tableCapacity[0], 200000);
    EXPECT_EQ(plots.pData[1].tableCapacity[0], 40000);
    EXPECT_EQ(plots.pData[2].tableCapacity[0], 100000);
    EXPECT_EQ(plots.pData[5].tableCapacity[1], 100000);
    EXPECT_EQ(plots.pData[5].tableCapacity[0], 5000);
}

// The construction written out plainly, one RandFixed draw at a time with the quotient
// compared as the rule says; RandFixed seeded like Randx replays Randx's sequence.
TEST_F(Wiring, EqualsAPlainDrawByDrawConstructionFromTheSameSeed) {
    bool first = true;
    auto draw = [&first] {
        if (first) {  // the reseeding call above already returned the first value
            first = false;
            return numerics::RandFixed(true, modeltest::kSeed);
        }
        return numerics::RandFixed(false, 0);
    };
    std::vector<std::vector<int>> rows(kCells);
    // Takes exactly n of N candidates in one pass: t counts the candidates passed, k those taken.
    // With n = 50 and N = 1224 the first is taken if u is below 50/1224, about 0.041; once n - k
    // equals N - t the quotient is 1 and the rest are all taken. No draw is made for the target
    // itself or after the nth pick, which keeps the sequence aligned.
    auto sample = [&](int target, int n, int N, int firstCell) {
        int k = 0;
        for (int t = 0, cell = firstCell; k < n; ++cell) {
            if (cell == target) continue;  // never a candidate
            const double u = draw();
            if (static_cast<double>(n - k) / static_cast<double>(N - t) > u) {
                rows[cell].push_back(target);
                ++k;
            }
            ++t;
        }
    };
    for (int j = 0; j < kFirstFfin; ++j) sample(j, 1000, 9999, 0);
    // Here i runs over pyramidal cells and FFINs as one range, jumping over the FBINs: 10000
    // becomes 11225 and 11224 becomes 12449.
    for (int i = 0; i < kFirstFfin; ++i) sample(i <= 9999 ? i : i + 1225, 50, 1224, kFirstFfin);
    for (int s = 0; s < kCells; ++s) {
        // FBIN rows come from the distance rule, which uses no draws, so the replay leaves them
        // empty.
        if (s >= kFirstFbin && s < kFirstFfin) continue;
        ASSERT_EQ(rows[s], std::vector<int>(net.goesTo[s], net.goesTo[s] + net.nConnect[s]))
            << "row " << s;
    }

    // RandGauss's polar method, on the same sequence.
    for (int i = 0; i < kPyramidal; i += 2) {
        double w1, w2, rr;
        do {
            w1 = 2.0 * draw() - 1.0;
            w2 = 2.0 * draw() - 1.0;
            // A rejected pair still uses up two draws, and an rr of 0 must go because log(rr) / rr
            // has no finite value there.
            rr = w1 * w1 + w2 * w2;
        } while (rr >= 1.0 || rr == 0.0);
        const double f = std::sqrt(-2.0 * std::log(rr) / rr);
        ASSERT_EQ(net.randSig[i], w2 * f);
        ASSERT_EQ(net.randSig[i + 1], w1 * f);
    }
    for (int m = 0; m < kMitral; ++m)
        for (int k = 0; k < 25; ++k) {
            // The 11225 slots cover both allowed groups: a draw of 0.95 gives 10663, which moves
            // past the FBINs to 11888.
            int x = static_cast<int>(std::floor(draw() * 11225));
            if (x > 9999) x += 1225;
            ASSERT_EQ(net.mTo[m][k], x);
        }
    // Kept as two operations because the comparison is exact and a single factor of 2 could round
    // differently.
    for (int o = 0; o < kOdors; ++o)
        for (int g = 0; g < kGlomeruli; ++g) ASSERT_EQ(net.tLOT[o][g], (draw() * 0.2) / 0.1);
}

}  // namespace
