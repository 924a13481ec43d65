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

namespace {
long requestedSeed = 0;  // SeedRandx's seed; 0 = take the clock
long seedUsed = 0;       // what Randx's first call took
}  // namespace

int32_t NormalSeed(long seed) {
    // |seed| mod m without overflowing on LONG_MIN; a seed of m or a multiple of it would
    // otherwise leave the generator stuck at 0.
    unsigned long magnitude = seed < 0 ? 0ul - static_cast<unsigned long>(seed) : static_cast<unsigned long>(seed);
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

void SeedRandxNow() {
    long seed = requestedSeed != 0 ? requestedSeed : static_cast<long>(std::clock());
    int32_t s = NormalSeed(seed);
    seedUsed = s;
    SeedShuffle(RandxState(), s);
}

}  // namespace detail

void SeedRandx(long seed) {
    if (detail::RandxState().firstCall) return;
    // 0 means "the clock" inside; a caller's 0 seeds with 1, as RandFixed does.
    detail::requestedSeed = seed == 0 ? 1 : seed;
}

long RandxSeedUsed() { return detail::seedUsed; }

// [SECTION] Uniform generators

double RandFixed(bool reseed, long seed) {
    static detail::ShuffleState state;
    if (reseed || !state.firstCall) detail::SeedShuffle(state, detail::NormalSeed(seed));
    return detail::UnitFromRaw(detail::ShuffleNext(state));
}

double RandLongx() {
    constexpr int32_t m1 = 2147483563, a1 = 40014, q1 = 53668, r1 = 12211;
    constexpr int32_t m2 = 2147483399, a2 = 40692, q2 = 52774, r2 = 3791;
    constexpr int32_t div = 1 + (m1 - 1) / detail::kShuffleSize;  // 67108862
    constexpr double scale = 4.656613057391769e-10;              // 1 / m1
    static int32_t idum = 0, idum2 = 123456789, iy = 0;
    static int32_t iv[detail::kShuffleSize] = {};
    static bool firstCall = false;
    if (!firstCall) {
        firstCall = true;
        // Reduced mod m1 so that both generators start nonzero and in range.
        long c = static_cast<long>(std::clock()) % m1;
        if (c < 0) c = -c;
        idum = c == 0 ? 1 : static_cast<int32_t>(c);
        idum2 = idum;
        for (int counter = detail::kShuffleSize + 7; counter >= 0; --counter) {
            idum = detail::SchrageStep(idum, a1, m1, q1, r1);
            if (counter < detail::kShuffleSize) iv[counter] = idum;
        }
        iy = iv[0];
    }
    idum = detail::SchrageStep(idum, a1, m1, q1, r1);
    idum2 = detail::SchrageStep(idum2, a2, m2, q2, r2);
    int32_t j = iy / div;
    iy = iv[j] - idum2;
    iv[j] = idum;
    if (iy < 1) iy += m1 - 1;
    double temp = static_cast<float>(iy * scale);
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

double RandExp() {
    double u;
    do u = Randx();
    while (u == 0.0);
    return -std::log(u);
}

double RandGauss() {
    static bool iset = false;
    static double gset = 0.0;
    if (iset) {
        iset = false;
        return gset;
    }
    double w1, w2, r;
    do {
        w1 = 2.0 * Randx() - 1.0;
        w2 = 2.0 * Randx() - 1.0;
        r = w1 * w1 + w2 * w2;
    } while (r >= 1.0 || r == 0.0);
    double f = std::sqrt(-2.0 * std::log(r) / r);
    gset = w1 * f;
    iset = true;
    return w2 * f;
}

namespace detail {
PoissonCache& RandPoissonCache() {
    static PoissonCache cache;
    return cache;
}
}  // namespace detail

int RandPoisson(double mean) {
    if (std::isnan(mean)) return 0;  // no count can be drawn; a NaN would reach the int cast
    detail::PoissonCache& c = detail::RandPoissonCache();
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
    static const double c[6] = {76.18009172947146,     -86.50532032941678,
                                24.01409824083091,     -1.231739572450155,
                                0.001208650973866179, -5.395239384953e-06};
    double t = x + 5.5;
    t -= (x + 0.5) * std::log(t);
    double s = 1.000000000190015;
    double y = x;
    for (double cj : c) s += cj / ++y;
    return -t + std::log(2.5066282746310007 * s / x);
}

}  // namespace numerics
