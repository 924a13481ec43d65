// The network time step (RunOneStep) and the recording of each spike (DoPlotNow), on one
// thread or split over a team of threads with the same bits.
//
// The threaded step. Thread t owns the cells lo[t] to hi[t] - 1, whole pages of every
// state array, so no cache line (nor a page the prefetcher walks) is written by two
// threads. One step, on every thread of the team:
//   1. the mitral spikes of the slot onto its own cells (the projection rows are sorted,
//      and pre-split by range, so a thread reads only its own part of each row);
//   2. the integration of its own cells, which lists the ones that fired, in order;
//   3. publish the list and wait for every other list (the exchange);
//   4. every spike of the step onto its own cells, along its part of the spike's row.
// The main thread then waits for the team to finish; between 3 and 4 it records the
// spikes (DoPlotNow, the counts, r) in increasing cell order, reading the lists range by
// range, so plots and console lines are those of one thread.
//
// Why the bits cannot depend on the team: an input of a cell receives, within one step,
// only one kind of increment (gEx of a pyramidal cell only dGExEx, of an FBIN only dGExIn;
// gInFB only dGInFB; gInFF only dGInFF; gMit of a pyramidal cell only dGLEx, of an FFIN
// only dGLIn). A sum of equal constants gives the same bits in any order, so neither the
// split of the rows nor the order of the threads' spikes changes a result. Keep it so: an
// input that could receive two different steps in one step would need a fixed order.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "model/internal.h"
#include "model/piriform.h"
#include "model/team.h"
#include "numerics/alloc.h"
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

