// piriform-sweep: runs the batch runner over a grid of parameter values and seeds, on
// every core of this machine or as a Slurm job array, and merges the tables.
//
// Exit status: 0 when every task is done; 1 when tasks failed or are missing (listed);
// 2 for bad input (nothing is run); 128 + the signal when stopped (the same command
// resumes).
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "app/options/command_line.h"
#include "app/sweep/files.h"
#include "app/sweep/gather.h"
#include "app/sweep/pool.h"
#include "app/sweep/slurm.h"
#include "app/sweep/summary.h"
#include "app/sweep/sweep.h"
#include "piriform_version.h"
#include "process/self.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kTaskLimit = 100000;  // a bigger sweep is asked for with --force

// Ends the process from any depth of the option checks, so callers need no error path and the code
// after a call can rely on the value tested. std::exit does not unwind the stack: destructors of
// Main's locals do not run. It is therefore called only before a folder is made, a task is run or
// a result is merged.
[[noreturn]] void Refuse(const std::string& message) {
    std::fprintf(stderr, "piriform-sweep: %s\n", message.c_str());
    std::fprintf(stderr, "Try 'piriform-sweep --help'.\n");
    std::exit(2);
}

void Say(const std::string& message) {
    std::fprintf(stderr, "piriform-sweep: %s\n", message.c_str());
}

// The affinity mask comes first because it counts the cores this process may use: confined to 4
// cores of a 64-core machine, it gives 4. The count of online processors is the fallback when the
// mask cannot be read, and 1 the last resort, so the number of jobs is never 0 or negative.
int Cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

std::string SelfPath() {
    const std::string self = process::ProgramPath();
    return self.empty() ? std::string("piriform-sweep") : self;
}

// The batch runner beside this program, unless PIRIFORM_BATCH names another.
std::string Worker() {
    // An empty PIRIFORM_BATCH counts as unset. A value is taken as it stands and later tested with
    // access(), which does not search PATH: a bare name means a file in the current folder.
    if (const char* w = std::getenv("PIRIFORM_BATCH"); w && *w) return w;
    return fs::path(SelfPath()).parent_path().string() + "/piriform-batch";
}

// Works on the text only: "runs/../a" becomes "a" under the current folder, no symbolic link is
// followed and the folder need not exist. If the current folder cannot be determined, the name is
// returned as given.
std::string Absolute(const std::string& dir) {
    std::error_code ec;
    const auto p = fs::absolute(dir, ec);
    return ec ? dir : p.lexically_normal().string();
}

// A sweep folder named on the command line, as an absolute path, refused (status 2)
// when it cannot serve: an empty or malformed name, something that is not a folder, a
// folder (or, for a new sweep, the nearest folder above it) that this user cannot write
// into, a name the system refuses (too long, a file on the way).
std::string UsableFolder(const std::string& option, const std::string& given, bool mayBeNew) {
    std::string why;
    if (!cli::CheckPathText(given, &why))
        Refuse(option + ": " +
               (given.empty() ? "the folder name is empty" : why + ": '" + given + "'"));
    const std::string dir = Absolute(given);
    std::string probe = dir;
    // Climbs from the folder asked for to the nearest one that exists. With --out runs/a/b where
    // only runs exists, b and a give ENOENT, then runs is tested and the full path to b is
    // returned. Nothing is created here.
    for (;;) {
        struct stat st;
        if (stat(probe.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) Refuse(option + ": '" + probe + "' is not a folder");
            // Making an entry in a folder takes search permission as well as write permission, so
            // both are asked for.
            if (access(probe.c_str(), W_OK | X_OK) != 0)
                Refuse(option + ": cannot write into '" + probe + "': " + std::strerror(errno));
            return dir;
        }
        // Only ENOENT lets the climb go on. Other errors, such as ENOTDIR for a file on the way or
        // ENAMETOOLONG, would not be cured by looking higher up, and errno must be read before
        // another call changes it.
        if (errno != ENOENT) Refuse(option + ": '" + dir + "': " + std::strerror(errno));
        if (!mayBeNew) Refuse(option + ": '" + dir + "' does not exist: no sweep there");
        const std::string up = fs::path(probe).parent_path().string();
        // The parent of "/" is "/" itself and a relative name runs out to an empty string. Without
        // this test the loop would never end for such paths.
        if (up == probe || up.empty()) Refuse(option + ": '" + dir + "': no folder above it");
        probe = up;
    }
}

