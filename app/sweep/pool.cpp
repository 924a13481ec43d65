#include "pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "files.h"

namespace sweep {

namespace {

using Clock = std::chrono::steady_clock;

const std::string kScratchPrefix = ".partial-";
// How long stopped tasks get to write what they finished (a batch system kills the whole
// job some 30 seconds after its stop signal).
constexpr auto kStopGrace = std::chrono::seconds(20);

std::string ScratchDir(const std::string& dir, uint64_t id) {
    return dir + "/tasks/" + kScratchPrefix + std::to_string(id) + "." + HostName() + "." +
           std::to_string(getpid());
}

std::string DescribeStatus(int raw) {
    if (WIFEXITED(raw)) return "exit status " + std::to_string(WEXITSTATUS(raw));
    if (WIFSIGNALED(raw)) {
        const int sig = WTERMSIG(raw);
        return "killed by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
    }
    return "status " + std::to_string(raw);
}

// What is kept of a task's standard error in memory: the end, enough to see why it
// failed even when its file could not be written (a full disk).
constexpr size_t kStderrKept = 4000;

void KeepTail(std::string* tail, const char* data, size_t n) {
    tail->append(data, n);
    if (tail->size() > 2 * kStderrKept) tail->erase(0, tail->size() - kStderrKept);
}

std::string Tail(const std::string& text) {
    return text.size() > kStderrKept ? "...\n" + text.substr(text.size() - kStderrKept) : text;
}

struct Running {
    uint64_t id = 0;
    std::string scratch;
    Clock::time_point start;
    int errPipe = -1;     // the task's standard error, read by the pool
    int errFile = -1;     // stderr.txt in its scratch folder
    std::string errText;  // the end of it, in memory
};

class Pool {
  public:
    Pool(const Sweep& sweep, const std::string& dir, const PoolOptions& options)
        : sweep_(sweep), dir_(dir), options_(options) {}

    PoolReport Run(const std::vector<uint64_t>& ids) {
        report_.total = ids.size();
        std::vector<uint64_t> todo;
        for (uint64_t id : ids) {
            if (TaskDone(dir_, id))
                ++report_.alreadyDone;
            else
                todo.push_back(id);
        }
        if (report_.alreadyDone > 0 && !todo.empty())
            Say("resuming: " + std::to_string(report_.alreadyDone) + " of " +
                std::to_string(report_.total) + " tasks already done");

        sigset_t wanted, old;
        sigemptyset(&wanted);
        for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&wanted, s);
        sigprocmask(SIG_BLOCK, &wanted, &old);
        oldMask_ = old;
        struct sigaction quiet = {}, previous = {};
        quiet.sa_handler = [](int) {};
        sigaction(SIGCHLD, &quiet, &previous);  // so a blocked SIGCHLD is kept pending

        // The signals arrive on a descriptor, so that one poll waits for them and for the
        // tasks' standard error alike.
        const int signals = signalfd(-1, &wanted, SFD_CLOEXEC | SFD_NONBLOCK);
        start_ = Clock::now();
        size_t next = 0;
        while (report_.stopSignal == 0 && (next < todo.size() || !running_.empty())) {
            while (report_.stopSignal == 0 && next < todo.size() &&
                   static_cast<int>(running_.size()) < options_.jobs)
                Launch(todo[next++]);
            Draw();
            Wait(signals, &wanted);
            Reap(WNOHANG);
        }
        if (signals >= 0) close(signals);
        if (report_.stopSignal != 0) StopAll();
        Draw();
        if (options_.progressBar) std::fputc('\n', options_.log);

        sigaction(SIGCHLD, &previous, nullptr);
        sigprocmask(SIG_SETMASK, &old, nullptr);
        return report_;
    }

