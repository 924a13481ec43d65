// Random number generators.
//
// Randx and the deviates built on it (RandGauss, RandPoisson, RandExp, the bulk draws)
// belong to a Generator: an object that holds the whole state (the shuffle, the seed,
// the spare normal deviate, the Poisson cache), so every owner of one (a network) draws
// its own sequence, and two of them never disturb each other. The free functions of the
// same names draw from the library's default generator (DefaultGenerator()), for code
// that has no generator of its own. RandFixed, RandLongx and FastRand keep one state
// each inside random.cpp (library routines the model does not use).
//
// Randx sits on hot paths (the wiring draws over a hundred million deviates), so its
// per-draw step is inline here. For long runs of draws, RandxFill (a block of deviates)
// and RandxSelect (selection sampling, as the wiring does it) give exactly the same
// values as the same number of Randx calls, three to four times faster.
#pragma once

#include <cstdint>

namespace numerics {

// The free functions below draw from DefaultGenerator() (see Generator for each).
inline double Randx();
void SeedRandx(long seed);  // DefaultGenerator().Seed(seed)
long RandxSeedUsed();       // DefaultGenerator().SeedUsed()
// Randx with a caller's seed: reseeds when reseed is true or on the first call.
double RandFixed(bool reseed, long seed);
// L'Ecuyer's combined generator with a shuffle: far longer period.
double RandLongx();
// 32-bit LCG with 23-bit resolution in [0, 1).
double FastRand();
double RandExp();
double RandGauss();
int RandPoisson(double mean);
// ln Gamma(x) for x > 0 (Lanczos).
double gammln(double x);

void RandxFill(double* out, int n);
int RandxSelect(int n, int N, int32_t* chosen);

// ---------------------------------------------------------------------------------
// Internals of Randx: shared by the inline step, random.cpp and the tests.
namespace detail {

constexpr int32_t kMinStdM = 2147483647;  // 2^31 - 1, prime
constexpr int32_t kMinStdA = 16807;
constexpr int32_t kMinStdQ = 127773;  // m div a
constexpr int32_t kMinStdR = 2836;    // m mod a
constexpr int kShuffleSize = 32;
constexpr int32_t kShuffleDiv = 67108864;               // 1 + (m - 1) / 32: iy div this is 0..31
constexpr double kMinStdScale = 4.656612875245797e-10;  // 1 / m
constexpr double kUnitMax = 0.99999988;

// Shuffle generator state: the classic four statics.
struct ShuffleState {
    int32_t idum = 0;  // generator state, 1 .. m-1 once seeded
    int32_t iy = 0;    // last value taken from the table
    int32_t iv[kShuffleSize] = {};
    bool firstCall = false;  // true once seeded
    bool operator==(const ShuffleState&) const = default;
};

// One Schrage step s -> a s mod m, exact without overflow for 0 <= s < 2^31.
constexpr int32_t SchrageStep(int32_t s, int32_t a, int32_t m, int32_t q, int32_t r) {
    int32_t k = s / q;
    s = a * (s - k * q) - r * k;
    if (s < 0) s += m;
    return s;
}

// The same step for Randx's constants by Mersenne reduction: 2^31 = 1 (mod m), so the
// 64-bit product folds into its low 31 bits plus the rest. Equal to the Schrage step.
constexpr int32_t MinStdStep(int32_t s) {
    uint64_t p = static_cast<uint64_t>(s) * kMinStdA;
    uint32_t x = static_cast<uint32_t>(p & kMinStdM) + static_cast<uint32_t>(p >> 31);
    if (x >= static_cast<uint32_t>(kMinStdM)) x -= kMinStdM;
    return static_cast<int32_t>(x);
}

// A table value to the returned deviate: scaled, rounded to single precision, capped.
inline double UnitFromRaw(int32_t iy) {
    double temp = static_cast<float>(iy * kMinStdScale);
    return temp > kUnitMax ? kUnitMax : temp;
}

// RandPoisson's cache of the quantities derived from the last mean it saw.
struct PoissonCache {
    double oldm = -1.0;  // mean of the previous call
    double g = 0.0;      // exp(-mean) below 12; mean ln mean - ln Gamma(mean + 1) above
    double sq = 0.0;     // sqrt(2 mean), rejection method only
    double alxm = 0.0;   // ln mean, rejection method only
    bool operator==(const PoissonCache&) const = default;
};

// Seeds a shuffle state with seed (already 1 .. m-1): 40 steps, the last 32 stored
// from entry 31 down to 0, iy = entry 0.
void SeedShuffle(ShuffleState& s, int32_t seed);
// A caller's seed to 1 .. m-1: |seed| reduced mod m, 1 when that is 0.
int32_t NormalSeed(long seed);
// Tests: seeds RandLongx as its first call does, with |seed| mod (2^31 - 85) (1 when
// that is 0) in place of the clock, so that its sequence can be checked.
void SeedRandLongx(long seed);

// One shuffled step; returns the raw table value (1 .. m-1).
inline int32_t ShuffleNext(ShuffleState& s) {
    s.idum = MinStdStep(s.idum);
    int32_t j = s.iy / kShuffleDiv;
    s.iy = s.iv[j];
    s.iv[j] = s.idum;
    return s.iy;
}

// Selection sampling's test double(a) / double(left) > UnitFromRaw(iy), for
// 0 <= a <= left, 0 < left < 2^31. The quotient would put a division and the float
// conversions on the chain through the taken count. Instead a is compared with
// a0 = floor(iy left / 2^31), which differs from floor(u left) by at most
// left / 2^22 + 1: a outside a0 +- w (w = left / 2^22 + 3) is decided by the integers
// alone (a <= floor(u left) - 1 means a / left < u; a >= floor(u left) + 2 means the
// quotient exceeds u by far more than its rounding), and only inside that window,
// rarely, is the quotient itself computed.
inline bool SelectionTakes(int a, int left, int32_t iy) {
    auto l = static_cast<uint32_t>(left);
    auto a0 = static_cast<int>((static_cast<uint64_t>(iy) * l) >> 31);
    int w = static_cast<int>(l >> 22) + 3;
    int d = a - a0;
    if (static_cast<unsigned>(d + w) <= static_cast<unsigned>(2 * w)) [[unlikely]]
        return static_cast<double>(a) / static_cast<double>(left) > UnitFromRaw(iy);
    return d > 0;
}

}  // namespace detail

// Minimal standard generator (16807, 2^31 - 1, Schrage) with a Bays-Durham shuffle, and
// the deviates drawn from it. One object, one sequence; not shared between threads.
class Generator {
  public:
    // seed 0: the first draw seeds from clock(); otherwise as Seed(seed).
    explicit Generator(long seed = 0) {
        if (seed != 0) Seed(seed);
    }

