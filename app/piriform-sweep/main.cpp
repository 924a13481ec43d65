// piriform-sweep: runs the batch runner over a grid of parameter values and seeds, on
// every core of this machine or as a Slurm job array, and merges the tables.
//
// Exit status: 0 when every task is done; 1 when tasks failed or are missing (listed);
// 2 for bad input (nothing is run); 128 + the signal when stopped (the same command
// resumes).
#include <sched.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/sweep/files.h"
#include "app/sweep/gather.h"
#include "app/sweep/pool.h"
#include "app/sweep/slurm.h"
#include "app/sweep/summary.h"
#include "app/sweep/sweep.h"
#include "piriform_version.h"

namespace {

constexpr uint64_t kTaskLimit = 100000;  // a bigger sweep is asked for with --force

[[noreturn]] void Refuse(const std::string& message) {
    std::fprintf(stderr, "piriform-sweep: %s\n", message.c_str());
    std::fprintf(stderr, "Try 'piriform-sweep --help'.\n");
    std::exit(2);
}

void Say(const std::string& message) {
    std::fprintf(stderr, "piriform-sweep: %s\n", message.c_str());
}

int Cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

std::string SelfPath() {
    std::error_code ec;
    const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("piriform-sweep") : p.string();
}

// The batch runner beside this program, unless PIRIFORM_BATCH names another.
std::string Worker() {
    if (const char* w = std::getenv("PIRIFORM_BATCH"); w && *w) return w;
    return std::filesystem::path(SelfPath()).parent_path().string() + "/piriform-batch";
}

std::string Absolute(const std::string& dir) {
    std::error_code ec;
    const auto p = std::filesystem::absolute(dir, ec);
    return ec ? dir : p.lexically_normal().string();
}

sweep::Sweep Load(const std::string& dir) {
    sweep::Sweep s;
    std::string error;
    if (!sweep::ReadManifest(sweep::ManifestPath(dir), &s, &error)) Refuse(error);
    return s;
}

void CheckWorker(const std::string& worker) {
    if (access(worker.c_str(), X_OK) != 0) {
        Say("cannot run the batch runner '" + worker + "'");
        std::exit(1);
    }
}

// Runs the pool over ids and reports; returns the exit status.
int RunLocal(const sweep::Sweep& s, const std::string& dir, const std::vector<uint64_t>& ids,
             int jobs, bool gather) {
    sweep::PoolOptions pool;
    pool.jobs = jobs;
    pool.worker = Worker();
    pool.progressBar = isatty(2);
    CheckWorker(pool.worker);
    sweep::RemoveStaleScratch(dir);
    const sweep::PoolReport r = sweep::RunPool(s, dir, ids, pool);
    if (r.stopSignal != 0) {
        Say("stopped: " + std::to_string(r.alreadyDone + r.ran) + " of " + std::to_string(r.total) +
            " tasks done; the same command resumes");
        return 128 + r.stopSignal;
    }
    int status = 0;
    if (gather) {
        sweep::GatherReport g;
        std::string error;
        if (!sweep::Gather(s, dir, &g, &error)) {
            Say(error);
            status = 1;
        }
    }
    if (!r.failures.empty()) {
        std::vector<uint64_t> ids;
        for (const sweep::Failure& f : r.failures) ids.push_back(f.id);
        std::sort(ids.begin(), ids.end());
        Say(std::to_string(r.failures.size()) + " of " + std::to_string(r.total) +
            " tasks failed: " + sweep::DescribeIds(ids));
        for (const sweep::Failure& f : r.failures)
            std::fprintf(stderr, "    task %llu: %s\n", static_cast<unsigned long long>(f.id),
                         f.status.c_str());
        return 1;
    }
    if (gather && status == 0)
        Say("all " + std::to_string(r.total) + " tasks done; results in " +
            sweep::ResultsPath(dir));
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Runs piriform-batch over a grid of parameter values and seeds, on every core of this "
        "machine or as a Slurm job array, and merges the tables into DIR/results.tsv.\n"
        "Tasks are numbered from 0: the first --param varies slowest, the seed fastest.",
        "piriform-sweep"};
    app.set_version_flag("--version", std::string("piriform-sweep ") + PIRIFORM_VERSION);
    app.footer(
        "Examples:\n"
        "  piriform-sweep --param gM2P=5,10,20 --param c=1:3:0.5 --seeds 1-10 --out runs/a\n"
        "  piriform-sweep --param gM2P=5:40:5 --seeds 1-8 --engine slurm --partition short "
        "--time 0:10:00 --wait --out runs/b\n"
        "Running the same command again resumes: finished tasks are kept.\n"
        "The local engine runs one task per core, each on one thread: a sweep has many tasks, "
        "and whole runs side by side scale better than the threads of one run.");

