// _piriform: the extension module under the Python package piriform (piriform/__init__.py
// holds the documented API). It runs the batch runner's headless path in the process:
// the same option checks and messages, the same start-up, the same run of N trials, the
// same TSV columns and trial-record writer, so that a seed gives the same bits here as
// in piriform-batch.
//
// Runs release the GIL; the driver's per-step poll takes it back only to let Python
// handle pending signals (Ctrl+C), so a KeyboardInterrupt ends the run after the step in
// progress. Events are recorded straight into the vectors that the numpy arrays of the
// result then view: each event is copied once, from the step into its vector.
#include <Python.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/options/command_line.h"
#include "app/results/headless.h"
#include "app/results/results.h"
#include "model/piriform.h"
#include "piriform_version.h"
#include "shell/base/atomic_file.h"
#include "shell/base/console.h"
#include "shell/base/pstring.h"
#include "shell/controls/controls.h"
#include "shell/record/trial_record.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "toolbox/resources.h"

namespace py = pybind11;

namespace {

// ---- what a run leaves ----

struct Trial {
    batch::Columns trialColumns;  // trial, odor, percentages, counts, wall time
    batch::Columns runColumns;    // the settings at the trial's end (the TSV row's tail)
    std::vector<int32_t> spikeCell, inputCell, traced;
    std::vector<double> spikeTime, inputTime;
    std::vector<double> trace;          // steps x traced cells, in the order the steps came
    double startTime = 0, endTime = 0;  // s on the run's clock
};

struct Result {
    std::vector<Trial> trials;
    batch::Columns runColumns;  // at the run's end: the record's root attributes
    std::vector<std::string> console;
    long planned = 0;  // trials asked for (the record's trial groups get as many digits)
    bool recorded = false;
    bool interrupted = false;
    py::object exception;  // what the interruption raised (None when none)
};

// ---- the run in progress ----
// The shell is one per process (its registries, clocks and driver), so one run goes at a
// time; the hooks are plain functions, so they find it through this pointer.

struct RunInProgress {
    Result* result;
    Trial trial;                       // the trial being recorded
    std::vector<int32_t> extraTraced;  // record_v
    bool stop = false;                 // a stop was asked: the run ends after this step
    int32_t cutTrial = 0;              // the trial the stop cut short (0: none)
    py::handle progress;               // called after each trial, or None (the caller holds it)
    long trials = 0;
    double lastEnd = 0;  // s on the run's clock where the last trial ended (a trial's start)
};
RunInProgress* running = nullptr;
std::vector<std::string>* consoleSink = nullptr;  // where the console's lines go, if anywhere

void CollectLine(const shell::ConsoleLine& line, void*) {
    if (consoleSink) consoleSink->push_back(line.Format());
}

// The recording tap, as the batch runner's trial record takes the events.
void MitralDelivered(const int* cells, int n, double t) {
    Trial& k = running->trial;
    const size_t first = k.inputCell.size();
    k.inputCell.insert(k.inputCell.end(), cells, cells + n);
    k.inputTime.insert(k.inputTime.end(), static_cast<size_t>(n), t);
    std::sort(k.inputCell.begin() + static_cast<std::ptrdiff_t>(first), k.inputCell.end());
}

void Fired(const int* cells, int n, double t) {
    Trial& k = running->trial;
    k.spikeCell.insert(k.spikeCell.end(), cells, cells + n);
    k.spikeTime.insert(k.spikeTime.end(), static_cast<size_t>(n), t);
}

model::Network* recordedNetwork = nullptr;  // the network of the run in progress

void AfterStep(const double* v) {
    Trial& k = running->trial;
    if (k.traced.empty()) {
        // The cells the membrane-potential plot shows (0 to 3 and "PyrPlot"), then the
        // extra ones: known once the run has set iPlot.
        k.traced = {0, 1, 2, 3, recordedNetwork->iPlot};
        k.traced.insert(k.traced.end(), running->extraTraced.begin(), running->extraTraced.end());
        std::sort(k.traced.begin(), k.traced.end());
        k.traced.erase(std::unique(k.traced.begin(), k.traced.end()), k.traced.end());
    }
    for (int32_t c : k.traced) k.trace.push_back(v[c]);
}

const model::StepRecorder tap = {MitralDelivered, Fired, AfterStep};

// After every trial (the batch runner's trial hook): the row and the events go into the
// result, then the caller's progress function runs.
void TrialDone(double wallSeconds) {
    if (!running) return;
    Trial& k = running->trial;
    k.trialColumns = batch::TrialColumns(wallSeconds);
    k.runColumns = batch::RunColumns();
    k.startTime = running->lastEnd;
    k.endTime = running->lastEnd = shell::runTime;
    if (shell::plotCount != running->cutTrial) running->result->trials.push_back(std::move(k));
    k = Trial();
    if (running->stop || !running->progress || running->progress.is_none()) return;
    py::gil_scoped_acquire gil;
    try {
        running->progress(static_cast<long>(running->result->trials.size()), running->trials);
    } catch (py::error_already_set& e) {
        // The run ends here, with every trial so far complete.
        running->stop = true;
        running->result->interrupted = true;
        running->result->exception = e.value();
        shell::runGoing = false;
    }
}

// The driver's poll after every step: pending signals are handled by Python (the
// default SIGINT handler raises KeyboardInterrupt); one that raises stops the run after
// this step. A trial stopped before its last step is cut short and left out.
bool StopForPython() {
    if (running->stop) return true;
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() == 0) return false;
    py::error_already_set e;  // takes the pending exception
    running->stop = true;
    running->result->interrupted = true;
    running->result->exception = e.value();
    if (shell::duration > shell::plotTime + shell::dt) running->cutTrial = shell::plotCount;
    return true;
}

