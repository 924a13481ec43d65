// The network time step (RunOneStep) and the recording of each spike (DoPlotNow), on one
// thread or split over a team of threads with the same bits.
//
// The threaded step. Thread t owns the cells lo[t] to hi[t] - 1, whole pages of every
// state array, and works on a view of them with no other thread's cells mapped nearby
// (network.cpp), so no cache line is written by two threads and no prefetcher runs from
// one thread's cells into another's. One step, on every thread of the team:
//   1. the mitral spikes of the slot onto its own cells (the projection rows are sorted,
//      and pre-split by range, so a thread reads only its own part of each row);
//   2. the integration of its own cells, which lists the ones that fired, in order;
//   3. publish the list and wait for every other list (the exchange);
//   4. every spike of the step onto its own cells, along its part of the spike's row.
// Between 3 and 4 the main thread records the spikes (DoPlotNow, the counts, r) in
// increasing cell order, reading the lists range by range, so plots and console lines are
// those of one thread; it does not wait for the others' step 4 (see "the team" below).
//
// Why the bits cannot depend on the team: an input of a cell receives, within one step,
// only one kind of increment (gEx of a pyramidal cell only dGExEx, of an FBIN only dGExIn;
// gInFB only dGInFB; gInFF only dGInFF; gMit of a pyramidal cell only dGLEx, of an FFIN
// only dGLIn). A sum of equal constants gives the same bits in any order, so neither the
// split of the rows nor the order of the threads' spikes changes a result. Keep it so: an
// input that could receive two different steps in one step would need a fixed order.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include "alerts/alerts.h"
#include "model/piriform.h"
#include "model/team.h"
#include "numerics/alloc.h"
#include "shell/base/colors.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"

