// Trial records in HDF5, streamed: chunked, growing datasets filled from small buffers.
#include "shell/record/trial_record.h"

#include <hdf5.h>

#include <algorithm>
#include <cstdio>
#include <new>

namespace shell {
namespace {

// Events per chunk of a cell or time dataset (256 KB of times).
constexpr hsize_t kEventChunk = 32768;
// Bytes of traced potentials waiting for the file: the steps of one chunk row.
constexpr size_t kTraceBuffer = 4 << 20;
// The largest trace chunk, in values (1 MB of doubles).
constexpr hsize_t kTraceChunkValues = 131072;
// The chunk cache of each dataset: chunks are written once, whole, so a small one serves.
constexpr size_t kChunkCacheBytes = 1 << 20;
// deflate level: most of the gain of the higher levels at a fraction of their time.
constexpr unsigned kDeflateLevel = 4;

// HDF5 handles closed at the end of their scope.
struct Handle {
    hid_t id;
    herr_t (*close)(hid_t);
    // A negative id means a call that failed or nothing to close, so a result can be wrapped
    // before it is tested.
    ~Handle() {
        if (id >= 0) close(id);
    }
};

// The caller closes the returned copy. Values of this type are written through the address of a
// char pointer, hence &text and &p in the writers below.
hid_t TextType() {
    // Text as a variable-length UTF-8 string: h5py reads it as str.
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, H5T_VARIABLE);
    H5Tset_cset(type, H5T_CSET_UTF8);
    return type;
}

// The file type follows the alternative that value holds: integer, double or text. HDF5 refuses to
// create an attribute that exists, so an old one is deleted first; writing a name again replaces
// its value, even by one of another type.
bool WriteAttribute(hid_t on, const std::string& name, const RecordValue& value) {
    if (H5Aexists(on, name.c_str()) > 0) H5Adelete(on, name.c_str());
    Handle space{H5Screate(H5S_SCALAR), H5Sclose};
    if (const auto* i = std::get_if<int64_t>(&value)) {
        Handle a{H5Acreate2(on, name.c_str(), H5T_STD_I64LE, space.id, H5P_DEFAULT, H5P_DEFAULT),
                 H5Aclose};
        return a.id >= 0 && H5Awrite(a.id, H5T_NATIVE_INT64, i) >= 0;
    }
    if (const auto* d = std::get_if<double>(&value)) {
        Handle a{H5Acreate2(on, name.c_str(), H5T_IEEE_F64LE, space.id, H5P_DEFAULT, H5P_DEFAULT),
                 H5Aclose};
        return a.id >= 0 && H5Awrite(a.id, H5T_NATIVE_DOUBLE, d) >= 0;
    }
    Handle type{TextType(), H5Tclose};
    Handle a{H5Acreate2(on, name.c_str(), type.id, space.id, H5P_DEFAULT, H5P_DEFAULT), H5Aclose};
    const char* text = std::get<std::string>(value).c_str();
    return a.id >= 0 && H5Awrite(a.id, type.id, &text) >= 0;
}

hid_t MakeGroup(hid_t in, const std::string& name) {
    return H5Gcreate2(in, name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
}

// A dataset that grows along its last dimension, in chunks, shuffled and deflated.
hid_t MakeGrowing(hid_t in, const char* name, hid_t fileType, int rank, const hsize_t* dims,
                  const hsize_t* chunk) {
    // Rank 1 grows in its only dimension; rank 2 keeps its rows fixed and grows in columns. For 3
    // traced cells, dims {3, 0} gets the limits {3, unlimited}.
    hsize_t maxDims[2] = {dims[0], H5S_UNLIMITED};
    if (rank == 1) maxDims[0] = H5S_UNLIMITED;
    Handle space{H5Screate_simple(rank, dims, maxDims), H5Sclose};
    Handle create{H5Pcreate(H5P_DATASET_CREATE), H5Pclose};
    Handle access{H5Pcreate(H5P_DATASET_ACCESS), H5Pclose};
    // Only a chunked dataset can grow or be filtered. Filters run in the order they are added, so
    // shuffle must come before deflate: it groups bytes of equal significance, which then compress
    // better.
    if (space.id < 0 || create.id < 0 || access.id < 0 ||
        H5Pset_chunk(create.id, rank, chunk) < 0 || H5Pset_shuffle(create.id) < 0 ||
        H5Pset_deflate(create.id, kDeflateLevel) < 0 ||
        H5Pset_chunk_cache(access.id, 101, kChunkCacheBytes, 1.0) < 0)
        return -1;
    return H5Dcreate2(in, name, fileType, space.id, H5P_DEFAULT, create.id, access.id);
}

// Writes a block of count (per dimension) values at offset of the last dimension,
// growing the dataset to hold it.
bool AppendBlock(hid_t set, hid_t memType, int rank, const hsize_t* count, hsize_t offset,
                 const void* data) {
    // With rank 2, count {3, 16} and offset 32, the dataset becomes 3 x 48 and the block starts at
    // {0, 32}. With rank 1 only the first entry of each array is used.
    hsize_t size[2] = {count[0], 0}, start[2] = {0, 0};
    size[rank - 1] = offset + count[rank - 1];
    start[rank - 1] = offset;
    if (H5Dset_extent(set, size) < 0) return false;
    // The file space must be fetched after the extent has changed: one fetched earlier would keep
    // the old size, and the selection would lie outside it.
    Handle file{H5Dget_space(set), H5Sclose};
    Handle memory{H5Screate_simple(rank, count, nullptr), H5Sclose};
    return file.id >= 0 && memory.id >= 0 &&
           H5Sselect_hyperslab(file.id, H5S_SELECT_SET, start, nullptr, count, nullptr) >= 0 &&
           H5Dwrite(set, memType, memory.id, file.id, H5P_DEFAULT, data) >= 0;
}

bool SetUnits(hid_t set, const char* units) {
    return WriteAttribute(set, "units", std::string(units));
}

}  // namespace

// Events of one kind (or one population) in two growing datasets: cell numbers (less
// first) and times ((offset + t) * scale), waiting in buffers of about one chunk.
struct TrialRecorder::EventStream {
    hid_t cells = -1, times = -1;
    // Both bounds are inclusive. Add tests neither, so its callers pick the cells; the defaults
    // leave cell numbers unchanged.
    int32_t first = 0, last = INT32_MAX;  // the cells that belong here
    double offset = 0, scale = 1;
    std::vector<uint64_t> cellBuffer;
    std::vector<double> timeBuffer;
    // written is the length of both datasets and so the offset of the next block; kept is the part
    // that belongs to completed trials and never exceeds written.
    hsize_t written = 0, kept = 0;

