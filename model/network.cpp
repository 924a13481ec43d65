// The network's state and its construction (SetGlobals): allocation, rest, the random
// wiring, the bias deviates, the mitral projections and the odor latencies.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

#include "alerts/alerts.h"
#include "model/piriform.h"
#include "model/team.h"
#include "numerics/alloc.h"
#include "numerics/random.h"
#include "shell/base/console.h"
#include "shell/plot/items.h"
#include "shell/run/run.h"

namespace model {

int32_t Network::MaxBackSpikes() const {
    const int64_t room = static_cast<int64_t>(tSn) * kSlotRoom;
    return room < INT32_MAX ? static_cast<int32_t>(room) : INT32_MAX;
}

namespace {

// Knuth's selection sampling (Algorithm S, numerics::RandxSelect: one Randx per
// candidate examined, candidate t taken when (n-k)/(N-t) > u): takes exactly n of the N
// candidates first, first+1, ... (the cell `skip` is passed over, not counted as a
// candidate) and stores the taken cells, in increasing order, in taken[0..n-1].
}  // namespace

void Network::SelectSources(int n, int N, int first, int skip, int16_t* taken) {
    rng.RandxSelect(n, N, chosen_);
    for (int k = 0; k < n; ++k) {
        int cell = first + chosen_[k];
        if (cell >= skip) ++cell;
        taken[k] = static_cast<int16_t>(cell);
    }
}

namespace {

// Large blocks: fresh pages from the kernel (already zero, so nothing is cleared twice),
// on huge pages where the system offers them and huge is asked for (fewer faults, fewer
// TLB misses, but each first touch zeroes 2 MB).
struct Mapping {
    void* base = nullptr;
    std::size_t bytes = 0;
};

template <class T>
T* MapBlock(std::size_t n, Mapping* m, bool huge = true) {
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    const std::size_t bytes = (n * sizeof(T) + kHuge - 1) / kHuge * kHuge;
    void* p =
        mmap(nullptr, bytes + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) shell::ErrorAlert("allocation failure in SVector()");
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    if (huge) madvise(reinterpret_cast<void*>(at), bytes, MADV_HUGEPAGE);  // refused is fine
    m->base = p;
    m->bytes = bytes + kHuge;
    return reinterpret_cast<T*>(at);
}

void Unmap(const Mapping& m) { munmap(m.base, m.bytes); }

// The rows while they are filled, in chunks of kChunk entries taken one after the other
// from one block as the rows grow (a row is at most 1999 entries, but most hold far fewer:
// room for every row's limit would be twice the rows themselves); fill[s] counts row s.
// The rows receive their targets in the order the sampling visits them (increasing target
// number); a row that counts kRowLimit drops what comes after.
struct ChunkedRows {
    static constexpr int kChunk = 126;  // entries: a chunk and its link are 256 bytes
    struct Chunk {
        int16_t entries[kChunk];
        int32_t next;  // the row's next chunk
    };
    // Every row at its limit: the most the block is ever asked for (it is mapped, and only
    // what is taken is ever touched).
    static constexpr int64_t kMostChunks = int64_t{kCells} * ((kRowLimit + kChunk - 1) / kChunk);
    Chunk* chunks = nullptr;
    int32_t* fill = nullptr;
    int32_t* last = nullptr;   // each row's last chunk
    int32_t* first = nullptr;  // ... and its first
    int32_t taken = 0;
    bool overflow = false;
    void Append(int source, int target) {
        const int n = fill[source];
        if (n >= kRowLimit) {
            overflow = true;  // the target is dropped
            return;
        }
        if (n % kChunk == 0) {
            const int32_t c = taken++;
            chunks[c].next = -1;
            if (n == 0)
                first[source] = c;
            else
                chunks[last[source]].next = c;
            last[source] = c;
        }
        chunks[last[source]].entries[n % kChunk] = static_cast<int16_t>(target);
        fill[source] = n + 1;
    }
    void CopyRow(int source, int16_t* to) const {
        int32_t c = first[source];
        for (int left = fill[source]; left > 0; left -= kChunk, c = chunks[c].next) {
            std::memcpy(to, chunks[c].entries, sizeof(int16_t) * (left < kChunk ? left : kChunk));
            to += kChunk;
        }
    }
};
static_assert(sizeof(ChunkedRows::Chunk) == 256);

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

constexpr std::size_t kPage = 4096;
constexpr std::size_t kArrayBytes = (kPaddedCells * sizeof(double) + kPage - 1) / kPage * kPage;
constexpr int kStepArrays = 6;  // V, tSLS, gEx, gMit, gInFF, gInFB

// A per-cell array (kPaddedCells doubles, zero) that starts on a page of its own: the
// threads of the step own whole pages of it, so none writes a line or a page another uses.
double* CellArray() {
    constexpr std::size_t bytes = kArrayBytes;
    void* p = std::aligned_alloc(kPage, bytes);
    if (!p) shell::ErrorAlert("allocation failure in Vector()");
    std::memset(p, 0, bytes);
    return static_cast<double*>(p);
}

// The pyramidal sources pass from the sampling to the helper through a ring of this many
// targets (2 MB): the sampling waits when it is that far ahead.
constexpr int kSourceRing = 1024;

// How far the sampling has gone: targets whose sources are drawn (release: the helper
// reads those sources once it has seen the count).
struct Progress {
    std::atomic<int> pyramidal{0};       // of the 11225 targets of step 3
    std::atomic<int> pyramidalTaken{0};  // ... whose sources the helper has put in the rows
    std::atomic<int> ffin{0};            // of the 11225 targets of step 4
};

// Waits until at least `want` targets are drawn; returns how many there are. The helper
// runs only during start-up, so it waits by yielding its core.
int AwaitTargets(const std::atomic<int>& done, int want) {
    int n;
    while ((n = done.load(std::memory_order_acquire)) < want) std::this_thread::yield();
    return n;
}

// The work of SetGlobals that draws no random number, on a second thread while the first
// walks the random chain: the FBIN rows (step 5), and the rows of the pyramidal and FFIN
// sources, filled target by target right behind the sampling, then packed into one block
// with each row sized to its count.
struct Helper {
    int16_t** goesTo = nullptr;  // the network's rows, filled here
    int32_t* nConnect = nullptr;
    int32_t* nPyrTargets = nullptr;
    const int16_t* pyrSources = nullptr;
    const int16_t* ffinSources = nullptr;
    Progress* progress = nullptr;
    ChunkedRows rows;
    Mapping chunks;
    int fbToFb = 0;

