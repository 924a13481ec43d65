// Opening a run and a trial: schedule sizes, decay factors, the odor, and the trial's
// mitral schedule.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

#include "model/piriform.h"
#include "numerics/alloc.h"
#include "numerics/random.h"
#include "shell/base/colors.h"
#include "shell/plot/drawing.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"

namespace model {

namespace {

// The spikes as they are drawn, before they are sorted into their slots.
struct Drawn {
    int32_t slot, cell;
};

// A trial's schedule and the room it is drawn in.
struct Buffers {
    // One list for every slot of the trial. It keeps its size between trials and grows
    // only when a trial needs more (about 120000 entries at the defaults).
    std::vector<int> entries;
    std::vector<Drawn> drawn;
    int* nS = nullptr;         // tSn
    int* slotStart = nullptr;  // tSn + 1
    int* cursor = nullptr;     // tSn: where the next entry of each slot goes while sorting
    int64_t dropped = 0;       // spikes that found their slot full

    // Counts mitral cell m into slot s; a full slot drops the spike.
    void Schedule(int s, int m) {
        if (nS[s] < kSlotRoom) {
            drawn.push_back({s, m});
            nS[s] += 1;
        } else {
            ++dropped;
        }
    }
    void Size(int32_t tSn) {
        if (nS) {
            numerics::FreeIVector(nS);
            numerics::FreeIVector(slotStart);
            numerics::FreeIVector(cursor);
        }
        nS = numerics::IVector(tSn);
        slotStart = numerics::IVector(tSn + 1);
        cursor = numerics::IVector(tSn);
        if (entries.empty()) {
            entries.resize(1 << 17);
            drawn.reserve(1 << 17);
        }
    }
};

// Everything a trial's schedule follows besides the generator.
struct Inputs {
    int32_t odor = -1, tIn = 0, tSn = 0, background = 0;
    double dt = 0, c = 0;
    double latency[kGlomeruli] = {};  // tLOT of the odor
    bool operator==(const Inputs&) const = default;
};

// The trial's mitral schedule drawn from g into b.
void Draw(const Inputs& in, numerics::Generator& g, Buffers& b) {
    const double dt = in.dt;
    const int32_t tIn = in.tIn, tSn = in.tSn;
    int* nS = b.nS;
    for (int s = 0; s < tSn; ++s) nS[s] = 0;
    b.drawn.clear();
    b.dropped = 0;

    // Odor response: i steps after a glomerulus activated, the 22500 mitral cells fire
    // at 100 * exp(-i dt / 0.05) Hz; each spike lands in the slot of its glomerulus. Once
    // every slot of the window is full, whatever the draw went on with would be dropped:
    // it stops there (a time step of seconds asks for billions of spikes). Only a trial
    // whose window filled up draws fewer numbers than the rule, and so changes the draws
    // after it; no trial at sane settings comes near (the defaults fill 2 % of the room).
    int fullSlots = 0;  // slots of the window that are full
    for (int i = 0; i < tIn && fullSlots < tIn; ++i) {
        const double lambda = std::exp((-i) * dt / kOdorDecay) * kOdorPeakRate *
                              kCellsPerGlomerulus * kGlomeruli * dt;
        const int n = g.RandPoisson(lambda);
        for (int k = 0; k < n && fullSlots < tIn; ++k) {
            const int m = static_cast<int>(g.Randx() * kMitral);
            const int gl = m / kCellsPerGlomerulus;
            // Range-checked in double: a latency that is not finite (c = 0) never lands.
            const double s = std::floor(((kOdorWindow - in.latency[gl] / in.c) - i * dt) / dt);
            if (s >= 0 && s < tIn) {
                const int slot = static_cast<int>(s);
                const bool room = nS[slot] < kSlotRoom;
                b.Schedule(slot, m);
                if (room && nS[slot] == kSlotRoom) ++fullSlots;
            }
        }
    }

    // Background: every mitral cell, uniformly over the schedule (the count was capped at
    // what the schedule holds before any of it is drawn).
    for (int k = 0; k < in.background; ++k) {
        const int m = static_cast<int>(g.Randx() * kMitral);
        const int s = static_cast<int>(tSn * g.Randx());
        b.Schedule(s, m);
    }

    // Into one list, slot by slot, each slot in the order its spikes were drawn.
    if (b.drawn.size() > b.entries.size()) b.entries.resize(b.drawn.size());
    int* list = b.entries.data();
    int at = 0;
    for (int s = 0; s < tSn; ++s) {
        b.slotStart[s] = at;
        b.cursor[s] = at;
        at += nS[s];
    }
    b.slotStart[tSn] = at;
    for (const Drawn& d : b.drawn) list[b.cursor[d.slot]++] = d.cell;
}

}  // namespace

// Two schedules: the trial's, and the next trial's drawn ahead on a thread of its own
// while this trial runs. The next draw starts from the generator as this trial's draw left
// it: no random number is drawn between two trials' schedules (the step, the analysis and
// the plots draw none), so that is the state the next trial's draw would start from. The
// next trial takes the schedule drawn ahead only if the generator and every input are
// still what the draw ahead started from (a parameter moved, another odor, a test that
// rewound the generator: drawn again, in place), so the draws stay in order and the
// bits are those of drawing at the trial's start.
struct Network::Sched {
    Buffers buffers[2];
    int active = 0;  // the trial's
    Inputs inputs[2];
    // The draw ahead, into buffers[1 - active]: from `from`, leaving `after`.
    numerics::Generator from, after;
    bool ahead = false;  // a draw ahead was asked for since the last trial's start
    std::thread drawer;
    std::atomic<uint32_t> asked{0}, drawn{0};
    std::atomic<bool> ending{false};

