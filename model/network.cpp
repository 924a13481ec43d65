// The network's state and its construction (SetGlobals): allocation, rest, the random
// wiring, the bias deviates, the mitral projections and the odor latencies.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "alerts/alerts.h"
#include "model/internal.h"
#include "model/piriform.h"
#include "model/team.h"
#include "numerics/alloc.h"
#include "numerics/random.h"
#include "shell/base/console.h"
#include "shell/plot/items.h"
#include "shell/run/run.h"

namespace model {

double* V = nullptr;
double* tSLS = nullptr;
double* iBias = nullptr;
double* gEx = nullptr;
double* gMit = nullptr;
double* gInFF = nullptr;
double* gInFB = nullptr;
double* r = nullptr;
double* randSig = nullptr;

int16_t** goesTo = nullptr;
int32_t* nConnect = nullptr;
int32_t* nPyrTargets = nullptr;
unsigned char* infected = nullptr;
bool wiringOverflow = false;

double** tLOT = nullptr;
int** mTo = nullptr;
int32_t nM2P = 0;
int32_t tIn = 0;
int32_t tSn = 0;
double* hist = nullptr;

int32_t MaxBackSpikes() {
    const int64_t room = static_cast<int64_t>(tSn) * kSlotRoom;
    return room < INT32_MAX ? static_cast<int32_t>(room) : INT32_MAX;
}

namespace {

// Knuth's selection sampling (Algorithm S, numerics::RandxSelect: one Randx per
// candidate examined, candidate t taken when (n-k)/(N-t) > u): takes exactly n of the N
// candidates first, first+1, ... (the cell `skip` is passed over, not counted as a
// candidate) and stores the taken cells, in increasing order, in taken[0..n-1];
// count[cell] is raised for each.
int32_t chosen[kRecurrentSources];

void SelectSources(int n, int N, int first, int skip, int16_t* taken, int32_t* count) {
    numerics::RandxSelect(n, N, chosen);
    for (int k = 0; k < n; ++k) {
        int cell = first + chosen[k];
        if (cell >= skip) ++cell;
        taken[k] = static_cast<int16_t>(cell);
        ++count[cell];
    }
}

// The rows of goesTo are filled after the sampling, target by target in the order the
// sampling visited them, so each row lists its targets in the order they were added.
// fill[s] counts row s as it grows; a row that counts kRowLimit drops what comes after.
int32_t* fill = nullptr;

void Append(int source, int target) {
    if (fill[source] < kRowLimit) {
        goesTo[source][fill[source]++] = static_cast<int16_t>(target);
    } else {
        wiringOverflow = true;  // the target is dropped
    }
}

// Squared distance test between two sheet positions (units of the sheets).
bool Close(double x1, double y1, double x2, double y2) {
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    return dx * dx + dy * dy < kReachSquared;
}

// Sheet position of a pyramidal cell or FBIN.
void Position(int cell, double* x, double* y) {
    if (cell < kPyramidal) {
        *x = kPyramidalSpacing * (cell / kPyramidalSide);
        *y = kPyramidalSpacing * (cell % kPyramidalSide);
    } else {
        const int k = cell - kFirstFbin;
        *x = kFbinSpacing * (k / kFbinSide);
        *y = kFbinSpacing * (k % kFbinSide);
    }
}

// A per-cell array (kPaddedCells doubles, zero) that starts on a page of its own: the
// threads of the step own whole pages of it, so none writes a line or a page another uses.
double* CellArray() {
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t bytes = (kPaddedCells * sizeof(double) + kPage - 1) / kPage * kPage;
    void* p = std::aligned_alloc(kPage, bytes);
    if (!p) shell::ErrorAlert("allocation failure in Vector()");
    std::memset(p, 0, bytes);
    return static_cast<double*>(p);
}

}  // namespace

void SetGlobals() {
    team::BeginIdleSample();  // the machine's load while the network is built

    // 1. Allocate.
    V = CellArray();
    tSLS = CellArray();
    iBias = CellArray();
    gEx = CellArray();
    gMit = CellArray();
    gInFF = CellArray();
    gInFB = CellArray();
    r = CellArray();
    randSig = numerics::Vector(kPyramidal);
    goesTo = numerics::PSVector(kCells);
    nConnect = numerics::LVector(kCells);
    nPyrTargets = numerics::LVector(kPyramidal);
    infected = numerics::BVector(kPyramidal);
    hist = numerics::Vector(kHistBins);

    // 2. Rest.
    for (int i = 0; i < kPaddedCells; ++i) V[i] = kVRest;

    // 3. Pyramidal sources of every pyramidal cell, then every FBIN. N is 9999 for all:
    //    an FBIN's sources lie in 0..9998. Row sizes are counted as the sources are taken.
    int32_t* rowSize = numerics::LVector(kCells);
    int16_t* pyrSources = numerics::SVector(kFirstFfin * kRecurrentSources);
    for (int j = 0; j < kFirstFfin; ++j)
        SelectSources(kRecurrentSources, kPyramidal - 1, 0, j < kPyramidal ? j : INT_MAX,
                      pyrSources + static_cast<int64_t>(j) * kRecurrentSources, rowSize);

    // 4. FFIN sources of every pyramidal cell, then every FFIN (N = 1224 for all).
    int16_t* ffinSources = numerics::SVector(kFirstFfin * kFfinSources);
    for (int i = 0; i < kFirstFfin; ++i) {
        const int target = i < kPyramidal ? i : i + kFbins;
        SelectSources(kFfinSources, kFfins - 1, kFirstFfin, target >= kFirstFfin ? target : INT_MAX,
                      ffinSources + static_cast<int64_t>(i) * kFfinSources, rowSize);
    }

    // 5. FBIN targets by distance; no random numbers. Listed per FBIN, then copied.
    int fbToFb = 0;
    int16_t* fbinTargets = numerics::SVector(kFbins * kRowSlots);
    for (int k = 0; k < kFbins; ++k) {
        const int source = kFirstFbin + k;
        double sx, sy;
        Position(source, &sx, &sy);
        int16_t* list = fbinTargets + static_cast<int64_t>(k) * kRowSlots;
        auto consider = [&](int j) {
            if (j == source) return;
            double tx, ty;
            Position(j, &tx, &ty);
            if (Close(sx, sy, tx, ty)) {
                if (rowSize[source] < kRowSlots) list[rowSize[source]] = static_cast<int16_t>(j);
                ++rowSize[source];
                if (j >= kFirstFbin) ++fbToFb;
            }
        };
        // Every coordinate and square is an exact integer in double, so a sheet row whose
        // x is 200 or more away holds no target: only the rows within reach are walked,
        // in increasing cell order as before.
        for (int row = 0; row < kPyramidalSide; ++row)
            if (std::fabs(kPyramidalSpacing * row - sx) < kReach)
                for (int j = row * kPyramidalSide; j < (row + 1) * kPyramidalSide; ++j) consider(j);
        for (int row = 0; row < kFbinSide; ++row)
            if (std::fabs(kFbinSpacing * row - sx) < kReach)
                for (int j = kFirstFbin + row * kFbinSide; j < kFirstFbin + (row + 1) * kFbinSide;
                     ++j)
                    consider(j);
    }

    // The rows: one block, each row sized to what it will count.
    int64_t total = 0;
    for (int s = 0; s < kCells; ++s) total += std::min(rowSize[s], kRowLimit);
    int16_t* block = numerics::SVector(static_cast<int>(std::max<int64_t>(total, 1)));
    fill = numerics::LVector(kCells);
    for (int64_t s = 0, at = 0; s < kCells; at += std::min(rowSize[s], kRowLimit), ++s)
        goesTo[s] = block + at;
    // The pyramidal rows are filled a band of sources at a time, so that the rows being
    // written stay in cache; each target's sources are in increasing order, and a cursor
    // per target keeps where the last band stopped. Every row still receives its targets
    // in increasing order.
    {
        int32_t* cursor = numerics::LVector(kFirstFfin);
        constexpr int kBand = 2048;
        for (int s0 = 0; s0 < kPyramidal; s0 += kBand) {
            const int s1 = std::min(s0 + kBand, kPyramidal);
            for (int j = 0; j < kFirstFfin; ++j) {
                if (j == kPyramidal)  // every pyramidal target is in: the FBIN targets follow
                    for (int s = s0; s < s1; ++s) nPyrTargets[s] = fill[s];
                const int16_t* sources = pyrSources + static_cast<int64_t>(j) * kRecurrentSources;
                int c = cursor[j];
                for (; c < kRecurrentSources && sources[c] < s1; ++c) Append(sources[c], j);
                cursor[j] = c;
            }
        }
        numerics::FreeLVector(cursor);
    }
    for (int i = 0; i < kFirstFfin; ++i) {
        const int target = i < kPyramidal ? i : i + kFbins;
        const int16_t* sources = ffinSources + static_cast<int64_t>(i) * kFfinSources;
        for (int k = 0; k < kFfinSources; ++k) Append(sources[k], target);
    }
    for (int k = 0; k < kFbins; ++k) {
        const int source = kFirstFbin + k;
        const int16_t* list = fbinTargets + static_cast<int64_t>(k) * kRowSlots;
        for (int n = 0; n < rowSize[source]; ++n) Append(source, list[n]);
    }
    for (int s = 0; s < kCells; ++s) nConnect[s] = fill[s];
    numerics::FreeLVector(fill);
    fill = nullptr;
    numerics::FreeSVector(fbinTargets);
    numerics::FreeSVector(ffinSources);
    numerics::FreeSVector(pyrSources);
    numerics::FreeLVector(rowSize);

    // 6. Report.
    shell::WriteLine("numExFbcon", fbToFb);
    if (wiringOverflow) shell::WriteText("connection overFlow");

    // 7. Bias deviates.
    for (int i = 0; i < kPyramidal; ++i) randSig[i] = numerics::RandGauss();

    // 8. Schedule sizes, from the start-up time step (each run sizes them again for its dt).
    nM2P = kCellsPerGlomerulus;
    SizeSchedule(shell::dt);
    tLOT = numerics::Matrix(kOdors, kGlomeruli);
    mTo = numerics::IMatrix(kMitral, nM2P);

    // 9. Mitral projections onto pyramidal cells and FFINs (repeats allowed).
    {
        double* u = numerics::Vector(nM2P);
        for (int m = 0; m < kMitral; ++m) {
            numerics::RandxFill(u, nM2P);
            for (int k = 0; k < nM2P; ++k) {
                int x = static_cast<int>(u[k] * kFirstFfin);  // u < 1: floor
                if (x > kPyramidal - 1) x += kFbins;
                mTo[m][k] = x;
            }
        }
        numerics::FreeVector(u);
    }
    MakeMitralRows();

    // 10. Odor latencies.
    for (int o = 0; o < kOdors; ++o) {
        numerics::RandxFill(tLOT[o], kGlomeruli);
        for (int g = 0; g < kGlomeruli; ++g) tLOT[o][g] = (tLOT[o][g] * 0.2) / 0.1;
    }

    // 11. "infected": every cell (u < 1 always), but the draws advance the sequence.
    {
        double* u = numerics::Vector(kPyramidal);
        numerics::RandxFill(u, kPyramidal);
        for (int i = 0; i < kPyramidal; ++i) infected[i] = u[i] < 1.0;
        numerics::FreeVector(u);
    }

    // 12. Tables that need more than the default room.
    shell::SetUpTable(kTraces, 0, kTraceTableSize);
    shell::SetUpTable(kRaster, 0, kRasterTableSize);
    shell::SetUpTable(kPyramidalMap, 0, kMapTableSize);
    shell::SetUpTable(kMitralRaster, 1, kMapTableSize);

    team::EndIdleSample();
}

}  // namespace model
