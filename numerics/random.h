// Random number generators. Each keeps its own process-wide state; all run on the one
// simulation thread.
#pragma once

namespace numerics {

// Minimal standard generator (16807, 2^31 - 1, Schrage) with a Bays-Durham shuffle:
// strictly between 0 and 1, never above 0.99999988. Seeds itself from clock() at its
// first call unless SeedRandx was called before.
double Randx();
// Makes the first Randx call take |seed| (1 when that is 0) in place of the clock.
// Only effective before the first Randx call.
void SeedRandx(long seed);
// Randx with a caller's seed: reseeds when reseed is true or on the first call.
double RandFixed(bool reseed, long seed);
// L'Ecuyer's combined generator with a shuffle: far longer period.
double RandLongx();
// 32-bit LCG with 23-bit resolution in [0, 1).
double FastRand();
// Exponential deviate with mean 1.
double RandExp();
// Standard normal deviate (polar Box-Muller; one spare kept).
double RandGauss();
// Poisson deviate with the given mean.
int RandPoisson(double mean);
// ln Gamma(x) for x > 0 (Lanczos).
double gammln(double x);

}  // namespace numerics