// ---- conversions ----

py::object Value(const shell::RecordValue& v) {
    if (const auto* i = std::get_if<int64_t>(&v)) return py::int_(*i);
    if (const auto* d = std::get_if<double>(&v)) return py::float_(*d);
    return py::str(std::get<std::string>(v));
}

py::dict Row(const Trial& k) {
    py::dict row;
    for (const auto* columns : {&k.trialColumns, &k.runColumns})
        for (const auto& [name, value] : *columns) row[py::str(name)] = Value(value);
    return row;
}

// A read-only numpy view of a vector the result owns (no copy); owner keeps it alive.
template <class T>
py::array View(const std::vector<T>& data, std::vector<py::ssize_t> shape,
               std::vector<py::ssize_t> strides, py::handle owner) {
    py::array a(py::dtype::of<T>(), std::move(shape), std::move(strides), data.data(), owner);
    py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return a;
}

// The message of a refused command line, without the program's name and the hint.
std::string Message(const std::string& err) {
    std::string m = err;
    const std::string prefix = "piriform-batch: ";
    if (m.rfind(prefix, 0) == 0) m.erase(0, prefix.size());
    if (const size_t nl = m.find('\n'); nl != std::string::npos) m.erase(nl);
    return m;
}

cli::BatchOptions Parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv = {"piriform-batch"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    cli::BatchOptions options;
    const cli::ParseOutcome outcome =
        cli::ParseBatchCommandLine(static_cast<int>(argv.size()), argv.data(), &options);
    if (!outcome.run)
        throw py::value_error(Message(outcome.err.empty() ? outcome.out : outcome.err));
    return options;
}

// The model's declarations as start-up makes them, taken at import, before any network
// exists (the registries then hold the active network's values).
struct ParameterRow {
    std::string name;
    double value;
    bool slider;
    double low, high;
    std::string unit, description;
};
struct ButtonRow {
    int number;
    std::string offTitle, onTitle;
    bool on;
};
struct Declarations {
    std::vector<ParameterRow> parameters;
    std::vector<ButtonRow> buttons;
};

Declarations Declare() {
    model::Network declaring;
    model::RegisterPiriformModel(declaring);
    cli::DeclareModelSettings();
    Declarations d;
    for (const model::ParameterInfo& p : model::kParameters)
        d.parameters.push_back(
            {p.name, p.value, p.slider, p.slideMin, p.slideMax, p.unit, p.description});
    for (int k = 1; k <= shell::kModelButtons; ++k)
        d.buttons.push_back({k, shell::PToString(shell::buttonOffName[k]),
                             shell::PToString(shell::buttonOnName[k]),
                             static_cast<bool>(shell::button[k])});
    return d;
}