    bool Make(hid_t in, const char* cellName, hid_t cellType, const char* timeName,
              const char* units) {
        const hsize_t zero = 0, chunk = kEventChunk;
        cells = MakeGrowing(in, cellName, cellType, 1, &zero, &chunk);
        times = MakeGrowing(in, timeName, H5T_IEEE_F64LE, 1, &zero, &chunk);
        cellBuffer.reserve(kEventChunk);
        timeBuffer.reserve(kEventChunk);
        return cells >= 0 && times >= 0 && SetUnits(times, units);
    }
    // With first 80, offset 2.5 and scale 1000, cell 85 at t 0.25 is buffered as cell 5 at time
    // 2750. A cell below first would wrap to a huge unsigned number. Both buffers grow together,
    // which lets Flush use one length for the two.
    void Add(int cell, double t) {
        cellBuffer.push_back(static_cast<uint64_t>(cell - first));
        timeBuffer.push_back((offset + t) * scale);
    }
    bool Flush() {
        const hsize_t n = cellBuffer.size();
        if (n == 0) return true;
        // Both blocks go to the same offset, so entry i of cells and entry i of times describe one
        // event. The library converts the 64-bit numbers to the dataset's own type, such as the
        // 32-bit integers of a trial's cell dataset.
        const bool ok = AppendBlock(cells, H5T_NATIVE_UINT64, 1, &n, written, cellBuffer.data()) &&
                        AppendBlock(times, H5T_NATIVE_DOUBLE, 1, &n, written, timeBuffer.data());
        // The buffers are emptied even when the write failed; the caller then reports it through
        // Failed, and the resulting streamError_ stops further adding.
        written += n;
        cellBuffer.clear();
        timeBuffer.clear();
        return ok;
    }
    // One step can add many events before this is asked, so the buffer may hold more than
    // kEventChunk.
    bool Full() const { return cellBuffer.size() >= kEventChunk; }
    // The events of the trials completed so far (their end, kept).
    void Keep() { kept = written; }
    // Drops what came after the last Keep.
    void CutBack() {
        cellBuffer.clear();
        timeBuffer.clear();
        // Buffered events never reached the file, so only flushed ones need the datasets
        // shortened. If kept is 100000 and the cut trial flushed 40000 events, both datasets
        // shrink from 140000 back to 100000.
        if (written > kept && cells >= 0) {
            H5Dset_extent(cells, &kept);
            H5Dset_extent(times, &kept);
        }
        written = kept;
    }
    void Close() {
        if (cells >= 0) H5Dclose(cells);
        if (times >= 0) H5Dclose(times);
        cells = times = -1;
        cellBuffer.clear();
        timeBuffer.clear();
        written = kept = 0;
    }
};

// The traced cells' potentials: a cells x steps dataset, growing by blocks of steps. The
// file keeps them as 32-bit floats: 7 significant digits (a ten-thousandth of a microvolt
// near rest) is far below anything a potential is read for, and it makes the file of
// every cell's trace a quarter of the doubles' size once compressed, not two thirds.
struct TrialRecorder::TraceStream {
    hid_t set = -1;
    hsize_t cells = 0, blockSteps = 1;
    std::vector<double> arriving;  // steps x cells, as the steps come
    std::vector<float> rows;       // cells x steps, for the file
    hsize_t written = 0;