    // Makes the first draw take |seed| (1 when that is 0) in place of the clock. Only
    // effective before the first draw (later calls are ignored). Seeds are reduced modulo
    // 2^31 - 1 so that every seed gives a working generator.
    void Seed(long seed);
    // The seed the first draw took (from the clock or from Seed); 0 before it.
    long SeedUsed() const { return seedUsed_; }

    // Strictly between 0 and 1, never above 0.99999988.
    double Randx() {
        if (!state_.firstCall) [[unlikely]]
            SeedNow();
        return detail::UnitFromRaw(detail::ShuffleNext(state_));
    }
    double RandExp();              // exponential deviate with mean 1
    double RandGauss();            // standard normal deviate (polar Box-Muller; one spare kept)
    int RandPoisson(double mean);  // Poisson deviate (0 for a mean of 0 or below, or NaN)
    // Stores in out[0..n-1] exactly the next n values Randx would return and leaves the
    // state those n calls would leave, so fills and single calls interleave freely. n <= 0
    // draws nothing.
    void RandxFill(double* out, int n);
    // Selection sampling (Knuth's Algorithm S) on Randx: takes exactly n of the N
    // candidates 0 .. N-1, walking them in increasing order; for candidate t, with k taken
    // so far, draws u = Randx() and takes t when double(n - k) / double(N - t) > u; stops
    // once n are taken. Stores the taken candidates in increasing order in chosen[0..n-1]
    // and returns the number of values drawn. Draw for draw the same as that loop written
    // with Randx, about four times faster. n is clamped to 0 .. N; nothing is drawn when n
    // or N is 0 or below.
    int RandxSelect(int n, int N, int32_t* chosen);

    // The same state: the same draws from here on.
    bool operator==(const Generator&) const = default;

    // The shuffle and the Poisson cache, for the tests (count draws, rewind).
    detail::ShuffleState& State() { return state_; }
    detail::PoissonCache& PoissonState() { return poisson_; }

  private:
    void SeedNow();  // at the first draw: the requested seed or the clock
    int SelectOneByOne(int n, int N, int32_t* chosen);
    int SelectInGroups(int n, int N, int32_t* chosen);

    detail::ShuffleState state_;
    long requestedSeed_ = 0;  // 0: take the clock
    long seedUsed_ = 0;
    bool iset_ = false;  // RandGauss holds a spare deviate in gset_
    double gset_ = 0.0;
    detail::PoissonCache poisson_;
};

// The generator of the free functions (one per process, for the library's callers).
inline Generator& DefaultGenerator() {
    static Generator generator;
    return generator;
}

inline double Randx() { return DefaultGenerator().Randx(); }

namespace detail {
// The default generator's shuffle (tests count draws and rewind through it).
inline ShuffleState& RandxState() { return DefaultGenerator().State(); }
inline PoissonCache& RandPoissonCache() { return DefaultGenerator().PoissonState(); }
}  // namespace detail

}  // namespace numerics
