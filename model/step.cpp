// The network time step (RunOneStep) and the recording of each spike (DoPlotNow).

#include "model/piriform.h"
#include "shell/base/toolinit.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"

namespace model {

double rTot = 0;
double rTotGlm = 0;
TrialCounts trialCounts;

namespace {

// The integration runs over blocks of kBlock cells; the state arrays are padded to a
// whole number of blocks with inert cells (at rest, no input, no bias, never firing).
constexpr int kBlock = 64;
static_assert(kPaddedCells % kBlock == 0);

// Cells that fired in this step, in increasing order.
int spikes[kCells];

// The cell update over a block, written with the compiler's vector extensions so that it
// compiles to SIMD code on every target: L lanes at a time. Each lane computes exactly what
// the scalar update computes, the same operations in the same order, so every lane width
// and instruction set gives the same bits.
//
// Relaxes every cell by one step and resets those that cross threshold (step 2 of the
// update and the reset of step 3, fused: a reset changes only the cell itself, so no
// other cell's update sees it). Branch-free within a block of kBlock cells; a block in
// which a cell fired is then scanned for it. Returns the number of cells that fired.
struct StepArgs {
    double* V;
    double* tSLS;
    double* gEx;
    double* gMit;
    double* gInFF;
    double* gInFB;
    const double* iBias;
    double fEx, fMit, fIn, fV, dt;
    int* spikes;  // out: the cells that fired, in increasing order
};

typedef double Lanes2 __attribute__((vector_size(16)));
typedef int64_t Mask2 __attribute__((vector_size(16)));
typedef double Lanes4 __attribute__((vector_size(32)));
typedef int64_t Mask4 __attribute__((vector_size(32)));
template <int L>
struct LaneTypes;
template <>
struct LaneTypes<2> {
    using Lanes = Lanes2;
    using Mask = Mask2;
};
template <>
struct LaneTypes<4> {
    using Lanes = Lanes4;
    using Mask = Mask4;
};

// Loads and stores by reference: no vector crosses a call boundary by value.
template <class T>
[[gnu::always_inline]] inline void Load(T& x, const void* p) {
    __builtin_memcpy(&x, p, sizeof x);
}
template <class T>
[[gnu::always_inline]] inline void Store(void* p, const T& x) {
    __builtin_memcpy(p, &x, sizeof x);
}

template <int L>
[[gnu::always_inline]] inline int UpdateCells(const StepArgs& a) {
    using Lanes = typename LaneTypes<L>::Lanes;
    using Mask = typename LaneTypes<L>::Mask;
    // Local restrict pointers: a store through one of the arrays could otherwise alias the
    // argument block, and every pointer would be reloaded after every store.
    double* __restrict V = a.V;
    double* __restrict tSLS = a.tSLS;
    double* __restrict gEx = a.gEx;
    double* __restrict gMit = a.gMit;
    double* __restrict gInFF = a.gInFF;
    double* __restrict gInFB = a.gInFB;
    const double* __restrict iBias = a.iBias;
    int* __restrict spikes = a.spikes;
    const Lanes zero = {};
    const Lanes floor_ = zero + 1e-10, rest = zero + -65.0, bottom = zero + -75.0;
    const Lanes threshold = zero + -50.0, hold = zero + 0.001;
    const Lanes kEx = zero + a.fEx, kMit = zero + a.fMit, kIn = zero + a.fIn, kV = zero + a.fV;
    const Lanes step = zero + a.dt;
    int fired = 0;
    alignas(64) int64_t flags[kBlock];
    for (int b = 0; b < kPaddedCells; b += kBlock) {
        Mask any = {};
        for (int i = b; i < b + kBlock; i += L) {
            Lanes ex, mit, ff, fb, ts, bias, v;
            Load(ex, gEx + i);
            Load(mit, gMit + i);
            Load(ff, gInFF + i);
            Load(fb, gInFB + i);
            ex = ex > floor_ ? ex * kEx : ex;  // inputs at or below 1e-10 are left as they are
            mit = mit > floor_ ? mit * kMit : mit;
            ff = ff > floor_ ? ff * kIn : ff;
            fb = fb > floor_ ? fb * kIn : fb;
            Store(gEx + i, ex);
            Store(gMit + i, mit);
            Store(gInFF + i, ff);
            Store(gInFB + i, fb);

            Load(ts, tSLS + i);
            Load(bias, iBias + i);
            Load(v, V + i);
            const Lanes E = mit + rest + ex - ff - fb + bias;
            v = (v - E) * kV + E;
            v = v < bottom ? bottom : v;
            const Mask refractory = ts > zero;
            v = refractory ? rest : v;
            const Lanes tsNext = refractory ? ts - step : ts;

            const Mask fire = v > threshold;
            const Lanes vOut = fire ? rest : v;
            const Lanes tsOut = fire ? hold : tsNext;
            Store(V + i, vOut);
            Store(tSLS + i, tsOut);
            Store(flags + (i - b), fire);
            any |= fire;
        }
        int64_t anyLane = 0;
        for (int k = 0; k < L; ++k) anyLane |= any[k];
        if (anyLane == 0) continue;
        for (int j = 0; j < kBlock; ++j)
            if (flags[j]) spikes[fired++] = b + j;
    }
    return fired;
}

int UpdateCellsGeneric(const StepArgs& a) { return UpdateCells<2>(a); }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Four lanes where the processor has AVX2 (chosen once, at the first step).
[[gnu::target("avx2")]] int UpdateCellsAvx2(const StepArgs& a) { return UpdateCells<4>(a); }
int (*PickUpdate())(const StepArgs&) {
    __builtin_cpu_init();  // needed before the test when run from a static initialiser
    return __builtin_cpu_supports("avx2") ? UpdateCellsAvx2 : UpdateCellsGeneric;
}
int (*const updateCells)(const StepArgs&) = PickUpdate();
#else
int (*const updateCells)(const StepArgs&) = UpdateCellsGeneric;
#endif

// Adds step to input[t] for every target t of the row.
inline void Spread(double* __restrict input, const int16_t* __restrict row, int n, double step) {
    for (int k = 0; k < n; ++k) input[row[k]] += step;
}

}  // namespace

const StepRecorder* recorder = nullptr;

void RunOneStep() {
    ++trialCounts.steps;
    DeliverMitralInput();                // 1. this step's schedule slot
    const int fired = IntegrateCells();  // 2. every cell, and the reset of those that fire
    SpreadSpikes(spikes, fired);         // 3. record, count and propagate the spikes
    if (recorder) recorder->afterStep(V);
}

void DeliverMitralInput() {
    if (iT < 0) return;  // the schedule is used up
    const int* list = mList[iT];
    const int n = nS[iT];
    for (int k = 0; k < n; ++k) {
        rTotGlm += 1;
        const int* to = mTo[list[k]];
        // A mitral cell projects onto pyramidal cells and FFINs only (never an FBIN), so
        // the target's kind picks the step without a branch to mispredict.
        for (int j = 0; j < nM2P; ++j) {
            const int x = to[j];
            gMit[x] += x < kPyramidal ? dGLEx : dGLIn;
        }
    }
    trialCounts.mitralDelivered += n;
    if (recorder) recorder->mitralDelivered(list, n, shell::plotTime);
    trialCounts.synapticEvents += static_cast<int64_t>(n) * nM2P;
    iT -= 1;
}

int IntegrateCells() {
    const StepArgs args{V,        tSLS,      gEx,      gMit, gInFF,     gInFB, iBias,
                        expFacEx, expFacMit, expFacIn, expV, shell::dt, spikes};
    return updateCells(args);
}

const int* FiredCells() { return spikes; }

void SpreadSpikes(const int* cells, int fired) {
    const bool noRecurrent = shell::button[2];
    const bool noFFI = shell::button[3];
    const bool afterOnset = shell::plotTime > 0.1;
    if (recorder) recorder->fired(cells, fired, shell::plotTime);
    for (int s = 0; s < fired; ++s) {
        const int i = cells[s];
        DoPlotNow(i);
        if (afterOnset) r[i] += 1;
        const int16_t* row = goesTo[i];
        if (i < kFirstFbin) {
            rTot += 1;
            ++trialCounts.pyramidalSpikes;
            if (noRecurrent && infected[i]) continue;
            const int nPyr = nPyrTargets[i];
            Spread(gEx, row, nPyr, dGExEx);                       // pyramidal targets
            Spread(gEx, row + nPyr, nConnect[i] - nPyr, dGExIn);  // FBIN targets
            trialCounts.synapticEvents += nConnect[i];
        } else if (i < kFirstFfin) {
            ++trialCounts.fbinSpikes;
            Spread(gInFB, row, nConnect[i], dGInFB);
            trialCounts.synapticEvents += nConnect[i];
        } else {
            ++trialCounts.ffinSpikes;
            if (noFFI) continue;
            Spread(gInFF, row, nConnect[i], dGInFF);
            trialCounts.synapticEvents += nConnect[i];
        }
    }
}

void DoPlotNow(int i) {
    using shell::MakeLine;
    const double t = shell::plotTime;
    if (t >= shell::pData[1].leftLimit) {
        if (i == iPlot) {
            MakeLine(1, 24, t, V[i], 1.0, shell::kBlack);
            MakeLine(1, 24, t, 0, 1.0, shell::kBlack);
            MakeLine(1, 24, t, -65, 1.0, shell::kBlack);
        }
        if (i <= 3) {
            const double f = (i + 1) * 80;
            MakeLine(1, 6 * i, t, V[i] + f, 1.0, shell::kBlack);
            MakeLine(1, 6 * i, t, f, 1.0, shell::kBlack);
            MakeLine(1, 6 * i, t, f - 65, 1.0, shell::kBlack);
        }
    }
    if (shell::pData[0].visible) shell::MakeDot(0, 0, t, i, 2.0, shell::kBlack);
    if (t > 0.1 && shell::pData[6].visible) shell::MakeDot(6, 0, t, iBias[i], 2.0, shell::kBlue);
}

}  // namespace model

namespace model {

namespace {
int requestedThreads = 0;  // 0: automatic
}  // namespace

// The step runs on the calling thread; a request is kept for when it is split.
void SetThreadCount(int n) { requestedThreads = n < 0 ? 0 : n; }
int ThreadCount() { return 1; }

}  // namespace model