// A strict integer option from lo to hi.
long Integer(const std::string& option, const std::string& text, long lo, long hi) {
    long v = 0;
    // Both limits are inclusive. Text that is no integer, a number too big for long and one out of
    // range share a single message, which names the limits.
    if (!cli::ParseInteger(text, &v) || v < lo || v > hi)
        Refuse(option + ": not an integer from " + std::to_string(lo) + " to " +
               std::to_string(hi) + ": '" + text + "'");
    return v;
}

// Tests only the form and that the number is finite: 0 and -1 pass here. The values go into the
// sweep's options, which Main hands to CheckSweep as a whole.
double Seconds(const std::string& option, const std::string& text) {
    double v = 0;
    if (!cli::ParseFiniteNumber(text, &v))
        Refuse(option + ": not a finite number of seconds: '" + text + "'");
    return v;
}

// For the modes that act on an existing sweep, the grid and the options come from its manifest and
// not from the command line. A manifest that cannot be read counts as bad input, status 2.
sweep::Sweep Load(const std::string& dir) {
    sweep::Sweep s;
    std::string error;
    if (!sweep::ReadManifest(sweep::ManifestPath(dir), &s, &error)) Refuse(error);
    return s;
}

// Ends with status 1, not 2, since the options may be right while the runner is absent. Main calls
// it before a new local sweep's folder is made, so a missing runner leaves nothing behind;
// RunLocal calls it again because --run-task does not pass that first check.
void CheckWorker(const std::string& worker) {
    if (access(worker.c_str(), X_OK) != 0) {
        Say("cannot run the batch runner '" + worker + "': " + std::strerror(errno));
        std::exit(1);
    }
}

// Why a task that is not done is missing: the failure kept for it, or the damage found.
void SayWhyMissing(const std::string& dir, const sweep::GatherReport& g) {
    for (uint64_t id : g.missing) {
        std::string why;
        // Damage is reported ahead of a kept failure. A task with neither, such as one that never
        // ran, prints nothing here and appears only in the list of numbers the caller printed. Of
        // a failure file only the first line is shown.
        if (const auto d = g.damaged.find(id); d != g.damaged.end())
            std::fprintf(stderr, "    task %llu is damaged (%s): it runs again on resume\n",
                         static_cast<unsigned long long>(id), d->second.c_str());
        else if (sweep::ReadFile(sweep::FailureFile(dir, id), &why))
            std::fprintf(stderr, "    %s\n", why.substr(0, why.find('\n')).c_str());
    }
}

// Runs the pool over ids and reports; returns the exit status.
int RunLocal(const sweep::Sweep& s, const std::string& dir, const std::vector<uint64_t>& ids,
             int jobs, bool gather) {
    // Serves both a whole sweep and the single task of a Slurm array element. The element passes
    // gather as false: it sees one task only, and merging is left to whoever follows the whole
    // sweep. A success is then silent too.
    sweep::PoolOptions pool;
    pool.jobs = jobs;
    pool.worker = Worker();
    pool.progressBar = isatty(2);
    CheckWorker(pool.worker);
    sweep::RemoveStaleScratch(dir);
    const sweep::PoolReport r = sweep::RunPool(s, dir, ids, pool);
    // A stopped pool returns before the gather, so results.tsv is not rewritten and failures are
    // not listed. With 40 tasks done earlier and 25 run now out of 100, the message says 65 of
    // 100; SIGINT, signal 2, gives status 130.
    if (r.stopSignal != 0) {
        Say("stopped: " + std::to_string(r.alreadyDone + r.ran) + " of " + std::to_string(r.total) +
            " tasks done; the same command resumes");
        return 128 + r.stopSignal;
    }
    int status = 0;
    // Gathers even when some tasks failed, so that the finished ones reach the results. An error
    // here only sets the status, and the failures below are still reported.
    if (gather) {
        sweep::GatherReport g;
        std::string error;
        if (!sweep::Gather(s, dir, &g, &error)) {
            Say(error);
            status = 1;
        }
    }
    if (!r.failures.empty()) {
        // Holds the failed tasks only and hides the parameter of the same name. The numbers are
        // sorted for the summary line, while the detail lines below keep the order of the pool's
        // report.
        std::vector<uint64_t> ids;
        for (const sweep::Failure& f : r.failures) ids.push_back(f.id);
        std::sort(ids.begin(), ids.end());
        Say(std::to_string(r.failures.size()) + " of " + std::to_string(r.total) +
            " tasks failed: " + sweep::DescribeIds(ids));
        for (const sweep::Failure& f : r.failures) {
            const std::string why = sweep::Reason(f.stderrText);
            std::string line = "    task " + std::to_string(f.id) + ": " + f.status;
            if (!why.empty()) line += ": " + why;
            if (!f.notKept.empty()) line += "\n      (not kept in failures/: " + f.notKept + ")";
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        return 1;
    }
    if (gather && status == 0)
        Say("all " + std::to_string(r.total) + " tasks done; results in " +
            sweep::ResultsPath(dir));
    return status;
}

// --help and --version: status 1 when standard output cannot take them.
int Print(CLI::App& app, const CLI::Error& e) {
    // CLI11 writes the text to std::cout, which by default is synchronised with stdout. The flush
    // brings out a late error such as a full device, and ferror one from an earlier write; either
    // turns the status 0 into 1.
    const int status = app.exit(e);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        Say(std::string("cannot write standard output: ") + std::strerror(errno));
        return 1;
    }
    return status;
}