namespace model {

namespace {

// The integration runs over blocks of kBlock cells; the state arrays are padded to a
// whole number of blocks with inert cells (at rest, no input, no bias, never firing).
constexpr int kBlock = 64;
static_assert(kPaddedCells % kBlock == 0);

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
    bool operator==(const StepArgs&) const = default;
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

// A team's mitral rows: one record per mitral cell, a cache line (two for teams above
// 13), holding the sorted row and its split points, so a spike costs each thread one line.
constexpr int kRowBytes = kCellsPerGlomerulus * sizeof(int16_t);  // 50

// What a step reads besides the cells' own state: the arrays, the factors, the steps of
// the inputs and the buttons. The threaded step reads a copy that the main thread renews
// before a step only where a value changed, so the workers' cached copy stays valid from
// step to step: the variables themselves share cache lines with others the main thread
// writes at every step (iT, the counts), and reading them would cost a miss each.
struct Order {
    StepArgs cells;  // begin, end and spikes are each thread's own
    int16_t* const* goesTo;
    const int32_t* nConnect;
    const int32_t* nPyrTargets;
    const unsigned char* infected;
    const int16_t* rowSplit;
    const uint8_t* mitralRecords;
    int recordBytes;
    double dGExEx, dGExIn, dGInFB, dGInFF, dGLEx, dGLIn;
    int team;
    bool noRecurrent, noFFI;
    bool profile;  // the phases of the step are timed
    bool operator==(const Order&) const = default;
};

Order CurrentOrder(const Network& n, int team, const int16_t* rowSplit,
                   const uint8_t* mitralRecords, int recordBytes) {
    return {{0, kPaddedCells, n.V, n.tSLS, n.gEx, n.gMit, n.gInFF, n.gInFB, n.iBias, n.expFacEx,
             n.expFacMit, n.expFacIn, n.expV, n.session->dt, nullptr},
            n.goesTo,
            n.nConnect,
            n.nPyrTargets,
            n.infected,
            rowSplit,
            mitralRecords,
            recordBytes,
            n.dGExEx,
            n.dGExIn,
            n.dGInFB,
            n.dGInFF,
            n.dGLEx,
            n.dGLIn,
            team,
            n.session->button[2],  // "No Recurrent"
            n.session->button[3],  // "No FFI"
            false};
}

// The entries a to b - 1 of cell i's row onto the inputs of c: all of it on one thread, a
// thread's range on many. Rows are in increasing target order, so a pyramidal row's part
// splits at nPyrTargets.
inline void SpreadPart(const Order& o, const StepArgs& c, int i, int a, int b) {
    const int16_t* row = o.goesTo[i];
    if (i < kFirstFbin) {
        if (o.noRecurrent && o.infected[i]) return;
        const int nPyr = o.nPyrTargets[i];
        const int mid = nPyr < a ? a : (nPyr > b ? b : nPyr);
        Spread(c.gEx, row + a, mid - a, o.dGExEx);    // pyramidal targets
        Spread(c.gEx, row + mid, b - mid, o.dGExIn);  // FBIN targets
    } else if (i < kFirstFfin) {
        Spread(c.gInFB, row + a, b - a, o.dGInFB);
    } else {
        if (o.noFFI) return;
        Spread(c.gInFF, row + a, b - a, o.dGInFF);
    }
}

}  // namespace

// DoPlotNow, r and the counts of one spike; on the main thread, in increasing cell order.
inline void Network::RecordSpike(int i, bool afterOnset, bool noRecurrent, bool noFFI) {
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

namespace {

// The mitral spikes of the list onto thread t's range (gMit of c), along its part of each row.
inline void DeliverPart(const Order& o, const StepArgs& c, const int* list, int n, int t) {
    for (int k = 0; k < n; ++k) {
        const uint8_t* record = o.mitralRecords + static_cast<int64_t>(list[k]) * o.recordBytes;
        const int16_t* to = reinterpret_cast<const int16_t*>(record);
        const uint8_t* part = record + kRowBytes;
        // A mitral cell projects onto pyramidal cells and FFINs only (never an FBIN), so
        // the target's kind picks the step without a branch to mispredict.
        for (int j = part[t]; j < part[t + 1]; ++j) {
            const int x = to[j];
            c.gMit[x] += x < kPyramidal ? o.dGLEx : o.dGLIn;
        }
    }
}

// ---- the team ----
//
// A step on a team meets once: every thread publishes its spikes (the count and the first
// ones in the cache line of its signal, the rest in its list) and reads every other
// thread's before it spreads them. Nothing waits for the spreading to end. A thread's
// inputs are written by itself only, so its next integration needs no other thread; what
// others read after a thread has published (its list and signal data, the Order, the
// slot) is kept twice, by the parity of the step, and a copy is written again only two
// steps later, once the main thread has seen every thread publish the step in between,
// which each does only after it has spread everything of the step before. The inputs of
// the last step are complete once SettleStep returns.

// Ranges are whole pages of the state arrays (512 doubles); the last range also holds
// the inert padding cells.
constexpr int kGrain = 512;
static_assert(kPaddedCells % kBlock == 0 && kGrain % kBlock == 0);
constexpr int kMaxTeam = std::min(team::kMaxThreads, (kPaddedCells + kGrain - 1) / kGrain);
// The spikes that travel in a published signal's line, after the count.
constexpr int kSentSpikes = team::Signal::kData - 1;

// Nanoseconds in each phase of the step, summed over the profiled steps.
struct alignas(128) PartTimes {
    int64_t deliver = 0, integrate = 0, wait = 0, spread = 0;
};

struct alignas(128) Part {
    // Written by the thread itself; published[p] is the step of parity p.
    alignas(128) team::Signal published[2];  // step number once its spikes are listed
    alignas(128) team::Signal done;          // step number once its inputs are complete
    alignas(128) int lo = 0;                 // its cells lo to hi - 1 (set between runs)
    int hi = 0;
    int* spikes[2] = {};  // the spikes of the step of each parity, in increasing order
    PartTimes times;
};

// Entries split[t] to split[t + 1] - 1 of a sorted row are the targets in thread t's range.
template <class T>
void SplitRow(const Part* parts, const int16_t* row, int n, int team, T* split) {
    for (int t = 0; t < team; ++t)
        split[t] = static_cast<T>(std::lower_bound(row, row + n, parts[t].lo) - row);
    split[team] = static_cast<T>(n);
}

using Clock = std::chrono::steady_clock;
inline int64_t Nanoseconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count();
}
inline Clock::time_point Now(bool on) { return on ? Clock::now() : Clock::time_point{}; }

// The spikes thread u published for a step: the count, and cell k of them.
struct Published {
    const team::Signal& signal;
    const int* list;
    int count() const { return signal.data[0]; }
    int operator[](int k) const { return k < kSentSpikes ? signal.data[1 + k] : list[k]; }
};

}  // namespace

// The step's own arrays and the team's bookkeeping.
struct Network::Step {
    // The mitral projection rows, flat: row m is sorted (the sum onto a target is one of
    // equal constants, so the order is free) and stored as 16-bit cell numbers.
    int16_t* mitralRow = nullptr;  // kMitral x nM2P
    // Split points of every row for the team (stride team + 1).
    int16_t* rowSplit = nullptr;       // kCells rows
    uint8_t* mitralRecords = nullptr;  // kMitral records of the team's mitral rows
    int recordBytes = 64;
    Part parts[kMaxTeam];
    CellViews views[kMaxTeam] = {};  // each thread's view of the arrays
    int teamSize = 1;                // threads of the step
    bool teamChosen = false;         // a run has set the team up
    uint32_t stepNumber = 0;         // of the threaded steps (kStepMask), the go and signal values
    bool inFlight = false;           // a team's step may still be spreading
    int splitTeam = 0;               // the team rowSplit and mitralRecords were made for
    // The Order and the mitral slot with the next one (whose records are fetched into the
    // caches while the spikes spread), by step parity.
    struct alignas(128) Slot {
        const int* list = nullptr;
        int n = 0;
        const int* next = nullptr;
        int nextN = 0;
    };
    struct alignas(128) Copy {
        Order order;
        Slot slot;
    } copies[2];
    // ProfileSteps' sums of the main thread.
    bool profiling = false;
    int64_t profiledSteps = 0, go = 0, record = 0, between = 0;
    Clock::time_point lastStepEnd;