    bool Make(hid_t in, size_t tracedCells) {
        cells = tracedCells;
        // Steps are chosen to fill kTraceBuffer: it holds 524288 doubles, so 1000 cells give 524
        // steps. The bounds take over at the ends: 100 cells would give 5242 and get 4096, while
        // 100000 cells would give 5 and get 16, with a buffer then larger than kTraceBuffer.
        blockSteps = std::clamp<hsize_t>(
            kTraceBuffer / sizeof(double) / std::max<hsize_t>(cells, 1), 16, 4096);
        // A chunk spans a full block of steps but only as many cells as kTraceChunkValues allows:
        // 250 cells for 524 steps, 32 for 4096. The inner max keeps the upper bound at 1 when no
        // cell is traced, as a chunk dimension cannot be 0.
        const hsize_t chunkCells =
            std::clamp<hsize_t>(kTraceChunkValues / blockSteps, 1, std::max<hsize_t>(cells, 1));
        const hsize_t dims[2] = {cells, 0}, chunk[2] = {chunkCells, blockSteps};
        set = MakeGrowing(in, "trace", H5T_IEEE_F32LE, 2, dims, chunk);
        arriving.reserve(cells * blockSteps);
        return set >= 0 && SetUnits(set, "mV");
    }
    bool Flush() {
        // With no traced cells there is nothing to divide by, and the flush succeeds without
        // writing.
        const hsize_t steps = cells ? arriving.size() / cells : 0;
        if (steps == 0) return true;
        rows.resize(cells * steps);
        // Transposes the block, since steps arrive one after another but the file wants each
        // cell's steps side by side. With 2 cells and 3 steps, cell 1 at step 0 moves from
        // arriving[1] to rows[3].
        for (hsize_t s = 0; s < steps; ++s)
            for (hsize_t c = 0; c < cells; ++c)
                rows[c * steps + s] = static_cast<float>(arriving[s * cells + c]);
        const hsize_t count[2] = {cells, steps};
        const bool ok = AppendBlock(set, H5T_NATIVE_FLOAT, 2, count, written, rows.data());
        written += steps;
        arriving.clear();
        return ok;
    }
    void Close() {
        if (set >= 0) H5Dclose(set);
        set = -1;
        arriving.clear();
        written = 0;
    }
};

TrialRecorder::TrialRecorder() = default;

TrialRecorder::~TrialRecorder() { Close(); }

// Releases every handle without completing the record; only Finish commits it. Each id is reset to
// -1, so repeated calls, including the destructor's, find nothing left to close.
void TrialRecorder::Close() {
    for (auto& e : events_) e->Close();
    events_.clear();
    if (trace_) trace_->Close();
    trace_.reset();
    for (auto& [name, set] : trialColumns_) H5Dclose(set);
    trialColumns_.clear();
    if (trialsGroup_ >= 0) H5Gclose(trialsGroup_);
    trialsGroup_ = -1;
    if (trialGroup_ >= 0) H5Gclose(trialGroup_);
    trialGroup_ = -1;
    // The file goes last: HDF5 keeps a file open underneath for as long as one of its objects is
    // open.
    if (file_ >= 0) H5Fclose(file_);
    file_ = -1;
    inTrial_ = false;
}

// A buffer that cannot grow ends the record, never the run: the buffers' memory is given
// back first, so that the message can be made.
const std::string& TrialRecorder::OutOfMemory(const char* what) noexcept {
    // Swapping with an empty vector gives the capacity back, where clear() would keep it.
    for (auto& e : events_) {
        std::vector<uint64_t>().swap(e->cellBuffer);
        std::vector<double>().swap(e->timeBuffer);
    }
    if (trace_) {
        std::vector<double>().swap(trace_->arriving);
        std::vector<float>().swap(trace_->rows);
    }
    std::vector<int>().swap(inputSorted_);
    // An earlier error is kept, as in Failed. The returned reference is to streamError_ itself and
    // changes with it.
    if (streamError_.empty()) {
        try {
            streamError_ = std::string("out of memory to ") + what;
            if (!path_.empty()) streamError_ = "Can't write '" + path_ + "': " + streamError_;
        } catch (const std::bad_alloc&) {
            streamError_ = "out of memory";  // short enough to need no allocation
        }
    }
    return streamError_;
}

// Only the first failure is kept, as later ones tend to follow from it. A non-empty streamError_
// also makes the Add methods return at once and Finish refuse the record, until Open clears it.
void TrialRecorder::Failed(const std::string& what) {
    if (!streamError_.empty()) return;
    streamError_ = "the HDF5 library cannot " + what + " (out of disk space or memory?)";
    if (!path_.empty()) streamError_ = "Can't write '" + path_ + "': " + streamError_;
}

bool TrialRecorder::Open(const std::string& path, RecordFormat format,
                         const std::vector<RecordPopulation>& network,
                         const std::vector<RecordPopulation>& input, std::string* error) try {
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);  // failures are reported by our messages
    // Opening again drops a record that is still open: its handles are closed before its scratch
    // file is abandoned.
    Close();
    disk_.Abandon();
    trials_ = 0;
    streamError_.clear();
    format_ = format;
    path_ = path;
    network_ = network;
    input_ = input;
    // Each early failure leaves through here, so the library has let go of the scratch file before
    // disk_ abandons it. error may be null.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        Close();
        disk_.Abandon();
        return false;
    };
    Handle access{H5Pcreate(H5P_FILE_ACCESS), H5Pclose};
    if (access.id < 0) return fail("the HDF5 library cannot start a file");
    if (path.empty()) {
        // In memory only (no backing file): the bytes go out through the atomic file path.
        if (H5Pset_fapl_core(access.id, 4 << 20, false) < 0)
            return fail("the HDF5 library cannot make a file in memory");
        // Files in memory are still known by name: each gets its own, as two open files
        // cannot share one.
        static int64_t made = 0;
        const std::string name = "trial-record-" + std::to_string(++made) + ".h5";
        file_ = H5Fcreate(name.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access.id);
        if (file_ < 0) return fail("the HDF5 library cannot make a file in memory");
    } else {
        std::string why;
        if (!disk_.Begin(path, &why)) return fail(why);
        // HDF5 works on the scratch file; disk_ is told to commit only in Finish, once the library
        // has closed it.
        file_ = H5Fcreate(disk_.scratch().c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access.id);
        if (file_ < 0) return fail("Can't write '" + path + "': the HDF5 library cannot make it");
    }
    bool ok = true;
    if (format == RecordFormat::kTrials) {
        // In this layout the file's top level only describes the populations; the event datasets
        // are made for each trial in BeginTrial.
        Handle all{MakeGroup(file_, "populations"), H5Gclose};
        ok = all.id >= 0;
        for (const auto* list : {&network_, &input_})
            for (const RecordPopulation& p : *list) {
                Handle g{MakeGroup(all.id, p.name), H5Gclose};
                ok = ok && g.id >= 0 && WriteAttribute(g.id, "first", int64_t{p.first}) &&
                     WriteAttribute(g.id, "last", int64_t{p.last}) &&
                     WriteAttribute(g.id, "events",
                                    std::string(list == &network_ ? "spikes" : "input"));
            }
    } else {
        Handle spikes{MakeGroup(file_, "spikes"), H5Gclose};
        ok = spikes.id >= 0;
        for (const auto* list : {&network_, &input_})
            for (const RecordPopulation& p : *list) {
                Handle g{MakeGroup(spikes.id, p.name), H5Gclose};
                // Streams are added for the network populations first and the input ones after
                // them. AddSpikes and AddInput find theirs by that order, input population q being
                // at network_.size() + q.
                auto e = std::make_unique<EventStream>();
                e->first = p.first;
                e->last = p.last;
                e->scale = 1000;  // ms
                ok = ok && g.id >= 0 && WriteAttribute(g.id, "sorting", std::string("by_time")) &&
                     e->Make(g.id, "node_ids", H5T_STD_U64LE, "timestamps", "ms");
                // Moved in even when Make failed, so that Close finds whichever dataset was
                // opened.
                events_.push_back(std::move(e));
            }
        trialsGroup_ = MakeGroup(file_, "trials");
        ok = ok && trialsGroup_ >= 0;
    }
    if (!ok) return fail("the HDF5 library cannot lay out the record");
    return true;
} catch (const std::bad_alloc&) {
    // The message is made first, because OutOfMemory reaches the buffers through events_ and
    // trace_, which Close empties.
    if (error) *error = OutOfMemory("lay out the record");
    Close();
    disk_.Abandon();
    return false;
}

