// Trial records: the spikes, the delivered input spikes and chosen membrane potential
// traces of each trial of a run, kept in an HDF5 file built in memory; its bytes are
// written in one piece through the checked, atomic file path when the run ends.
//
// Layout (k from 1):
//   /                 attributes: the run's settings (one attribute per setting)
//   /trial_<k>        attributes: the trial's results (trial number, odor, counts, ...)
//   /trial_<k>/spikes/cell, time     every spike of the network: int32 cell, float64 s,
//                                    sorted by time, then cell
//   /trial_<k>/input/cell, time      every input spike delivered, sorted alike
//   /trial_<k>/v/cell                int32: the cells whose potential is traced
//   /trial_<k>/v/trace               float64 cells x steps: the potential after each step, mV
// Nothing here knows what the cells are: the caller feeds the events step by step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace shell {

using RecordValue = std::variant<int64_t, double, std::string>;

class TrialRecorder {
  public:
    TrialRecorder();
    ~TrialRecorder();
    TrialRecorder(const TrialRecorder&) = delete;
    TrialRecorder& operator=(const TrialRecorder&) = delete;

    // Starts a new, empty file in memory (closing one made before); false with a message
    // (when error is not null) when the HDF5 library refuses.
    bool Open(std::string* error);
    // A run setting, as a root attribute (any time before FileImage).
    void SetRunAttribute(const std::string& name, const RecordValue& value);

    // A new trial, whose membrane potentials are traced for these cells.
    void BeginTrial(const std::vector<int32_t>& tracedCells);
    // This step's spikes, cells in increasing order, at time t (s) of the trial.
    void AddSpikes(const int* cells, int n, double t) {
        for (int k = 0; k < n; ++k) {
            spikeCell_.push_back(cells[k]);
            spikeTime_.push_back(t);
        }
    }
    // This step's delivered input spikes, in any order (kept sorted by cell).
    void AddInput(const int* cells, int n, double t);
    // The potentials after the step: the traced cells' entries of v.
    void AddPotentials(const double* v) {
        for (int32_t c : traced_) trace_.push_back(v[c]);
    }
    // Writes the trial's group with its result attributes and frees the trial's events.
    bool EndTrial(const std::vector<std::pair<std::string, RecordValue>>& attributes,
                  std::string* error);

    // The bytes of the whole file, for the atomic file path; false with a message.
    bool FileImage(std::string* bytes, std::string* error);

    int64_t trials() const { return trials_; }

  private:
    int64_t file_ = -1;  // hid_t of the in-memory file
    int64_t trials_ = 0;
    std::vector<int32_t> traced_;
    std::vector<int32_t> spikeCell_, inputCell_;
    std::vector<double> spikeTime_, inputTime_;
    std::vector<double> trace_;  // steps x traced cells, as the steps come
};

}  // namespace shell
