// What a batch run leaves behind besides the console: the TSV rows and the trial record.
// Both are made of the same columns: the trial's results, then the run's settings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/piriform.h"
#include "shell/record/trial_record.h"
#include "shell/run/session.h"

namespace batch {

using Columns = std::vector<std::pair<std::string, shell::RecordValue>>;

// The trial of network that just ended on session: trial, odor, percentages, spike counts,
// wall time; the run's settings: seed, every declared parameter (as ParameterColumn), the
// five buttons, dt, duration, dtplot, threads, version.
Columns TrialColumns(const model::Network& network, const shell::Session& session,
                     double wallSeconds);
Columns RunColumns(model::Network& network, const shell::Session& session);
// Their names, in that order (no network needed).
std::vector<std::string> TrialColumnNames();

// The column of a parameter: "param_" and its registry name (the name --param and
// --list-params use). The prefix keeps every column name unique also without regard to
// case, as SQL and R compare them: the parameter "Odor" beside the trial's "odor".
std::string ParameterColumn(const std::string& name);

// The header row and a row of the TSV (C locale, every double in its shortest text
// that reads back to the same value).
std::string TsvHeader(model::Network& network, const shell::Session& session);
std::string TsvRow(model::Network& network, const shell::Session& session, double wallSeconds);

// Opens r (at path, or in memory when path is empty) with the model's populations named
// as every trial record names them.
bool OpenTrialRecord(shell::TrialRecorder* r, const std::string& path, shell::RecordFormat format,
                     std::string* error);

// The trial records of a network's run: the model's recording tap feeds them. The batch
// runner keeps every trial of its run in a file written as the run goes (StartTo, then
// Finish); the desktop program keeps only the last trial that ended, in memory, with the
// settings it ran with (File > Export Trial Record…; Image).
//
// Made, it becomes session's model: the network's hooks with each trial timed and, once
// recording started, recorded; afterTrial (may be empty) follows every trial's record with
// the trial's wall time in seconds. When cut (may be empty) says the trial that just ended
// was cut short, it is left out of the record and afterTrial is not called. It must outlive
// the session's runs.
enum class Keep { kEveryTrial, kLastTrial };
class TrialRecords {
  public:
    TrialRecords(model::Network& network, shell::Session& session,
                 std::function<void(double wallSeconds)> afterTrial = {},
                 std::function<bool()> cut = {});
    TrialRecords(const TrialRecords&) = delete;
    TrialRecords& operator=(const TrialRecords&) = delete;
    ~TrialRecords();

    // extraCells are traced besides the cells the membrane-potential plot shows.
    bool Start(Keep keep, const std::vector<int>& extraCells, std::string* error);
    // Every trial into path (a scratch file beside it until Finish); trials: the number
    // planned (the trial groups' numbers get as many digits).
    bool StartTo(const std::string& path, shell::RecordFormat format, long trials,
                 const std::vector<int>& extraCells, std::string* error);
    bool HaveTrial() const;  // a trial has been recorded
    // The first failure of the record during the run; empty while all is well.
    const std::string& Error() const { return error_; }
    // Completes the file of StartTo with the trials that ended and puts it in place (a trial
    // cut short is left out); false with a message, the old file then untouched.
    bool Finish(std::string* error);
    bool Image(std::string* bytes, std::string* error) const;  // kLastTrial: the file's bytes

  private:
    class Hooks;
    bool Open(const std::string& path, shell::RecordFormat format, std::string* error);
    void BeginTrial();
    bool EndTrial(double wallSeconds, std::string* error);
    void Failed(const std::string& why);
    void WriteRunAttributes(shell::TrialRecorder* r) const;

    model::Network& network_;
    shell::Session& session_;
    std::function<void(double)> afterTrial_;
    std::function<bool()> cut_;
    std::unique_ptr<Hooks> hooks_;
    model::StepRecorder tap_;
    Keep keep_ = Keep::kEveryTrial;
    std::unique_ptr<shell::TrialRecorder> record_;     // where the tap writes
    std::unique_ptr<shell::TrialRecorder> lastTrial_;  // kLastTrial: the last trial that ended
    std::vector<int32_t> extraTraced_;
    bool runAttributesWritten_ = false;
    std::string error_;
};

// "Total Rate and Input" -> "total-rate-and-input": letters and digits in lower case,
// every other run of characters one dash.
std::string KebabCase(const std::string& title);

}  // namespace batch
