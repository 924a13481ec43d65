// Numerical routines offered to models: one-dimensional minimisation, definite
// integration, one Runge-Kutta step, root finding, the FFT and a power spectrum.
//
// All work in double precision on caller-supplied data and function pointers, with
// arrays indexed from 0. None checks its preconditions: each comment says what the
// caller must guarantee, and a call that breaks it gives a meaningless result (or, for
// wrong array sizes, reads and writes out of bounds).
#pragma once

namespace numerics {

using RealFunction = double (*)(double x);
// Stores in dydx[0..n-1] the derivatives at (x, y[0..n-1]).
using Derivatives = void (*)(double x, double y[], double dydx[]);

// Brent's minimisation. The caller brackets a minimum: bx lies between ax and cx and
// f(bx) is below f(ax) and f(cx). tol is the fractional tolerance on the abscissa
// (about sqrt of the machine precision, 3e-8, is the useful least). Returns the
// abscissa of the minimum; after 100 iterations warns "Too many iterations in FindMin"
// and returns the best point so far.
double FindMin(RealFunction f, double ax, double bx, double cx, double tol);

// The running estimate of trapzd, carried from one stage to the next.
struct TrapzdState {
    double s = 0.0;
};
// Stage n (1, 2, 3, ...) of the trapezoidal rule on [a, b]: stage 1 evaluates f at a and
// b, stage n >= 2 adds 2^(n-2) new interior points and refines state.s, which it returns.
// Stages must be requested in order 1, 2, 3, ... (at most 62) with the same f, a, b
// and state.
double trapzd(RealFunction f, double a, double b, int n, TrapzdState& state);
// The same with one process-wide state shared by every caller of this form.
double trapzd(RealFunction f, double a, double b, int n);

// Integral of f from a to b by Simpson's rule on successive trapezoidal stages, until
// two estimates agree to 1e-6 relative; at most 20 stages (2^19 + 1 evaluations), then
// warns "Too many steps in routine Integrate" and returns the last estimate. f must be
// finite on [a, b]. Uses its own trapzd state, so it never disturbs the shared one.
double Integrate(RealFunction f, double a, double b);

// One classical fourth-order Runge-Kutta step of size h from x for the n equations of
// derivs: y[0..n-1] is replaced by the solution at x + h. dydx, dym, dyt and yt are work
// arrays of n doubles each, distinct from y and from each other.
void DifEq(Derivatives derivs, double x, double y[], int n, double h, double dydx[], double dym[],
           double dyt[], double yt[]);

// Brent's root finder on [x1, x2] to absolute tolerance tol (> 0). Returns 1 with the
// root stored in *root, 0 when f(x1) and f(x2) have the same strict sign (nothing
// stored), -1 when 100 iterations did not converge (nothing stored). A bracket end
// where f is exactly 0 counts as bracketing and is found.
int FindZero(RealFunction f, double* root, double x1, double x2, double tol);

// In-place radix-2 FFT of nn complex numbers (data[2 nn]: real and imaginary parts
// interleaved); nn must be a power of 2 (1 included). isign +1 replaces data[k] by
// sum_j data[j] exp(+2 pi i j k / nn), isign -1 by the same with exp(-...); no division
// by nn, so a +1 transform followed by a -1 transform multiplies the data by nn.
void four1(double data[], int nn, int isign);

// Power spectrum of data by averaging the FFTs of k (>= 1) pairs of Bartlett-windowed
// segments of 2m samples overlapping by m (m a power of 2). Reads exactly (2k + 1) m
// samples from data; writes p[0..m-1], p[j] being the power at j / (2m) cycles per
// sample. Allocates its work space with Vector, so exhausted memory is fatal.
void PowerSpec(const double data[], double p[], int m, int k);

}  // namespace numerics
