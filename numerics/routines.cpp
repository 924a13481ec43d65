// Numerical routines: Brent minimisation, trapezoid/Simpson integration, a Runge-Kutta
// step, Brent root finding, the FFT and the power spectrum.
#include "numerics/routines.h"

#include <cmath>
#include <utility>

#include "alerts/alerts.h"
#include "numerics/alloc.h"

namespace numerics {
namespace {

// |a| with the sign of b.
double Sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

}  // namespace

// [SECTION] Minimisation

double FindMin(RealFunction f, double ax, double bx, double cx, double tol) {
    constexpr double kGolden = 0.381966;  // 1 - 1/phi
    constexpr double kTiny = 1e-10;       // keeps tol1 positive at a minimum at 0
    double a = ax < cx ? ax : cx;
    double b = ax > cx ? ax : cx;
    // x is the best point so far, w the second best and v the previous w. All three start at bx,
    // so until they differ the update rules below also test them for equality.
    double x = bx, w = bx, v = bx;
    double fx = f(bx), fw = fx, fv = fx;
    // d is the latest step and e the one before it. With e at 0, the first pass skips the parabola
    // and takes a golden-section step.
    double d = 0.0, e = 0.0;
    for (int iter = 0; iter < 100; ++iter) {
        double xm = 0.5 * (a + b);
        double tol1 = tol * std::fabs(x) + kTiny;
        double tol2 = 2.0 * tol1;
        // Equivalent to asking that the farther end of [a, b] lie within tol2 of x, so closeness
        // to the midpoint alone does not stop the search.
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) return x;
        bool golden = true;
        if (std::fabs(e) > tol1) {
            // Fits a parabola through x, w and v, whose minimum lies at x + p / q. The sign is
            // moved into p so that the tests below can multiply by q instead of dividing.
            double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) p = -p;
            q = std::fabs(q);
            double eOld = e;
            e = d;
            // The parabolic step must be under half the step before last and land strictly inside
            // (a, b). When the three points give no parabola q is 0, the first test fails, and p /
            // q is not computed.
            if (std::fabs(p) < std::fabs(0.5 * q * eOld) && p > q * (a - x) && p < q * (b - x)) {
                golden = false;
                d = p / q;
                double u = x + d;
                if (u - a < tol2 || b - u < tol2) d = Sign(tol1, xm - x);
            }
        }
        if (golden) {
            // Steps into the larger part of the bracket. With a = 0, b = 1 and x = 0.4, e is 0.6
            // and d about 0.229, so f is tried near 0.629.
            e = x >= xm ? a - x : b - x;
            d = kGolden * e;
        }
        // Moves at least tol1 from x, since values of f closer than that would differ mostly by
        // rounding.
        double u = std::fabs(d) >= tol1 ? x + d : x + Sign(tol1, d);
        double fu = f(u);
        if (fu <= fx) {
            // u is the new best, so the old x becomes the end of the bracket on the side away from
            // u.
            if (u >= x)
                a = x;
            else
                b = x;
            // The shift must run v, w, x in this order, or an older point would be overwritten
            // before it is passed on.
            v = w, fv = fw;
            w = x, fw = fx;
            x = u, fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w, fv = fw;
                w = u, fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u, fv = fu;
            }
        }
    }
    shell::WarningAlert("Too many iterations in FindMin");
    return x;
}

// [SECTION] Integration

double trapzd(RealFunction f, double a, double b, int n, TrapzdState& state) {
    if (n <= 1) return state.s = 0.5 * (b - a) * (f(a) + f(b));
    // Stage 4 on [0, 8] gives 4 points with del = 2, at x = 1, 3, 5 and 7: the midpoints of the
    // intervals left by stage 3.
    long points = 1L << (n - 2);
    double count = static_cast<double>(points);
    double del = (b - a) / count;
    double x = a + 0.5 * del;
    double sum = 0.0;
    for (long j = 0; j < points; ++j, x += del) sum += f(x);
    // Averages the previous estimate with the midpoint sum, so old points are not evaluated again.
    // For x squared on [0, 1], stage 1 gives 0.5 and stage 2 gives 0.5 * (0.5 + 0.25) = 0.375.
    return state.s = 0.5 * (state.s + (b - a) * sum / count);
}