void TrialRecorder::SetTrialDigits(int digits) { trialDigits_ = std::max(digits, 4); }

void TrialRecorder::SetRunAttribute(const std::string& name, const RecordValue& value) try {
    // Without an open file the attribute is dropped silently; a failed write is held in
    // streamError_ and surfaces at the next EndTrial or Finish.
    if (file_ >= 0 && !WriteAttribute(file_, name, value)) Failed("store the attribute " + name);
} catch (const std::bad_alloc&) { OutOfMemory("store the run's settings"); }

void TrialRecorder::BeginTrial(int64_t number, double startTime,
                               const std::vector<int32_t>& tracedCells) try {
    // A trial still open was never ended, so it is removed rather than completed.
    if (inTrial_) CutTrial();
    inTrial_ = true;
    trialNumber_ = number;
    trialStart_ = startTime;
    traced_ = tracedCells;
    if (file_ < 0 || !streamError_.empty()) return;
    if (format_ == RecordFormat::kSonata) {
        // All trials share one time axis here: t counts from the trial's start, and Add shifts it
        // by startTime before scaling to ms. No trace stream is made in this format, so
        // AddPotentials does nothing.
        for (auto& e : events_) e->offset = startTime;
        return;
    }
    char name[64];
    // Zero-padding makes the names sort in trial order: with 4 digits, trial 7 becomes trial_0007.
    // A number wider than that is written in full.
    std::snprintf(name, sizeof name, "trial_%0*lld", trialDigits_, static_cast<long long>(number));
    trialName_ = name;
    trialGroup_ = MakeGroup(file_, trialName_);
    Handle spikes{MakeGroup(trialGroup_, "spikes"), H5Gclose};
    Handle in{MakeGroup(trialGroup_, "input"), H5Gclose};
    Handle v{MakeGroup(trialGroup_, "v"), H5Gclose};
    events_.clear();
    // Stream 0 takes the spikes and stream 1 the input; AddSpikes and AddInput rely on these
    // positions. Their default offset and scale keep times as given, in seconds.
    events_.push_back(std::make_unique<EventStream>());
    events_.push_back(std::make_unique<EventStream>());
    trace_ = std::make_unique<TraceStream>();
    const hsize_t n = traced_.size();
    Handle cellSpace{H5Screate_simple(1, &n, nullptr), H5Sclose};
    Handle cells{H5Dcreate2(v.id, "cell", H5T_STD_I32LE, cellSpace.id, H5P_DEFAULT, H5P_DEFAULT,
                            H5P_DEFAULT),
                 H5Dclose};
    // Creation calls on a failed parent give negative ids, so one test at the end catches them
    // all. With no traced cells the empty cell list is created but not written, as there is no
    // data to point to.
    const bool ok = trialGroup_ >= 0 && spikes.id >= 0 && in.id >= 0 && v.id >= 0 &&
                    events_[0]->Make(spikes.id, "cell", H5T_STD_I32LE, "time", "s") &&
                    events_[1]->Make(in.id, "cell", H5T_STD_I32LE, "time", "s") && cells.id >= 0 &&
                    (n == 0 || H5Dwrite(cells.id, H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT,
                                        traced_.data()) >= 0) &&
                    trace_->Make(v.id, traced_.size());
    if (!ok) Failed("lay out " + trialName_);
} catch (const std::bad_alloc&) { OutOfMemory("lay out a trial"); }

