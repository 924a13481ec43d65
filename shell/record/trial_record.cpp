// Trial records in HDF5, built in memory with the core driver.
#include "shell/record/trial_record.h"

#include <hdf5.h>

#include <algorithm>

namespace shell {
namespace {

// HDF5 handles closed at the end of their scope.
struct Handle {
    hid_t id;
    herr_t (*close)(hid_t);
    ~Handle() {
        if (id >= 0) close(id);
    }
};

bool WriteAttribute(hid_t on, const std::string& name, const RecordValue& value) {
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
    // Text as a variable-length UTF-8 string: h5py reads it as str.
    Handle type{H5Tcopy(H5T_C_S1), H5Tclose};
    H5Tset_size(type.id, H5T_VARIABLE);
    H5Tset_cset(type.id, H5T_CSET_UTF8);
    Handle a{H5Acreate2(on, name.c_str(), type.id, space.id, H5P_DEFAULT, H5P_DEFAULT), H5Aclose};
    const char* text = std::get<std::string>(value).c_str();
    return a.id >= 0 && H5Awrite(a.id, type.id, &text) >= 0;
}

bool WriteDataset(hid_t group, const char* name, hid_t fileType, hid_t memType, int rank,
                  const hsize_t* dims, const void* data) {
    Handle space{H5Screate_simple(rank, dims, nullptr), H5Sclose};
    Handle set{H5Dcreate2(group, name, fileType, space.id, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
               H5Dclose};
    if (set.id < 0) return false;
    hsize_t count = 1;
    for (int k = 0; k < rank; ++k) count *= dims[k];
    return count == 0 || H5Dwrite(set.id, memType, H5S_ALL, H5S_ALL, H5P_DEFAULT, data) >= 0;
}

bool WriteEvents(hid_t trial, const char* name, const std::vector<int32_t>& cells,
                 const std::vector<double>& times) {
    Handle group{H5Gcreate2(trial, name, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose};
    const hsize_t n = cells.size();
    return group.id >= 0 &&
           WriteDataset(group.id, "cell", H5T_STD_I32LE, H5T_NATIVE_INT32, 1, &n, cells.data()) &&
           WriteDataset(group.id, "time", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, 1, &n, times.data());
}

}  // namespace

TrialRecorder::TrialRecorder() = default;

TrialRecorder::~TrialRecorder() {
    if (file_ >= 0) H5Fclose(file_);
}

bool TrialRecorder::Open(std::string* error) {
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);  // failures are reported by our messages
    if (file_ >= 0) H5Fclose(file_);
    file_ = -1;
    trials_ = 0;
    Handle access{H5Pcreate(H5P_FILE_ACCESS), H5Pclose};
    // In memory only (no backing file): the bytes go out through the atomic file path.
    if (access.id < 0 || H5Pset_fapl_core(access.id, 4 << 20, false) < 0) {
        if (error) *error = "the HDF5 library cannot make a file in memory";
        return false;
    }
    // Files in memory are still known by name: each gets its own, as two open files
    // cannot share one.
    static int64_t made = 0;
    const std::string name = "trial-record-" + std::to_string(++made) + ".h5";
    file_ = H5Fcreate(name.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access.id);
    if (file_ < 0) {
        if (error) *error = "the HDF5 library cannot make a file in memory";
        return false;
    }
    return true;
}

void TrialRecorder::SetRunAttribute(const std::string& name, const RecordValue& value) {
    if (file_ >= 0) WriteAttribute(file_, name, value);
}

void TrialRecorder::BeginTrial(const std::vector<int32_t>& tracedCells) {
    traced_ = tracedCells;
    spikeCell_.clear();
    spikeTime_.clear();
    inputCell_.clear();
    inputTime_.clear();
    trace_.clear();
}

void TrialRecorder::AddInput(const int* cells, int n, double t) {
    const size_t first = inputCell_.size();
    inputCell_.insert(inputCell_.end(), cells, cells + n);
    inputTime_.insert(inputTime_.end(), static_cast<size_t>(n), t);
    std::sort(inputCell_.begin() + static_cast<std::ptrdiff_t>(first), inputCell_.end());
}

bool TrialRecorder::EndTrial(const std::vector<std::pair<std::string, RecordValue>>& attributes,
                             std::string* error) {
    ++trials_;
    const std::string name = "trial_" + std::to_string(trials_);
    Handle trial{H5Gcreate2(file_, name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose};
    bool ok = trial.id >= 0 && WriteEvents(trial.id, "spikes", spikeCell_, spikeTime_) &&
              WriteEvents(trial.id, "input", inputCell_, inputTime_);
    if (ok) {
        // The traces arrive step by step; the file holds one row per cell.
        const size_t cells = traced_.size();
        const size_t steps = cells ? trace_.size() / cells : 0;
        std::vector<double> rows(cells * steps);
        for (size_t s = 0; s < steps; ++s)
            for (size_t c = 0; c < cells; ++c) rows[c * steps + s] = trace_[s * cells + c];
        Handle v{H5Gcreate2(trial.id, "v", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose};
        const hsize_t n = cells, dims[2] = {cells, steps};
        ok = v.id >= 0 &&
             WriteDataset(v.id, "cell", H5T_STD_I32LE, H5T_NATIVE_INT32, 1, &n, traced_.data()) &&
             WriteDataset(v.id, "trace", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, 2, dims, rows.data());
    }
    for (const auto& [key, value] : attributes) ok = ok && WriteAttribute(trial.id, key, value);
    BeginTrial(traced_);  // the trial's events are in the file now
    if (!ok) *error = "the HDF5 library cannot store " + name + " (out of memory?)";
    return ok;
}

bool TrialRecorder::FileImage(std::string* bytes, std::string* error) {
    if (file_ < 0 || H5Fflush(file_, H5F_SCOPE_GLOBAL) < 0) {
        *error = "the HDF5 record cannot be finished";
        return false;
    }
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
}

}  // namespace shell
