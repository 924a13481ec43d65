// Trial records: the spikes, the delivered input spikes and chosen membrane potential
// traces of each trial of a run, in an HDF5 file written trial by trial as the steps
// come: into a scratch file beside the target (put in place by Finish, so a run that
// fails leaves the old file whole), or in memory (FileImage, for a file saved later).
// Memory stays bounded whatever the number of trials and traced cells: events and traces
// wait in buffers of about one chunk and go out as chunks, compressed (shuffle and
// deflate), through a chunk cache of bounded size.
//
// Layout (kTrials; N, the digits of the trial number, zero-padded, at least 4, so that
// the groups sort in trial order):
//   /                 attributes: the run's settings (one attribute per setting)
//   /populations/<name>          attributes first, last (cell numbers) and events
//                                ("spikes" or "input": which datasets number its cells)
//   /trial_<N>        attributes: the trial's results (trial number, odor, counts, ...)
//   /trial_<N>/spikes/cell, time     every spike of the network: int32 cell, float64 s,
//                                    sorted by time, then cell
//   /trial_<N>/input/cell, time      every input spike delivered, sorted alike
//   /trial_<N>/v/cell                int32: the cells whose potential is traced
//   /trial_<N>/v/trace               float32 cells x steps: the potential after each step
// Every time dataset has the attribute units "s", the trace "mV".
//
// Layout (kSonata: the spike-file layout of the SONATA format):
//   /                 attributes: the run's settings
//   /spikes/<population>         one group per population (network and input alike),
//                                attribute sorting "by_time"
//   /spikes/<population>/node_ids     uint64, the cell's number within its population
//   /spikes/<population>/timestamps   float64 ms (units "ms") on the run's clock: trial k
//                                     starts where trial k - 1 ended
//   /trials/<column>                  one value per trial: the trial's results and
//                                     start_ms, end_ms on the timestamps' clock
// Traces are not written in this layout.
// Running out of memory ends the record (every call then fails with that reason), never
// the program: no allocation failure leaves these calls.
// Nothing here knows what the cells are: the caller names the populations and feeds the
// events step by step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "shell/base/atomic_file.h"

namespace shell {

using RecordValue = std::variant<int64_t, double, std::string>;

// A named range of cells, first to last.
struct RecordPopulation {
    std::string name;
    int32_t first = 0, last = 0;
};

enum class RecordFormat { kTrials, kSonata };

class TrialRecorder {
  public:
    TrialRecorder();
    ~TrialRecorder();
    TrialRecorder(const TrialRecorder&) = delete;
    TrialRecorder& operator=(const TrialRecorder&) = delete;

    // Starts a new file (dropping one begun before): beside path, or in memory when path
    // is empty. network numbers the cells of the spikes, input those of the input spikes.
    // False with a message (when error is not null).
    bool Open(const std::string& path, RecordFormat format,
              const std::vector<RecordPopulation>& network,
              const std::vector<RecordPopulation>& input, std::string* error);
    // The digits of the trial groups' numbers (at least 4); before the first trial.
    void SetTrialDigits(int digits);
    // A run setting, as a root attribute (replacing one of that name).
    void SetRunAttribute(const std::string& name, const RecordValue& value);

    // A new trial, number k, starting at startTime (s) on the run's clock, whose membrane
    // potentials are traced for these cells.
    void BeginTrial(int64_t number, double startTime, const std::vector<int32_t>& tracedCells);
    // This step's spikes, cells in increasing order, at time t (s) of the trial.
    void AddSpikes(const int* cells, int n, double t);
    // This step's delivered input spikes, in any order.
    void AddInput(const int* cells, int n, double t);
    // The potentials after the step: the traced cells' entries of v.
    void AddPotentials(const double* v);
    // Completes the trial begun with its result attributes; its end on the run's clock.
    bool EndTrial(const std::vector<std::pair<std::string, RecordValue>>& attributes,
                  double endTime, std::string* error);
    // Leaves the trial begun out of the file (a run cut in the middle of it).
    void CutTrial();

    // Completes the file on disk and puts it in place; false with a message.
    bool Finish(std::string* error);
    // The bytes of a file made in memory; false with a message.
    bool FileImage(std::string* bytes, std::string* error);

    int64_t trials() const { return trials_; }  // completed ones
    bool inTrial() const { return inTrial_; }
    // The first failure while the steps were written; empty while all is well.
    const std::string& streamError() const { return streamError_; }

    struct EventStream;  // a growing pair of cell and time datasets
    struct TraceStream;  // the growing trace of the traced cells

  private:
    void Close();
    void Failed(const std::string& what);
    const std::string& OutOfMemory(const char* what) noexcept;

    int64_t file_ = -1;  // hid_t of the open file
    RecordFormat format_ = RecordFormat::kTrials;
    AtomicFileStream disk_;
    std::string path_;  // as given; empty in memory
    int trialDigits_ = 4;
    int64_t trials_ = 0;
    bool inTrial_ = false;
    int64_t trialNumber_ = 0;
    double trialStart_ = 0;
    int64_t trialGroup_ = -1;  // hid_t (kTrials)
    std::string trialName_;
    std::vector<RecordPopulation> network_, input_;
    std::vector<int32_t> traced_;
    // kTrials: spikes, then input; kSonata: one per population, network then input.
    std::vector<std::unique_ptr<EventStream>> events_;
    std::unique_ptr<TraceStream> trace_;
    std::vector<int> inputSorted_;  // one step's input spikes, sorted by cell
    int64_t trialsGroup_ = -1;      // hid_t of /trials (kSonata)
    std::vector<std::pair<std::string, int64_t>> trialColumns_;  // name, dataset (kSonata)
    std::string streamError_;
};

}  // namespace shell