double trapzd(RealFunction f, double a, double b, int n) {
    static TrapzdState shared;
    return trapzd(f, a, b, n, shared);
}

double Integrate(RealFunction f, double a, double b) {
    TrapzdState state;
    // The huge starting values keep the first two stages from passing the convergence test for
    // integrals of ordinary size, so the earliest return is at j = 3.
    double s = 0.0, sOld = -1e30, tOld = -1e30;
    for (int j = 1; j <= 20; ++j) {
        double t = trapzd(f, a, b, j, state);
        // Combining two trapezoidal stages cancels their leading error term: 0.5 and then 0.375
        // give (1.5 - 0.5) / 3 = 1/3, exact for x squared on [0, 1].
        s = (4.0 * t - tOld) / 3.0;
        if (std::fabs(s - sOld) < 1e-6 * std::fabs(sOld)) return s;
        sOld = s;
        tOld = t;
    }
    shell::WarningAlert("Too many steps in routine Integrate");
    return s;
}

// [SECTION] Differential equations

void DifEq(Derivatives derivs, double x, double y[], int n, double h, double dydx[], double dym[],
           double dyt[], double yt[]) {
    double hh = 0.5 * h, h6 = h / 6.0, xh = x + hh;
    derivs(x, y, dydx);
    for (int i = 0; i < n; ++i) yt[i] = y[i] + hh * dydx[i];
    derivs(xh, yt, dyt);
    for (int i = 0; i < n; ++i) yt[i] = y[i] + hh * dyt[i];
    derivs(xh, yt, dym);
    for (int i = 0; i < n; ++i) {
        yt[i] = y[i] + h * dym[i];
        // Saves the sum of the two midpoint slopes in dym, because the next call of derivs
        // overwrites dyt.
        dym[i] += dyt[i];
    }
    derivs(x + h, yt, dyt);
    // y is changed only here, since each trial point above starts from the old y. For y' = y, y =
    // 1 and h = 1, the slopes 1, 1.5, 1.75 and 2.75 give 1 + 10.25 / 6, about 2.7083.
    for (int i = 0; i < n; ++i) y[i] = y[i] + h6 * (dydx[i] + dyt[i] + 2.0 * dym[i]);
}

// [SECTION] Root finding

int FindZero(RealFunction f, double* root, double x1, double x2, double tol) {
    double a = x1, b = x2, c = x2;
    double fa = f(a), fb = f(b);
    if ((fa > 0.0 && fb > 0.0) || (fa < 0.0 && fb < 0.0)) return 0;
    double fc = fb, d = 0.0, e = 0.0;
    for (int iter = 0; iter < 100; ++iter) {
        // b is the best estimate, a the previous one, and c must lie across the root from b. When
        // b and c have the same sign, a takes over as c; the first pass does this too, as c starts
        // equal to b.
        if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0)) {
            c = a, fc = fa;
            e = d = b - a;
        }
        // Keeps the smaller |f| at b, which is the value returned. Afterwards a equals c, so the
        // next interpolation is a secant step.
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b, b = c, c = a;
            fa = fb, fb = fc, fc = fa;
        }
        double tol1 = 6e-8 * std::fabs(b) + 0.5 * tol;
        double xm = 0.5 * (c - b);
        if (std::fabs(xm) <= tol1 || fb == 0.0) {
            *root = b;
            return 1;
        }
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            double s = fb / fa, p, q;
            // Two distinct points allow only a secant step; three allow inverse quadratic
            // interpolation. Either way the proposed step is p / q.
            if (a == c) {
                p = 2.0 * xm * s;
                q = 1.0 - s;
            } else {
                double qq = fa / fc, r = fb / fc;
                p = s * (2.0 * xm * qq * (qq - r) - (b - a) * (r - 1.0));
                q = (qq - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0) q = -q;
            p = std::fabs(p);
            double min1 = 3.0 * xm * q - std::fabs(tol1 * q);
            double min2 = std::fabs(e * q);
            // Accepts the step only if it stays within about three quarters of the way from b to c
            // and is under half the step before last. Otherwise the interval is bisected.
            if (2.0 * p < (min1 < min2 ? min1 : min2)) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b, fa = fb;
        // A step of at least tol1 towards c keeps b from creeping up on the root in tiny moves.
        b += std::fabs(d) > tol1 ? d : Sign(tol1, xm);
        fb = f(b);
    }
    return -1;
}

