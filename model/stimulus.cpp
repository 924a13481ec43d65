// Opening a run and a trial: schedule sizes, decay factors, the odor, and the trial's
// mitral schedule.
#include <climits>
#include <cmath>
#include <vector>

#include "model/piriform.h"
#include "numerics/alloc.h"
#include "numerics/random.h"
#include "shell/base/toolinit.h"
#include "shell/plot/drawing.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"

namespace model {

// The schedule's room while it is drawn.
struct Network::Sched {
    // One list for every slot of the trial. It keeps its size between trials and grows
    // only when a trial needs more (about 120000 entries at the defaults).
    std::vector<int> entries;
    // The spikes as they are drawn, before they are sorted into their slots.
    struct Drawn {
        int32_t slot, cell;
    };
    std::vector<Drawn> drawn;
    int* cursor = nullptr;  // tSn: where the next entry of each slot goes while sorting
};

Network::Sched* Network::MakeSched() { return new Sched; }
void Network::FreeSched(Sched* sched) {
    if (sched->cursor) numerics::FreeIVector(sched->cursor);
    delete sched;
}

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

// Counts mitral cell m into slot s; a full slot drops the spike.
inline void Network::Schedule(int s, int m) {
    if (nS[s] < kSlotRoom) {
        sched_->drawn.push_back({s, m});
        nS[s] += 1;
    } else {
        ++trialCounts.mitralDropped;
    }
}

void Network::SizeSchedule(double dt) {
    std::vector<int>& entries = sched_->entries;
    int*& cursor = sched_->cursor;
    tIn = Slots(kOdorWindow, dt);
    const int32_t slots = Slots(kTrialDuration, dt);
    if (slots == tSn && nS) return;
    if (nS) {
        numerics::FreeIVector(nS);
        numerics::FreeIVector(slotStart);
        numerics::FreeIVector(cursor);
    }
    tSn = slots;
    nS = numerics::IVector(tSn);
    slotStart = numerics::IVector(tSn + 1);
    cursor = numerics::IVector(tSn);
    if (entries.empty()) {
        entries.resize(1 << 17);
        sched_->drawn.reserve(1 << 17);
    }
    mList = entries.data();
    iT = -1;  // the slots of another dt are gone
}

// The schedule follows the dt in force: sizes first (no random number is drawn), then the
// parameters, whose background cap depends on tSn.
void Network::BeforeRun() {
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
    const double dt = session->dt;
    std::vector<int>& entries = sched_->entries;
    std::vector<Sched::Drawn>& drawn = sched_->drawn;
    int* cursor = sched_->cursor;
    for (int s = 0; s < tSn; ++s) nS[s] = 0;
    drawn.clear();

    // Odor response: i steps after a glomerulus activated, the 22500 mitral cells fire
    // at 100 * exp(-i dt / 0.05) Hz; each spike lands in the slot of its glomerulus. Once
    // every slot of the window is full, whatever the draw went on with would be dropped:
    // it stops there (a time step of seconds asks for billions of spikes). Only a trial
    // whose window filled up draws fewer numbers than the rule, and so changes the draws
    // after it; no trial at sane settings comes near (the defaults fill 2 % of the room).
    const double* latency = tLOT[iOdor];
    int fullSlots = 0;  // slots of the window that are full
    for (int i = 0; i < tIn && fullSlots < tIn; ++i) {
        const double lambda = std::exp((-i) * dt / kOdorDecay) * kOdorPeakRate *
                              kCellsPerGlomerulus * kGlomeruli * dt;
        const int n = rng.RandPoisson(lambda);
        for (int k = 0; k < n && fullSlots < tIn; ++k) {
            const int m = static_cast<int>(rng.Randx() * kMitral);
            const int g = m / kCellsPerGlomerulus;
            // Range-checked in double: a latency that is not finite (c = 0) never lands.
            const double s = std::floor(((kOdorWindow - latency[g] / c) - i * dt) / dt);
            if (s >= 0 && s < tIn) {
                const int slot = static_cast<int>(s);
                const bool room = nS[slot] < kSlotRoom;
                Schedule(slot, m);
                if (room && nS[slot] == kSlotRoom) ++fullSlots;
            }
        }
    }

    // Background: every mitral cell, uniformly over the schedule. The count is capped at
    // what the schedule holds before any of it is drawn.
    const int32_t background = nLotBackSpikes < MaxBackSpikes() ? nLotBackSpikes : MaxBackSpikes();
    for (int k = 0; k < background; ++k) {
        const int m = static_cast<int>(rng.Randx() * kMitral);
        const int s = static_cast<int>(tSn * rng.Randx());
        Schedule(s, m);
    }

    // Into one list, slot by slot, each slot in the order its spikes were drawn.
    if (drawn.size() > entries.size()) entries.resize(drawn.size());
    mList = entries.data();
    int at = 0;
    for (int s = 0; s < tSn; ++s) {
        slotStart[s] = at;
        cursor[s] = at;
        at += nS[s];
    }
    slotStart[tSn] = at;
    for (const Sched::Drawn& d : drawn) mList[cursor[d.slot]++] = d.cell;
}

void Network::BeforePlot() {
    for (int i = 0; i < kCells; ++i) r[i] = 0.0;
    trialCounts = TrialCounts{};

    if (session->button[4]) {  // "Step Odor"
        iOdor = iOdor + 1;
        if (iOdor == kOdors) iOdor = 0;
    } else {
        iOdor = ClampIndex(session->parameter[kOdor], 0, kOdors - 1);
    }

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