    void FbinRows() {
        for (int k = 0; k < kFbins; ++k) {
            const int source = kFirstFbin + k;
            double sx, sy;
            Position(source, &sx, &sy);
            auto consider = [&](int j) {
                if (j == source) return;
                double tx, ty;
                Position(j, &tx, &ty);
                if (Close(sx, sy, tx, ty)) {
                    rows.Append(source, j);
                    if (j >= kFirstFbin) ++fbToFb;
                }
            };
            // Every coordinate and square is an exact integer in double, so a sheet row
            // whose x is 200 or more away holds no target: only the rows within reach are
            // walked, in increasing cell order.
            for (int row = 0; row < kPyramidalSide; ++row)
                if (std::fabs(kPyramidalSpacing * row - sx) < kReach)
                    for (int j = row * kPyramidalSide; j < (row + 1) * kPyramidalSide; ++j)
                        consider(j);
            for (int row = 0; row < kFbinSide; ++row)
                if (std::fabs(kFbinSpacing * row - sx) < kReach)
                    for (int j = kFirstFbin + row * kFbinSide;
                         j < kFirstFbin + (row + 1) * kFbinSide; ++j)
                        consider(j);
        }
    }

    // Copies rows first to last - 1 into the packed block from `at`; returns the end.
    int64_t Pack(int16_t* block, int64_t at, int first, int last) {
        for (int s = first; s < last; ++s) {
            goesTo[s] = block + at;
            rows.CopyRow(s, goesTo[s]);
            nConnect[s] = rows.fill[s];
            at += rows.fill[s];
        }
        return at;
    }