void TrialRecorder::AddSpikes(const int* cells, int n, double t) try {
    if (!inTrial_ || events_.empty() || !streamError_.empty()) return;
    if (format_ == RecordFormat::kTrials) {
        EventStream& e = *events_[0];
        for (int k = 0; k < n; ++k) e.Add(cells[k], t);
        if (e.Full() && !e.Flush()) Failed("store the spikes");
        return;
    }
    // The cells come in increasing order: each population's run of them in turn.
    size_t p = 0;
    // p only moves forward, so the populations must be in increasing order too. With populations 0
    // to 79 and 80 to 99, cells 5 and 85 go to the first and second stream, the latter as cell 5.
    // Cells in a gap between populations or past the last one are left out.
    for (int k = 0; k < n; ++k) {
        while (p < network_.size() && cells[k] > network_[p].last) ++p;
        if (p == network_.size()) break;
        if (cells[k] >= network_[p].first) events_[p]->Add(cells[k], t);
    }
    for (size_t q = 0; q < network_.size(); ++q)
        if (events_[q]->Full() && !events_[q]->Flush()) Failed("store the spikes");
} catch (const std::bad_alloc&) { OutOfMemory("store the spikes"); }

void TrialRecorder::AddInput(const int* cells, int n, double t) try {
    if (!inTrial_ || events_.empty() || !streamError_.empty() || n <= 0) return;
    // The member is reused so that a step seldom allocates. Sorting works on this copy, leaves the
    // caller's array alone and keeps duplicates, so a cell given twice is stored as two events.
    std::vector<int>& sorted = inputSorted_;  // one step's worth: sorted by cell
    sorted.assign(cells, cells + n);
    std::sort(sorted.begin(), sorted.end());
    if (format_ == RecordFormat::kTrials) {
        EventStream& e = *events_[1];
        for (int c : sorted) e.Add(c, t);
        if (e.Full() && !e.Flush()) Failed("store the input spikes");
        return;
    }
    // Every population scans the whole list, so unlike the network populations these may come in
    // any order.
    for (size_t q = 0; q < input_.size(); ++q) {
        EventStream& e = *events_[network_.size() + q];
        for (int c : sorted)
            if (c >= e.first && c <= e.last) e.Add(c, t);
        if (e.Full() && !e.Flush()) Failed("store the input spikes");
    }
} catch (const std::bad_alloc&) { OutOfMemory("store the input spikes"); }

