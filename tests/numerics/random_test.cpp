#include "numerics/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace numerics;
using detail::RandxState;
using detail::ShuffleState;

// How many Randx draws happened since `before` was copied: steps the copy until its
// generator state meets the live one.
int DrawsSince(ShuffleState before) {
    const ShuffleState& now = RandxState();
    for (int k = 0; k < 1000000; ++k) {
        if (before.idum == now.idum) return k;
        detail::ShuffleNext(before);
    }
    return -1;
}

std::vector<double> FixedSequence(long seed, int n) {
    std::vector<double> v;
    v.push_back(RandFixed(true, seed));
    for (int i = 1; i < n; ++i) v.push_back(RandFixed(false, 0));
    return v;
}

TEST(MinStd, KnownStateAfterTenThousandSteps) {
    int32_t schrage = 1, mersenne = 1;
    for (int i = 0; i < 10000; ++i) {
        schrage = detail::SchrageStep(schrage, 16807, 2147483647, 127773, 2836);
        mersenne = detail::MinStdStep(mersenne);
    }
    EXPECT_EQ(schrage, 1043618065);
    EXPECT_EQ(mersenne, 1043618065);
}

TEST(MinStd, MersenneStepEqualsSchrageOverTheWholeRange) {
    for (int32_t s : {1, 2, 127772, 127773, 127774, 1073741823, 1073741824, 2147483646})
        EXPECT_EQ(detail::MinStdStep(s), detail::SchrageStep(s, 16807, 2147483647, 127773, 2836))
            << s;
    // Every 997th state, spread over 1 .. m-1.
    for (int64_t s = 1; s < 2147483647; s += 2147483647 / 997 * 3 + 1) {
        auto x = static_cast<int32_t>(s);
        ASSERT_EQ(detail::MinStdStep(x), detail::SchrageStep(x, 16807, 2147483647, 127773, 2836))
            << x;
    }
}

TEST(Randx, StaysStrictlyInsideTheUnitIntervalAndBelowTheCap) {
    double lo = 1, hi = 0;
    for (int i = 0; i < 2000000; ++i) {
        double u = Randx();
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    EXPECT_GT(lo, 0.0);
    EXPECT_LE(hi, 0.99999988);
    EXPECT_GT(hi, 0.9999);
    // The largest table values round to 1.0f in single precision: they are capped.
    EXPECT_EQ(static_cast<float>(2147483646 * 4.656612875245797e-10), 1.0f);
    EXPECT_EQ(detail::UnitFromRaw(2147483646), 0.99999988);
    EXPECT_EQ(detail::UnitFromRaw(2147483600), 0.99999988);
    EXPECT_GT(detail::UnitFromRaw(1), 0.0);
}

TEST(RandFixed, MatchesTheReferenceSequenceForSeedOne) {
    // Computed independently from the published algorithm (seed 1, 8 warm-up steps).
    const double expected[] = {0.4159993529319763, 0.09196489304304123, 0.7564104795455933,
                               0.5297002196311951, 0.9304364919662476};
    std::vector<double> got = FixedSequence(1, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i], expected[i]) << i;
}

TEST(RandFixed, SeedRulesAndReplay) {
    EXPECT_EQ(FixedSequence(0, 200), FixedSequence(1, 200));
    EXPECT_EQ(FixedSequence(5, 200), FixedSequence(-5, 200));
    EXPECT_EQ(FixedSequence(987654, 200), FixedSequence(987654, 200));
    EXPECT_NE(FixedSequence(5, 200), FixedSequence(6, 200));
    // Seeds that are multiples of the modulus would leave the state at 0 for ever.
    EXPECT_EQ(FixedSequence(2147483647, 200), FixedSequence(1, 200));
    std::vector<double> extreme = FixedSequence(LONG_MIN, 1000);
    for (double u : extreme) ASSERT_TRUE(u > 0.0 && u <= 0.99999988);
    // Without reseeding the sequence goes on rather than repeating.
    RandFixed(true, 42);
    double first = RandFixed(false, 42);
    EXPECT_NE(RandFixed(false, 42), first);
}

