/*
 * Turns a finished trial and the settings of its run into named columns, which go out as
 * tab-separated text or, together with the cells' activity, into a trial recorder. TrialRecords
 * sets its Hooks between session and network: BeforePlot begins a trial's record, the tap's
 * callbacks fill it while the trial runs, and AfterPlot ends it. The callbacks find the recorder
 * through the address of record_, so the recorder can be exchanged between trials.
 * network_.recorder is the switch: while it is null, trials run unrecorded. Start or StartTo comes
 * before the run; after StartTo, Finish completes the file.
 */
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

std::string Text(const shell::RecordValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) {
        char buf[32];
        // The shortest text of a double has at most 24 characters, as -1.7976931348623157e+308
        // does, so 32 suffice and the error code is not looked at. to_chars writes no terminating
        // null; the text ends at result.ptr.
        const auto result = std::to_chars(buf, buf + sizeof buf, *d);  // no locale mark
        return std::string(buf, result.ptr);
    }
    // What is neither integer nor double must be text: std::get throws std::bad_variant_access for
    // another alternative, so a type added to RecordValue needs a branch above.
    return std::get<std::string>(value);
}

// The tab is placed by whether the line has text yet, so the first column must not be empty. Both
// lists meet this: they begin with the numbers trial and seed.
std::string Join(const Columns& columns, bool names) {
    std::string line;
    for (const auto& [name, value] : columns) {
        if (!line.empty()) line += '\t';
        line += names ? name : Text(value);
    }
    return line;
}

}  // namespace

// These names are paired by position with the values in TrialColumns, so a new column goes to the
// same place in both lists.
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

Columns TrialColumns(const model::Network& net, const shell::Session& session, double wallSeconds) {
    const model::TrialCounts& n = net.trialCounts;
    // The loop below runs over the names, so this array must hold at least as many values.
    // Fractions become percentages here: a pGlom of 0.2 is given as 20.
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

// Parameter slots with an empty name are left out, so the set of columns depends on what the model
// has declared. A header and its rows line up as long as the declared names stay the same between
// the calls.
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

// Builds complete columns and keeps just their names, so the header has the order of TsvRow by
// construction. The wall time of 0 is a filler that is not printed.
std::string TsvHeader(model::Network& net, const shell::Session& s) {
    return Join(TrialColumns(net, s, 0), true) + "\t" + Join(RunColumns(net, s), true) + "\n";
}

// The settings are read again for each row, so a parameter changed between two trials shows in the
// later row.
std::string TsvRow(model::Network& net, const shell::Session& s, double wallSeconds) {
    return Join(TrialColumns(net, s, wallSeconds), false) + "\t" + Join(RunColumns(net, s), false) +
           "\n";
}

// ---- the trial record ----
namespace {

// The model's cells as the record names them.
const std::vector<shell::RecordPopulation> kNetwork = {
    {"pyramidal", 0, model::kPyramidal - 1},
    {"fbin", model::kFirstFbin, model::kFirstFfin - 1},
    {"ffin", model::kFirstFfin, model::kCells - 1},
};
const std::vector<shell::RecordPopulation> kInput = {{"mitral", 0, model::kMitral - 1}};

// The tap's context is the owner of the recorder it writes into.
shell::TrialRecorder& Into(void* context) {
    // The context points to the unique_ptr, not to the recorder, so the tap stays valid when
    // EndTrial swaps record_. It must not be null when a callback runs, which is why Open creates
    // the recorder before it installs the tap.
    return **static_cast<std::unique_ptr<shell::TrialRecorder>*>(context);
}
void MitralDelivered(void* c, const int* cells, int n, double t) { Into(c).AddInput(cells, n, t); }
void Fired(void* c, const int* cells, int n, double t) { Into(c).AddSpikes(cells, n, t); }
void AfterStep(void* c, const double* v) { Into(c).AddPotentials(v); }

}  // namespace

bool OpenTrialRecord(shell::TrialRecorder* r, const std::string& path, shell::RecordFormat format,
                     std::string* error) {
    return r->Open(path, format, kNetwork, kInput, error);
}

// The network's hooks with each trial timed and recorded.
class TrialRecords::Hooks : public shell::ForwardingModel {
  public:
    Hooks(model::Network& network, TrialRecords& records)
        : ForwardingModel(network), records_(records) {}
    // The clock starts before the network's own preparation, so the wall time includes it. Once
    // error_ is set, no further trial is begun in the record.
    void BeforePlot(shell::Session& s) override {
        trialStart_ = std::chrono::steady_clock::now();
        Inner().BeforePlot(s);
        if (!records_.error_.empty()) return;
        try {
            records_.BeginTrial();
        } catch (const std::bad_alloc&) {
            // Detached at once, so that the steps of this trial do not write into a record that
            // was only half begun.
            records_.network_.recorder = nullptr;
            records_.Failed("out of memory to begin a trial's record");
        }
    }
    void AfterPlot(shell::Session& s) override {
        Inner().AfterPlot(s);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - trialStart_).count();
        // Asked before anything is stored: a cut trial is discarded from the recorder, and the
        // return skips both EndTrial and afterTrial_.
        if (records_.cut_ && records_.cut_()) {
            if (records_.record_) records_.record_->CutTrial();
            return;
        }
        if (records_.error_.empty()) {
            std::string why;
            bool ended = false;
            try {
                ended = records_.EndTrial(wall, &why);
            } catch (const std::bad_alloc&) { why = "out of memory to store a trial"; }
            // A refused trial and an exhausted memory both arrive here with their reason in why.
            // The failure does not stop afterTrial_ below, which follows every uncut trial,
            // recorded or not.
            if (!ended) records_.Failed(why);
        }
        if (records_.afterTrial_) records_.afterTrial_(wall);
    }

  private:
    TrialRecords& records_;
    std::chrono::steady_clock::time_point trialStart_;
};

