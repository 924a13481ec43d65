// The bulk draws must give exactly what the plain Randx calls give. Each test takes the
// live Randx state, lets the bulk routine run, rewinds the state and replays with Randx.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "numerics/random.h"

namespace {

using namespace numerics;
using detail::RandxState;
using detail::ShuffleState;

bool SameState(const ShuffleState& a, const ShuffleState& b) {
    if (a.idum != b.idum || a.iy != b.iy) return false;
    for (int j = 0; j < detail::kShuffleSize; ++j)
        if (a.iv[j] != b.iv[j]) return false;
    return true;
}

// Plain selection sampling as a caller would write it with Randx.
std::vector<int32_t> SelectWithRandx(int n, int N, int& drawn) {
    std::vector<int32_t> taken;
    drawn = 0;
    int k = 0;
    for (int t = 0; t < N && k < n; ++t) {
        ++drawn;
        if (static_cast<double>(n - k) / static_cast<double>(N - t) > Randx()) {
            taken.push_back(t);
            ++k;
        }
    }
    return taken;
}

TEST(RandxFill, EqualsRandxAcrossBlockSizesAndInterleaving) {
    Randx();  // seeded
    std::vector<double> buffer;
    // Sizes around the lane width, and a few large ones; single Randx calls in between
    // make every fill start at a different lane phase.
    const int sizes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 1000, 4099, 65536, 1000003};
    long total = 0;
    for (int round = 0; round < 3; ++round) {
        for (int n : sizes) {
            for (int extra = 0; extra < round; ++extra) Randx();
            ShuffleState before = RandxState();
            buffer.assign(n + 1, -1.0);
            RandxFill(buffer.data(), n);
            ShuffleState after = RandxState();
            ASSERT_EQ(buffer[n], -1.0) << "wrote past the end, n = " << n;
            RandxState() = before;
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(buffer[i], Randx()) << "n = " << n << ", i = " << i;
            ASSERT_TRUE(SameState(RandxState(), after)) << "n = " << n;
            total += n;
        }
    }
    EXPECT_GT(total, 3000000);
    RandxFill(nullptr, -5);  // nothing drawn, nothing written
}

TEST(RandxFillDeathTest, SeedsAnUnusedGeneratorLikeRandx) {
    EXPECT_EXIT(
        {
            SeedRandx(99);
            double first[3];
            RandxFill(first, 3);
            if (first[0] != RandFixed(true, 99) || first[1] != RandFixed(false, 0) ||
                first[2] != RandFixed(false, 0))
                std::_Exit(2);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(RandxSelect, DrawForDrawEqualsThePlainLoop) {
    struct Case {
        int n, N, repeats;
    };
    // Small populations put the remaining count near u D often, where the quotient
    // itself decides; the large one has a wider integer window.
    const Case cases[] = {{1, 1, 20},
                          {1, 2, 200},
                          {10, 20, 2000},
                          {19, 20, 500},
                          {20, 20, 10},
                          {3, 7, 3000},
                          {50, 1225, 200},
                          {1000, 11224, 20},
                          {0, 10, 5},
                          {25, 10, 5},
                          {5, 0, 5},
                          {7, 9000000, 2},
                          // The largest population taken in groups, and the smallest past it.
                          {3000, 1 << 22, 1},
                          {3000, (1 << 22) + 1, 1}};
    Randx();  // seeded, so that rewinding the state rewinds the sequence
    for (const Case& c : cases) {
        for (int r = 0; r < c.repeats; ++r) {
            ShuffleState before = RandxState();
            std::vector<int32_t> chosen(c.n > 0 ? c.n : 1, -1);
            int drawn = RandxSelect(c.n, c.N, chosen.data());
            ShuffleState after = RandxState();
            RandxState() = before;
            int plainDrawn = 0;
            std::vector<int32_t> plain = SelectWithRandx(c.n, c.N, plainDrawn);
            ASSERT_EQ(drawn, plainDrawn) << c.n << " of " << c.N;
            ASSERT_TRUE(SameState(RandxState(), after)) << c.n << " of " << c.N;
            int expectTaken = c.n < 0 ? 0 : (c.n < c.N ? c.n : (c.N < 0 ? 0 : c.N));
            ASSERT_EQ(static_cast<int>(plain.size()), expectTaken);
            for (int i = 0; i < expectTaken; ++i)
                ASSERT_EQ(chosen[i], plain[i]) << c.n << " of " << c.N;
        }
    }
}

}  // namespace

namespace {

// The integer shortcut must agree with the quotient right at the boundary, where u
// and a / left are closest: every raw value within reach of a / left is tried.
TEST(RandxSelect, IntegerShortcutAgreesWithTheQuotientAtTheBoundary) {
    const int lefts[] = {1,     2,       3,       7,        10,      11224,     1225,
                         65536, 4194303, 4194304, 12345679, 1 << 30, 2147483646};
    long checked = 0;
    for (int left : lefts) {
        for (int step = 0; step <= 40; ++step) {
            int a = static_cast<int>(static_cast<int64_t>(left) * step / 40);
            // The raw value whose deviate is nearest a / left, and its neighbours; a
            // float step spans up to 128 raw values near 1.
            int64_t centre = static_cast<int64_t>(static_cast<double>(a) / left * 2147483647.0);
            for (int64_t iy = centre - 600; iy <= centre + 600; ++iy) {
                if (iy < 1 || iy > 2147483646) continue;
                auto raw = static_cast<int32_t>(iy);
                bool exact =
                    static_cast<double>(a) / static_cast<double>(left) > detail::UnitFromRaw(raw);
                ASSERT_EQ(detail::SelectionTakes(a, left, raw), exact)
                    << "a = " << a << ", left = " << left << ", iy = " << iy;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 500000);
}

}  // namespace