    void Loop() {
        uint32_t seen = 0;
        for (;;) {
            asked.wait(seen, std::memory_order_acquire);
            seen = asked.load(std::memory_order_acquire);
            if (ending.load(std::memory_order_acquire)) return;
            Draw(inputs[1 - active], after, buffers[1 - active]);
            drawn.store(seen, std::memory_order_release);
            drawn.notify_all();
        }
    }
    // Waits for the draw ahead, if one is under way.
    void Settle() {
        const uint32_t a = asked.load(std::memory_order_relaxed);
        for (uint32_t d; (d = drawn.load(std::memory_order_acquire)) != a;)
            drawn.wait(d, std::memory_order_acquire);
    }
    void Ask(const Inputs& next, const numerics::Generator& g) {
        inputs[1 - active] = next;
        from = g;
        after = g;
        ahead = true;
        if (!drawer.joinable()) {
            try {
                drawer = std::thread([this] { Loop(); });
            } catch (const std::system_error&) {
                // No thread to be had (no memory for its stack, a process limit): the
                // same draw, done here and now.
                Draw(inputs[1 - active], after, buffers[1 - active]);
                return;
            }
        }
        asked.fetch_add(1, std::memory_order_release);
        asked.notify_all();
    }
    ~Sched() {
        if (drawer.joinable()) {
            Settle();
            ending.store(true, std::memory_order_release);
            asked.fetch_add(1, std::memory_order_release);
            asked.notify_all();
            drawer.join();
        }
        for (Buffers& b : buffers)
            if (b.nS) {
                numerics::FreeIVector(b.nS);
                numerics::FreeIVector(b.slotStart);
                numerics::FreeIVector(b.cursor);
            }
    }
};

Network::Sched* Network::MakeSched() { return new Sched; }
void Network::FreeSched(Sched* sched) { delete sched; }

namespace {

// floor(span / dt) + 1, as a double and then truncated. A dt the run timing would refuse
// (not positive, not a number, or so small that the count leaves int) still converts
// defined: to 1 slot, or to INT_MAX - 1 (whose arrays cannot be had: the allocator's alert).
int32_t Slots(double span, double dt) {
    const double steps = std::floor(span / dt);
    if (!(steps >= 0)) return 1;
    if (steps >= INT_MAX - 2) return INT_MAX - 1;
    return static_cast<int32_t>(steps) + 1;
}

}  // namespace

void Network::SizeSchedule(double dt) {
    Sched& sc = *sched_;
    tIn = Slots(kOdorWindow, dt);
    const int32_t slots = Slots(kTrialDuration, dt);
    if (slots == tSn && nS) return;
    sc.Settle();
    sc.ahead = false;
    tSn = slots;
    for (Buffers& b : sc.buffers) b.Size(tSn);
    nS = sc.buffers[sc.active].nS;
    slotStart = sc.buffers[sc.active].slotStart;
    mList = sc.buffers[sc.active].entries.data();
    iT = -1;  // the slots of another dt are gone
}

// The schedule follows the dt in force: sizes first (no random number is drawn), then the
// parameters, whose background cap depends on tSn.
void Network::BeforeRun(shell::Session& s) {
    session = &s;
    SizeSchedule(session->dt);
    SetParameterValues();
    const double dt = session->dt;
    expV = std::exp(dt / -kTauV);
    expFacEx = std::exp(dt / -kTauEx);
    expFacIn = std::exp(dt / -kTauIn);
    expFacMit = std::exp(dt / -kTauMit);
    SetUpTeam();
}

void Network::NewOdorVexp() {
    Sched& sc = *sched_;
    auto inputsFor = [this](int32_t odor) {
        Inputs in;
        in.odor = odor;
        in.tIn = tIn;
        in.tSn = tSn;
        in.background = nLotBackSpikes < MaxBackSpikes() ? nLotBackSpikes : MaxBackSpikes();
        in.dt = session->dt;
        in.c = c;
        std::copy(tLOT[odor], tLOT[odor] + kGlomeruli, in.latency);
        return in;
    };
    sc.Settle();
    sc.inputs[sc.active] = inputsFor(iOdor);
    if (sc.ahead && sc.inputs[1 - sc.active] == sc.inputs[sc.active] && sc.from == rng) {
        sc.active = 1 - sc.active;  // the draw ahead is this draw
        rng = sc.after;
    } else {
        Draw(sc.inputs[sc.active], rng, sc.buffers[sc.active]);
    }
    sc.ahead = false;
    Buffers& b = sc.buffers[sc.active];
    nS = b.nS;
    slotStart = b.slotStart;
    mList = b.entries.data();
    trialCounts.mitralDropped += b.dropped;

    // The next trial's, ahead: its odor as BeforePlot would choose it now; with "Once" the
    // next trial opens a run, which first sets the odor from the parameter. Not before the
    // generator is seeded (the clock would seed the copy, not this one).
    if (!rng.State().firstCall) return;
    const int32_t fixed = ClampIndex(session->parameter[kOdor], 0, kOdors - 1);
    const int32_t before = session->button[1] ? fixed : iOdor;  // "Once"
    const int32_t next = session->button[4] ? (before + 1 == kOdors ? 0 : before + 1) : fixed;
    sc.Ask(inputsFor(next), rng);
}

void Network::BeforePlot(shell::Session& s) {
    session = &s;
    // The team may still be finishing the last step, whose workers read the schedule that
    // NewOdorVexp is about to draw again.
    SettleStep();
    for (int i = 0; i < kCells; ++i) r[i] = 0.0;
    trialCounts = TrialCounts{};

    if (session->button[4]) {  // "Step Odor"
        iOdor = iOdor + 1;
        if (iOdor == kOdors) iOdor = 0;
    } else {
        iOdor = ClampIndex(session->parameter[kOdor], 0, kOdors - 1);
    }
    trialOdor = iOdor;

    NewOdorVexp();

    shell::PlotSink* plots = session->plots;
    if (plots && plots->Visible(kMitralRaster)) {
        for (int s = tSn - 1; s >= 0; --s)
            for (int k = 0; k < nS[s]; ++k)
                plots->MakeDot(kMitralRaster, 1, kTrialDuration - session->dt * s,
                               mList[slotStart[s] + k], 1.0, shell::kBlack);
        plots->DrawWindow(kMitralRaster);
    }

    iT = tSn - 1;

    if (plots) {
        const double left = plots->LeftLimit(kRaster), right = plots->RightLimit(kRaster);
        plots->MakeSeg(kRaster, 1, left, kFirstFbin, right, kFirstFbin, 1.0, shell::kBlue);
        plots->MakeSeg(kRaster, 2, left, kFirstFfin, right, kFirstFfin, 1.0, shell::kBlue);
    }

    rTot = 0;
    rTotGlm = 0;
}

}  // namespace model