// The hooks and the tap take the addresses of this object and of record_, which is still empty
// here; neither is used before a run. Copying is deleted because those addresses would go on
// pointing to the old object.
TrialRecords::TrialRecords(model::Network& network, shell::Session& session,
                           std::function<void(double)> afterTrial, std::function<bool()> cut)
    : network_(network),
      session_(session),
      afterTrial_(std::move(afterTrial)),
      cut_(std::move(cut)),
      hooks_(std::make_unique<Hooks>(network, *this)),
      tap_{MitralDelivered, Fired, AfterStep, &record_} {
    session_.model = hooks_.get();
}

// Each pointer is put back only if it is still this object's, so one that was set to something
// else since stays as it is. The session gets the bare network as its model.
TrialRecords::~TrialRecords() {
    if (network_.recorder == &tap_) network_.recorder = nullptr;
    if (session_.model == hooks_.get()) session_.model = &network_;
}

// An existing recorder is opened again instead of being replaced. The tap is installed after the
// opening succeeded; on failure network_.recorder keeps its former value, and the caller decides
// about it.
bool TrialRecords::Open(const std::string& path, shell::RecordFormat format, std::string* error) {
    if (!record_) record_ = std::make_unique<shell::TrialRecorder>();
    if (!OpenTrialRecord(record_.get(), path, format, error)) return false;
    network_.recorder = &tap_;
    return true;
}

bool TrialRecords::Start(Keep keep, const std::vector<int>& extraCells, std::string* error) {
    keep_ = keep;
    extraTraced_.assign(extraCells.begin(), extraCells.end());
    return Open("", shell::RecordFormat::kTrials, error);
}

bool TrialRecords::StartTo(const std::string& path, shell::RecordFormat format, long trials,
                           const std::vector<int>& extraCells, std::string* error) {
    keep_ = Keep::kEveryTrial;
    extraTraced_.assign(extraCells.begin(), extraCells.end());
    if (!Open(path, format, error)) return false;
    // The width comes from the planned count: 250 trials give 3 digits.
    record_->SetTrialDigits(static_cast<int>(std::to_string(trials).size()));
    return true;
}