// Returns the exit status, while bad input leaves through Refuse. The order is: parse, refuse
// stray and repeated arguments, serve --summary, --gather or --run-task on an existing sweep, and
// otherwise build a sweep from the options, check it against the folder and start or resume it.
int Main(int argc, char** argv) {
    CLI::App app{
        "Runs piriform-batch over a grid of parameter values and seeds, on every core of this "
        "machine or as a Slurm job array, and merges the tables into DIR/results.tsv.\n"
        "Tasks are numbered from 0: the first --param varies slowest, the seed fastest.",
        "piriform-sweep"};
    app.set_version_flag("--version", std::string("piriform-sweep ") + PIRIFORM_VERSION);
    app.allow_extras();  // listed in their order by cli::UnexpectedArguments
    app.footer(
        "Examples:\n"
        "  piriform-sweep --param gM2P=5,10,20 --param c=1:3:0.5 --seeds 1-10 --out runs/a\n"
        "  piriform-sweep --param gM2P=5:40:5 --seeds 1-8 --engine slurm --partition short "
        "--time 0:10:00 --wait --out runs/b\n"
        "Running the same command again resumes: finished tasks are kept.\n"
        "The local engine runs one task per core, each on one thread: a sweep has many tasks, "
        "and whole runs side by side scale better than the threads of one run.\n"
        "Exit status: 0 when every task is done, 1 when tasks failed or are missing or a file "
        "cannot be written, 2 for bad input (nothing is written), 128 + the signal when "
        "stopped.");

    std::vector<std::string> params, buttons, sbatchArgs;
    std::string seeds = "1";
    // Numbers are kept as text so that Integer and Seconds parse them by the strict rules and name
    // the option in the message: "--jobs 4x" is refused there, not by CLI11.
    std::string trials, duration, dt, dtPlot, jobs, tasksPerJob, runTask;
    bool record = false, force = false, wait = false;
    std::string out, engine = "local", partition, timeLimit, account, qos, mem, gatherDir, taskDir;

    auto* paramOpt = app.add_option("--param", params,
                                    "NAME=a,b,c or NAME=START:STOP:STEP (stop included when "
                                    "hit); repeat for a grid")
                         ->type_name("NAME=LIST");
    auto* seedsOpt = app.add_option("--seeds", seeds,
                                    "seeds from 1 to 2147483646: 1-10, 1,5,9 or 1-3,7 "
                                    "(default 1)")
                         ->type_name("LIST");
    auto* trialsOpt =
        app.add_option("--trials", trials, "trials per task (default 1)")->type_name("N");
    auto* buttonOpt = app.add_option("--button", buttons,
                                     "model button K (1 to 4) on or off for every task, or "
                                     "swept: K=on,off")
                          ->type_name("K=on|off");
    auto* durationOpt =
        app.add_option("--duration", duration, "trial duration, seconds")->type_name("SECONDS");
    auto* dtOpt = app.add_option("--dt", dt, "time step, seconds")->type_name("SECONDS");
    auto* dtPlotOpt =
        app.add_option("--dtplot", dtPlot, "plot interval, seconds")->type_name("SECONDS");
    auto* recordOpt = app.add_flag("--record", record, "keep each task's record (record.h5)");
    auto* outOpt = app.add_option("--out", out, "the sweep's folder")->type_name("DIR");
    auto* jobsOpt = app.add_option("--jobs", jobs, "tasks at once, 1 to 4096 (default: the cores)")
                        ->type_name("N");
    auto* engineOpt = app.add_option("--engine", engine, "local (default) or slurm")
                          ->check(CLI::IsMember({"local", "slurm"}));
    auto* partitionOpt =
        app.add_option("--partition", partition, "Slurm partition (or several, a,b)")
            ->type_name("NAME");
    auto* timeOpt = app.add_option("--time", timeLimit,
                                   "Slurm time limit of one array element: MINUTES, H:M:S, "
                                   "DAYS-H:M:S")
                        ->type_name("TIME");
    auto* accountOpt =
        app.add_option("--account", account, "Slurm account charged")->type_name("NAME");
    auto* qosOpt = app.add_option("--qos", qos, "Slurm quality of service")->type_name("NAME");
    auto* memOpt = app.add_option("--mem", mem,
                                  "memory of one array element: MEGABYTES or with K, M, G, T "
                                  "(4G)")
                       ->type_name("SIZE");
    auto* sbatchArgOpt =
        app.add_option("--sbatch-arg", sbatchArgs,
                       "one more sbatch option for the job script, as --sbatch-arg=--name=value "
                       "(not those the sweep sets: --array, --output, ...); may be repeated")
            ->type_name("--NAME[=VALUE]");
    auto* perJobOpt = app.add_option("--tasks-per-job", tasksPerJob,
                                     "tasks per Slurm array element (default: 1, or more when "
                                     "the array would pass the cluster's MaxArraySize)")
                          ->type_name("K");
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

    // The options that describe or start a sweep. One added to the program must be added here too,
    // or it would be accepted without effect beside --gather, --summary or --run-task.
    const std::vector<CLI::Option*> gridOptions = {
        paramOpt,  seedsOpt, trialsOpt,    buttonOpt, durationOpt,  dtOpt,   dtPlotOpt,
        recordOpt, outOpt,   jobsOpt,      engineOpt, partitionOpt, timeOpt, accountOpt,
        qosOpt,    memOpt,   sbatchArgOpt, perJobOpt, waitOpt,      forceOpt};
    // One value per occurrence: a vector option would otherwise also swallow the words that follow
    // it. TakeAll keeps the values of repeated options in the order given, which for --param
    // decides the order of the axes.
    for (CLI::Option* o : {paramOpt, buttonOpt, sbatchArgOpt})
        o->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // Under CLI11's default policy a repeated option would already fail inside parse. Taking the
    // last value lets the parse finish, so that RepeatedOption can word the refusal.
    for (CLI::Option* o : app.get_options())
        if (o != paramOpt && o != buttonOpt && o != sbatchArgOpt)
            o->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);  // refused below

    // CallForHelp and CallForVersion derive from ParseError, so they must be caught first;
    // otherwise --help would end as bad input with status 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return Print(app, e);
    } catch (const CLI::CallForVersion& e) {
        return Print(app, e);
    } catch (const CLI::ParseError& e) { Refuse(e.what()); }
    // Without --run-task the folder positional is one more unexpected argument, the first.
    if (const std::string rest = cli::UnexpectedArguments(app); !rest.empty()) {
        // The substring expects a text that begins with "unexpected argument" or its plural: the
        // search starts after the first word and its space, and finds the space before the names.
        // With a as the folder and 'b' left over, the result is "unexpected arguments 'a' 'b'". A
        // change of wording in UnexpectedArguments must be matched here.
        if (*dirArg && !*runTaskOpt)
            Refuse("unexpected arguments '" + taskDir + "'" + rest.substr(rest.find(' ', 11)));
        Refuse(rest);
    }
    if (const std::string twice = cli::RepeatedOption(app); !twice.empty()) Refuse(twice);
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
        // The IsMember check has left only three possible values, so the last branch means png.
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
    // The number and the folder must come together. The positional alone is a stray argument, and
    // --run-task alone lacks its folder; the message tells which.
    if (bool(*runTaskOpt) != bool(*dirArg))
        Refuse(*dirArg ? "unexpected argument '" + taskDir + "'"
                       : "--run-task ID needs the sweep's folder DIR after it");

    if (*gatherOpt) {
        const std::string dir = UsableFolder("--gather", gatherDir, false);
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
        // The merge has been written in either case. Status 1 lets a script tell a partial table
        // from a complete one.
        if (g.missing.empty()) return 0;
        Say(std::to_string(g.missing.size()) + " missing: " + sweep::DescribeIds(g.missing));
        SayWhyMissing(dir, g);
        return 1;
    }
    if (*runTaskOpt) {
        long id = 0;
        // The sign is tested before the conversion to uint64_t, where -1 would become a huge
        // number. The upper limit has to wait until the manifest has given the size of the grid.
        if (!cli::ParseInteger(runTask, &id) || id < 0)
            Refuse("--run-task: not a task number: '" + runTask + "'");
        const std::string dir = UsableFolder("the sweep's folder", taskDir, false);
        const sweep::Sweep s = Load(dir);
        uint64_t count = 0;
        sweep::TaskCount(s.grid, &count);
        if (static_cast<uint64_t>(id) >= count)
            Refuse("--run-task: the sweep has tasks 0 to " + std::to_string(count - 1));
        // A finished task is a success, so an array element that is started again costs nothing
        // and does not count as failed.
        if (sweep::TaskDone(dir, static_cast<uint64_t>(id))) {
            Say("task " + std::to_string(id) + " is done already");
            return 0;
        }
        return RunLocal(s, dir, {static_cast<uint64_t>(id)}, 1, false);
    }

    // A new sweep, or the same one again: every option is checked before anything is written.
    if (!*outOpt) Refuse("--out DIR is needed: the folder that holds the sweep");
    const bool slurm = engine == "slurm";
    // Refused rather than ignored, so that nobody waits for a time limit or a partition that a
    // local run would not use.
    if (!slurm)
        for (CLI::Option* o :
             {partitionOpt, timeOpt, accountOpt, qosOpt, memOpt, sbatchArgOpt, perJobOpt, waitOpt})
            if (*o) Refuse(o->get_name() + " belongs to --engine slurm");
    if (slurm && *jobsOpt) Refuse("--jobs belongs to the local engine");
    const int jobCount = *jobsOpt ? static_cast<int>(Integer("--jobs", jobs, 1, 4096)) : Cores();

    sweep::Sweep s;
    s.version = PIRIFORM_VERSION;
    std::string error;
    // The order of the axes fixes the task numbers. With a=1,2 then b=5,6 and seeds 1-3 there are
    // 12 tasks: 0 to 2 have a=1, b=5; task 3 is a=1, b=6, seed 1; task 6 is the first with a=2.
    for (const std::string& p : params) {
        sweep::Axis axis;
        if (!sweep::ParseAxis(p, &axis, &error)) Refuse("--param: " + error);
        s.grid.axes.push_back(axis);
    }
    if (!sweep::ParseSeeds(seeds, &s.grid.seeds, &error)) Refuse("--seeds: " + error);
    if (*trialsOpt) s.options.trials = Integer("--trials", trials, 1, 1000000000);
    // A button with one state is fixed for every task; with several (K=on,off) it is swept,
    // after the parameters, in the order given.
    for (const std::string& b : buttons) {
        const size_t eq = b.find('=');
        const std::string k = eq == std::string::npos ? "" : b.substr(0, eq);
        std::vector<double> states;
        bool ok = eq != std::string::npos && (k == "1" || k == "2" || k == "3" || k == "4");
        // For "2=on,off", start is 2 and then 5, and states becomes 1, 0. Without "=", eq + 1
        // wraps to 0, but ok is already false and the loop is not entered. At the last state comma
        // is npos, and substr cuts the overlong length at the end of the text.
        for (size_t start = eq + 1; ok;) {
            const size_t comma = b.find(',', start);
            const std::string state = b.substr(start, comma - start);
            const double value = state == "on" ? 1 : 0;
            // A repeated state is refused, and so is an empty one, as after the comma in "2=on,".
            // The 0 then pushed for a wrong word is never used, because ok is false.
            ok = (state == "on" || state == "off") &&
                 std::find(states.begin(), states.end(), value) == states.end();
            states.push_back(value);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (!ok)
            Refuse("--button: expected K=on, K=off or K=on,off with K from 1 to 4, got '" + b +
                   "'");
        // A second fixed setting of the same button is refused even if both agree. k is a single
        // digit by now, so subtracting '0' gives the button's number.
        if (states.size() == 1) {
            for (const auto& [given, on] : s.options.buttons)
                if (given == k[0] - '0') Refuse("--button: button " + k + " is given twice");
            s.options.buttons.emplace_back(k[0] - '0', states[0] != 0);
        } else {
            // The states keep the order given, so "2=off,on" runs 0 before 1. The last member
            // carries the button's number beside the axis name "button2".
            s.grid.axes.push_back({"button" + k, states, k[0] - '0'});
        }
    }
    if (*durationOpt) s.options.duration = Seconds("--duration", duration);
    if (*dtOpt) s.options.dt = Seconds("--dt", dt);
    if (*dtPlotOpt) s.options.dtPlot = Seconds("--dtplot", dtPlot);
    s.options.record = record;
    std::vector<std::string> warnings;
    if (!sweep::CheckSweep(s, &error, &warnings)) Refuse(error);
    uint64_t count = 0;
    // A count that TaskCount cannot give is refused even with --force; the option lifts only the
    // limit. Exactly 100000 tasks still pass without it.
    if (!sweep::TaskCount(s.grid, &count) || (count > kTaskLimit && !force))
        Refuse("the grid has " + (count ? std::to_string(count) : std::string("too many")) +
               " tasks; more than " + std::to_string(kTaskLimit) + " need --force");

    sweep::SlurmOptions slurmOptions;
    slurmOptions.partition = partition;
    slurmOptions.time = timeLimit;
    slurmOptions.account = account;
    slurmOptions.qos = qos;
    slurmOptions.mem = mem;
    slurmOptions.sbatchArgs = sbatchArgs;
    // Set only when the option was given, so that the default of SlurmOptions stays in force
    // otherwise.
    if (*perJobOpt)
        slurmOptions.tasksPerJob = Integer("--tasks-per-job", tasksPerJob, 1, 1000000000);
    slurmOptions.wait = wait;

    const std::string dir = UsableFolder("--out", out, true);
    if (slurm && !sweep::CheckSlurmOptions(slurmOptions, dir, &error)) Refuse(error);
    const std::string manifest = sweep::ManifestPath(dir);
    std::error_code ec;
    const bool resuming = fs::exists(manifest, ec);
    // A missing manifest is no error and means a new sweep. A real error must stop here, since
    // taking it for "missing" would lead to writing a new manifest over one that may exist.
    if (ec) Refuse("--out: cannot examine '" + manifest + "': " + ec.message());
    if (resuming) {
        sweep::Sweep old;
        if (!sweep::ReadManifest(manifest, &old, &error))
            Refuse("--out: " + error + "; choose another folder");
        // Only the grid, the options and the version are in the sweep compared. The number of
        // jobs, the engine and the Slurm settings are kept outside it, so a sweep can be resumed
        // with other values of these.
        if (!sweep::SameSweep(old, s))
            Refuse("--out: '" + dir + "' holds a different sweep" +
                   (old.version != s.version ? " (made by version " + old.version + ")" : "") +
                   "; choose another folder");
    }
    if (!slurm) CheckWorker(Worker());
    // A large grid can give many warnings: of 8, five are shown and a last line says "and 3 more".
    // They are printed only now, after the last check that can refuse the command.
    constexpr size_t kWarningsShown = 5;
    for (size_t i = 0; i < warnings.size() && i < kWarningsShown; ++i)
        Say("warning: " + warnings[i]);
    if (warnings.size() > kWarningsShown)
        Say("warning: and " + std::to_string(warnings.size() - kWarningsShown) +
            " more like these");
    // The folders come first because the manifest is written into one of them. If the program ends
    // between the two steps, the next call finds no manifest and starts the sweep as new. When
    // resuming, the manifest in place is left untouched.
    if (!sweep::MakeDirs(dir + "/tasks", &error) ||
        (!resuming && !shell::WriteFileAtomic(manifest, sweep::ManifestText(s), &error))) {
        Say(error);
        return 1;
    }

    if (slurm) return sweep::RunSlurm(s, dir, SelfPath(), slurmOptions, stderr);
    // Every task is listed, finished or not. The pool reports those done before as alreadyDone, so
    // resuming needs no selection here.
    std::vector<uint64_t> ids(count);
    for (uint64_t i = 0; i < count; ++i) ids[i] = i;
    return RunLocal(s, dir, ids, jobCount, true);
}

}  // namespace

// Every error of the file system or of memory that is not handled where it happens ends
// here, told in one line, with status 1: what is in place stays complete.
int main(int argc, char** argv) {
    // bad_alloc is itself a std::exception, so its handler must stand first to give its own
    // message. Calls of std::filesystem made without an error code report their failures by
    // throwing and also end here. Refuse does not pass this way, as it exits directly.
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) { Say("out of memory"); } catch (const std::exception& e) {
        Say(e.what());
    }
    return 1;
}
