// _piriform: the extension module under the Python package piriform (piriform/__init__.py
// holds the documented API). Each Network is a model::Network on a shell::Session of its
// own, checked and set up as piriform-batch does it (the same option checks and messages,
// the same session reader, the same TSV columns and trial-record writer), so that a seed
// gives the same bits here as in piriform-batch; nothing of one network is shared with
// another, so their runs go at once on several Python threads.
//
// A run steps on a worker thread without the GIL; the calling thread takes the GIL back
// every 20 ms only to let Python handle pending signals (Ctrl+C), and a KeyboardInterrupt
// ends the run at the end of the step in progress. Events are recorded straight into the
// vectors that the numpy arrays of the result then view: each event is copied once, from
// the step into its vector.
#include <Python.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/options/command_line.h"
#include "app/results/results.h"
#include "app/session/session_state.h"
#include "model/piriform.h"
#include "piriform_version.h"
#include "shell/app/startup.h"
#include "shell/base/console.h"
#include "shell/base/pstring.h"
#include "shell/plot/plot_record.h"
#include "shell/plot/plot_sink.h"
#include "shell/record/trial_record.h"
#include "shell/run/registries.h"
#include "shell/run/run_timing.h"
#include "shell/run/session.h"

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
// One per Network.run: the run's worker thread steps the network on its own session and
// records into it (through the recording tap's context), so runs of several networks go
// at once on as many threads.

struct RunInProgress {
    Result* result = nullptr;
    model::Network* net = nullptr;
    shell::Session* session = nullptr;
    Trial trial;                       // the trial being recorded
    std::vector<int32_t> extraTraced;  // record_v
    double lastEnd = 0;                // s on the run's clock where the last trial ended
    int64_t wholeTrialSteps = 0;       // steps of a trial run in full
    std::chrono::steady_clock::time_point trialStart;
    std::atomic<bool> stop{false};  // polled after every step: the run ends there
    py::handle progress;            // called after each trial, or None (the caller holds it)
    long trials = 0;
    py::object exception;  // what ended the run early (None when nothing did)
    model::StepRecorder tap;
};

// The recording tap, as the batch runner's trial record takes the events.
void MitralDelivered(void* context, const int* cells, int n, double t) {
    Trial& k = static_cast<RunInProgress*>(context)->trial;
    const size_t first = k.inputCell.size();
    k.inputCell.insert(k.inputCell.end(), cells, cells + n);
    k.inputTime.insert(k.inputTime.end(), static_cast<size_t>(n), t);
    std::sort(k.inputCell.begin() + static_cast<std::ptrdiff_t>(first), k.inputCell.end());
}

void Fired(void* context, const int* cells, int n, double t) {
    Trial& k = static_cast<RunInProgress*>(context)->trial;
    k.spikeCell.insert(k.spikeCell.end(), cells, cells + n);
    k.spikeTime.insert(k.spikeTime.end(), static_cast<size_t>(n), t);
}

void AfterStep(void* context, const double* v) {
    auto* run = static_cast<RunInProgress*>(context);
    Trial& k = run->trial;
    if (k.traced.empty()) {
        // The cells the membrane-potential plot shows (0 to 3 and "PyrPlot"), then the
        // extra ones: known once the trial has set iPlot.
        k.traced = {0, 1, 2, 3, run->net->iPlot};
        k.traced.insert(k.traced.end(), run->extraTraced.begin(), run->extraTraced.end());
        std::sort(k.traced.begin(), k.traced.end());
        k.traced.erase(std::unique(k.traced.begin(), k.traced.end()), k.traced.end());
    }
    for (int32_t c : k.traced) k.trace.push_back(v[c]);
}

// The steps of a trial run in full, counted as the run loop counts them.
int64_t WholeTrialSteps(const shell::Session& s) {
    int64_t steps = 0;
    double t = 0;
    if (s.duration > 0) do {
            t += s.dt;
            ++steps;
        } while (s.duration > t);
    return steps;
}

// After every trial, on the run's thread: the row and the events go into the result
// (unless a stop cut the trial short), then the caller's progress function runs.
void TrialDone(RunInProgress& run) {
    const auto now = std::chrono::steady_clock::now();
    const double wall = std::chrono::duration<double>(now - run.trialStart).count();
    run.trialStart = now;
    Trial& k = run.trial;
    k.trialColumns = batch::TrialColumns(*run.net, *run.session, wall);
    k.runColumns = batch::RunColumns(*run.net, *run.session);
    k.startTime = run.lastEnd;
    k.endTime = run.lastEnd = run.session->runTime;
    const bool cut = run.net->trialCounts.steps < run.wholeTrialSteps;
    if (!cut) run.result->trials.push_back(std::move(k));
    k = Trial();
    if (run.stop || run.progress.is_none()) return;
    py::gil_scoped_acquire gil;
    try {
        run.progress(static_cast<long>(run.result->trials.size()), run.trials);
    } catch (py::error_already_set& e) {
        // The run ends here, with every trial so far complete.
        run.exception = e.value();
        run.stop = true;
    }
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

// The model's declarations as start-up makes them, taken once, at import.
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
    std::vector<shell::PlotRecord> plots;  // as start-up defines them: what a network copies
};

