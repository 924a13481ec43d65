// What a batch run leaves behind besides the console: the TSV rows and the trial record.
// Both are made of the same columns: the trial's results, then the run's settings.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/piriform.h"
#include "shell/record/trial_record.h"
#include "shell/run/session.h"

namespace batch {

using Columns = std::vector<std::pair<std::string, shell::RecordValue>>;

// The trial just ended: trial, odor, percentages, spike counts, wall time.
Columns TrialColumns(double wallSeconds);
// The same of a network on a session of its own (model::RunTrials); and RunColumns below.
Columns TrialColumns(const model::Network& network, const shell::Session& session,
                     double wallSeconds);
Columns RunColumns(model::Network& network, const shell::Session& session);
// Their names, in that order (no network needed).
std::vector<std::string> TrialColumnNames();
// The run's settings: seed, every declared parameter (as ParameterColumn), the five
// buttons, dt, duration, dtplot, threads, version.
Columns RunColumns();

// The column of a parameter: "param_" and its registry name (the name --param and
// --list-params use). The prefix keeps every column name unique also without regard to
// case, as SQL and R compare them: the parameter "Odor" beside the trial's "odor".
std::string ParameterColumn(const std::string& name);

// The header row and a row of the TSV (C locale, every double in its shortest text
// that reads back to the same value).
std::string TsvHeader();
std::string TsvRow(double wallSeconds);

// The trial record: the model's recording tap feeds it during the run. extraCells are
// traced besides the cells the membrane-potential plot shows. The batch runner keeps
// every trial of its run in a file written as the run goes (StartRecordingTo, then
// FinishRecording); the desktop program keeps only the last trial that ended, in memory,
// with the settings it ran with (File > Export Trial Record…; RecordImage).
enum class Keep { kEveryTrial, kLastTrial };
bool StartRecording(Keep keep, const std::vector<int>& extraCells, std::string* error);
// Opens r (at path, or in memory when path is empty) with the model's populations named
// as every trial record names them.
bool OpenTrialRecord(shell::TrialRecorder* r, const std::string& path, shell::RecordFormat format,
                     std::string* error);
// Every trial into path (a scratch file beside it until FinishRecording); trials: the
// number planned (the trial groups' numbers get as many digits).
bool StartRecordingTo(const std::string& path, shell::RecordFormat format, long trials,
                      const std::vector<int>& extraCells, std::string* error);
void BeginTrialRecord();                                      // at the start of each trial
bool EndTrialRecord(double wallSeconds, std::string* error);  // at the end of each trial
bool HaveTrialRecord();                                       // a trial has been recorded
int64_t RecordedTrials();                                     // trials in the record so far
// The first failure of the trial record during the run; empty while all is well.
const std::string& RecordError();
// Completes the file of StartRecordingTo with the trials that ended and puts it in place
// (a trial cut short is left out); false with a message, the old file then untouched.
bool FinishRecording(std::string* error);

// Registers network as the application session's model with its BeforePlot and
// AfterPlot wrapped so that each trial is timed and, once recording started, recorded; afterTrial (may be null) follows every trial's
// record with the trial's wall time in seconds. When cut (may be null) says the trial
// that just ended was cut short, it is left out of the record and afterTrial is not called.
// The network's results and settings are what the columns report.
void HookTrialRecords(model::Network& network, void (*afterTrial)(double wallSeconds),
                      bool (*cut)() = nullptr);
bool RecordImage(std::string* bytes, std::string* error);  // kLastTrial: the file's bytes

// "Total Rate and Input" -> "total-rate-and-input": letters and digits in lower case,
// every other run of characters one dash.
std::string KebabCase(const std::string& title);

}  // namespace batch