void TrialRecorder::AddPotentials(const double* v) try {
    if (!inTrial_ || !trace_ || !streamError_.empty()) return;
    // v is indexed by cell number, not by position in traced_, so it must reach the highest traced
    // cell.
    for (int32_t c : traced_) trace_->arriving.push_back(v[c]);
    // With no traced cells both sides are 0 and Flush is called at every step, returning at once.
    if (trace_->arriving.size() >= trace_->cells * trace_->blockSteps && !trace_->Flush())
        Failed("store the potentials");
} catch (const std::bad_alloc&) { OutOfMemory("store the potentials"); }

bool TrialRecorder::EndTrial(const std::vector<std::pair<std::string, RecordValue>>& attributes,
                             double endTime, std::string* error) try {
    // Cleared first, so that BeginTrial or Finish will not cut this trial again. If storing it
    // fails, streamError_ makes Finish abandon the whole record instead.
    inTrial_ = false;
    if (file_ < 0) Failed("store a trial: no file is open");
    bool ok = streamError_.empty();
    // After the first failure the remaining flushes are skipped, since the trial cannot be stored
    // whole.
    for (auto& e : events_) ok = ok && e->Flush();
    if (format_ == RecordFormat::kTrials) {
        ok = ok && trace_ && trace_->Flush();
        for (const auto& [key, value] : attributes)
            ok = ok && WriteAttribute(trialGroup_, key, value);
        // Closed whether or not the writes succeeded, so the next trial starts with no handle left
        // over.
        for (auto& e : events_) e->Close();
        events_.clear();
        if (trace_) trace_->Close();
        trace_.reset();
        if (trialGroup_ >= 0) H5Gclose(trialGroup_);
        trialGroup_ = -1;
    } else if (ok) {
        // One row of the trials table: the results, then where the trial lies in time.
        auto columns = attributes;
        // These two must stay last: the units are set below on the last two columns by position.
        columns.emplace_back("start_ms", trialStart_ * 1000);
        columns.emplace_back("end_ms", endTime * 1000);
        // The first stored trial fixes the columns. Later trials are matched by position, not by
        // name, so each must pass the same attributes in the same order and with the same types.
        if (trialColumns_.empty())
            for (const auto& [key, value] : columns) {
                const hsize_t zero = 0, chunk = 1024;
                const hid_t type = std::holds_alternative<int64_t>(value)  ? H5T_STD_I64LE
                                   : std::holds_alternative<double>(value) ? H5T_IEEE_F64LE
                                                                           : -1;
                // Only a text type is made here and needs closing; the numeric types belong to the
                // library. The -1 makes the Handle skip them.
                Handle text{type < 0 ? TextType() : -1, H5Tclose};
                trialColumns_.emplace_back(
                    key, MakeGrowing(trialsGroup_, key.c_str(), type < 0 ? text.id : type, 1, &zero,
                                     &chunk));
            }
        // Only completed trials are counted in trials_, so it is also the index of the next free
        // row: a trial that was cut leaves no empty row.
        const hsize_t one = 1, row = static_cast<hsize_t>(trials_);
        for (size_t i = 0; ok && i < columns.size() && i < trialColumns_.size(); ++i) {
            const RecordValue& value = columns[i].second;
            const hid_t set = trialColumns_[i].second;
            if (const auto* a = std::get_if<int64_t>(&value)) {
                ok = AppendBlock(set, H5T_NATIVE_INT64, 1, &one, row, a);
            } else if (const auto* d = std::get_if<double>(&value)) {
                ok = AppendBlock(set, H5T_NATIVE_DOUBLE, 1, &one, row, d);
            } else {
                Handle text{TextType(), H5Tclose};
                const char* p = std::get<std::string>(value).c_str();
                ok = AppendBlock(set, text.id, 1, &one, row, &p);
            }
        }
        // From here on the trial's events count as complete, and cutting a later trial stops at
        // this point.
        for (auto& e : events_) e->Keep();
        if (ok && trials_ == 0)
            ok = SetUnits(trialColumns_[trialColumns_.size() - 2].second, "ms") &&
                 SetUnits(trialColumns_.back().second, "ms");
    }
    if (!ok) {
        Failed("store trial " + std::to_string(trialNumber_));
        if (error) *error = streamError_;
        return false;
    }
    ++trials_;
    return true;
} catch (const std::bad_alloc&) {
    const std::string& why = OutOfMemory("store a trial");
    if (error) *error = why;
    return false;
}

