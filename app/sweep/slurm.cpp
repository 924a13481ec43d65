/*
 * Runs a sweep as a Slurm job array. RunSlurm groups the task ids into array elements, writes the
 * job script that SbatchScript builds, submits it and, when asked to wait, polls until the job has
 * left the queue and then gathers the results. SbatchScript pastes option values into the script
 * as they stand, so they must be values that CheckSlurmOptions accepts; RunSlurm does not call
 * that check itself. TaskDone decides both which elements are submitted and what progress is
 * shown, while Gather settles the outcome. The Slurm tools are all started through RunCommand,
 * which returns their exit status and their mixed output.
 */
#include "slurm.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string_view>
#include <thread>

#include "files.h"
#include "gather.h"

// POSIX leaves this declaration to the program. RunCommand passes it on, so the Slurm tools run
// with the caller's environment.
extern char** environ;

namespace sweep {

namespace {

// A word for sh: single quotes hold everything but a single quote.
std::string Quote(const std::string& s) {
    std::string q = "'";
    // A single quote closes the quoted part, adds an escaped quote and opens a new part: it's
    // becomes 'it'\''s'. Both branches build a string because ?: needs one common type.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// An #SBATCH value, checked already: sbatch splits its lines at blanks and takes a '#' as
// the start of a comment unless the value is quoted.
std::string Directive(const std::string& value) {
    // Plain double quotes are enough here, because CheckSbatchArg refuses values holding a double
    // quote or a backslash, which could end or alter the quoting.
    return value.find_first_of(" #") == std::string::npos ? value : "\"" + value + "\"";
}

// A file name for sbatch: every '%' of the folder stands for itself, not for a pattern.
std::string LiteralPercent(const std::string& path) {
    std::string out;
    // A folder named run50% is written as run50%%. Apply this to the folder alone, since the %A
    // and %a that SbatchScript adds must stay patterns.
    for (char c : path) out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
}

bool IsNameChar(char c) {
    // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// "name" or, where lists may be given, "a,b,c" of Slurm names (letters, digits, _ - .).
bool IsNameList(const std::string& text, bool list) {
    if (text.empty() || text.size() > 200) return false;
    // True while the current name has no character yet. Starting true and being set again at each
    // comma, it makes ",a", "a,,b" and "a," fail; without list, a comma is refused as a character
    // outside the name set.
    bool empty = true;
    for (char c : text) {
        if (c == ',' && list && !empty) {
            empty = true;
            continue;
        }
        if (!IsNameChar(c)) return false;
        empty = false;
    }
    return !empty;
}

bool IsDigits(const std::string& text, size_t from, size_t to) {
    // The range is half-open and must hold 1 to 9 digits. Refusing an empty range is what makes
    // "1::2" or "-5" fail in IsTimeLimit.
    if (from >= to || to - from > 9) return false;
    for (size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// Slurm's time limits: M, M:S, H:M:S, D-H, D-H:M, D-H:M:S, or INFINITE / UNLIMITED.
bool IsTimeLimit(const std::string& text) {
    if (text == "INFINITE" || text == "UNLIMITED" || text == "infinite" || text == "unlimited")
        return true;
    size_t start = 0;
    const size_t dash = text.find('-');
    if (dash != std::string::npos) {
        if (!IsDigits(text, 0, dash)) return false;
        start = dash + 1;
    }
    int groups = 0;
    // The break skips the increment, so groups ends as the number of colons, not of fields.
    // "2-12:30" checks "2" before the dash, then "12" and "30", and ends with groups at 1;
    // "1:2:3:4" reaches 3 and is refused.
    for (size_t at = start;; ++groups) {
        const size_t colon = text.find(':', at);
        const size_t end = colon == std::string::npos ? text.size() : colon;
        if (!IsDigits(text, at, end)) return false;
        if (colon == std::string::npos) break;
        at = colon + 1;
    }
    return groups <= 2;
}

// A size in megabytes, or with the unit K, M, G or T.
bool IsMemory(const std::string& text) {
    size_t end = text.size();
    // Drops one unit letter at most: "16G" leaves "16", while "G" alone leaves an empty range,
    // which IsDigits refuses.
    if (end > 0 && std::string("KMGTkmgt").find(text[end - 1]) != std::string::npos) --end;
    return IsDigits(text, 0, end) && end + 1 >= text.size();
}

// The sbatch options the engine sets itself or has options of its own for. sbatch takes
// any unambiguous abbreviation of a long option, so a name that begins one of these is
// refused too.
constexpr const char* kOwnSbatchOptions[] = {
    "array",     "output", "error",   "input", "wrap", "parsable", "test-only", "wait",
    "partition", "time",   "account", "qos",   "mem",  "help",     "usage",     "version",
};

bool CheckSbatchArg(const std::string& arg, std::string* why) {
    // The length test comes first so that arg[2] exists. Requiring a letter there also keeps the
    // name below from being empty; an empty name would match every entry of kOwnSbatchOptions.
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0 ||
        !std::islower(static_cast<unsigned char>(arg[2]))) {
        *why = "not a long sbatch option --name or --name=value";
        return false;
    }
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    for (char c : name)
        if (!std::islower(static_cast<unsigned char>(c)) &&
            !std::isdigit(static_cast<unsigned char>(c)) && c != '-') {
            *why = "an option name holds only lower-case letters, digits and '-'";
            return false;
        }
    for (const char* own : kOwnSbatchOptions)
        if (std::string_view(own).substr(0, name.size()) == name) {
            *why = std::string("--") + own +
                   " is set by piriform-sweep itself or by an option of its own";
            return false;
        }
    // Looks at the whole argument, value included. A line break would start a new line in the
    // script, and a quote or backslash would upset the quoting done by Directive.
    for (char c : arg)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '"' || c == '\'' ||
            c == '\\' || c == '%') {
            *why = "quotes, backslashes, '%' and control characters cannot go into a job script";
            return false;
        }
    return true;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The cluster's MaxArraySize (array indices must stay below it); Slurm's default when
// the configuration cannot be read.
uint64_t MaxArraySize() {
    std::string out;
    if (RunCommand({"scontrol", "show", "config"}, &out) == 0) {
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("MaxArraySize", 0) != 0) continue;
            const size_t eq = line.find('=');
            if (eq != std::string::npos) {
                // strtol skips the blanks after the '='. Text that is not a number gives 0 and is
                // passed over.
                const long v = std::strtol(line.c_str() + eq + 1, nullptr, 10);
                if (v > 0) return static_cast<uint64_t>(v);
            }
        }
    }
    return 1001;
}

uint64_t CountDone(const std::string& dir, uint64_t count) {
    uint64_t done = 0;
    // Asks TaskDone about each id on every call, so the cost of one poll grows with the size of
    // the sweep.
    for (uint64_t id = 0; id < count; ++id) done += TaskDone(dir, id);
    return done;
}

}  // namespace

// Runs argv without a shell, so its words need no quoting. Returns the exit status, or -1 when the
// command could not be started or was ended by a signal. Output is cleared first and then holds
// standard output and standard error together, or the reason when the start failed.
int RunCommand(const std::vector<std::string>& argv, std::string* output) {
    output->clear();
    int fds[2];
    // The flag closes both original ends in the child at exec; the copies made by dup2 below do
    // not carry it and stay open as its streams 1 and 2.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *output = std::strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<char*> args;
    // posix_spawnp wants pointers to writable characters. The pointers in args point into this
    // copy, so it must stay unchanged until the spawn.
    std::vector<std::string> copy = argv;
    for (std::string& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    // The error number is the return value here, not errno, hence strerror(rc) below.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or the read loop would never see the end of the pipe.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        *output = argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    char buf[4096];
    // Reads to the end before waiting: a child that fills the pipe blocks until someone reads, so
    // calling waitpid first could hang both sides.
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output->append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// An empty option means not given and is skipped. The check stops at the first refused value, and
// error is written only then.
bool CheckSlurmOptions(const SlurmOptions& o, const std::string& dir, std::string* error) {
    const auto refuse = [&](const std::string& option, const std::string& value,
                            const std::string& why) {
        std::string shown;
        // Control characters are shown as '?', so a bad value cannot break the message over
        // several lines.
        for (char c : value)
            shown += static_cast<unsigned char>(c) < 0x20 ? std::string("?") : std::string(1, c);
        *error = option + ": " + why + ": '" + shown + "'";
        return false;
    };
    const std::pair<const char*, const std::string*> names[] = {
        {"--partition", &o.partition}, {"--account", &o.account}, {"--qos", &o.qos}};
    // An account must be a single name, while partition and qos may be lists. The comparison goes
    // through string_view because == on two char pointers would compare addresses.
    for (const auto& [option, value] : names)
        if (!value->empty() && !IsNameList(*value, std::string_view(option) != "--account"))
            return refuse(option, *value,
                          "a Slurm name holds only letters, digits, '_', '-' and '.'" +
                              std::string(std::string_view(option) != "--account"
                                              ? " (several: separated by commas)"
                                              : ""));
    if (!o.time.empty() && !IsTimeLimit(o.time))
        return refuse("--time", o.time,
                      "not a Slurm time limit (MINUTES, H:M:S, DAYS-H:M:S or INFINITE)");
    if (!o.mem.empty() && !IsMemory(o.mem))
        return refuse("--mem", o.mem, "not a memory size (MEGABYTES or a number and K, M, G, T)");
    for (const std::string& arg : o.sbatchArgs) {
        std::string why;
        if (!CheckSbatchArg(arg, &why)) return refuse("--sbatch-arg", arg, why);
    }
    // The folder goes between double quotes in the --output line. Single quotes and '%' may pass,
    // since Quote and LiteralPercent take care of them.
    for (char c : dir)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '"' || c == '\\')
            return refuse("--out", dir,
                          "a folder whose name holds control characters, double quotes or "
                          "backslashes cannot be named in a Slurm job script");
    return true;
}

// The separator is a bare comma, because a blank would end the value in the #SBATCH line.
std::string ArraySpec(const std::vector<uint64_t>& elements) { return DescribeIds(elements, ","); }

std::string SbatchScript(const std::string& dir, const std::string& self,
                         const SlurmOptions& options, uint64_t taskCount,
                         const std::vector<uint64_t>& elements) {
    // Must be at least 1, as k - 1 below would wrap around at 0; RunSlurm replaces 0 before it
    // calls. The elements must have been computed as id / k with this same k.
    const uint64_t k = options.tasksPerJob;
    std::ostringstream s;
    s << "#!/bin/sh\n"
      << "# A piriform sweep of " << taskCount << " tasks, " << k
      << " per array element; made by piriform-sweep, submitted with sbatch.\n"
      << "# Each element runs its share with piriform-sweep --run-task; a finished task\n"
      << "# is skipped, so submitting again runs only what is left.\n"
      << "#SBATCH --job-name=piriform-sweep\n"
      << "#SBATCH --array=" << ArraySpec(elements) << "\n"
      << "#SBATCH --ntasks=1\n"
      << "#SBATCH --cpus-per-task=1\n"
      << "#SBATCH --output=\"" << LiteralPercent(dir) << "/slurm/%A_%a.out\"\n";
    const std::pair<const char*, const std::string*> values[] = {{"partition", &options.partition},
                                                                 {"time", &options.time},
                                                                 {"account", &options.account},
                                                                 {"qos", &options.qos},
                                                                 {"mem", &options.mem}};
    // Leaving out an empty value lets the cluster's own default apply.
    for (const auto& [name, value] : values)
        if (!value->empty()) s << "#SBATCH --" << name << "=" << *value << "\n";
    for (const std::string& arg : options.sbatchArgs) {
        // Quotes go around the value alone: --comment=a b becomes --comment="a b".
        const size_t eq = arg.find('=');
        s << "#SBATCH "
          << (eq == std::string::npos ? arg : arg.substr(0, eq + 1) + Directive(arg.substr(eq + 1)))
          << "\n";
    }
    // sbatch stops reading #SBATCH lines at the first command, so the shell part has to follow all
    // of them. With 10 tasks at 4 per element, element 2 gets first=8 and last=11, which is cut to
    // 9. A failing task sets status=1 but the loop goes on, so the element's other tasks still run
    // and it ends with status 1.
    s << "\n"
      << "first=$((SLURM_ARRAY_TASK_ID * " << k << "))\n"
      << "last=$((first + " << k - 1 << "))\n"
      << "if [ \"$last\" -ge " << taskCount << " ]; then last=" << taskCount - 1 << "; fi\n"
      << "status=0\n"
      << "id=$first\n"
      << "while [ \"$id\" -le \"$last\" ]; do\n"
      << "    " << Quote(self) << " --run-task \"$id\" " << Quote(dir) << " || status=1\n"
      << "    id=$((id + 1))\n"
      << "done\n"
      << "exit $status\n";
    return s.str();
}

// Returns 0 when the job was submitted without waiting or when no task is missing, 1 when a step
// failed or tasks are missing, and 2 when tasksPerJob is too small for the cluster.
int RunSlurm(const Sweep& sweep, const std::string& dir, const std::string& self,
             const SlurmOptions& given, FILE* log) {
    uint64_t count = 0;
    TaskCount(sweep.grid, &count);
    SlurmOptions options = given;
    const uint64_t maxArray = MaxArraySize();
    // Rounds up to the smallest share that fits: 2500 tasks with a limit of 1001 give 3500 / 1001
    // = 3 per element, hence 834 elements.
    if (options.tasksPerJob == 0) options.tasksPerJob = (count + maxArray - 1) / maxArray;
    // An empty sweep gives 0 above, and k is a divisor from here on.
    if (options.tasksPerJob == 0) options.tasksPerJob = 1;
    const uint64_t k = options.tasksPerJob;
    // Exactly maxArray elements are allowed, since their highest index is maxArray - 1. A share
    // computed above always fits, so only a given one can be refused.
    if ((count + k - 1) / k > maxArray) {
        std::fprintf(log,
                     "piriform-sweep: %llu tasks at %llu per job make more array elements than "
                     "this cluster's MaxArraySize (%llu); raise --tasks-per-job\n",
                     static_cast<unsigned long long>(count), static_cast<unsigned long long>(k),
                     static_cast<unsigned long long>(maxArray));
        return 2;
    }
    std::vector<uint64_t> elements;
    // Ids ascend, so those of one element are neighbours and a look at the last entry prevents
    // duplicates. With 10 tasks, k = 4 and tasks 0 to 3 and 5 done, task 4 adds element 1, tasks 6
    // and 7 add nothing, and task 8 adds element 2.
    for (uint64_t id = 0; id < count; ++id)
        if (!TaskDone(dir, id) && (elements.empty() || elements.back() != id / k))
            elements.push_back(id / k);

    std::string error;
    GatherReport report;
    // Nothing is submitted, but the results are still gathered. An empty sweep ends here too.
    if (elements.empty()) {
        std::fprintf(log, "piriform-sweep: all %llu tasks are done already\n",
                     static_cast<unsigned long long>(count));
        if (!Gather(sweep, dir, &report, &error)) {
            std::fprintf(log, "piriform-sweep: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    const std::string script = dir + "/sweep.sbatch";
    // The slurm folder must exist before the job starts, because Slurm does not create the folder
    // of an --output file.
    if (!MakeDirs(dir + "/slurm", &error) ||
        !shell::WriteFileAtomic(script, SbatchScript(dir, self, options, count, elements),
                                &error)) {
        std::fprintf(log, "piriform-sweep: %s\n", error.c_str());
        return 1;
    }
    std::string out;
    if (RunCommand({"sbatch", "--parsable", script}, &out) != 0) {
        std::fprintf(log, "piriform-sweep: cannot submit %s with sbatch: %s\n", script.c_str(),
                     FirstLine(out).c_str());
        return 1;
    }
    // --parsable prints "jobid" or "jobid;cluster" (after any warnings).
    std::string job;
    std::istringstream lines(out);
    // RunCommand mixes in standard error, so warnings may surround the id. The last line that
    // starts with a digit wins, and "123;cluster" gives "123".
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            job = line.substr(0, line.find(';'));
    if (job.empty()) {
        std::fprintf(log, "piriform-sweep: sbatch gave no job id: %s\n", FirstLine(out).c_str());
        return 1;
    }
    std::fprintf(log, "piriform-sweep: submitted job %s: %zu array elements for %llu tasks\n",
                 job.c_str(), elements.size(),
                 static_cast<unsigned long long>(count - CountDone(dir, count)));
    if (!options.wait) {
        std::fprintf(log, "piriform-sweep: when it has ended, piriform-sweep --gather %s\n",
                     dir.c_str());
        return 0;
    }

    std::fprintf(log, "piriform-sweep: following job %s (Ctrl+C stops following, not the job)\n",
                 job.c_str());
    // No real count equals this, so the first poll prints a line even when no task is done.
    uint64_t shown = UINT64_MAX;
    int squeueErrors = 0;
    for (;;) {
        const int rc = RunCommand({"squeue", "-h", "-j", job, "-o", "%i %T"}, &out);
        // Slurm forgets an ended job after a while, and squeue then fails with this message
        // instead of printing an empty list. Other failures say nothing about the job and do not
        // count as its end.
        const bool gone = (rc == 0 && out.find_first_not_of(" \n") == std::string::npos) ||
                          (rc != 0 && out.find("Invalid job id") != std::string::npos);
        if (gone) break;
        // Only failures in a row count, as a success sets the counter back to 0. After the 30th
        // the loop gives up, and the code goes on to gather what is there.
        if (rc != 0 && ++squeueErrors >= 30) {
            std::fprintf(log, "piriform-sweep: squeue keeps failing: %s\n", FirstLine(out).c_str());
            break;
        }
        if (rc == 0) squeueErrors = 0;
        const uint64_t done = CountDone(dir, count);
        if (done != shown) {
            std::fprintf(log, "piriform-sweep: [%llu/%llu] tasks done\n",
                         static_cast<unsigned long long>(done),
                         static_cast<unsigned long long>(count));
            std::fflush(log);
            shown = done;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(options.pollSeconds));
    }

    // Accounting, where the cluster keeps it, tells which elements did not complete.
    if (RunCommand({"sacct", "-n", "-P", "-X", "-j", job, "-o", "JobID,State,ExitCode"}, &out) ==
        0) {
        std::istringstream in(out);
        // With -P the fields are separated by '|', so "123_4|COMPLETED|0:0" is passed over and
        // "123_4|FAILED|1:0" is printed. These lines only inform; they do not change the return
        // value.
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.find("|COMPLETED|") == std::string::npos)
                std::fprintf(log, "piriform-sweep: array element %s\n", line.c_str());
    } else {
        std::fprintf(log, "piriform-sweep: no accounting from sacct (%s); the task folders tell\n",
                     FirstLine(out).c_str());
    }
    // The result rests on the tasks Gather finds missing, not on the job states, and this also
    // holds when squeue or sacct failed.
    if (!Gather(sweep, dir, &report, &error)) {
        std::fprintf(log, "piriform-sweep: %s\n", error.c_str());
        return 1;
    }
    if (!report.missing.empty()) {
        std::fprintf(log,
                     "piriform-sweep: %zu of %llu tasks missing: %s (their reasons in %s/failures "
                     "and %s/slurm)\n",
                     report.missing.size(), static_cast<unsigned long long>(count),
                     DescribeIds(report.missing).c_str(), dir.c_str(), dir.c_str());
        return 1;
    }
    std::fprintf(log, "piriform-sweep: all %llu tasks done; results in %s\n",
                 static_cast<unsigned long long>(count), ResultsPath(dir).c_str());
    return 0;
}

}  // namespace sweep