const Declarations& Declared() {
    static const Declarations declared = Declare();
    return declared;
}

// ---- the network ----

// What the shell's registries and run timing hold for one network. The shell has one set
// per process: the network about to run puts its own back (and the Controls window's
// sliders with it; the hidden plots' time axes are left, they draw nothing).
struct ShellSettings {
    double parameter[shell::kParameterCount];
    bool button[shell::kModelButtons + 1];
    double duration, dt, dtPlot;
    bool autoFlag, hiResFlag;

    void Save() {
        std::copy(shell::parameter, shell::parameter + shell::kParameterCount, parameter);
        std::copy(shell::button, shell::button + shell::kModelButtons + 1, button);
        duration = shell::duration;
        dt = shell::dt;
        dtPlot = shell::dtPlot;
        autoFlag = shell::autoFlag;
        hiResFlag = shell::hiResFlag;
    }
    void Restore() const {
        std::copy(parameter, parameter + shell::kParameterCount, shell::parameter);
        std::copy(button, button + shell::kModelButtons + 1, shell::button);
        shell::duration = duration;
        shell::dt = dt;
        shell::dtPlot = dtPlot;
        shell::autoFlag = autoFlag;
        shell::hiResFlag = hiResFlag;
        for (int i = 0; i < shell::kSliderCount; ++i) shell::SetSlideValue(i, shell::parameter[i]);
    }
};

class Network;
Network* active = nullptr;  // the network the shell's hooks and registries are set for
bool shellStarted = false;

class Network {
  public:
    // args: the batch runner's options (--seed, --param, --button, --threads, --dt,
    // --duration, --dtplot); resources: places to look for the resource file first.
    Network(const std::vector<std::string>& args, const std::vector<std::string>& resources) {
        const cli::BatchOptions options = Parse(args);
        if (running) throw std::runtime_error("a network of this process is running");
        Declared();
        net_ = std::make_unique<model::Network>(options.haveSeed ? options.seed : 0);
        // The registries go back to the declarations for this network's settings.
        active = nullptr;
        Register();
        cli::DeclareModelSettings();
        std::string error;
        std::vector<std::string> warnings = options.warnings;
        cli::Timing timing;
        if (!cli::CheckBatchOptions(options, &timing, &error, &warnings))
            throw py::value_error(error);
        warnings_ = warnings;
        if (!shellStarted) StartShell(resources);

        consoleSink = &console_;
        {
            py::gil_scoped_release nogil;
            shell::Model().SetGlobals(shell::AppSession());
            batch::ApplyBatchSettings(options, timing, *net_);
        }
        consoleSink = nullptr;
        settings_.Save();
        active = this;
    }

    ~Network() {
        if (active == this) active = nullptr;
    }

    long seed() const { return net_->rng.SeedUsed(); }
    const std::vector<std::string>& warnings() const { return warnings_; }
    const std::vector<std::string>& console() const { return console_; }
    int threads() const { return net_->ThreadCount(); }

    // One run. Returns the result and the warnings of the run's options.
    std::pair<std::shared_ptr<Result>, std::vector<std::string>> Run(long trials, bool record,
                                                                     const std::string& recordV,
                                                                     py::object progress) {
        const cli::BatchOptions o = Parse({"--trials", std::to_string(trials)});
        if (running) throw std::runtime_error("a network of this process is running");
        Activate();
        std::vector<std::string> warnings;
        std::string error;
        cli::Timing timing;
        if (!cli::CheckBatchOptions(o, &timing, &error, &warnings)) throw py::value_error(error);
        RunInProgress run;
        if (!recordV.empty()) {
            if (!cli::ParseCellList(recordV, model::kCells, &run.extraTraced, &error))
                throw py::value_error("--record-v: " + error);
            if (!record) warnings.push_back("--record-v has no effect without --record");
        }

        auto result = std::make_shared<Result>();
        result->recorded = record;
        result->planned = trials;
        result->exception = py::none();
        run.result = result.get();
        run.progress = progress;
        run.trials = trials;
        running = &run;
        recordedNetwork = net_.get();
        consoleSink = &result->console;
        net_->recorder = record ? &tap : nullptr;
        {
            py::gil_scoped_release nogil;
            batch::RunTrials(trials, StopForPython);
        }
        net_->recorder = nullptr;
        result->runColumns = batch::RunColumns();
        consoleSink = nullptr;
        running = nullptr;
        return {result, warnings};
    }