// Drops the trial under way; outside a trial it does nothing, so Finish can call it
// unconditionally.
void TrialRecorder::CutTrial() {
    if (!inTrial_) return;
    inTrial_ = false;
    if (format_ == RecordFormat::kTrials) {
        for (auto& e : events_) e->Close();
        events_.clear();
        if (trace_) trace_->Close();
        trace_.reset();
        if (trialGroup_ >= 0) {
            // The streams and the group are closed before the link is deleted, because HDF5 frees
            // an object's space only once nothing holds it open. trialName_ must still be the name
            // BeginTrial gave it.
            H5Gclose(trialGroup_);
            trialGroup_ = -1;
            H5Ldelete(file_, trialName_.c_str(), H5P_DEFAULT);
        }
        return;
    }
    // SONATA: the cut trial's events may be in the file already; the datasets are cut back
    // to the last complete trial's end.
    for (auto& e : events_) e->CutBack();
}

// An unfinished trial is dropped, not stored. Unlike in Open and EndTrial, error must not be null.
bool TrialRecorder::Finish(std::string* error) try {
    CutTrial();
    if (!streamError_.empty()) {
        *error = streamError_;
        Close();
        disk_.Abandon();
        return false;
    }
    // Every object is closed before the file: otherwise H5Fclose could succeed while HDF5 still
    // held the file open, and the commit would come too early.
    for (auto& e : events_) e->Close();
    events_.clear();
    for (auto& [name, set] : trialColumns_) H5Dclose(set);
    trialColumns_.clear();
    if (trialsGroup_ >= 0) H5Gclose(trialsGroup_);
    trialsGroup_ = -1;
    // Closing writes out what the library still holds, so a full disk may show up only here; the
    // result decides between commit and abandon.
    const bool closed = file_ >= 0 && H5Fclose(file_) >= 0;
    file_ = -1;
    if (!closed) {
        *error = "Can't write '" + path_ + "': the HDF5 library cannot finish it";
        disk_.Abandon();
        return false;
    }
    return disk_.Commit(error);
} catch (const std::bad_alloc&) {
    *error = OutOfMemory("finish the record");
    Close();
    disk_.Abandon();
    return false;
}

// Needs an open file, so it must come before Finish or Close. It flushes the library but not the
// streams' own buffers: events of a trial not yet ended may be absent from the image.
bool TrialRecorder::FileImage(std::string* bytes, std::string* error) try {
    if (file_ < 0 || H5Fflush(file_, H5F_SCOPE_GLOBAL) < 0) {
        *error = "the HDF5 record cannot be finished";
        return false;
    }
    // A null buffer asks only for the size; the second call must then copy exactly that many
    // bytes.
    const ssize_t size = H5Fget_file_image(file_, nullptr, 0);
    if (size < 0) {
        *error = "the HDF5 record cannot be finished";
        return false;
    }
    bytes->resize(static_cast<size_t>(size));
    if (H5Fget_file_image(file_, bytes->data(), bytes->size()) != size) {
        *error = "the HDF5 record cannot be finished";
        return false;
    }
    return true;
} catch (const std::bad_alloc&) {
    // No partial image is left to be taken for a whole one.
    bytes->clear();
    *error = OutOfMemory("copy the record");
    return false;
}

}  // namespace shell