    Mapping packed;  // the packed rows: they live as long as the network

    void Run() {
        FbinRows();
        // Step 3's targets: every pyramidal cell, then every FBIN.
        for (int j = 0; j < kFirstFfin;) {
            const int ready = AwaitTargets(progress->pyramidal, j + 1);
            for (; j < ready; ++j) {
                if (j == kPyramidal)  // every pyramidal target is in: the FBIN targets follow
                    for (int s = 0; s < kPyramidal; ++s) nPyrTargets[s] = rows.fill[s];
                const int16_t* sources = pyrSources + int64_t{j % kSourceRing} * kRecurrentSources;
                for (int k = 0; k < kRecurrentSources; ++k) rows.Append(sources[k], j);
                if (j % 16 == 15) progress->pyramidalTaken.store(j + 1, std::memory_order_release);
            }
        }
        // The pyramidal and FBIN rows are complete: packed while step 4 is drawn. The FFIN
        // rows are at most 11225 x 50 entries.
        int64_t total = kFirstFfin * int64_t{kFfinSources};
        for (int s = 0; s < kFirstFfin; ++s) total += rows.fill[s];
        int16_t* block = MapBlock<int16_t>(static_cast<std::size_t>(total), &packed);
        const int64_t at = Pack(block, 0, 0, kFirstFfin);
        // Step 4's targets: every pyramidal cell, then every FFIN.
        for (int i = 0; i < kFirstFfin;) {
            const int ready = AwaitTargets(progress->ffin, i + 1);
            for (; i < ready; ++i) {
                const int target = i < kPyramidal ? i : i + kFbins;
                const int16_t* sources = ffinSources + static_cast<int64_t>(i) * kFfinSources;
                for (int k = 0; k < kFfinSources; ++k) rows.Append(sources[k], target);
            }
        }
        Pack(block, at, kFirstFfin, kCells);
    }
};

}  // namespace

namespace {
using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}
}  // namespace

// The six arrays the step writes live in one memory file, mapped once whole (V, tSLS, ...)
// and once more for each thread of a team: its view maps only its own pages, with unmapped
// pages around them, so a prefetcher running past the end of one thread's range finds
// nothing instead of pulling in the lines another thread is about to write (that made the
// first block of every range cost ten times the others). Both mappings are the same
// memory: what a thread writes through its view, V shows. Where no memory file can be had,
// and under ThreadSanitizer (which checks races by address, and would not see a write
// through a view as one to V), the views are the arrays themselves. The file is shared
// memory: a forked child that went on stepping the network would change its parent's.
void Network::MakeStepArrays() {
    double** arrays[kStepArrays] = {&V, &tSLS, &gEx, &gMit, &gInFF, &gInFB};
#if !defined(__SANITIZE_THREAD__)
    const std::size_t bytes = kArrayBytes * kStepArrays;
    const int fd = memfd_create("piriform-cells", MFD_CLOEXEC);
    if (fd >= 0 && ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED) {
            cellFile_ = fd;
            cellBlock_ = p;
            for (int a = 0; a < kStepArrays; ++a)
                *arrays[a] = static_cast<double*>(p) + a * (kArrayBytes / sizeof(double));
            return;
        }
    }
    if (fd >= 0) close(fd);
#endif
    for (double** a : arrays) *a = CellArray();
}

Network::CellViews Network::MapCellRange(int lo, int hi) {
    CellViews v{V, tSLS, gEx, gMit, gInFF, gInFB, nullptr, 0};
    if (cellFile_ < 0) return v;
    // Each array's view spans a whole array and a page, with only the pages of lo to
    // hi - 1 mapped: v.V + i is cell i for i in the range, and unmapped pages surround it.
    const std::size_t span = kArrayBytes + kPage;
    void* base = mmap(nullptr, span * kStepArrays, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) return v;
    const std::size_t from = static_cast<std::size_t>(lo) * sizeof(double) / kPage * kPage;
    const std::size_t to =
        (static_cast<std::size_t>(hi) * sizeof(double) + kPage - 1) / kPage * kPage;
    double* views[kStepArrays];
    for (int a = 0; a < kStepArrays; ++a) {
        char* at = static_cast<char*>(base) + a * span;
        void* p = mmap(at + from, to - from, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED,
                       cellFile_, static_cast<off_t>(a * kArrayBytes + from));
        if (p == MAP_FAILED) {
            munmap(base, span * kStepArrays);
            return v;
        }
        views[a] = reinterpret_cast<double*>(at);
    }
    return {views[0], views[1], views[2], views[3], views[4], views[5], base, span * kStepArrays};
}

