// Random number generators: the uniform generators, the deviates built on Randx, and
// the bulk fill.
#include "numerics/random.h"

#include <bit>
#include <climits>
#include <cmath>
#include <ctime>
#include <numbers>

namespace numerics {

// [SECTION] Seeding

namespace detail {

int32_t NormalSeed(long seed) {
    // |seed| mod m without overflowing on LONG_MIN; a seed of m or a multiple of it would
    // otherwise leave the generator stuck at 0.
    unsigned long magnitude =
        seed < 0 ? 0ul - static_cast<unsigned long>(seed) : static_cast<unsigned long>(seed);
    auto s = static_cast<int32_t>(magnitude % static_cast<unsigned long>(kMinStdM));
    return s == 0 ? 1 : s;
}

void SeedShuffle(ShuffleState& s, int32_t seed) {
    s.firstCall = true;
    s.idum = seed;
    for (int counter = kShuffleSize + 7; counter >= 0; --counter) {
        s.idum = SchrageStep(s.idum, kMinStdA, kMinStdM, kMinStdQ, kMinStdR);
        if (counter < kShuffleSize) s.iv[counter] = s.idum;
    }
    s.iy = s.iv[0];
}

}  // namespace detail

void Generator::SeedNow() {
    long seed = requestedSeed_ != 0 ? requestedSeed_ : static_cast<long>(std::clock());
    int32_t s = detail::NormalSeed(seed);
    seedUsed_ = s;
    detail::SeedShuffle(state_, s);
}

void Generator::Seed(long seed) {
    if (state_.firstCall) return;
    // 0 means "the clock" inside; a caller's 0 seeds with 1, as RandFixed does.
    requestedSeed_ = seed == 0 ? 1 : seed;
}

void SeedRandx(long seed) { DefaultGenerator().Seed(seed); }
long RandxSeedUsed() { return DefaultGenerator().SeedUsed(); }
double RandExp() { return DefaultGenerator().RandExp(); }
double RandGauss() { return DefaultGenerator().RandGauss(); }
int RandPoisson(double mean) { return DefaultGenerator().RandPoisson(mean); }
void RandxFill(double* out, int n) { DefaultGenerator().RandxFill(out, n); }
int RandxSelect(int n, int N, int32_t* chosen) {
    return DefaultGenerator().RandxSelect(n, N, chosen);
}

// [SECTION] Uniform generators

double RandFixed(bool reseed, long seed) {
    static detail::ShuffleState state;
    if (reseed || !state.firstCall) detail::SeedShuffle(state, detail::NormalSeed(seed));
    return detail::UnitFromRaw(detail::ShuffleNext(state));
}

namespace {

// RandLongx's state: the two generators and the shuffle table.
struct LongState {
    int32_t idum = 0, idum2 = 123456789, iy = 0;
    int32_t iv[detail::kShuffleSize] = {};
    bool firstCall = false;
};
LongState longState;

constexpr int32_t kLongM1 = 2147483563, kLongA1 = 40014, kLongQ1 = 53668, kLongR1 = 12211;
constexpr int32_t kLongM2 = 2147483399, kLongA2 = 40692, kLongQ2 = 52774, kLongR2 = 3791;

// Both generators start at seed (1 .. m1 - 1); 40 steps of the first fill the table.
void SeedLong(int32_t seed) {
    LongState& st = longState;
    st.firstCall = true;
    st.idum = seed;
    st.idum2 = seed;
    for (int counter = detail::kShuffleSize + 7; counter >= 0; --counter) {
        st.idum = detail::SchrageStep(st.idum, kLongA1, kLongM1, kLongQ1, kLongR1);
        if (counter < detail::kShuffleSize) st.iv[counter] = st.idum;
    }
    st.iy = st.iv[0];
}

}  // namespace

void detail::SeedRandLongx(long seed) {
    long s = seed % kLongM1;
    if (s < 0) s = -s;
    SeedLong(s == 0 ? 1 : static_cast<int32_t>(s));
}

double RandLongx() {
    constexpr int32_t div = 1 + (kLongM1 - 1) / detail::kShuffleSize;  // 67108862
    constexpr double scale = 4.656613057391769e-10;                    // 1 / m1
    LongState& st = longState;
    // Seeded from the processor clock at the first call, reduced so that both generators
    // start nonzero and in range.
    if (!st.firstCall) detail::SeedRandLongx(static_cast<long>(std::clock()));
    st.idum = detail::SchrageStep(st.idum, kLongA1, kLongM1, kLongQ1, kLongR1);
    st.idum2 = detail::SchrageStep(st.idum2, kLongA2, kLongM2, kLongQ2, kLongR2);
    int32_t j = st.iy / div;
    st.iy = st.iv[j] - st.idum2;
    st.iv[j] = st.idum;
    if (st.iy < 1) st.iy += kLongM1 - 1;
    double temp = static_cast<float>(st.iy * scale);
    return temp > detail::kUnitMax ? detail::kUnitMax : temp;
}

double FastRand() {
    static uint32_t idum = 0;
    static bool firstCall = false;
    if (!firstCall) {
        firstCall = true;
        idum = static_cast<uint32_t>(std::clock());
    }
    idum = idum * 1664525u + 1013904223u;  // unsigned: wraps modulo 2^32 by definition
    uint32_t bits = 0x3F800000u | (idum & 0x007FFFFFu);
    return static_cast<double>(std::bit_cast<float>(bits) - 1.0f);
}

// [SECTION] Deviates built on Randx

double Generator::RandExp() {
    double u;
    do u = Randx();
    while (u == 0.0);
    return -std::log(u);
}

double Generator::RandGauss() {
    if (iset_) {
        iset_ = false;
        return gset_;
    }
    double w1, w2, r;
    do {
        w1 = 2.0 * Randx() - 1.0;
        w2 = 2.0 * Randx() - 1.0;
        r = w1 * w1 + w2 * w2;
    } while (r >= 1.0 || r == 0.0);
    double f = std::sqrt(-2.0 * std::log(r) / r);
    gset_ = w1 * f;
    iset_ = true;
    return w2 * f;
}

int Generator::RandPoisson(double mean) {
    if (std::isnan(mean)) return 0;  // no count can be drawn; a NaN would reach the int cast
    detail::PoissonCache& c = poisson_;
    if (mean < 12.0) {
        if (mean != c.oldm) {
            c.oldm = mean;
            c.g = std::exp(-mean);
        }
        int count = -1;
        double product = 1.0;
        do {
            ++count;
            product *= Randx();
        } while (product > c.g);
        return count;
    }
    if (mean != c.oldm) {
        c.oldm = mean;
        c.sq = std::sqrt(2.0 * mean);
        c.alxm = std::log(mean);
        c.g = mean * c.alxm - gammln(mean + 1.0);
    }
    double e, t, y;
    do {
        do {
            y = std::tan(std::numbers::pi * Randx());
            e = c.sq * y + mean;
        } while (e < 0.0);
        e = std::floor(e);
        t = 0.9 * (1.0 + y * y) * std::exp(e * c.alxm - gammln(e + 1.0) - c.g);
    } while (Randx() > t);
    // Only a mean near the int range (or infinite) can get here with e beyond it.
    return e >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(e);
}

double gammln(double x) {
    static const double c[6] = {76.18009172947146,  -86.50532032941678,   24.01409824083091,
                                -1.231739572450155, 0.001208650973866179, -5.395239384953e-06};
    double t = x + 5.5;
    t -= (x + 0.5) * std::log(t);
    double s = 1.000000000190015;
    double y = x;
    for (double cj : c) s += cj / ++y;
    return -t + std::log(2.5066282746310007 * s / x);
}

// [SECTION] Bulk draws
//
// The plain step is bound by the generator state travelling through memory. Here the
// states of kLanes consecutive draws live in registers and advance together (state
// i + L is state i times 16807^L mod m, exact by Mersenne folding), so the only
// sequential chain left is the shuffle's table load, and the conversion, or the
// caller's comparison, overlaps with it.

namespace detail {
namespace {

constexpr int kLanes = 4;

constexpr uint32_t MulMod(uint32_t x, uint32_t a) {
    uint64_t p = static_cast<uint64_t>(x) * a;
    uint64_t r = (p & kMinStdM) + (p >> 31);  // below 2^32 - 1
    r = (r & kMinStdM) + (r >> 31);           // below m when x is not 0
    return static_cast<uint32_t>(r);
}

constexpr uint32_t PowMod(uint32_t a, int k) {
    uint32_t r = 1;
    for (int i = 0; i < k; ++i) r = MulMod(r, a);
    return r;
}

constexpr uint32_t kLaneMul = PowMod(kMinStdA, kLanes);
static_assert(MulMod(1, kMinStdA) == 16807 && PowMod(kMinStdA, 2) == 282475249);

// Runs the shuffled generator from s, handing each raw table value to take(i, iy) for
// i = 0, 1, ... until take returns false or n values were handed; leaves s as that many
// Randx calls would. take must return true for i < n - 1 unless it wants to stop.
template <class Take>
void RunShuffle(ShuffleState& s, int n, Take take) {
    if (n <= 0) return;
    uint32_t x[kLanes];
    uint32_t y = static_cast<uint32_t>(s.idum);
    for (uint32_t& xl : x) xl = y = MulMod(y, kMinStdA);
    int32_t* iv = s.iv;
    int32_t iy = s.iy;
    for (int i = 0;; i += kLanes) {
#pragma GCC unroll 4
        for (int l = 0; l < kLanes; ++l) {
            unsigned j = static_cast<unsigned>(iy) >> 26;  // iy div 67108864, iy > 0
            iy = iv[j];
            iv[j] = static_cast<int32_t>(x[l]);
            if (!take(i + l, iy) || i + l == n - 1) {
                s.iy = iy;
                s.idum = static_cast<int32_t>(x[l]);
                return;
            }
        }
#pragma GCC unroll 4
        for (uint32_t& xl : x) xl = MulMod(xl, kLaneMul);
    }
}

}  // namespace
}  // namespace detail

void Generator::RandxFill(double* out, int n) {
    if (!state_.firstCall) SeedNow();
    detail::RunShuffle(state_, n, [out](int i, int32_t iy) {
        out[i] = detail::UnitFromRaw(iy);
        return true;
    });
}

// Selection sampling on the shuffled generator, one candidate at a time.
int Generator::SelectOneByOne(int n, int N, int32_t* chosen) {
    int k = 0, drawn = 0;
    detail::RunShuffle(state_, N, [&](int t, int32_t iy) {
        bool take = detail::SelectionTakes(n - k, N - t, iy);
        chosen[k] = t;  // kept only when taken: overwritten otherwise
        k += take;
        drawn = t + 1;
        return k < n;
    });
    return drawn;
}

// Selection sampling in groups of kGroup candidates while more than kGroup remain to be
// taken (so no group can finish the selection or write past chosen[n - 1]).
//
// The shuffle's chain, raw value -> table index -> next raw value, is the sequential
// part; it is kept short by a second table holding each entry's index already shifted
// (next[j] = iv[j] >> 26), so one byte load leads from one draw to the next. The
// generator states of a group come from lane multiplications, and the taking is an
// integer compare and add per candidate, so no exit test sits between the draws; the
// processor overlaps one group's taking with the next group's chain. Only for
// N <= 2^22, where the integer window is at most 4 wide.
namespace {
constexpr int kGroup = 4;
}  // namespace

int Generator::SelectInGroups(int n, int N, int32_t* chosen) {
    detail::ShuffleState& s = state_;
    uint32_t value[detail::kShuffleSize];
    uint8_t next[detail::kShuffleSize];
    for (int j = 0; j < detail::kShuffleSize; ++j) {
        value[j] = static_cast<uint32_t>(s.iv[j]);
        next[j] = static_cast<uint8_t>(value[j] >> 26);
    }
    unsigned j = static_cast<uint32_t>(s.iy) >> 26;
    uint32_t iy = static_cast<uint32_t>(s.iy);
    uint32_t last = static_cast<uint32_t>(s.idum);
    uint64_t x[kGroup];  // generator states of the group's draws
    uint32_t y = last;
    for (uint64_t& xl : x) xl = y = detail::MulMod(y, detail::kMinStdA);
    constexpr uint32_t groupMul = detail::PowMod(detail::kMinStdA, kGroup);

    int k = 0;  // taken so far
    int t = 0;  // next candidate
    while (n - k > kGroup) {
        uint32_t raw[kGroup];
#pragma GCC unroll 8
        for (int l = 0; l < kGroup; ++l) {
            raw[l] = value[j];
            const unsigned jn = next[j];
            value[j] = static_cast<uint32_t>(x[l]);
            next[j] = static_cast<uint8_t>(x[l] >> 26);
            j = jn;
        }
        iy = raw[kGroup - 1];
        last = static_cast<uint32_t>(x[kGroup - 1]);
#pragma GCC unroll 8
        for (int l = 0; l < kGroup; ++l) {
            // SelectionTakes(n - k, left, raw) as k < c, c = n - a0 (0 if below), with a
            // window at least left / 2^22 + 3 wide for every left <= 2^22.
            const auto left = static_cast<uint32_t>(N - t - l);
            const auto a0 = static_cast<int>((static_cast<uint64_t>(raw[l]) * left) >> 31);
            const int c = n - a0;
            unsigned take = static_cast<unsigned>(k) < static_cast<unsigned>(c > 0 ? c : 0);
            if (static_cast<unsigned>(c - k + 4) <= 8u) [[unlikely]]
                take = static_cast<double>(n - k) / static_cast<double>(left) >
                       detail::UnitFromRaw(static_cast<int32_t>(raw[l]));
            chosen[k] = t + l;  // kept only when taken: overwritten otherwise
            k += static_cast<int>(take);
        }
        t += kGroup;
#pragma GCC unroll 8
        for (uint64_t& xl : x) {  // x <- x 16807^kGroup mod m, folded twice (see MulMod)
            const uint64_t p = xl * groupMul;
            const uint64_t r = (p & detail::kMinStdM) + (p >> 31);
            xl = (r & detail::kMinStdM) + (r >> 31);
        }
    }
    for (int i = 0; i < detail::kShuffleSize; ++i) s.iv[i] = static_cast<int32_t>(value[i]);
    s.iy = static_cast<int32_t>(iy);
    s.idum = static_cast<int32_t>(last);
    // The rest: n - k of the N - t candidates left, Algorithm S being the same from any
    // point.
    const int drawn = SelectOneByOne(n - k, N - t, chosen + k);
    for (int i = k; i < n; ++i) chosen[i] += t;
    return t + drawn;
}

int Generator::RandxSelect(int n, int N, int32_t* chosen) {
    if (n <= 0 || N <= 0) return 0;
    if (n > N) n = N;
    if (!state_.firstCall) SeedNow();
    if (N <= 1 << 22) return SelectInGroups(n, N, chosen);
    return SelectOneByOne(n, N, chosen);
}

}  // namespace numerics