    std::vector<std::string> params;
    std::string seeds = "1";
    long trials = 1;
    std::vector<std::string> buttons;
    double duration = 0, dt = 0, dtPlot = 0;
    bool record = false, force = false, wait = false;
    std::string out, engine = "local", partition, timeLimit, gatherDir, taskDir;
    int jobs = Cores();
    uint64_t tasksPerJob = 0, runTask = 0;

    auto* paramOpt = app.add_option("--param", params,
                                    "NAME=a,b,c or NAME=START:STOP:STEP (stop included when "
                                    "hit); repeat for a grid")
                         ->type_name("NAME=LIST");
    auto* seedsOpt = app.add_option("--seeds", seeds, "seeds: 1-10, 1,5,9 or 1-3,7 (default 1)")
                         ->type_name("LIST");
    auto* trialsOpt = app.add_option("--trials", trials, "trials per task (default 1)")
                          ->check(CLI::PositiveNumber);
    auto* buttonOpt = app.add_option("--button", buttons,
                                     "model button K (1 to 4) on or off for every task, or "
                                     "swept: K=on,off")
                          ->type_name("K=on|off");
    auto* durationOpt = app.add_option("--duration", duration, "trial duration, seconds");
    auto* dtOpt = app.add_option("--dt", dt, "time step, seconds");
    auto* dtPlotOpt = app.add_option("--dtplot", dtPlot, "plot interval, seconds");
    auto* recordOpt = app.add_flag("--record", record, "keep each task's record (record.h5)");
    auto* outOpt = app.add_option("--out", out, "the sweep's folder")->type_name("DIR");
    auto* jobsOpt = app.add_option("--jobs", jobs, "tasks at once (default: the cores)")
                        ->check(CLI::Range(1, 4096));
    auto* engineOpt = app.add_option("--engine", engine, "local (default) or slurm")
                          ->check(CLI::IsMember({"local", "slurm"}));
    auto* partitionOpt = app.add_option("--partition", partition, "Slurm partition");
    auto* timeOpt = app.add_option("--time", timeLimit, "Slurm time limit of one array element");
    auto* perJobOpt = app.add_option("--tasks-per-job", tasksPerJob,
                                     "tasks per Slurm array element (default: 1, or more when "
                                     "the array would pass the cluster's MaxArraySize)")
                          ->check(CLI::PositiveNumber);
    auto* waitOpt = app.add_flag("--wait", wait, "follow the Slurm job to its end and gather");
    auto* forceOpt = app.add_flag("--force", force, "allow more than 100000 tasks");
    auto* runTaskOpt = app.add_option("--run-task", runTask,
                                      "run task ID of the sweep in DIR (what a Slurm array "
                                      "element does)")
                           ->type_name("ID");
    auto* dirArg = app.add_option("dir", taskDir, "the sweep's folder, with --run-task");
    std::string summaryDir, summaryFormat = "png";
    auto* summaryOpt = app.add_option("--summary", summaryDir,
                                      "write DIR/summary.tsv and a figure per result column "
                                      "from DIR/results.tsv (every gather does this too)")
                           ->type_name("DIR");
    auto* summaryFormatOpt =
        app.add_option("--summary-format", summaryFormat,
                       "the summary figures' format with --summary: png (default), svg or pdf")
            ->check(CLI::IsMember({"png", "svg", "pdf"}));
    auto* gatherOpt = app.add_option("--gather", gatherDir,
                                     "merge the finished tasks of DIR into results.tsv "
                                     "and list the missing ones")
                          ->type_name("DIR");