void TrialRecords::BeginTrial() {
    if (!record_) return;
    // In this mode each trial needs a fresh record, since the recorder at hand may still hold an
    // older trial. The last good trial is in lastTrial_ and is not affected if the opening fails.
    if (keep_ == Keep::kLastTrial && !Open("", shell::RecordFormat::kTrials, nullptr)) {
        network_.recorder = nullptr;  // no memory for a record: the trial runs unrecorded
        return;
    }
    network_.recorder = &tap_;
    // The cells the membrane-potential plot shows (0 to 3 and "PyrPlot"), then the extra ones.
    std::vector<int32_t> cells = {0, 1, 2, 3, network_.iPlot};
    cells.insert(cells.end(), extraTraced_.begin(), extraTraced_.end());
    // std::unique drops only neighbours that are equal, so the sort must come first. With iPlot 2
    // and extra cells 7 and 2, the list 0 1 2 3 2 7 2 becomes 0 1 2 3 7.
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    record_->BeginTrial(session_.plotCount, session_.runTime, cells);
}

bool TrialRecords::EndTrial(double wallSeconds, std::string* error) {
    // A trial that ran unrecorded counts as success, so it does not report a failure a second
    // time.
    if (!record_ || !network_.recorder) return true;
    if (!record_->EndTrial(TrialColumns(network_, session_, wallSeconds), session_.runTime, error))
        return false;
    if (keep_ == Keep::kLastTrial) {
        // The settings the trial ran with, then it becomes the last trial; the next trial's
        // record is opened afresh in the recorder the one before used.
        WriteRunAttributes(record_.get());
        // After trial N the swap puts its recorder in lastTrial_ and brings back the one of trial
        // N-1 for reuse. After the first trial nothing comes back, and a new recorder is made
        // because the tap dereferences record_.
        std::swap(record_, lastTrial_);
        if (!record_) record_ = std::make_unique<shell::TrialRecorder>();
    } else if (!runAttributesWritten_) {
        // The settings the run started with, those of the TSV's first row.
        WriteRunAttributes(record_.get());
        runAttributesWritten_ = true;
    }
    return true;
}

void TrialRecords::WriteRunAttributes(shell::TrialRecorder* r) const {
    for (const auto& [name, value] : RunColumns(network_, session_))
        r->SetRunAttribute(name, value);
}

// Running out of memory for the record ends the record, never the run: the trials go on
// unrecorded and the reason is kept for the end of the run. The desktop program's record
// of the last trial only misses the trial that failed.
void TrialRecords::Failed(const std::string& why) {
    if (keep_ == Keep::kEveryTrial)
        error_ = why;
    else
        network_.recorder = nullptr;  // until the next trial's record is begun
}

bool TrialRecords::HaveTrial() const {
    return keep_ == Keep::kLastTrial ? lastTrial_ != nullptr : record_ != nullptr;
}

// lastTrial_ is filled only under kLastTrial, so under kEveryTrial this reports that no trial has
// ended.
bool TrialRecords::Image(std::string* bytes, std::string* error) const {
    if (!lastTrial_) {
        *error = "no trial has ended yet";
        return false;
    }
    return lastTrial_->FileImage(bytes, error);
}

bool TrialRecords::Finish(std::string* error) {
    if (!record_) return true;
    if (!error_.empty()) {
        // This call may write its own message into *error, so the failure kept from the run is
        // assigned after it and is the one reported.
        record_->Finish(error);  // drops the scratch file
        *error = error_;
        return false;
    }
    if (!runAttributesWritten_) WriteRunAttributes(record_.get());  // no trial ended
    return record_->Finish(error);
}

// A separator is only remembered and is written when the next letter or digit comes, so none
// appears at either end: "Rate (Hz)" gives "rate-hz". The test goes byte by byte on ASCII ranges,
// whatever the locale; bytes of accented letters count as separators, and a title without ASCII
// letters or digits gives an empty name.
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
