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
#include <thread>

#include "files.h"
#include "gather.h"

extern char** environ;

namespace sweep {

namespace {

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// An #SBATCH value: sbatch splits its lines at blanks unless the value is quoted.
std::string Directive(const std::string& value) {
    return value.find_first_of(" \t") == std::string::npos ? value : "\"" + value + "\"";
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
                const long v = std::strtol(line.c_str() + eq + 1, nullptr, 10);
                if (v > 0) return static_cast<uint64_t>(v);
            }
        }
    }
    return 1001;
}

uint64_t CountDone(const std::string& dir, uint64_t count) {
    uint64_t done = 0;
    for (uint64_t id = 0; id < count; ++id) done += TaskDone(dir, id);
    return done;
}

}  // namespace

int RunCommand(const std::vector<std::string>& argv, std::string* output) {
    output->clear();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *output = std::strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<char*> args;
    std::vector<std::string> copy = argv;
    for (std::string& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        *output = argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    char buf[4096];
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

std::string ArraySpec(const std::vector<uint64_t>& elements) { return DescribeIds(elements, ","); }

std::string SbatchScript(const std::string& dir, const std::string& self,
                         const SlurmOptions& options, uint64_t taskCount,
                         const std::vector<uint64_t>& elements) {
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
      << "#SBATCH --output=" << Directive(dir + "/slurm/%A_%a.out") << "\n";
    if (!options.partition.empty())
        s << "#SBATCH --partition=" << Directive(options.partition) << "\n";
    if (!options.time.empty()) s << "#SBATCH --time=" << Directive(options.time) << "\n";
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

int RunSlurm(const Sweep& sweep, const std::string& dir, const std::string& self,
             const SlurmOptions& given, FILE* log) {
    uint64_t count = 0;
    TaskCount(sweep.grid, &count);
    SlurmOptions options = given;
    const uint64_t maxArray = MaxArraySize();
    if (options.tasksPerJob == 0) options.tasksPerJob = (count + maxArray - 1) / maxArray;
    if (options.tasksPerJob == 0) options.tasksPerJob = 1;
    const uint64_t k = options.tasksPerJob;
    if ((count + k - 1) / k > maxArray) {
        std::fprintf(log,
                     "piriform-sweep: %llu tasks at %llu per job make more array elements than "
                     "this cluster's MaxArraySize (%llu); raise --tasks-per-job\n",
                     static_cast<unsigned long long>(count), static_cast<unsigned long long>(k),
                     static_cast<unsigned long long>(maxArray));
        return 2;
    }
    std::vector<uint64_t> elements;
    for (uint64_t id = 0; id < count; ++id)
        if (!TaskDone(dir, id) && (elements.empty() || elements.back() != id / k))
            elements.push_back(id / k);

    std::string error;
    GatherReport report;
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
    uint64_t shown = UINT64_MAX;
    int squeueErrors = 0;
    for (;;) {
        const int rc = RunCommand({"squeue", "-h", "-j", job, "-o", "%i %T"}, &out);
        const bool gone = (rc == 0 && out.find_first_not_of(" \n") == std::string::npos) ||
                          (rc != 0 && out.find("Invalid job id") != std::string::npos);
        if (gone) break;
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
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.find("|COMPLETED|") == std::string::npos)
                std::fprintf(log, "piriform-sweep: array element %s\n", line.c_str());
    } else {
        std::fprintf(log, "piriform-sweep: no accounting from sacct (%s); the task folders tell\n",
                     FirstLine(out).c_str());
    }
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