    const std::vector<CLI::Option*> gridOptions = {
        paramOpt, seedsOpt, trialsOpt, buttonOpt,    durationOpt, dtOpt,     dtPlotOpt, recordOpt,
        outOpt,   jobsOpt,  engineOpt, partitionOpt, timeOpt,     perJobOpt, waitOpt,   forceOpt};
    for (CLI::Option* o : {paramOpt, buttonOpt})
        o->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) { Refuse(e.what()); }
    // --run-task ID DIR, --gather DIR and --summary DIR act on a sweep that exists: nothing
    // else goes with them.
    if (*runTaskOpt || *gatherOpt || *summaryOpt) {
        if (int(bool(*runTaskOpt)) + bool(*gatherOpt) + bool(*summaryOpt) > 1)
            Refuse("--run-task, --gather and --summary go one at a time");
        for (CLI::Option* o : gridOptions)
            if (*o) Refuse(o->get_name() + " does not go with --run-task, --gather or --summary");
    }
    if (*summaryFormatOpt && !*summaryOpt) Refuse("--summary-format goes with --summary DIR");
    if (*summaryOpt) {
        const std::string dir = Absolute(summaryDir);
        const sweep::Sweep s = Load(dir);
        std::string error;
        const sweep::FigureFormat format = summaryFormat == "svg"   ? sweep::FigureFormat::kSvg
                                           : summaryFormat == "pdf" ? sweep::FigureFormat::kPdf
                                                                    : sweep::FigureFormat::kPng;
        if (!sweep::WriteSummary(s, dir, format, &error)) {
            Say(error);
            return 1;
        }
        Say("summary in " + dir + "/summary.tsv, figures summary-<column>." + summaryFormat);
        return 0;
    }
    if (bool(*runTaskOpt) != bool(*dirArg))
        Refuse(*dirArg ? "unexpected argument '" + taskDir + "'"
                       : "--run-task ID needs the sweep's folder DIR after it");

    if (*gatherOpt) {
        const std::string dir = Absolute(gatherDir);
        const sweep::Sweep s = Load(dir);
        sweep::GatherReport g;
        std::string error;
        if (!sweep::Gather(s, dir, &g, &error)) {
            Say(error);
            return 1;
        }
        const uint64_t total = g.present + g.missing.size();
        Say(std::to_string(g.present) + " of " + std::to_string(total) + " tasks merged into " +
            sweep::ResultsPath(dir) + ", summarised in " + dir + "/summary.tsv");
        if (g.missing.empty()) return 0;
        Say(std::to_string(g.missing.size()) + " missing: " + sweep::DescribeIds(g.missing));
        for (uint64_t id : g.missing) {
            std::string why;
            if (sweep::ReadFile(sweep::FailureFile(dir, id), &why))
                std::fprintf(stderr, "    %s\n", why.substr(0, why.find('\n')).c_str());
        }
        return 1;
    }
    if (*runTaskOpt) {
        const std::string dir = Absolute(taskDir);
        const sweep::Sweep s = Load(dir);
        uint64_t count = 0;
        sweep::TaskCount(s.grid, &count);
        if (runTask >= count)
            Refuse("--run-task: the sweep has tasks 0 to " + std::to_string(count - 1));
        if (sweep::TaskDone(dir, runTask)) {
            Say("task " + std::to_string(runTask) + " is done already");
            return 0;
        }
        return RunLocal(s, dir, {runTask}, 1, false);
    }

    // A new sweep, or the same one again.
    if (!*outOpt) Refuse("--out DIR is needed: the folder that holds the sweep");
    const bool slurm = engine == "slurm";
    if (!slurm)
        for (CLI::Option* o : {partitionOpt, timeOpt, perJobOpt, waitOpt})
            if (*o) Refuse(o->get_name() + " belongs to --engine slurm");
    if (slurm && *jobsOpt) Refuse("--jobs belongs to the local engine");

    sweep::Sweep s;
    s.version = PIRIFORM_VERSION;
    std::string error;
    for (const std::string& p : params) {
        sweep::Axis axis;
        if (!sweep::ParseAxis(p, &axis, &error)) Refuse("--param: " + error);
        s.grid.axes.push_back(axis);
    }
    if (!sweep::ParseSeeds(seeds, &s.grid.seeds, &error)) Refuse("--seeds: " + error);
    s.options.trials = trials;
    // A button with one state is fixed for every task; with several (K=on,off) it is swept,
    // after the parameters, in the order given.
    for (const std::string& b : buttons) {
        const size_t eq = b.find('=');
        const std::string k = eq == std::string::npos ? "" : b.substr(0, eq);
        std::vector<double> states;
        bool ok = eq != std::string::npos && (k == "1" || k == "2" || k == "3" || k == "4");
        for (size_t start = eq + 1; ok;) {
            const size_t comma = b.find(',', start);
            const std::string state = b.substr(start, comma - start);
            const double value = state == "on" ? 1 : 0;
            ok = (state == "on" || state == "off") &&
                 std::find(states.begin(), states.end(), value) == states.end();
            states.push_back(value);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (!ok)
            Refuse("--button: expected K=on, K=off or K=on,off with K from 1 to 4, got '" + b +
                   "'");
        if (states.size() == 1)
            s.options.buttons.emplace_back(k[0] - '0', states[0] != 0);
        else
            s.grid.axes.push_back({"button" + k, states, k[0] - '0'});
    }
    if (*durationOpt) s.options.duration = duration;
    if (*dtOpt) s.options.dt = dt;
    if (*dtPlotOpt) s.options.dtPlot = dtPlot;
    s.options.record = record;
    std::vector<std::string> warnings;
    if (!sweep::CheckSweep(s, &error, &warnings)) Refuse(error);
    constexpr size_t kWarningsShown = 5;
    for (size_t i = 0; i < warnings.size() && i < kWarningsShown; ++i)
        Say("warning: " + warnings[i]);
    if (warnings.size() > kWarningsShown)
        Say("warning: and " + std::to_string(warnings.size() - kWarningsShown) +
            " more like these");
    uint64_t count = 0;
    if (!sweep::TaskCount(s.grid, &count) || (count > kTaskLimit && !force))
        Refuse("the grid has " + (count ? std::to_string(count) : std::string("too many")) +
               " tasks; more than " + std::to_string(kTaskLimit) + " need --force");

    const std::string dir = Absolute(out);
    const std::string manifest = sweep::ManifestPath(dir);
    if (std::filesystem::exists(manifest)) {
        sweep::Sweep old;
        if (!sweep::ReadManifest(manifest, &old, &error))
            Refuse("--out: " + error + "; choose another folder");
        if (!sweep::SameSweep(old, s))
            Refuse("--out: '" + dir + "' holds a different sweep" +
                   (old.version != s.version ? " (made by version " + old.version + ")" : "") +
                   "; choose another folder");
    }
    if (!slurm) CheckWorker(Worker());
    if (!sweep::MakeDirs(dir + "/tasks", &error) ||
        (!std::filesystem::exists(manifest) &&
         !shell::WriteFileAtomic(manifest, sweep::ManifestText(s), &error))) {
        Say(error);
        return 1;
    }

    if (slurm) {
        sweep::SlurmOptions o;
        o.partition = partition;
        o.time = timeLimit;
        o.tasksPerJob = tasksPerJob;
        o.wait = wait;
        return sweep::RunSlurm(s, dir, SelfPath(), o, stderr);
    }
    std::vector<uint64_t> ids(count);
    for (uint64_t i = 0; i < count; ++i) ids[i] = i;
    return RunLocal(s, dir, ids, jobs, true);
}
