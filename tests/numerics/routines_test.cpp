#include "numerics/routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "alerts/alerts.h"

namespace {

using namespace numerics;
using std::numbers::pi;

int evaluations = 0;
double Parabola(double x) { return ++evaluations, (x - 2.0) * (x - 2.0) + 1.0; }
double Cos(double x) { return ++evaluations, std::cos(x); }
double Sin(double x) { return ++evaluations, std::sin(x); }
double Square(double x) { return ++evaluations, x * x; }
double Zero(double) { return ++evaluations, 0.0; }
double One(double) { return ++evaluations, 1.0; }
double SquareMinusTwo(double x) { return ++evaluations, x * x - 2.0; }
double Cubic(double x) { return ++evaluations, x * x * x - 1.0; }  // zero at 1

TEST(FindMin, FindsKnownMinima) {
    shell::AlertRecorder alerts;
    EXPECT_NEAR(FindMin(Parabola, 0.0, 1.0, 5.0, 1e-8), 2.0, 1e-6);
    EXPECT_NEAR(FindMin(Parabola, 5.0, 3.0, -1.0, 1e-8), 2.0, 1e-6);  // bracket given high to low
    EXPECT_NEAR(FindMin(Cos, 3.0, 3.1, 4.0, 1e-8), pi, 1e-6);
    EXPECT_TRUE(alerts.warnings().empty());
}

TEST(FindMin, WarnsAfterAHundredIterations) {
    shell::AlertRecorder alerts;
    evaluations = 0;
    // A tolerance that can never be met.
    double x = FindMin(Parabola, 0.0, 1.0, 5.0, -1.0);
    EXPECT_EQ(evaluations, 101);  // the first point, then one per iteration
    ASSERT_EQ(alerts.warnings().size(), 1u);
    EXPECT_EQ(alerts.warnings()[0], "Too many iterations in FindMin");
    EXPECT_NEAR(x, 2.0, 1e-3);
}

TEST(Integrate, KnownIntegrals) {
    shell::AlertRecorder alerts;
    EXPECT_NEAR(Integrate(Sin, 0.0, pi), 2.0, 2e-6);
    EXPECT_NEAR(Integrate(Square, 0.0, 1.0), 1.0 / 3.0, 1e-15);
    EXPECT_NEAR(Integrate(Square, 1.0, 0.0), -1.0 / 3.0, 1e-15);
    EXPECT_TRUE(alerts.warnings().empty());
}

TEST(Integrate, AlwaysEvaluatesAtLeastTwoStages) {
    // A constant is exact at stage 1 already; stage 2 (one more point) is still made,
    // and the first agreement can only come at stage 3.
    evaluations = 0;
    EXPECT_DOUBLE_EQ(Integrate(One, 0.0, 2.0), 2.0);
    EXPECT_EQ(evaluations, 2 + 1 + 2);
}

TEST(Integrate, ZeroFunctionRunsAllStagesWarnsAndReturnsZero) {
    shell::AlertRecorder alerts;
    evaluations = 0;
    EXPECT_EQ(Integrate(Zero, 0.0, 1.0), 0.0);
    EXPECT_EQ(evaluations, (1 << 19) + 1);  // stages 1 to 20
    ASSERT_EQ(alerts.warnings().size(), 1u);
    EXPECT_EQ(alerts.warnings()[0], "Too many steps in routine Integrate");
}

TEST(Trapzd, StagesRefineTheSharedOrACallersEstimate) {
    // Stage 3 of x^2 on [0, 1]: points 0, 1/4, 1/2, 3/4, 1.
    EXPECT_DOUBLE_EQ(trapzd(Square, 0.0, 1.0, 1), 0.5);
    EXPECT_DOUBLE_EQ(trapzd(Square, 0.0, 1.0, 2), 0.375);
    TrapzdState mine;
    EXPECT_NEAR(trapzd(Sin, 0.0, pi, 1, mine), 0.0, 1e-15);  // does not disturb the shared one
    EXPECT_DOUBLE_EQ(trapzd(Square, 0.0, 1.0, 3), 0.34375);
    EXPECT_DOUBLE_EQ(trapzd(Sin, 0.0, pi, 2, mine), pi / 2);
}

double c0 = 3.0, c1 = -0.5;
void Constant(double, double[], double dydx[]) {
    dydx[0] = c0;
    dydx[1] = c1;
}
void Decay(double, double y[], double dydx[]) { dydx[0] = -y[0]; }

TEST(DifEq, ConstantDerivativeAdvancesByCTimesH) {
    double y[2] = {1.0, 10.0}, dydx[2], dym[2], dyt[2], yt[2];
    DifEq(Constant, 0.0, y, 2, 0.25, dydx, dym, dyt, yt);
    EXPECT_DOUBLE_EQ(y[0], 1.0 + c0 * 0.25);
    EXPECT_DOUBLE_EQ(y[1], 10.0 + c1 * 0.25);
}

TEST(DifEq, DecayMatchesTheExponentialToFourthOrder) {
    auto error = [](double h) {
        double y[1] = {1.0}, dydx[1], dym[1], dyt[1], yt[1];
        DifEq(Decay, 0.0, y, 1, h, dydx, dym, dyt, yt);
        return std::fabs(y[0] - std::exp(-h));
    };
    // The local error of RK4 is h^5 / 120 for this equation.
    EXPECT_NEAR(error(0.1), std::pow(0.1, 5) / 120, 0.1 * std::pow(0.1, 5) / 120);
    double ratio = error(0.1) / error(0.05);
    EXPECT_GT(ratio, 28.0);  // 2^5 for a fourth-order method
    EXPECT_LT(ratio, 36.0);
}

TEST(FindZero, FindsRootsAndBracketEnds) {
    double root = 0;
    // Convergence is to tol / 2 plus 6e-8 relative.
    EXPECT_EQ(FindZero(SquareMinusTwo, &root, 0.0, 2.0, 1e-12), 1);
    EXPECT_NEAR(root, std::sqrt(2.0), 1e-7);
    EXPECT_EQ(FindZero(SquareMinusTwo, &root, 2.0, 0.0, 1e-12), 1);
    EXPECT_NEAR(root, std::sqrt(2.0), 1e-7);
    EXPECT_EQ(FindZero(SquareMinusTwo, &root, 0.0, 200.0, 1e-3), 1);
    EXPECT_NEAR(root, std::sqrt(2.0), 1e-3);

    // An exact zero at either bracket end is that end.
    for (auto [x1, x2] : {std::pair{1.0, 3.0}, std::pair{-2.0, 1.0}}) {
        root = 99;
        EXPECT_EQ(FindZero(Cubic, &root, x1, x2, 1e-9), 1);
        EXPECT_EQ(root, 1.0);
    }
}

TEST(FindZero, UnbracketedAndUnconvergedAreReportedByResult) {
    double root = 99;
    evaluations = 0;
    EXPECT_EQ(FindZero(SquareMinusTwo, &root, 2.0, 3.0, 1e-9), 0);
    EXPECT_EQ(evaluations, 2);
    EXPECT_EQ(FindZero(SquareMinusTwo, &root, -1.0, 1.0, 1e-9), 0);
    EXPECT_EQ(root, 99.0);
    // A tolerance that can never be met: 100 iterations, then -1.
    evaluations = 0;
    EXPECT_EQ(FindZero(SquareMinusTwo, &root, 0.0, 2.0, -1.0), -1);
    EXPECT_EQ(evaluations, 102);
    EXPECT_EQ(root, 99.0);
}

std::vector<double> Interleave(const std::vector<std::complex<double>>& z) {
    std::vector<double> d;
    for (auto c : z) {
        d.push_back(c.real());
        d.push_back(c.imag());
    }
    return d;
}

TEST(Four1, MatchesTheDefinitionAndInverts) {
    double one[2] = {0.7, -0.3};
    four1(one, 1, 1);
    EXPECT_EQ(one[0], 0.7);
    EXPECT_EQ(one[1], -0.3);

    constexpr int nn = 16;
    std::vector<std::complex<double>> z(nn);
    for (int j = 0; j < nn; ++j) z[j] = {std::sin(1.3 * j) + 0.1 * j, std::cos(0.7 * j * j)};
    for (int isign : {1, -1}) {
        std::vector<double> d = Interleave(z);
        four1(d.data(), nn, isign);
        for (int k = 0; k < nn; ++k) {
            std::complex<double> sum = 0;
            for (int j = 0; j < nn; ++j) sum += z[j] * std::polar(1.0, isign * 2 * pi * j * k / nn);
            EXPECT_NEAR(d[2 * k], sum.real(), 1e-12) << k;
            EXPECT_NEAR(d[2 * k + 1], sum.imag(), 1e-12) << k;
        }
    }
    std::vector<double> d = Interleave(z), original = d;
    four1(d.data(), nn, 1);
    four1(d.data(), nn, -1);
    for (int i = 0; i < 2 * nn; ++i) EXPECT_NEAR(d[i], original[i] * nn, 1e-12) << i;

    // A pure tone e^(2 pi i 5 j / 64) is all in bin 5 of the -1 transform.
    constexpr int n64 = 64;
    std::vector<std::complex<double>> tone(n64);
    for (int j = 0; j < n64; ++j) tone[j] = std::polar(1.0, 2 * pi * 5 * j / n64);
    std::vector<double> t = Interleave(tone);
    four1(t.data(), n64, -1);
    for (int k = 0; k < n64; ++k) {
        double magnitude = std::hypot(t[2 * k], t[2 * k + 1]);
        EXPECT_NEAR(magnitude, k == 5 ? n64 : 0.0, 1e-9) << k;
    }
}

TEST(PowerSpec, ReadsExactlyTwoKPlusOneMSamples) {
    constexpr int m = 8, k = 3, used = (2 * k + 1) * m;
    std::vector<double> data(used + 16, std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < used; ++i) data[i] = std::sin(0.37 * i) + 0.01 * i;
    std::vector<double> p(m + 1, -7.0);
    PowerSpec(data.data(), p.data(), m, k);
    for (int j = 0; j < m; ++j) EXPECT_TRUE(std::isfinite(p[j])) << j;  // nothing past the end
    EXPECT_EQ(p[m], -7.0);                                              // writes p[0..m-1] only
    // The last sample counts.
    std::vector<double> q(m);
    data[used - 1] += 1.0;
    PowerSpec(data.data(), q.data(), m, k);
    bool changed = false;
    for (int j = 0; j < m; ++j) changed |= q[j] != p[j];
    EXPECT_TRUE(changed);
}

// The scaling: a constant c in every sample gives a total power of c^2 (the mean square
// of the data, real and imaginary passes alike), and the DC bin holds
// c^2 m (sum w)^2 / (2m W) = 3 c^2 m^2 / (2 (2 m^2 + 1)) for the Bartlett window
// (sum w = m, W = sum w^2 = (2 m^2 + 1) / (3m)).
TEST(PowerSpec, ConstantSignalGivesItsMeanSquare) {
    for (int m : {4, 8, 32}) {
        for (int k : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "m " << m << " k " << k);
            const double c = 2.0;
            std::vector<double> data((2 * k + 1) * m, c);
            std::vector<double> p(m);
            PowerSpec(data.data(), p.data(), m, k);
            double total = 0;
            for (double v : p) total += v;
            EXPECT_NEAR(total, c * c, 1e-12);
            EXPECT_NEAR(p[0], 3 * c * c * m * m / (2.0 * (2.0 * m * m + 1)), 1e-12);
        }
    }
}

TEST(PowerSpec, SinusoidPowerLandsInItsBin) {
    constexpr int m = 32, k = 4, bin = 9;
    std::vector<double> data((2 * k + 1) * m);
    for (size_t i = 0; i < data.size(); ++i) data[i] = std::cos(2 * pi * bin * i / (2.0 * m) + 0.4);
    std::vector<double> p(m);
    PowerSpec(data.data(), p.data(), m, k);
    double total = 0, near = 0;
    int peak = 0;
    for (int j = 0; j < m; ++j) {
        total += p[j];
        if (std::abs(j - bin) <= 1) near += p[j];
        if (p[j] > p[peak]) peak = j;
    }
    EXPECT_EQ(peak, bin);
    EXPECT_GT(near / total, 0.95);
}

}  // namespace
