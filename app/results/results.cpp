#include "app/results/results.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <memory>
#include <new>

#include "model/piriform.h"
#include "numerics/random.h"
#include "piriform_version.h"
#include "shell/base/atomic_file.h"
#include "shell/base/pstring.h"
#include "shell/plot/frame.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"

namespace batch {

namespace {
model::Network* network = nullptr;  // the network whose trials are recorded (HookTrialRecords)
}  // namespace
namespace {

std::string Text(const shell::RecordValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) {
        char buf[32];
        const auto result = std::to_chars(buf, buf + sizeof buf, *d);  // no locale mark
        return std::string(buf, result.ptr);
    }
    return std::get<std::string>(value);
}

std::string Join(const Columns& columns, bool names) {
    std::string line;
    for (const auto& [name, value] : columns) {
        if (!line.empty()) line += '\t';
        line += names ? name : Text(value);
    }
    return line;
}

}  // namespace

std::vector<std::string> TrialColumnNames() {
    return {"trial",
            "odor",
            "active_glomeruli_pct",
            "responding_pyramidal_pct",
            "pyramidal_spikes",
            "fbin_spikes",
            "ffin_spikes",
            "mitral_spikes",
            "wall_s"};
}

Columns TrialColumns(double wallSeconds) {
    return TrialColumns(*network, shell::AppSession(), wallSeconds);
}

Columns TrialColumns(const model::Network& net, const shell::Session& session, double wallSeconds) {
    const model::TrialCounts& n = net.trialCounts;
    const shell::RecordValue values[] = {
        int64_t{session.plotCount},
        int64_t{net.trialOdor},
        net.pGlom * 100,
        net.respondingFraction * 100,
        n.pyramidalSpikes,
        n.fbinSpikes,
        n.ffinSpikes,
        n.mitralDelivered,
        wallSeconds,
    };
    const std::vector<std::string> names = TrialColumnNames();
    Columns columns;
    for (size_t i = 0; i < names.size(); ++i) columns.emplace_back(names[i], values[i]);
    return columns;
}

Columns RunColumns() { return RunColumns(*network, shell::AppSession()); }

Columns RunColumns(model::Network& net, const shell::Session& s) {
    Columns columns = {{"seed", int64_t{net.rng.SeedUsed()}}};
    for (int i = 0; i < shell::kParameterCount; ++i)
        if (s.parameterName[i][0] != 0)
            columns.emplace_back(ParameterColumn(shell::PToString(s.parameterName[i])),
                                 s.parameter[i]);
    for (int k = 1; k <= shell::kModelButtons; ++k)
        columns.emplace_back("button" + std::to_string(k), int64_t{s.button[k]});
    columns.emplace_back("dt", s.dt);
    columns.emplace_back("duration", s.duration);
    columns.emplace_back("dtplot", s.dtPlot);
    columns.emplace_back("threads", int64_t{net.ThreadCount()});
    columns.emplace_back("version", std::string(PIRIFORM_VERSION));
    return columns;
}

std::string ParameterColumn(const std::string& name) { return "param_" + name; }

std::string TsvHeader() {
    return Join(TrialColumns(0), true) + "\t" + Join(RunColumns(), true) + "\n";
}

std::string TsvRow(double wallSeconds) {
    return Join(TrialColumns(wallSeconds), false) + "\t" + Join(RunColumns(), false) + "\n";
}

// ---- the trial record ----
namespace {

Keep keeping = Keep::kEveryTrial;
shell::TrialRecorder* record = nullptr;     // where the tap writes
shell::TrialRecorder* lastTrial = nullptr;  // kLastTrial: the last trial that ended
std::vector<int32_t> extraTraced;
bool runAttributesWritten = false;

void MitralDelivered(void*, const int* cells, int n, double t) { record->AddInput(cells, n, t); }
void Fired(void*, const int* cells, int n, double t) { record->AddSpikes(cells, n, t); }
void AfterStep(void*, const double* v) { record->AddPotentials(v); }

const model::StepRecorder tap = {MitralDelivered, Fired, AfterStep};

// The model's cells as the record names them.
const std::vector<shell::RecordPopulation> kNetwork = {
    {"pyramidal", 0, model::kPyramidal - 1},
    {"fbin", model::kFirstFbin, model::kFirstFfin - 1},
    {"ffin", model::kFirstFfin, model::kCells - 1},
};
const std::vector<shell::RecordPopulation> kInput = {{"mitral", 0, model::kMitral - 1}};

void WriteRunAttributes(shell::TrialRecorder* r) {
    for (const auto& [name, value] : RunColumns()) r->SetRunAttribute(name, value);
}

}  // namespace

bool OpenTrialRecord(shell::TrialRecorder* r, const std::string& path, shell::RecordFormat format,
                     std::string* error) {
    return r->Open(path, format, kNetwork, kInput, error);
}

bool StartRecording(Keep keep, const std::vector<int>& extraCells, std::string* error) {
    model::Network* net = network;
    keeping = keep;
    extraTraced.assign(extraCells.begin(), extraCells.end());
    record = new shell::TrialRecorder();  // lives until the process ends
    if (!OpenTrialRecord(record, "", shell::RecordFormat::kTrials, error)) return false;
    net->recorder = &tap;
    return true;
}