  private:
    void Register() {
        model::RegisterPiriformModel(*net_);
        batch::HookTrialRecords(*net_, TrialDone);
    }

    // The shell's hooks and registries set for this network.
    void Activate() {
        if (active == this) return;
        Register();
        settings_.Restore();
        active = this;
    }

    // The toolbox and the shell's start-up, once per process, with the resource file.
    static void StartShell(const std::vector<std::string>& resources) {
        if (!std::getenv("PIRIFORM_RESOURCES") || !*std::getenv("PIRIFORM_RESOURCES"))
            for (const std::string& place : resources) {
                std::error_code ec;
                if (std::filesystem::exists(place, ec)) {
                    toolbox::SetResourceFilePath(place.c_str());
                    break;
                }
            }
        if (const std::string problem = toolbox::ResourceFileProblem(); !problem.empty())
            throw std::runtime_error("Can't open resource file. " + problem);
        shell::AddConsoleListener(CollectLine, nullptr);
        static int argc = 1;
        static char name[] = "piriform";
        static char* argv[] = {name, nullptr};
        py::gil_scoped_release nogil;
        batch::StartShell(&argc, argv, false);
        shellStarted = true;
    }

    std::unique_ptr<model::Network> net_;
    ShellSettings settings_;
    std::vector<std::string> warnings_;
    std::vector<std::string> console_;  // the lines written while it was built
};

// ---- the result ----

const Trial& TrialOf(const Result& r, long k) {
    if (k < 1 || k > static_cast<long>(r.trials.size()))
        throw py::index_error("trial " + std::to_string(k) +
                              " is not in the result: trials are "
                              "numbered from 1 to " +
                              std::to_string(r.trials.size()) + ", as in the 'trial' column");
    return r.trials[static_cast<size_t>(k - 1)];
}

const Trial& RecordedTrial(const Result& r, long k) {
    if (!r.recorded) throw std::runtime_error("the run was not recorded: run(..., record=True)");
    return TrialOf(r, k);
}

py::tuple Events(const std::vector<int32_t>& cells, const std::vector<double>& times,
                 py::handle owner) {
    const auto n = static_cast<py::ssize_t>(cells.size());
    return py::make_tuple(View(cells, {n}, {sizeof(int32_t)}, owner),
                          View(times, {n}, {sizeof(double)}, owner));
}

// The trial record of the run, exactly as piriform-batch --record writes it: the same
// writer and populations, fed the same events in the same order, the settings the run
// started with as the root's attributes.
void WriteRecord(const Result& r, const std::string& path, const std::string& formatName) {
    if (!r.recorded) throw std::runtime_error("the run was not recorded: run(..., record=True)");
    shell::RecordFormat format;
    if (formatName == "trials")
        format = shell::RecordFormat::kTrials;
    else if (formatName == "sonata")
        format = shell::RecordFormat::kSonata;
    else
        throw py::value_error("format: '" + formatName + "' is not 'trials' or 'sonata'");
    std::string error;
    {
        py::gil_scoped_release nogil;
        shell::TrialRecorder recorder;
        bool ok = batch::OpenTrialRecord(&recorder, path, format, &error);
        if (ok) recorder.SetTrialDigits(static_cast<int>(std::to_string(r.planned).size()));
        std::vector<double> v(model::kCells);
        for (size_t t = 0; ok && t < r.trials.size(); ++t) {
            const Trial& k = r.trials[t];
            const auto number = std::get<int64_t>(k.trialColumns.front().second);
            recorder.BeginTrial(number, k.startTime, k.traced);
            // Events by step: each step's group shares one time.
            auto feed = [](const std::vector<int32_t>& cells, const std::vector<double>& times,
                           auto add) {
                for (size_t i = 0; i < cells.size();) {
                    size_t j = i;
                    while (j < cells.size() && times[j] == times[i]) ++j;
                    add(cells.data() + i, static_cast<int>(j - i), times[i]);
                    i = j;
                }
            };
            feed(k.spikeCell, k.spikeTime,
                 [&](const int* c, int n, double time) { recorder.AddSpikes(c, n, time); });
            feed(k.inputCell, k.inputTime,
                 [&](const int* c, int n, double time) { recorder.AddInput(c, n, time); });
            const size_t cells = k.traced.size();
            for (size_t s = 0; cells && s < k.trace.size() / cells; ++s) {
                for (size_t c = 0; c < cells; ++c) v[k.traced[c]] = k.trace[s * cells + c];
                recorder.AddPotentials(v.data());
            }
            ok = recorder.EndTrial(k.trialColumns, k.endTime, &error);
        }
        if (ok) {
            const batch::Columns& settings =
                r.trials.empty() ? r.runColumns : r.trials.front().runColumns;
            for (const auto& [name, value] : settings) recorder.SetRunAttribute(name, value);
            ok = recorder.Finish(&error);
        }  // on a failure the recorder's end removes the scratch file: the old file stays
    }
    if (!error.empty()) {
        PyErr_SetString(PyExc_OSError, error.c_str());
        throw py::error_already_set();
    }
}

}  // namespace