void Network::UnmapCellRange(CellViews& v) {
    if (v.mapping) munmap(v.mapping, v.mappingBytes);
    v = CellViews{V, tSLS, gEx, gMit, gInFF, gInFB, nullptr, 0};
}

void Network::SetGlobals(shell::Session& s) {
    session = &s;
    const Clock::time_point start = Clock::now();
    team_->BeginIdleSample();  // the machine's load while the network is built

    // 1. Allocate.
    MakeStepArrays();
    iBias = CellArray();
    r = CellArray();
    randSig = numerics::Vector(kPyramidal);
    goesTo = numerics::PSVector(kCells);
    nConnect = numerics::LVector(kCells);
    nPyrTargets = numerics::LVector(kPyramidal);
    infected = numerics::BVector(kPyramidal);
    hist = numerics::Vector(kHistBins);

    // 2. Rest.
    for (int i = 0; i < kPaddedCells; ++i) V[i] = kVRest;

    // The rows are filled, and step 5 is done, on a helper thread while this one draws.
    Mapping pyrMapping, ffinMapping;
    int16_t* pyrSources = MapBlock<int16_t>(kSourceRing * kRecurrentSources, &pyrMapping);
    int16_t* ffinSources = MapBlock<int16_t>(kFirstFfin * kFfinSources, &ffinMapping);
    Progress progress;
    Helper helper;
    helper.goesTo = goesTo;
    helper.nConnect = nConnect;
    helper.nPyrTargets = nPyrTargets;
    helper.pyrSources = pyrSources;
    helper.ffinSources = ffinSources;
    helper.progress = &progress;
    // The chunks on small pages: they are touched a few at a time, and nobody waits for
    // the kernel to zero a huge page of them.
    helper.rows.chunks =
        MapBlock<ChunkedRows::Chunk>(ChunkedRows::kMostChunks, &helper.chunks, false);
    helper.rows.fill = numerics::LVector(kCells);
    helper.rows.first = numerics::LVector(kCells);
    helper.rows.last = numerics::LVector(kCells);
    std::thread rowFiller;
    try {
        rowFiller = std::thread([this, &helper] {
            const Clock::time_point t = Clock::now();
            helper.Run();
            startUpTimes.rowsHelper = Since(t);
        });
    } catch (const std::system_error& e) {
        // The helper works in step with this thread: there is no doing its part here.
        shell::ErrorAlert(("a thread could not be started: " + e.code().message()).c_str());
    }
    Clock::time_point phase = Clock::now();

    // 3. Pyramidal sources of every pyramidal cell, then every FBIN. N is 9999 for all:
    //    an FBIN's sources lie in 0..9998.
    for (int j = 0; j < kFirstFfin; ++j) {
        if (j >= kSourceRing) AwaitTargets(progress.pyramidalTaken, j - kSourceRing + 1);
        SelectSources(kRecurrentSources, kPyramidal - 1, 0, j < kPyramidal ? j : INT_MAX,
                      pyrSources + int64_t{j % kSourceRing} * kRecurrentSources);
        if (j % 16 == 15 || j == kFirstFfin - 1)
            progress.pyramidal.store(j + 1, std::memory_order_release);
    }

    startUpTimes.pyramidalSampling = Since(phase);
    phase = Clock::now();

    // 4. FFIN sources of every pyramidal cell, then every FFIN (N = 1224 for all).
    for (int i = 0; i < kFirstFfin; ++i) {
        const int target = i < kPyramidal ? i : i + kFbins;
        SelectSources(kFfinSources, kFfins - 1, kFirstFfin, target >= kFirstFfin ? target : INT_MAX,
                      ffinSources + static_cast<int64_t>(i) * kFfinSources);
        if (i % 64 == 63 || i == kFirstFfin - 1)
            progress.ffin.store(i + 1, std::memory_order_release);
    }
    startUpTimes.ffinSampling = Since(phase);
    phase = Clock::now();

    // 7. Bias deviates.
    for (int i = 0; i < kPyramidal; ++i) randSig[i] = rng.RandGauss();

    // 8. Schedule sizes, from the start-up time step (each run sizes them again for its dt).
    nM2P = kCellsPerGlomerulus;
    SizeSchedule(session->dt);
    tLOT = numerics::Matrix(kOdors, kGlomeruli);
    mTo = numerics::IMatrix(kMitral, nM2P);

    // 9. Mitral projections onto pyramidal cells and FFINs (repeats allowed).
    {
        double* u = numerics::Vector(nM2P);
        for (int m = 0; m < kMitral; ++m) {
            rng.RandxFill(u, nM2P);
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
        rng.RandxFill(tLOT[o], kGlomeruli);
        for (int g = 0; g < kGlomeruli; ++g) tLOT[o][g] = (tLOT[o][g] * 0.2) / 0.1;
    }

    // 11. "infected": every cell (u < 1 always), but the draws advance the sequence.
    {
        double* u = numerics::Vector(kPyramidal);
        rng.RandxFill(u, kPyramidal);
        for (int i = 0; i < kPyramidal; ++i) infected[i] = u[i] < 1.0;
        numerics::FreeVector(u);
    }

    // 5 (done by the helper) and 6. Report.
    startUpTimes.otherDraws = Since(phase);
    phase = Clock::now();
    rowFiller.join();
    startUpTimes.waitForRows = Since(phase);
    wiringOverflow = helper.rows.overflow;
    packedRows_ = helper.packed.base;
    packedBytes_ = helper.packed.bytes;
    Unmap(helper.chunks);
    Unmap(pyrMapping);
    Unmap(ffinMapping);
    numerics::FreeLVector(helper.rows.fill);
    numerics::FreeLVector(helper.rows.first);
    numerics::FreeLVector(helper.rows.last);
    session->WriteLine("numExFbcon", helper.fbToFb);
    if (wiringOverflow) session->WriteText("connection overFlow");

    // 12. Tables that need more than the default room.
    if (shell::PlotSink* plots = session->plots) {
        plots->SetUpTable(kTraces, 0, kTraceTableSize);
        plots->SetUpTable(kRaster, 0, kRasterTableSize);
        plots->SetUpTable(kPyramidalMap, 0, kMapTableSize);
        plots->SetUpTable(kMitralRaster, 1, kMapTableSize);
    }

    team_->EndIdleSample();
    startUpTimes.total = Since(start);
}

Network::Network(long seed)
    : rng(seed), step_(MakeStep()), sched_(MakeSched()), team_(new team::Team(WorkerStep, this)) {}

Network::~Network() {
    delete team_;  // the workers end first: they read the arrays below
    FreeStep(step_);
    FreeSched(sched_);
    if (cellBlock_) {
        munmap(cellBlock_, kArrayBytes * kStepArrays);
        close(cellFile_);
    } else {
        for (double* a : {V, tSLS, gEx, gMit, gInFF, gInFB}) std::free(a);
    }
    for (double* a : {iBias, r}) std::free(a);
    if (randSig) numerics::FreeVector(randSig);
    std::free(goesTo);  // a row-pointer block: the rows live in packedRows_
    if (nConnect) numerics::FreeLVector(nConnect);
    if (nPyrTargets) numerics::FreeLVector(nPyrTargets);
    if (infected) numerics::FreeBVector(infected);
    if (hist) numerics::FreeVector(hist);
    if (tLOT) numerics::FreeMatrix(tLOT, kOdors);
    if (mTo) numerics::FreeIMatrix(mTo, kMitral);
    if (packedRows_) munmap(packedRows_, packedBytes_);
}

}  // namespace model