bool StartRecordingTo(const std::string& path, shell::RecordFormat format, long trials,
                      const std::vector<int>& extraCells, std::string* error) {
    model::Network* net = network;
    keeping = Keep::kEveryTrial;
    extraTraced.assign(extraCells.begin(), extraCells.end());
    record = new shell::TrialRecorder();  // lives until the process ends
    if (!OpenTrialRecord(record, path, format, error)) return false;
    record->SetTrialDigits(static_cast<int>(std::to_string(trials).size()));
    net->recorder = &tap;
    return true;
}

void BeginTrialRecord() {
    model::Network* net = network;
    if (!record) return;
    if (keeping == Keep::kLastTrial &&
        !OpenTrialRecord(record, "", shell::RecordFormat::kTrials, nullptr)) {
        net->recorder = nullptr;  // no memory for a record: the trial runs unrecorded
        return;
    }
    net->recorder = &tap;
    // The cells the membrane-potential plot shows (0 to 3 and "PyrPlot"), then the extra ones.
    std::vector<int32_t> cells = {0, 1, 2, 3, net->iPlot};
    cells.insert(cells.end(), extraTraced.begin(), extraTraced.end());
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    record->BeginTrial(shell::plotCount, shell::runTime, cells);
}

bool EndTrialRecord(double wallSeconds, std::string* error) {
    model::Network* net = network;
    if (!record || !net->recorder) return true;
    if (!record->EndTrial(TrialColumns(wallSeconds), shell::runTime, error)) return false;
    if (keeping == Keep::kLastTrial) {
        // The settings the trial ran with, then it becomes the last trial.
        WriteRunAttributes(record);
        std::swap(record, lastTrial);
        if (!record) record = new shell::TrialRecorder();
    } else if (!runAttributesWritten) {
        // The settings the run started with, those of the TSV's first row.
        WriteRunAttributes(record);
        runAttributesWritten = true;
    }
    return true;
}

namespace {

void (*trialDone)(double) = nullptr;
bool (*trialCut)() = nullptr;
std::string recordError;

// Running out of memory for the record ends the record, never the run: the trials go on
// unrecorded and the reason is kept for the end of the run. The desktop program's record
// of the last trial only misses the trial that failed.
void RecordFailed(const std::string& why) {
    if (keeping == Keep::kEveryTrial) {
        recordError = why;
    } else if (network != nullptr) {
        network->recorder = nullptr;  // until the next trial's record is begun
    }
}

// The network's hooks with each trial timed and recorded.
class RecordedModel : public shell::ForwardingModel {
  public:
    using ForwardingModel::ForwardingModel;
    void BeforePlot(shell::Session& s) override {
        trialStart_ = std::chrono::steady_clock::now();
        Inner().BeforePlot(s);
        if (!recordError.empty()) return;
        try {
            BeginTrialRecord();
        } catch (const std::bad_alloc&) {
            network->recorder = nullptr;
            RecordFailed("out of memory to begin a trial's record");
        }
    }
    void AfterPlot(shell::Session& s) override {
        Inner().AfterPlot(s);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - trialStart_).count();
        if (trialCut && trialCut()) {
            if (record) record->CutTrial();
            return;
        }
        if (recordError.empty()) {
            std::string why;
            bool ended = false;
            try {
                ended = EndTrialRecord(wall, &why);
            } catch (const std::bad_alloc&) { why = "out of memory to store a trial"; }
            if (!ended) RecordFailed(why);
        }
        if (trialDone) trialDone(wall);
    }

  private:
    std::chrono::steady_clock::time_point trialStart_;
};
std::unique_ptr<RecordedModel> recorded;  // registered by HookTrialRecords

}  // namespace

void HookTrialRecords(model::Network& net, void (*afterTrial)(double wallSeconds), bool (*cut)()) {
    network = &net;
    trialDone = afterTrial;
    trialCut = cut;
    recorded = std::make_unique<RecordedModel>(net);
    shell::RegisterModel(*recorded);
}

const std::string& RecordError() { return recordError; }

int64_t RecordedTrials() { return record ? record->trials() : 0; }

bool HaveTrialRecord() {
    return keeping == Keep::kLastTrial ? lastTrial != nullptr : record != nullptr;
}

bool RecordImage(std::string* bytes, std::string* error) {
    if (!lastTrial) {
        *error = "no trial has ended yet";
        return false;
    }
    return lastTrial->FileImage(bytes, error);
}

bool FinishRecording(std::string* error) {
    if (!record) return true;
    if (!recordError.empty()) {
        *error = recordError;
        record->Finish(error);  // drops the scratch file
        *error = recordError;
        return false;
    }
    if (!runAttributesWritten) WriteRunAttributes(record);  // no trial ended
    return record->Finish(error);
}

std::string KebabCase(const std::string& title) {
    std::string name;
    bool dash = false;
    for (const char ch : title) {
        const unsigned char u = static_cast<unsigned char>(ch);
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            if (dash && !name.empty()) name += '-';
            name += ch;
            dash = false;
        } else if (u >= 'A' && u <= 'Z') {
            if (dash && !name.empty()) name += '-';
            name += static_cast<char>(u - 'A' + 'a');
            dash = false;
        } else {
            dash = true;
        }
    }
    return name;
}

}  // namespace batch