PYBIND11_MODULE(_piriform, m) {
    m.doc() = "The piriform network in this process (see the package piriform).";
    m.attr("version") = PIRIFORM_VERSION;
    // The installed data folder (the resource file) relative to the package's folder.
    m.attr("data_from_module") = PIRIFORM_DATA_FROM_MODULE;

    m.def("parameter_table", [] {
        py::list table;
        for (const ParameterRow& p : Declared().parameters)
            table.append(py::make_tuple(
                p.name, p.value, p.slider ? py::object(py::float_(p.low)) : py::object(py::none()),
                p.slider ? py::object(py::float_(p.high)) : py::object(py::none()), p.unit,
                p.description));
        return table;
    });
    m.def("button_table", [] {
        py::list table;
        for (const ButtonRow& b : Declared().buttons)
            table.append(py::make_tuple(b.number, b.offTitle, b.onTitle, b.on));
        return table;
    });

    Declared();  // before any network exists

    py::class_<Network>(m, "Network")
        .def(py::init<const std::vector<std::string>&, const std::vector<std::string>&>())
        .def_property_readonly("seed", &Network::seed)
        .def_property_readonly("warnings", &Network::warnings)
        .def_property_readonly("console", &Network::console)
        .def_property_readonly("threads", &Network::threads)
        .def("run", &Network::Run);

    py::class_<Result, std::shared_ptr<Result>>(m, "Result")
        .def_property_readonly("count", [](const Result& r) { return r.trials.size(); })
        .def_property_readonly("recorded", [](const Result& r) { return r.recorded; })
        .def_property_readonly("interrupted", [](const Result& r) { return r.interrupted; })
        .def_property_readonly("exception", [](const Result& r) { return r.exception; })
        .def_property_readonly("console", [](const Result& r) { return r.console; })
        .def("rows",
             [](const Result& r) {
                 py::list rows;
                 for (const Trial& k : r.trials) rows.append(Row(k));
                 return rows;
             })
        .def("spikes",
             [](py::object self, long k) {
                 const Trial& t = RecordedTrial(self.cast<const Result&>(), k);
                 return Events(t.spikeCell, t.spikeTime, self);
             })
        .def("input",
             [](py::object self, long k) {
                 const Trial& t = RecordedTrial(self.cast<const Result&>(), k);
                 return Events(t.inputCell, t.inputTime, self);
             })
        .def("v",
             [](py::object self, long k) {
                 const Trial& t = RecordedTrial(self.cast<const Result&>(), k);
                 const auto cells = static_cast<py::ssize_t>(t.traced.size());
                 const py::ssize_t steps =
                     cells ? static_cast<py::ssize_t>(t.trace.size()) / cells : 0;
                 // The trace arrives step by step: a cells x steps view with its strides.
                 return py::make_tuple(View(t.traced, {cells}, {sizeof(int32_t)}, self),
                                       View(t.trace, {cells, steps},
                                            {static_cast<py::ssize_t>(sizeof(double)),
                                             static_cast<py::ssize_t>(sizeof(double)) * cells},
                                            self));
             })
        .def("to_hdf5", [](const Result& r, const std::string& path, const std::string& format) {
            WriteRecord(r, path, format);
        });
}