Declarations Declare() {
    shell::PlotRecords& plotRecords = shell::AppPlotRecords();
    shell::Session& app = shell::AppSession();
    // Into the application session, where the option checks read the declarations; no
    // network of the module runs on it.
    model::Network declaring;
    model::DeclareSettings(declaring, shell::AppSession());
    Declarations d;
    for (int p = 0; p < plotRecords.numberOfPlots; ++p) {
        shell::DefinePlotRecord(
            p, [&declaring](int plot) { declaring.SetPlotData(shell::AppSession(), plot); });
        d.plots.push_back(plotRecords.pData[p]);
    }
    for (const model::ParameterInfo& p : model::kParameters)
        d.parameters.push_back(
            {p.name, p.value, p.slider, p.slideMin, p.slideMax, p.unit, p.description});
    for (int k = 1; k <= shell::kModelButtons; ++k)
        d.buttons.push_back({k, shell::PToString(app.buttonOffName[k]),
                             shell::PToString(app.buttonOnName[k]),
                             static_cast<bool>(app.button[k])});
    return d;
}

const Declarations& Declared() {
    static const Declarations declared = Declare();
    return declared;
}

// ---- the network ----

class Network {
  public:
    // args: the batch runner's options (--seed, --param, --button, --threads, --dt,
    // --duration, --dtplot, --session), checked as piriform-batch checks them; the network
    // built and set up as it builds and sets up its own.
    explicit Network(const std::vector<std::string>& args) {
        cli::BatchOptions options = Parse(args);
        const Declarations& declared = Declared();
        std::string error;
        std::vector<std::string> warnings = options.warnings;
        // A session: its seed unless the seed is given, and its run timing as the one the
        // timing options change.
        session::Session opened;
        const bool haveSession = !options.session.empty();
        if (haveSession) {
            if (!sessions::OpenSessionFile(options.session, &opened, &error, &warnings))
                throw py::value_error("--session: " + error);
            sessions::TakeSessionSeed(opened, &options);
        }
        cli::Timing timing;
        {
            // The checks read the run timing from the application session: the session's
            // for the while, the declared one again after.
            shell::Session& app = shell::AppSession();
            const shell::Session declaredTiming = app;
            if (haveSession && opened.runTiming) {
                app.duration = opened.runTiming->duration;
                app.dt = opened.runTiming->dt;
                app.dtPlot = opened.runTiming->dtPlot;
                app.autoFlag = opened.runTiming->autoFlag;
                app.hiResFlag = opened.runTiming->hiResFlag;
            }
            const bool ok = cli::CheckBatchOptions(options, &timing, &error, &warnings);
            app.duration = declaredTiming.duration;
            app.dt = declaredTiming.dt;
            app.dtPlot = declaredTiming.dtPlot;
            app.autoFlag = declaredTiming.autoFlag;
            app.hiResFlag = declaredTiming.hiResFlag;
            if (!ok) throw py::value_error(error);
        }
        warnings_ = warnings;

        net_ = std::make_unique<model::Network>(options.haveSeed ? options.seed : 0);
        model::DeclareSettings(*net_, session_);
        // The plots of the default arrangement, counted as the batch runner counts them
        // for its overflow report; nothing is drawn.
        plots_ = declared.plots;
        counting_ = std::make_unique<shell::CountingPlots>(nullptr, plots_.data());
        session_.plots = counting_.get();
        {
            py::gil_scoped_release nogil;
            net_->SetGlobals(session_);
        }
        // The session's settings and plot settings as the desktop program opens them; then
        // the options, as in the dialogs and on the buttons.
        const double declaredDuration = session_.duration;
        if (haveSession) {
            sessions::ApplySessionSettings(opened, *net_, session_);
            if (session_.duration != declaredDuration) RescaleTimeAxes(session_.duration);
            sessions::ApplySessionPlots(opened, plots_.data());
        }
        cli::ApplyModelSettings(options, *net_, session_);
        session_.dt = timing.dt;
        session_.dtPlot = timing.dtPlot;
        session_.autoFlag = timing.autoFlag;
        if (options.haveDuration) {
            session_.duration = timing.duration;
            RescaleTimeAxes(session_.duration);
        }
        console_ = TakeConsole();
    }