// [SECTION] Spectra

void four1(double data[], int nn, int isign) {
    const int n = nn << 1;
    for (int i = 0, j = 0; i < n; i += 2) {
        if (j > i) {
            std::swap(data[j], data[i]);
            std::swap(data[j + 1], data[i + 1]);
        }
        int m = nn;
        // Adds one to j with the carry running from the top bit down, so j is the bit-reversed i.
        // For nn = 4 only complex elements 1 and 2 are exchanged; the j > i test keeps a pair from
        // being swapped back.
        while (m >= 2 && j >= m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    for (int mmax = 2; n > mmax;) {
        int istep = mmax << 1;
        double theta = isign * (6.28318530717959 / mmax);
        double wtemp = std::sin(0.5 * theta);
        // wpr is cos(theta) - 1 written through the half angle, which keeps its digits when theta
        // is small.
        double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (int m = 0; m < mmax; m += 2) {
            for (int i = m; i < n; i += istep) {
                int j = i + mmax;
                double tempr = wr * data[j] - wi * data[j + 1];
                double tempi = wr * data[j + 1] + wi * data[j];
                data[j] = data[i] - tempr;
                data[j + 1] = data[i + 1] - tempi;
                data[i] += tempr;
                data[i + 1] += tempi;
            }
            // wi needs the old wr, which the next line replaces.
            wtemp = wr;
            wr = wtemp * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
        }
        mmax = istep;
    }
}

void PowerSpec(const double data[], double p[], int m, int k) {
    const int m2 = 2 * m;
    double* w = Vector(4 * m);  // 2m complex slots
    double* hold = Vector(m);
    // A triangle that is 0 at j = 0 and 1 at j = m. For m = 4 the weights are 0, 0.25, 0.5, 0.75,
    // 1, 0.75, 0.5, 0.25, and sumw is 2.75.
    auto window = [m](int j) { return 1.0 - std::fabs(static_cast<double>(j - m) / m); };
    double sumw = 0.0;
    for (int j = 0; j < m2; ++j) sumw += window(j) * window(j);
    for (int j = 0; j < m; ++j) p[j] = 0.0;
    int pos = 0;
    for (int j = 0; j < m; ++j) hold[j] = data[pos++];
    double den = 0.0;
    for (int pair = 0; pair < k; ++pair) {
        for (int part = 0; part < 2; ++part) {  // real parts, then imaginary parts
            // The second half of one segment becomes the first half of the next, so each pass
            // reads only m new samples.
            for (int j = 0; j < m; ++j) w[2 * j + part] = hold[j];
            for (int j = 0; j < m; ++j) hold[j] = data[pos++];
            for (int j = 0; j < m; ++j) w[2 * (j + m) + part] = hold[j];
        }
        for (int j = 0; j < m2; ++j) {
            double wj = window(j);
            w[2 * j] *= wj;
            w[2 * j + 1] *= wj;
        }
        four1(w, m2, 1);
        p[0] += w[0] * w[0] + w[1] * w[1];
        for (int j = 1; j < m; ++j) {
            // Two real segments share one complex transform. Adding bins j and 2m - j cancels
            // their cross terms and leaves twice the sum of their separate powers; bin 0 is its
            // own mirror and is added once.
            int r = 2 * j, l = 2 * (m2 - j);
            p[j] += w[r] * w[r] + w[r + 1] * w[r + 1] + w[l] * w[l] + w[l + 1] * w[l + 1];
        }
        den += sumw;
    }
    den *= 4.0 * m;
    for (int j = 0; j < m; ++j) p[j] /= den;
    FreeVector(w);
    FreeVector(hold);
}

}  // namespace numerics