// Runs in a fresh child process, where Randx has never been called.
TEST(RandxDeathTest, SeedRandxMakesRandxEqualRandFixed) {
    EXPECT_EXIT(
        {
            SeedRandx(-777);
            if (RandxSeedUsed() != 0) std::_Exit(2);
            std::vector<double> expected = FixedSequence(777, 5000);
            for (double e : expected)
                if (Randx() != e) std::_Exit(3);
            if (RandxSeedUsed() != 777) std::_Exit(4);
            SeedRandx(5);  // too late: the sequence goes on
            std::vector<double> more = FixedSequence(777, 5001);
            if (Randx() != more[5000]) std::_Exit(5);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(RandxDeathTest, ClockSeedIsReportedAndReproducible) {
    EXPECT_EXIT(
        {
            double first = Randx();
            long seed = RandxSeedUsed();
            if (seed < 1 || seed >= 2147483647) std::_Exit(2);
            if (RandFixed(true, seed) != first) std::_Exit(3);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(RandLongxAndFastRand, RangesAndResolution) {
    for (int i = 0; i < 200000; ++i) {
        double u = RandLongx();
        ASSERT_TRUE(u > 0.0 && u <= 0.99999988) << u;
        double f = FastRand();
        ASSERT_TRUE(f >= 0.0 && f < 1.0) << f;
        double steps = f * 8388608.0;  // 2^23
        ASSERT_EQ(steps, std::floor(steps)) << f;
    }
}

// Known answers of the combined generator, computed apart from this code from its
// definition (both generators seeded alike, 40 steps filling the table, single-precision
// results); a changed constant, table step or rounding changes them.
TEST(RandLongx, SequencesFromKnownSeeds) {
    struct Case {
        long seed;
        double first[6];
    };
    const Case cases[] = {
        {1,
         {0.28538089990615845, 0.2533581852912903, 0.09346853196620941, 0.608496904373169,
          0.9034202694892883, 0.1958731859922409}},
        {-12345,  // a seed and its negative start alike
         {0.02719932422041893, 0.05895277485251427, 0.23916786909103394, 0.024349430575966835,
          0.11498960852622986, 0.7011818885803223}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        numerics::detail::SeedRandLongx(c.seed);
        for (double expected : c.first) EXPECT_EQ(RandLongx(), expected);
    }
}

// The low 23 bits of a 32-bit linear congruential generator are one of their own
// (modulo 2^23), and FastRand shows exactly them: each value follows from the one before
// by x -> 1664525 x + 1013904223 mod 2^23, whatever the clock seeded.
TEST(FastRand, EachValueFollowsFromTheLastByTheGeneratorsStep) {
    uint32_t x = static_cast<uint32_t>(FastRand() * 8388608.0);
    for (int i = 0; i < 100000; ++i) {
        const uint32_t next = static_cast<uint32_t>(FastRand() * 8388608.0);
        ASSERT_EQ(next, (x * 1664525u + 1013904223u) & 0x7FFFFFu) << "draw " << i;
        x = next;
    }
}

TEST(RandGauss, FirstOfAPairDrawsAnEvenNumberTheSecondNone) {
    Randx();  // seeded, so that draws can be counted from a copy of the state
    // The spare may be held from an earlier test: find the call that draws.
    ShuffleState before = RandxState();
    RandGauss();
    int draws = DrawsSince(before);
    if (draws == 0) {
        before = RandxState();
        RandGauss();
        draws = DrawsSince(before);
    }
    for (int pair = 0; pair < 1000; ++pair) {
        ASSERT_GE(draws, 2);
        ASSERT_EQ(draws % 2, 0);
        before = RandxState();
        RandGauss();
        ASSERT_EQ(DrawsSince(before), 0);
        before = RandxState();
        RandGauss();
        draws = DrawsSince(before);
    }
}

TEST(Deviates, MomentsMatchTheirDistributions) {
    constexpr int n = 400000;
    double sum = 0, sum2 = 0, esum = 0;
    for (int i = 0; i < n; ++i) {
        double g = RandGauss();
        sum += g;
        sum2 += g * g;
        esum += RandExp();
    }
    EXPECT_NEAR(sum / n, 0.0, 0.01);
    EXPECT_NEAR(sum2 / n, 1.0, 0.01);
    EXPECT_NEAR(esum / n, 1.0, 0.01);

    for (double mean : {0.5, 3.0, 11.999, 12.0, 50.0, 1000.0}) {
        constexpr int m = 100000;
        double s = 0, s2 = 0;
        for (int i = 0; i < m; ++i) {
            int k = RandPoisson(mean);
            ASSERT_GE(k, 0);
            s += k;
            s2 += double(k) * k;
        }
        double avg = s / m, var = s2 / m - avg * avg;
        EXPECT_NEAR(avg, mean, 5 * std::sqrt(mean / m)) << mean;
        EXPECT_NEAR(var / mean, 1.0, 0.05) << mean;
    }
}

TEST(RandPoisson, DegenerateMeansGiveZero) {
    for (double mean : {0.0, -1.0, -100.0, std::nan("")}) {
        for (int i = 0; i < 100; ++i) ASSERT_EQ(RandPoisson(mean), 0) << mean;
    }
}

TEST(RandPoisson, MethodSwitchesAtTwelveAndCachesPerMean) {
    detail::PoissonCache& c = detail::RandPoissonCache();
    Randx();  // seeded, so that draws can be counted from a copy of the state

    // Below 12 the counting method draws exactly one uniform more than it returns.
    for (int i = 0; i < 200; ++i) {
        ShuffleState before = RandxState();
        int k = RandPoisson(11.999);
        ASSERT_EQ(DrawsSince(before), k + 1);
    }
    EXPECT_EQ(c.oldm, 11.999);
    EXPECT_EQ(c.g, std::exp(-11.999));

    RandPoisson(12.0);
    EXPECT_EQ(c.oldm, 12.0);
    EXPECT_EQ(c.sq, std::sqrt(24.0));
    EXPECT_EQ(c.alxm, std::log(12.0));
    EXPECT_NEAR(c.g, 12.0 * std::log(12.0) - std::lgamma(13.0), 1e-9);
    // The rejection method takes at least two uniforms per count.
    ShuffleState before = RandxState();
    RandPoisson(12.0);
    EXPECT_GE(DrawsSince(before), 2);

    // Same mean: the cache is kept (a planted value survives); new mean: recomputed.
    c.sq = 123.0;
    RandPoisson(12.0);
    EXPECT_EQ(c.sq, 123.0);
    RandPoisson(13.0);
    EXPECT_EQ(c.sq, std::sqrt(26.0));

    RandPoisson(4.0);
    c.g = 2.0;  // above any product: every count would be 0
    EXPECT_EQ(RandPoisson(4.0), 0);
    EXPECT_EQ(c.g, 2.0);
    RandPoisson(4.5);
    EXPECT_EQ(c.g, std::exp(-4.5));
}

TEST(Gammln, MatchesKnownValues) {
    EXPECT_NEAR(gammln(1.0), 0.0, 1e-10);
    EXPECT_NEAR(gammln(2.0), 0.0, 1e-10);
    EXPECT_NEAR(gammln(3.0), std::log(2.0), 1e-10);
    EXPECT_NEAR(gammln(0.5), std::log(std::sqrt(M_PI)), 1e-10);
    for (double x : {4.5, 13.0, 101.0, 1e4})
        EXPECT_NEAR(gammln(x), std::lgamma(x), 1e-9 * std::lgamma(x)) << x;
}

}  // namespace