    long seed() const { return net_->rng.SeedUsed(); }
    const std::vector<std::string>& warnings() const { return warnings_; }
    const std::vector<std::string>& console() const { return console_; }
    int threads() const { return net_->ThreadCount(); }

    // One run. Returns the result and the warnings of the run's options.
    std::pair<std::shared_ptr<Result>, std::vector<std::string>> Run(long trials, bool record,
                                                                     const std::string& recordV,
                                                                     py::object progress) {
        // Checked as the batch runner checks --trials for this network: with its button 1.
        std::vector<std::string> args = {"--trials", std::to_string(trials)};
        if (session_.button[1]) args.insert(args.end(), {"--button", "1=on"});
        const cli::BatchOptions o = Parse(args);
        if (running_) throw std::runtime_error("this network is running (from another thread)");
        std::vector<std::string> warnings;
        std::string error;
        cli::Timing timing;
        if (!cli::CheckBatchOptions(o, &timing, &error, &warnings)) throw py::value_error(error);
        RunInProgress run;
        if (!recordV.empty()) {
            std::vector<int> cells;
            if (!cli::ParseCellList(recordV, model::kCells, &cells, &error))
                throw py::value_error("--record-v: " + error);
            run.extraTraced.assign(cells.begin(), cells.end());
            if (!record) warnings.push_back("--record-v has no effect without --record");
        }

        auto result = std::make_shared<Result>();
        result->recorded = record;
        result->planned = trials;
        result->exception = py::none();
        run.result = result.get();
        run.net = net_.get();
        run.session = &session_;
        run.progress = progress;
        run.trials = trials;
        run.exception = py::none();
        run.wholeTrialSteps = WholeTrialSteps(session_);
        run.tap = {MitralDelivered, Fired, AfterStep, &run};
        net_->recorder = record ? &run.tap : nullptr;

        model::TrialRun trialRun;
        trialRun.trials = trials;
        trialRun.stop = &run.stop;
        trialRun.afterTrial = [&run](model::Network&) { TrialDone(run); };
        std::exception_ptr failure;
        {
            // running_ changes with the GIL held: a second run of this network from another
            // thread sees it.
            running_ = true;
            py::gil_scoped_release nogil;
            counting_->StartRun();
            RunOnWorker(run, trialRun, &failure);
            counting_->ReportOverflow(session_);
        }
        running_ = false;
        net_->recorder = nullptr;
        result->runColumns = batch::RunColumns(*net_, session_);
        result->console = TakeConsole();
        result->interrupted = !run.exception.is_none();
        result->exception = run.exception;
        if (failure) std::rethrow_exception(failure);
        return {result, warnings};
    }

  private:
    // The run on a thread of its own, while this thread (without the GIL) lets Python
    // handle pending signals every 20 ms: one that raises (Ctrl+C: KeyboardInterrupt)
    // stops the run at the end of the step in progress.
    void RunOnWorker(RunInProgress& run, const model::TrialRun& trialRun,
                     std::exception_ptr* failure) {
        std::mutex m;
        std::condition_variable ended;
        bool done = false;
        run.trialStart = std::chrono::steady_clock::now();
        std::thread worker([&] {
            try {
                model::RunTrials(*net_, session_, trialRun);
            } catch (...) { *failure = std::current_exception(); }
            std::lock_guard<std::mutex> lock(m);
            done = true;
            ended.notify_all();
        });
        std::unique_lock<std::mutex> lock(m);
        while (!ended.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; })) {
            lock.unlock();
            {
                py::gil_scoped_acquire gil;
                if (!run.stop && PyErr_CheckSignals() != 0) {
                    py::error_already_set e;  // takes the pending exception
                    run.exception = e.value();
                    run.stop = true;
                }
            }
            lock.lock();
        }
        lock.unlock();
        worker.join();
    }

    // As the run timing dialog does: time axes span the new duration with about as many
    // ticks as before.
    void RescaleTimeAxes(double duration) {
        for (shell::PlotRecord& pd : plots_)
            if (pd.timeAxis) shell::RescaleTimeAxis(pd, duration);
    }

    // The console's lines written on the network's session since the last call.
    std::vector<std::string> TakeConsole() {
        std::vector<std::string> lines;
        lines.reserve(session_.consoleLog.size());
        for (const shell::ConsoleLine& line : session_.consoleLog) lines.push_back(line.Format());
        session_.consoleLog.clear();
        return lines;
    }

    shell::Session session_;
    std::vector<shell::PlotRecord> plots_;  // the network's own copies of the plot records
    std::unique_ptr<shell::CountingPlots> counting_;
    std::unique_ptr<model::Network> net_;
    std::vector<std::string> warnings_;
    std::vector<std::string> console_;  // the lines written while it was built
    bool running_ = false;              // a run goes (changed with the GIL held)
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
        .def(py::init<const std::vector<std::string>&>())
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