  private:
    // Up to a second: a signal, a task's output or a task's end.
    void Wait(int signals, const sigset_t* wanted) {
        if (signals < 0) {  // no signal descriptor: wait for the signals alone
            const timespec tick = {1, 0};
            Note(sigtimedwait(wanted, nullptr, &tick));
            for (auto& [pid, r] : running_) ReadStderr(&r);
            return;
        }
        std::vector<pollfd> fds = {{signals, POLLIN, 0}};
        for (const auto& [pid, r] : running_)
            if (r.errPipe >= 0) fds.push_back({r.errPipe, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 1000) <= 0) return;
        signalfd_siginfo info;
        while (read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
            Note(static_cast<int>(info.ssi_signo));
        for (auto& [pid, r] : running_) ReadStderr(&r);
    }

    void Note(int sig) {
        if (sig == SIGINT || sig == SIGTERM || sig == SIGHUP) report_.stopSignal = sig;
    }

    // What the task wrote to its standard error so far: into stderr.txt (as far as the
    // disk takes it) and the end of it into memory. Closes the pipe at its end.
    void ReadStderr(Running* r) {
        char buf[4096];
        while (r->errPipe >= 0) {
            const ssize_t n = read(r->errPipe, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return;
            if (n <= 0) {
                close(r->errPipe);
                r->errPipe = -1;
                break;
            }
            KeepTail(&r->errText, buf, static_cast<size_t>(n));
            if (r->errFile >= 0 && write(r->errFile, buf, static_cast<size_t>(n)) != n) {
                close(r->errFile);  // a full disk: the memory keeps it
                r->errFile = -1;
            }
        }
    }

    static void CloseStderr(Running* r) {
        if (r->errPipe >= 0) close(r->errPipe);
        if (r->errFile >= 0) close(r->errFile);
        r->errPipe = r->errFile = -1;
    }

    void Say(const std::string& line) {
        if (options_.progressBar) std::fputs("\r\033[K", options_.log);
        std::fprintf(options_.log, "piriform-sweep: %s\n", line.c_str());
        std::fflush(options_.log);
    }

    uint64_t Finished() const { return report_.alreadyDone + report_.ran; }

    void Draw() {
        if (!options_.progressBar) return;
        const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
        const uint64_t left = report_.total - Finished() - report_.failures.size();
        std::string eta = "--:--";
        if (report_.ran > 0) eta = FormatDuration(elapsed / report_.ran * left);
        constexpr int kWidth = 24;
        const int filled =
            report_.total ? static_cast<int>(kWidth * Finished() / report_.total) : kWidth;
        std::string bar(filled, '#');
        bar.resize(kWidth, '.');
        std::fprintf(options_.log,
                     "\r\033[K[%s] %llu/%llu done, %zu failed, %zu running, %s elapsed, ETA %s",
                     bar.c_str(), static_cast<unsigned long long>(Finished()),
                     static_cast<unsigned long long>(report_.total), report_.failures.size(),
                     running_.size(), FormatDuration(elapsed).c_str(), eta.c_str());
        std::fflush(options_.log);
    }

    void Launch(uint64_t id) {
        const Task task = TaskAt(sweep_.grid, id);
        Running r;
        r.id = id;
        r.scratch = ScratchDir(dir_, id);
        r.start = Clock::now();
        RemoveTree(r.scratch);
        std::string error;
        if (!MakeDirs(r.scratch, &error)) return Fail(id, "cannot start: " + error, "");

        std::vector<std::string> args = BatchArguments(sweep_, task, r.scratch);
        args.insert(args.begin(), options_.worker);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string out = r.scratch + "/" + kTaskConsole;
        const std::string err = r.scratch + "/" + kTaskStderr;
        const pid_t parent = getpid();
        int errPipe[2];
        if (pipe2(errPipe, O_CLOEXEC) != 0) {
            RemoveTree(r.scratch);
            return Fail(id, std::string("cannot start: ") + std::strerror(errno), "");
        }
        r.errPipe = errPipe[0];
        fcntl(r.errPipe, F_SETFL, O_NONBLOCK);
        r.errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        const pid_t pid = fork();
        if (pid < 0) {
            const int why = errno;
            close(errPipe[1]);
            CloseStderr(&r);
            RemoveTree(r.scratch);
            return Fail(id, std::string("cannot start: ") + std::strerror(why), "");
        }
        if (pid == 0) {
            // The worker: its own process group (a terminal's Ctrl+C reaches the pool
            // only, which then stops the workers), killed if the pool dies.
            setpgid(0, 0);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            signal(SIGCHLD, SIG_DFL);
            sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const int n = open("/dev/null", O_RDONLY | O_CLOEXEC);
            dup2(errPipe[1], 2);
            if (o < 0 || n < 0) {
                const char* why = "cannot open the task's console.txt\n";
                const ssize_t ignored [[maybe_unused]] = write(2, why, std::strlen(why));
                _exit(127);
            }
            dup2(n, 0);
            dup2(o, 1);
            execv(argv[0], argv.data());
            const char* why = std::strerror(errno);
            const ssize_t ignored [[maybe_unused]] = write(2, why, std::strlen(why));
            _exit(127);
        }
        close(errPipe[1]);
        setpgid(pid, pid);
        running_[pid] = r;
    }

    void Reap(int flags) {
        for (;;) {
            int raw = 0;
            const pid_t pid = waitpid(-1, &raw, flags);
            if (pid <= 0) return;
            const auto it = running_.find(pid);
            if (it == running_.end()) continue;
            Running r = it->second;
            running_.erase(it);
            ReadStderr(&r);  // what is left in the pipe
            CloseStderr(&r);
            Finish(r, raw);
        }
    }

    void Finish(const Running& r, int raw) {
        const double seconds = std::chrono::duration<double>(Clock::now() - r.start).count();
        if (!(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)) {
            RemoveTree(r.scratch);
            return Fail(r.id, DescribeStatus(raw), Tail(r.errText));
        }
        const std::string target = TaskDir(dir_, r.id);
        int moved = rename(r.scratch.c_str(), target.c_str());
        if (moved != 0 && (errno == EEXIST || errno == ENOTEMPTY) && !TaskDone(dir_, r.id)) {
            // A damaged folder in the way (no table, or an empty one): set aside, replaced.
            const std::string aside = r.scratch + ".damaged";
            if (rename(target.c_str(), aside.c_str()) == 0) {
                RemoveTree(aside);
                moved = rename(r.scratch.c_str(), target.c_str());
            }
        }
        if (moved != 0) {
            const int err = errno;
            RemoveTree(r.scratch);
            if (err != EEXIST && err != ENOTEMPTY)  // else another process finished it first
                return Fail(
                    r.id, "cannot move its outputs into place: " + std::string(std::strerror(err)),
                    "");
        }
        std::filesystem::remove(FailureFile(dir_, r.id), ignoredError_);
        RemoveTree(CutDir(dir_, r.id));  // a cut run of it before is of no use now
        ++report_.ran;
        if (!options_.progressBar) {
            char line[160];
            std::snprintf(line, sizeof line, "[%llu/%llu] task %llu done in %.2f s",
                          static_cast<unsigned long long>(Finished()),
                          static_cast<unsigned long long>(report_.total),
                          static_cast<unsigned long long>(r.id), seconds);
            Say(line);
        }
    }

    void Fail(uint64_t id, const std::string& status, const std::string& stderrText) {
        report_.failures.push_back({id, status, stderrText, ""});
        std::string text = "task " + std::to_string(id) + " failed (" + status + ")";
        std::string error;
        if (!MakeDirs(dir_ + "/failures", &error) ||
            !shell::WriteFileAtomic(FailureFile(dir_, id), text + "\n" + stderrText, &error))
            report_.failures.back().notKept = error;
        if (!stderrText.empty()) {
            text += "; its standard error:\n";
            size_t start = 0;
            while (start < stderrText.size()) {
                size_t end = stderrText.find('\n', start);
                if (end == std::string::npos) end = stderrText.size();
                text += "    " + stderrText.substr(start, end - start) + "\n";
                start = end + 1;
            }
            text.pop_back();
        }
        Say(text);
    }

    // The stop signal goes on to every running task, which then ends at the end of its
    // step with the trials it finished written; after kStopGrace the rest are killed. A
    // task that finished all the same is done; one that was cut keeps what it wrote in
    // cut/<id> and is not done, so that the sweep runs it again when it resumes.
    void StopAll() {
        for (const auto& [pid, r] : running_) kill(-pid, report_.stopSignal);
        const auto deadline = Clock::now() + kStopGrace;
        while (!running_.empty() && Clock::now() < deadline) {
            int raw = 0;
            const pid_t pid = waitpid(-1, &raw, WNOHANG);
            if (pid <= 0) {
                for (auto& [p, r] : running_) ReadStderr(&r);  // a full pipe would stall it
                const timespec tick = {0, 20000000};
                nanosleep(&tick, nullptr);
                continue;
            }
            const auto it = running_.find(pid);
            if (it == running_.end()) continue;
            Running r = it->second;
            running_.erase(it);
            ReadStderr(&r);
            CloseStderr(&r);
            if (WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
                Finish(r, raw);
            else
                KeepCut(r);
        }
        for (const auto& [pid, r] : running_) kill(-pid, SIGKILL);
        for (auto& [pid, r] : running_) {
            int raw;
            while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {}
            CloseStderr(&r);
            RemoveTree(r.scratch);
        }
        running_.clear();
    }

    // A task cut by the stop: its finished trials (the batch table it completed) stay in
    // cut/<id>, replacing an older cut; without a finished trial nothing is kept.
    void KeepCut(const Running& r) {
        std::string table;
        size_t rows = 0;
        if (ReadFile(r.scratch + "/" + kTaskTsv, &table))
            for (char c : table) rows += c == '\n';
        if (rows < 2) {
            RemoveTree(r.scratch);
            return;
        }
        const std::string target = CutDir(dir_, r.id);
        std::string error;
        RemoveTree(target);
        if (!MakeDirs(dir_ + "/cut", &error) || rename(r.scratch.c_str(), target.c_str()) != 0) {
            RemoveTree(r.scratch);
            return;
        }
        const size_t trials = rows - 1;
        Say("task " + std::to_string(r.id) + " was cut after " + std::to_string(trials) +
            " finished trial" + (trials == 1 ? "" : "s") + " (kept in cut/" + std::to_string(r.id) +
            "); it runs again when the sweep resumes");
    }

    const Sweep& sweep_;
    const std::string dir_;
    const PoolOptions options_;
    PoolReport report_;
    std::map<pid_t, Running> running_;
    sigset_t oldMask_;
    Clock::time_point start_;
    std::error_code ignoredError_;
};

}  // namespace

PoolReport RunPool(const Sweep& sweep, const std::string& dir, const std::vector<uint64_t>& ids,
                   const PoolOptions& options) {
    Pool pool(sweep, dir, options);
    return pool.Run(ids);
}

void RemoveStaleScratch(const std::string& dir) {
    std::error_code ec;
    const std::string host = HostName();
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/tasks", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kScratchPrefix, 0) != 0) continue;
        // .partial-<id>.<host>.<pid>: the host may itself hold dots.
        const size_t lastDot = name.rfind('.');
        const size_t idEnd = name.find('.', kScratchPrefix.size());
        if (lastDot == std::string::npos || idEnd == std::string::npos || idEnd >= lastDot)
            continue;
        if (name.substr(idEnd + 1, lastDot - idEnd - 1) != host) continue;
        const long pid = std::strtol(name.c_str() + lastDot + 1, nullptr, 10);
        if (pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) continue;
        RemoveTree(entry.path().string());
    }
}

std::string Reason(const std::string& stderrText) {
    std::string last;
    size_t start = 0;
    while (start < stderrText.size()) {
        size_t end = stderrText.find('\n', start);
        if (end == std::string::npos) end = stderrText.size();
        const std::string line = stderrText.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line == "...") continue;
        if (line.find(": warning: ") == std::string::npos) return line;
        last = line;
    }
    return last;
}

std::string FormatDuration(double seconds) {
    if (!(seconds >= 0) || seconds > 1e8) return "--:--";
    const long s = std::lround(seconds);
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

}  // namespace sweep