// Cells that fired in the last step, in increasing order (on many threads, the merged lists).
int spikes[kCells];
int spikeCount = 0;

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
    int begin, end;  // cells, multiples of kBlock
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
    const Lanes floor_ = zero + kInputFloor, rest = zero + kVRest, bottom = zero + kVFloor;
    const Lanes threshold = zero + kVThreshold, hold = zero + kRefractory;
    const Lanes kEx = zero + a.fEx, kMit = zero + a.fMit, kIn = zero + a.fIn, kV = zero + a.fV;
    const Lanes step = zero + a.dt;
    int fired = 0;
    alignas(64) int64_t flags[kBlock];
    for (int b = a.begin; b < a.end; b += kBlock) {
        Mask any = {};
        for (int i = b; i < b + kBlock; i += L) {
            Lanes ex, mit, ff, fb, ts, bias, v;
            Load(ex, gEx + i);
            Load(mit, gMit + i);
            Load(ff, gInFF + i);
            Load(fb, gInFB + i);
            ex =
                ex > floor_ ? ex * kEx : ex;  // inputs at or below kInputFloor are left as they are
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

// The entries a to b - 1 of cell i's row: all of it on one thread, a thread's range on many.
// Rows are in increasing target order, so a pyramidal row's part splits at nPyrTargets.
inline void SpreadPart(int i, int a, int b, bool noRecurrent, bool noFFI) {
    const int16_t* row = goesTo[i];
    if (i < kFirstFbin) {
        if (noRecurrent && infected[i]) return;
        const int nPyr = nPyrTargets[i];
        const int mid = nPyr < a ? a : (nPyr > b ? b : nPyr);
        Spread(gEx, row + a, mid - a, dGExEx);    // pyramidal targets
        Spread(gEx, row + mid, b - mid, dGExIn);  // FBIN targets
    } else if (i < kFirstFfin) {
        Spread(gInFB, row + a, b - a, dGInFB);
    } else {
        if (noFFI) return;
        Spread(gInFF, row + a, b - a, dGInFF);
    }
}

// DoPlotNow, r and the counts of one spike; on the main thread, in increasing cell order.
inline void RecordSpike(int i, bool afterOnset, bool noRecurrent, bool noFFI) {
    DoPlotNow(i);
    if (afterOnset) r[i] += 1;
    if (i < kFirstFbin) {
        rTot += 1;
        ++trialCounts.pyramidalSpikes;
        if (noRecurrent && infected[i]) return;
    } else if (i < kFirstFfin) {
        ++trialCounts.fbinSpikes;
    } else {
        ++trialCounts.ffinSpikes;
        if (noFFI) return;
    }
    trialCounts.synapticEvents += nConnect[i];
}

// The mitral projection rows, flat: row m is sorted (the sum onto a target is one of equal
// constants, so the order is free) and stored as 16-bit cell numbers.
int16_t* mitralRow = nullptr;  // kMitral x nM2P

inline void DeliverPart(const int* list, int n, const uint8_t* split, int stride, int t) {
    for (int k = 0; k < n; ++k) {
        const int m = list[k];
        const int16_t* to = mitralRow + static_cast<int64_t>(m) * nM2P;
        const uint8_t* part = split + static_cast<int64_t>(m) * stride;
        // A mitral cell projects onto pyramidal cells and FFINs only (never an FBIN), so
        // the target's kind picks the step without a branch to mispredict.
        for (int j = part[t]; j < part[t + 1]; ++j) {
            const int x = to[j];
            gMit[x] += x < kPyramidal ? dGLEx : dGLIn;
        }
    }
}

// ---- the team ----

// Ranges are whole pages of the state arrays (512 doubles); the last range also holds
// the inert padding cells.
constexpr int kGrain = 512;
static_assert(kPaddedCells % kBlock == 0 && kGrain % kBlock == 0);
constexpr int kMaxTeam = std::min(team::kMaxThreads, (kPaddedCells + kGrain - 1) / kGrain);

struct alignas(128) Part {
    team::Signal published;  // step number once its spikes are listed
    team::Signal done;       // step number once its inputs are complete
    int lo = 0, hi = 0;      // its cells
    int fired = 0;           // spikes of this step
    int* spikes = nullptr;   // ... in increasing order
};
Part parts[kMaxTeam];

int teamSize = 1;         // threads of the step
bool teamChosen = false;  // a run has set the team up
uint32_t stepNumber = 0;  // of the threaded steps, the go and signal values

// Split points of every row for the team: entries split[t] to split[t + 1] - 1 of a row
// are the targets in thread t's range. Stride teamSize + 1.
int16_t* rowSplit = nullptr;     // kCells rows
uint8_t* mitralSplit = nullptr;  // kMitral rows
int splitTeam = 0;               // the team they were made for

template <class T>
void SplitRow(const int16_t* row, int n, int team, T* split) {
    for (int t = 0; t < team; ++t)
        split[t] = static_cast<T>(std::lower_bound(row, row + n, parts[t].lo) - row);
    split[team] = static_cast<T>(n);
}

void Partition(int team) {
    const int units = kPaddedCells / kGrain + (kPaddedCells % kGrain ? 1 : 0);
    for (int t = 0; t < team; ++t) {
        parts[t].lo = std::min(units * t / team * kGrain, kPaddedCells);
        parts[t].hi = std::min(units * (t + 1) / team * kGrain, kPaddedCells);
        if (!parts[t].spikes) parts[t].spikes = numerics::IVector(kPaddedCells);
    }
    if (splitTeam == team) return;
    if (!rowSplit) {
        rowSplit = numerics::SVector(kCells * (kMaxTeam + 1));
        mitralSplit = numerics::BVector(kMitral * (kMaxTeam + 1));
    }
    for (int s = 0; s < kCells; ++s)
        SplitRow(goesTo[s], nConnect[s], team, rowSplit + static_cast<int64_t>(s) * (team + 1));
    for (int m = 0; m < kMitral; ++m)
        SplitRow(mitralRow + static_cast<int64_t>(m) * nM2P, nM2P, team,
                 mitralSplit + static_cast<int64_t>(m) * (team + 1));
    splitTeam = team;
}

// Steps 1 and 2 of thread t; the list is published.
void Integrate(int t, uint32_t step) {
    Part& p = parts[t];
    if (iT >= 0) DeliverPart(mList + slotStart[iT], nS[iT], mitralSplit, teamSize + 1, t);
    const StepArgs args{p.lo,  p.hi,     V,         tSLS,     gEx,  gMit,      gInFF,   gInFB,
                        iBias, expFacEx, expFacMit, expFacIn, expV, shell::dt, p.spikes};
    p.fired = updateCells(args);
    p.published.Set(step);
}

// Steps 3 and 4 of thread t: every list of the step onto its own range.
void SpreadAll(int t, uint32_t step) {
    const bool noRecurrent = shell::button[2];
    const bool noFFI = shell::button[3];
    const int stride = teamSize + 1;
    for (int u = 0; u < teamSize; ++u) {
        Part& from = parts[u];
        if (u != t) from.published.WaitFor(step);
        for (int k = 0; k < from.fired; ++k) {
            const int i = from.spikes[k];
            const int16_t* split = rowSplit + static_cast<int64_t>(i) * stride;
            SpreadPart(i, split[t], split[t + 1], noRecurrent, noFFI);
        }
    }
}

void WorkerStep(int w) {
    const uint32_t step = stepNumber;
    Integrate(w, step);
    SpreadAll(w, step);
    parts[w].done.Set(step);
}

void ThreadedStep() {
    const uint32_t step = ++stepNumber;
    team::Go(teamSize, step);
    Integrate(0, step);
    const bool afterOnset = shell::plotTime > kOdorOnset;
    const bool noRecurrent = shell::button[2];
    const bool noFFI = shell::button[3];
    int merged = 0;
    for (int u = 0; u < teamSize; ++u) {
        Part& from = parts[u];
        if (u != 0) from.published.WaitFor(step);
        for (int k = 0; k < from.fired; ++k) {
            const int i = from.spikes[k];
            spikes[merged++] = i;
            RecordSpike(i, afterOnset, noRecurrent, noFFI);
        }
    }
    spikeCount = merged;
    if (recorder) recorder->fired(spikes, merged, shell::plotTime);
    SpreadAll(0, step);
    for (int w = 1; w < teamSize; ++w) parts[w].done.WaitFor(step);
}

void UseTeam(int n) {
    n = std::clamp(n, 1, kMaxTeam);
    if (n > 1) {
        team::StartWorkers(n, WorkerStep);
        Partition(n);
    }
    teamSize = n;
}

}  // namespace

const StepRecorder* recorder = nullptr;

void MakeMitralRows() {
    if (!mitralRow) mitralRow = numerics::SVector(kMitral * nM2P);
    for (int m = 0; m < kMitral; ++m) {
        int16_t* row = mitralRow + static_cast<int64_t>(m) * nM2P;
        for (int k = 0; k < nM2P; ++k) row[k] = static_cast<int16_t>(mTo[m][k]);
        std::sort(row, row + nM2P);
    }
    splitTeam = 0;
}

void SetUpTeam() {
    UseTeam(team::GuardStartRun(team::RunThreads(), shell::dt));
    teamChosen = true;
}

void RunOneStep() {
    using Clock = std::chrono::steady_clock;
    const bool guarding = team::Guarding();
    const Clock::time_point start = guarding ? Clock::now() : Clock::time_point{};
    ++trialCounts.steps;
    if (teamSize == 1) {
        DeliverMitralInput();              // 1. this step's schedule slot
        spikeCount = IntegrateCells();     // 2. every cell, and the reset of those that fire
        SpreadSpikes(spikes, spikeCount);  // 3. record, count and propagate the spikes
    } else {
        if (iT >= 0) {
            const int n = nS[iT];
            rTotGlm += n;
            trialCounts.mitralDelivered += n;
            trialCounts.synapticEvents += static_cast<int64_t>(n) * nM2P;
            if (recorder) recorder->mitralDelivered(mList + slotStart[iT], n, shell::plotTime);
        }
        ThreadedStep();
        if (iT >= 0) iT -= 1;
    }
    if (recorder) recorder->afterStep(V);
    if (guarding) {
        const int64_t ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
        const int next = team::GuardNextTeam(teamSize, ns);
        if (next != teamSize) UseTeam(next);
    }
}

void DeliverMitralInput() {
    if (iT < 0) return;  // the schedule is used up
    const int* list = mList + slotStart[iT];
    const int n = nS[iT];
    for (int k = 0; k < n; ++k) {
        rTotGlm += 1;
        const int16_t* to = mitralRow + static_cast<int64_t>(list[k]) * nM2P;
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
    const StepArgs args{0,     kPaddedCells, V,         tSLS,     gEx,  gMit,      gInFF, gInFB,
                        iBias, expFacEx,     expFacMit, expFacIn, expV, shell::dt, spikes};
    return updateCells(args);
}

const int* FiredCells() { return spikes; }
int FiredCount() { return spikeCount; }

void SpreadSpikes(const int* cells, int fired) {
    const bool noRecurrent = shell::button[2];
    const bool noFFI = shell::button[3];
    const bool afterOnset = shell::plotTime > kOdorOnset;
    if (recorder) recorder->fired(cells, fired, shell::plotTime);
    for (int s = 0; s < fired; ++s) {
        const int i = cells[s];
        RecordSpike(i, afterOnset, noRecurrent, noFFI);
        SpreadPart(i, 0, nConnect[i], noRecurrent, noFFI);
    }
}

void DoPlotNow(int i) {
    using shell::MakeLine;
    const double t = shell::plotTime;
    if (t >= shell::pData[kTraces].leftLimit) {
        if (i == iPlot) {
            MakeLine(kTraces, kTracedCellTable, t, V[i], 1.0, shell::kBlack);
            MakeLine(kTraces, kTracedCellTable, t, 0, 1.0, shell::kBlack);
            MakeLine(kTraces, kTracedCellTable, t, kVRest, 1.0, shell::kBlack);
        }
        if (i < kStackedTraces) {
            const double f = (i + 1) * kTraceOffset;
            const int table = kTraceTableStride * i;
            MakeLine(kTraces, table, t, V[i] + f, 1.0, shell::kBlack);
            MakeLine(kTraces, table, t, f, 1.0, shell::kBlack);
            MakeLine(kTraces, table, t, f + kVRest, 1.0, shell::kBlack);
        }
    }
    if (shell::pData[kRaster].visible) shell::MakeDot(kRaster, 0, t, i, 2.0, shell::kBlack);
    if (t > kOdorOnset && shell::pData[kBias].visible)
        shell::MakeDot(kBias, 0, t, iBias[i], 2.0, shell::kBlue);
}

}  // namespace model

namespace model {

int ThreadCount() { return teamChosen ? teamSize : std::clamp(team::RunThreads(), 1, kMaxTeam); }

}  // namespace model