    // The view of thread t as the step's arguments.
    StepArgs ArgsOf(const Order& o, int t) const {
        StepArgs a = o.cells;
        const CellViews& v = views[t];
        a.begin = parts[t].lo;
        a.end = parts[t].hi;
        a.V = v.V;
        a.tSLS = v.tSLS;
        a.gEx = v.gEx;
        a.gMit = v.gMit;
        a.gInFF = v.gInFF;
        a.gInFB = v.gInFB;
        return a;
    }
    // Thread u's spikes of the step, once published; t waits for any but its own.
    Published Await(int u, int t, uint32_t step, int64_t* waited, bool timed) {
        Part& from = parts[u];
        team::Signal& s = from.published[step & 1];
        if (u != t && s.value.load(std::memory_order_acquire) != step) {
            const Clock::time_point t0 = Now(timed);
            s.WaitFor(step);
            if (timed) *waited += Nanoseconds(t0, Clock::now());
        }
        return {s, from.spikes[step & 1]};
    }
};

Network::Step* Network::MakeStep() { return new Step; }

void Network::FreeStep(Step* st) {
    if (st->mitralRow) numerics::FreeSVector(st->mitralRow);
    if (st->rowSplit) numerics::FreeSVector(st->rowSplit);
    std::free(st->mitralRecords);
    for (Part& p : st->parts)
        for (int* list : p.spikes)
            if (list) numerics::FreeIVector(list);
    for (CellViews& v : st->views)
        if (v.mapping) munmap(v.mapping, v.mappingBytes);
    delete st;
}

void Network::Partition(int team) {
    Step& st = *step_;
    Part* parts = st.parts;
    const int units = kPaddedCells / kGrain + (kPaddedCells % kGrain ? 1 : 0);
    bool moved = st.splitTeam != team;
    for (int t = 0; t < team; ++t) {
        const int lo = std::min(units * t / team * kGrain, kPaddedCells);
        const int hi = std::min(units * (t + 1) / team * kGrain, kPaddedCells);
        if (parts[t].lo != lo || parts[t].hi != hi || !st.views[t].V) {
            UnmapCellRange(st.views[t]);
            parts[t].lo = lo;
            parts[t].hi = hi;
            st.views[t] = MapCellRange(lo, hi);
            moved = true;
        }
        for (int*& list : parts[t].spikes)
            if (!list) list = numerics::IVector(kPaddedCells);
    }
    if (!moved) return;
    if (!st.rowSplit) {
        st.rowSplit = numerics::SVector(kCells * (kMaxTeam + 1));
        st.mitralRecords =
            static_cast<uint8_t*>(std::aligned_alloc(64, std::size_t{kMitral} * 128));
        if (!st.mitralRecords) shell::ErrorAlert("allocation failure in BVector()");
    }
    for (int s = 0; s < kCells; ++s)
        SplitRow(parts, goesTo[s], nConnect[s], team,
                 st.rowSplit + static_cast<int64_t>(s) * (team + 1));
    st.recordBytes = kRowBytes + team + 1 <= 64 ? 64 : 128;
    for (int m = 0; m < kMitral; ++m) {
        uint8_t* record = st.mitralRecords + static_cast<int64_t>(m) * st.recordBytes;
        const int16_t* row = st.mitralRow + static_cast<int64_t>(m) * nM2P;
        std::memcpy(record, row, kRowBytes);
        SplitRow(parts, row, nM2P, team, record + kRowBytes);
    }
    st.splitTeam = team;
}

// Steps 1 and 2 of thread t; the list is published.
void Network::Integrate(int t, uint32_t step) {
    Step& st = *step_;
    Part& p = st.parts[t];
    const Step::Copy& c = st.copies[step & 1];
    const bool timed = c.order.profile;
    const Clock::time_point t0 = Now(timed);
    StepArgs args = st.ArgsOf(c.order, t);
    DeliverPart(c.order, args, c.slot.list, c.slot.n, t);
    const Clock::time_point t1 = Now(timed);
    int* list = p.spikes[step & 1];
    args.spikes = list;
    const int fired = updateCells(args);
    team::Signal& out = p.published[step & 1];
    out.data[0] = fired;
    for (int k = 0; k < fired && k < kSentSpikes; ++k) out.data[1 + k] = list[k];
    out.Set(step);
    // The next slot's mitral records, on their way while the spikes spread.
    for (int k = 0; k < c.slot.nextN; ++k)
        __builtin_prefetch(c.order.mitralRecords +
                           static_cast<int64_t>(c.slot.next[k]) * c.order.recordBytes);
    if (timed) {
        p.times.deliver += Nanoseconds(t0, t1);
        p.times.integrate += Nanoseconds(t1, Clock::now());
    }
}

// Steps 3 and 4 of thread t: every list of the step onto its own range.
void Network::SpreadAll(int t, uint32_t step) {
    Step& st = *step_;
    const Order& o = st.copies[step & 1].order;
    const bool timed = o.profile;
    const Clock::time_point t0 = Now(timed);
    int64_t waited = 0;
    const StepArgs args = st.ArgsOf(o, t);
    const int stride = o.team + 1;
    for (int u = 0; u < o.team; ++u) {
        const Published from = st.Await(u, t, step, &waited, timed);
        const int n = from.count();
        for (int k = 0; k < n; ++k) {
            const int i = from[k];
            const int16_t* split = o.rowSplit + static_cast<int64_t>(i) * stride;
            SpreadPart(o, args, i, split[t], split[t + 1]);
        }
    }
    if (timed) {
        st.parts[t].times.wait += waited;
        st.parts[t].times.spread += Nanoseconds(t0, Clock::now()) - waited;
    }
}

void Network::WorkerStep(void* self, int w, uint32_t step) {
    Network& n = *static_cast<Network*>(self);
    n.Integrate(w, step);
    n.SpreadAll(w, step);
    n.step_->parts[w].done.Set(step);
}

void Network::SettleStep() {
    Step& st = *step_;
    if (!st.inFlight) return;
    for (int w = 1; w < st.teamSize; ++w) st.parts[w].done.WaitFor(st.stepNumber);
    st.inFlight = false;
}

void Network::ThreadedStep() {
    Step& st = *step_;
    const bool timed = st.profiling;
    const Clock::time_point t0 = Now(timed);
    const int teamSize = st.teamSize;
    const uint32_t step = (st.stepNumber + 1) & team::kStepMask;
    st.stepNumber = step;
    Step::Copy& c = st.copies[step & 1];
    Order now = CurrentOrder(*this, teamSize, st.rowSplit, st.mitralRecords, st.recordBytes);
    now.profile = timed;
    if (!(now == c.order)) c.order = now;
    c.slot.list = iT >= 0 ? mList + slotStart[iT] : nullptr;
    c.slot.n = iT >= 0 ? nS[iT] : 0;
    c.slot.next = iT >= 1 ? mList + slotStart[iT - 1] : nullptr;
    c.slot.nextN = iT >= 1 ? nS[iT - 1] : 0;
    team_->Go(teamSize, step);
    st.inFlight = true;
    const Clock::time_point t1 = Now(timed);
    Integrate(0, step);
    const Clock::time_point t2 = Now(timed);
    const bool afterOnset = session->plotTime > kOdorOnset;
    int merged = 0;
    int64_t waited = 0;
    for (int u = 0; u < teamSize; ++u) {
        const Published from = st.Await(u, 0, step, &waited, timed);
        const int n = from.count();
        for (int k = 0; k < n; ++k) {
            const int i = from[k];
            spikes_[merged++] = i;
            RecordSpike(i, afterOnset, c.order.noRecurrent, c.order.noFFI);
        }
    }
    spikeCount_ = merged;
    if (recorder) recorder->fired(recorder->context, spikes_, merged, session->plotTime);
    const Clock::time_point t3 = Now(timed);
    SpreadAll(0, step);
    if (timed) {
        st.go += Nanoseconds(t0, t1);
        st.record += Nanoseconds(t2, t3) - waited;
        st.parts[0].times.wait += waited;
    }
}

int Network::UseTeam(int n) {
    n = std::clamp(n, 1, kMaxTeam);
    SettleStep();
    if (n > 1) n = team_->StartWorkers(n);
    if (n > 1) Partition(n);
    if (n != step_->teamSize) team_->TeamChanged();
    step_->teamSize = n;
    return n;
}

void Network::MakeMitralRows() {
    Step& st = *step_;
    if (!st.mitralRow) st.mitralRow = numerics::SVector(kMitral * nM2P);
    for (int m = 0; m < kMitral; ++m) {
        int16_t* row = st.mitralRow + static_cast<int64_t>(m) * nM2P;
        for (int k = 0; k < nM2P; ++k) row[k] = static_cast<int16_t>(mTo[m][k]);
        std::sort(row, row + nM2P);
    }
    st.splitTeam = 0;
}

void Network::SetUpTeam() {
    int n = std::clamp(team_->RunThreads(), 1, kMaxTeam);
    // The run's whole team is made ready now, even when the guard starts it on one thread:
    // the step that brings the team in allocates nothing and starts no thread. A thread the
    // system refuses makes the run's team smaller.
    if (n > 1) n = UseTeam(n);
    UseTeam(team_->GuardStartRun(n, session->dt));
    step_->teamChosen = true;
}

void Network::RunOneStep(shell::Session& s) {
    session = &s;
    Step& st = *step_;
    const bool guarding = team_->Guarding();
    const bool timed = st.profiling;
    const Clock::time_point start = guarding || timed ? Clock::now() : Clock::time_point{};
    if (timed && st.profiledSteps > 0) st.between += Nanoseconds(st.lastStepEnd, start);
    ++trialCounts.steps;
    if (st.teamSize == 1) {
        DeliverMitralInput();  // 1. this step's schedule slot
        const Clock::time_point t1 = Now(timed);
        spikeCount_ = IntegrateCells();  // 2. every cell, and the reset of those that fire
        const Clock::time_point t2 = Now(timed);
        SpreadSpikes(spikes_, spikeCount_);  // 3. record, count and propagate the spikes
        if (timed) {
            PartTimes& p = st.parts[0].times;
            p.deliver += Nanoseconds(start, t1);
            p.integrate += Nanoseconds(t1, t2);
            p.spread += Nanoseconds(t2, Clock::now());
        }
    } else {
        if (iT >= 0) {
            const int n = nS[iT];
            rTotGlm += n;
            trialCounts.mitralDelivered += n;
            trialCounts.synapticEvents += static_cast<int64_t>(n) * nM2P;
            if (recorder)
                recorder->mitralDelivered(recorder->context, mList + slotStart[iT], n,
                                          session->plotTime);
        }
        ThreadedStep();
        if (iT >= 0) iT -= 1;
    }
    if (recorder) recorder->afterStep(recorder->context, V);
    if (guarding) {
        const int next = team_->GuardNextTeam(st.teamSize, Nanoseconds(start, Clock::now()));
        if (next != st.teamSize) UseTeam(next);
    }
    if (timed) {
        ++st.profiledSteps;
        st.lastStepEnd = Clock::now();
    }
}

void Network::ProfileSteps(bool on) {
    SettleStep();
    Step& st = *step_;
    st.profiling = on;
    st.profiledSteps = st.go = st.record = st.between = 0;
    for (Part& p : st.parts) p.times = PartTimes{};
}

StepProfile Network::TakeStepProfile() {
    SettleStep();
    const Step& st = *step_;
    StepProfile s;
    s.steps = st.profiledSteps;
    s.threads = st.teamSize;
    s.between = st.between;
    s.go = st.go;
    s.record = st.record;
    for (int t = 0; t < kMaxTeam && t < StepProfile::kThreads; ++t) {
        s.deliver[t] = st.parts[t].times.deliver;
        s.integrate[t] = st.parts[t].times.integrate;
        s.wait[t] = st.parts[t].times.wait;
        s.spread[t] = st.parts[t].times.spread;
    }
    return s;
}

void Network::DeliverMitralInput() {
    if (iT < 0) return;  // the schedule is used up
    const int16_t* mitralRow = step_->mitralRow;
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
    if (recorder) recorder->mitralDelivered(recorder->context, list, n, session->plotTime);
    trialCounts.synapticEvents += static_cast<int64_t>(n) * nM2P;
    iT -= 1;
}

int Network::IntegrateCells() {
    const StepArgs args{0,     kPaddedCells, V,         tSLS,     gEx,  gMit,        gInFF,  gInFB,
                        iBias, expFacEx,     expFacMit, expFacIn, expV, session->dt, spikes_};
    return updateCells(args);
}

void Network::SpreadSpikes(const int* cells, int fired) {
    const Order o = CurrentOrder(*this, 1, nullptr, nullptr, 0);
    const bool afterOnset = session->plotTime > kOdorOnset;
    if (recorder) recorder->fired(recorder->context, cells, fired, session->plotTime);
    for (int s = 0; s < fired; ++s) {
        const int i = cells[s];
        RecordSpike(i, afterOnset, o.noRecurrent, o.noFFI);
        SpreadPart(o, o.cells, i, 0, nConnect[i]);
    }
}

void Network::DoPlotNow(int i) {
    shell::PlotSink* plots = session->plots;
    if (!plots) return;
    const double t = session->plotTime;
    if (t >= plots->LeftLimit(kTraces)) {
        if (i == iPlot) {
            plots->MakeLine(kTraces, kTracedCellTable, t, V[i], 1.0, shell::kBlack);
            plots->MakeLine(kTraces, kTracedCellTable, t, 0, 1.0, shell::kBlack);
            plots->MakeLine(kTraces, kTracedCellTable, t, kVRest, 1.0, shell::kBlack);
        }
        if (i < kStackedTraces) {
            const double f = (i + 1) * kTraceOffset;
            const int table = kTraceTableStride * i;
            plots->MakeLine(kTraces, table, t, V[i] + f, 1.0, shell::kBlack);
            plots->MakeLine(kTraces, table, t, f, 1.0, shell::kBlack);
            plots->MakeLine(kTraces, table, t, f + kVRest, 1.0, shell::kBlack);
        }
    }
    if (plots->Visible(kRaster)) plots->MakeDot(kRaster, 0, t, i, 2.0, shell::kBlack);
    if (t > kOdorOnset && plots->Visible(kBias))
        plots->MakeDot(kBias, 0, t, iBias[i], 2.0, shell::kBlue);
}

int Network::ThreadCount() {
    return step_->teamChosen ? step_->teamSize : std::clamp(team_->RunThreads(), 1, kMaxTeam);
}

// Takes effect at the next run; the run's team is set up by BeforeRun.
void Network::SetThreadCount(int n) { team_->Request(n); }
int Network::RequestedThreadCount() const { return team_->Requested(); }

}  // namespace model
