// piriform-sweep as a person runs it: refusals, results equal to batch runs made by hand,
// stopping and resuming, a failing task among good ones, gathering a part-done sweep.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/full_disk.h"

namespace {

namespace fs = std::filesystem;

// Runs the built piriform-sweep as a child process and judges it by its exit status, its standard
// error and the files it leaves behind. Start launches a program, Wait collects its end and its
// messages, and RunSweep does both in one call; tests that interrupt a sweep use Start and Wait
// apart and send a signal in between. Files go into a ScratchDir that cleans up after itself. Read
// and Entries give an empty result for something that does not exist, so a test can poll a folder
// before the sweep has made it.
const std::string kSweep = std::string(PIRIFORM_BINARY_DIR) + "/app/piriform-sweep";
const std::string kBatch = std::string(PIRIFORM_BINARY_DIR) + "/app/piriform-batch";

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the caller and not as an error here.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A separator at the very end adds no empty part, so a file of two lines that ends in a newline
// gives two parts. The row counts in the tests rely on this. Empty parts in the middle are kept,
// which holds table cells in their columns.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string p; std::getline(in, p, sep);) parts.push_back(p);
    return parts;
}

// A fresh folder of this test's own, removed with everything in it when the test ends.
struct ScratchDir {
    // The process id keeps test processes that run at the same time apart. The folder is cleared
    // first in case an earlier process with the same id left one behind.
    explicit ScratchDir(const std::string& name)
        : path(testing::TempDir() + "sweep-" + name + "-" + std::to_string(getpid())) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchDir() {
        // This overload reports errors through its argument; the other one throws, and an
        // exception leaving a destructor would end the program.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    // A copy would remove the same folder when it goes out of scope, while the first object is
    // still using it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string path;
};

struct Process {
    pid_t pid = -1;
    std::string errFile;
};

// Starts a program with its standard error in a file; extra environment as NAME=VALUE.
Process Start(const std::vector<std::string>& args, const std::string& errFile,
              const std::vector<std::string>& env = {}) {
    Process p{-1, errFile};
    p.pid = fork();
    if (p.pid == 0) {
        // putenv keeps the pointer it is given and makes no copy. That works here because the
        // strings live on in the child until execv replaces it.
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        // O_TRUNC empties the file, so when a test uses one error file for several runs, it holds
        // only the messages of the latest.
        const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves without running exit handlers or flushing
        // buffers that the child inherited from the test process. 127 is the status shells use for
        // a command that was not found.
        _exit(127);
    }
    return p;
}

struct Result {
    int status = -1;  // exit status, or 128 + signal
    std::string err;
};

Result Wait(const Process& p) {
    int raw = 0;
    waitpid(p.pid, &raw, 0);
    Result r;
    // A program killed by a signal has no exit status, so 128 is added to the signal number as
    // shells do: SIGINT, 2, gives 130. A program that catches the signal and exits with 130 itself
    // gives the same result.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    // Read only after waitpid has returned, when the program can write no more to the file.
    r.err = Read(p.errFile);
    return r;
}

Result RunSweep(const std::vector<std::string>& args, const std::string& errFile,
                const std::vector<std::string>& env = {}) {
    std::vector<std::string> full = {kSweep};
    full.insert(full.end(), args.begin(), args.end());
    return Wait(Start(full, errFile, env));
}

// The search goes on one character after each hit, so overlapping matches would be counted as
// well.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// With the error code, a folder that does not exist gives an empty set and no exception. Names
// that begin with a dot are included, and the tests use them to tell running tasks from finished
// ones.
std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename());
    return names;
}

// Each bad command line must end with status 2, name its reason and leave nothing on disk. The
// last part of the test checks that a folder already in use by another sweep is left as it was.
TEST(Sweep, BadInputIsRefusedWithStatus2BeforeAnythingRuns) {
    const ScratchDir scratch("bad");
    const std::string& dir = scratch.path;
    const std::string other = dir + "/other";
    // A finished sweep of one task, made first so that the end of the test can try to put a
    // different sweep into its folder.
    ASSERT_EQ(RunSweep({"--param", "gM2P=5", "--duration", "0.01", "--jobs", "1", "--out", other},
                       dir + "/err")
                  .status,
              0);
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // No case may create this folder, and its absence is checked after each of them.
    const std::string out = dir + "/new";
    // Each row pairs the arguments with a fragment of the expected message. For the task limit,
    // 1:1000:1 gives 1000 values and 1-101 gives 101 seeds, so 101000 tasks, just over the 100000
    // allowed without --force.
    const Case cases[] = {
        {{"--param", "gm2p=5,10"}, "no parameter named 'gm2p'"},
        {{"--param", "gM2P="}, "empty list"},
        {{"--param", "gM2P=5,,10"}, "empty item"},
        {{"--param", "gM2P=1:3"}, "START:STOP:STEP"},
        {{"--param", "gM2P=1:3:0"}, "cannot be 0"},
        {{"--param", "gM2P=3:1:0.5"}, "points away"},
        {{"--param", "gM2P=5", "--param", "gM2P=6"}, "swept twice"},
        {{"--button", "2=on,on"}, "expected K=on, K=off or K=on,off"},
        {{"--button", "5=on,off"}, "expected K=on"},
        {{"--button", "2=on,off", "--button", "2=off"}, "swept and fixed at once"},
        {{"--button", "3=on,off", "--button", "3=off,on"}, "swept twice"},
        {{"--seeds", "5-1"}, "--seeds"},
        {{"--param", "gM2P=1:1000:1", "--seeds", "1-101"},
         "101000 tasks; more than 100000 need --force"},
        {{"--button", "5=on"}, "--button"},
        {{"--trials", "0"}, "--trials"},
        {{"--dt", "-1"}, "dt must be positive"},
        {{"--duration", "0.0001", "--dt", "0.001"}, "Duration is less than interval"},
        {{"--partition", "short"}, "--partition belongs to --engine slurm"},
        {{"--engine", "pbs"}, "--engine"},
        {{"--run-task", "0"}, "needs the sweep's folder"},
        {{"--gather", dir + "/nothing-here"}, "no sweep there"},
        // Empty and unusable folders: an unset variable in a script must not mean "/".
        {{"--out", ""}, "--out: the folder name is empty"},
        {{"--gather", ""}, "--gather: the folder name is empty"},
        {{"--run-task", "0", ""}, "the folder name is empty"},
        {{"--out", " " + out}, "begins or ends with a blank"},
        {{"--out", dir + "/err"}, "is not a folder"},
        {{"--out", dir + "/" + std::string(300, 'n')}, "File name too long"},
        {{"--gather", dir + "/" + std::string(300, 'n')}, "File name too long"},
        // Numbers: strict integers, each option once, seeds that are distinct streams.
        {{"--trials", "2000000000"}, "--trials: not an integer from 1 to 1000000000"},
        {{"--trials", "1e3"}, "--trials: not an integer"},
        {{"--trials", "+-3"}, "--trials: not an integer"},
        {{"--trials", "1", "--trials", "2"}, "--trials is given more than once"},
        {{"--jobs", "0x10"}, "--jobs: not an integer from 1 to 4096"},
        {{"--engine", "slurm", "--tasks-per-job", "-1"}, "--tasks-per-job: not an integer"},
        {{"--duration", "1,5"}, "--duration: not a finite number"},
        {{"--seeds", "0-9"}, "'0-9' is not a seed (1 to 2147483646)"},
        {{"--seeds", "-3"}, "is not a seed"},
        {{"--button", "2=on", "--button", "2=off"}, "button 2 is given twice"},
        {{"--param", "c=1:1.0000000000000002:1e-16"}, "more than once"},
        {{"--run-task", "+-1", dir}, "--run-task: not a task number"},
        {{"a", "b", "c"},
         "unexpected arguments 'a' 'b' 'c'"},  // 'a' is no folder without --run-task
        // What goes into a job script: strict, or refused before anything is written.
        {{"--engine", "slurm", "--partition", "short\ntouch /tmp/x"}, "--partition: a Slurm name"},
        {{"--engine", "slurm", "--sbatch-arg=--output=/tmp/x"}, "--sbatch-arg: --output is set"},
        {{"--engine", "slurm", "--mem", "4G", "--time", "10:00", "--account", "a b"},
         "--account: a Slurm name"},
        {{"--account", "a"}, "--account belongs to --engine slurm"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        bool hasOut = false;
        for (const std::string& a : args) hasOut = hasOut || a == "--out";
        // A case that names no folder gets a valid one, so that the refusal comes from the value
        // under test and not from a missing --out. The modes that take their folder in another
        // way, and the case of stray words, are run as written.
        if (!hasOut && c.args[0] != "--run-task" && c.args[0] != "--gather" && c.args[0] != "a") {
            args.push_back("--out");
            args.push_back(out);
        }
        const Result r = RunSweep(args, dir + "/err");
        // The messages print args[1], so a new case needs at least two arguments.
        EXPECT_EQ(r.status, 2) << c.args[0] << " " << c.args[1];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[1] << ": " << r.err;
        EXPECT_FALSE(fs::exists(out)) << c.args[1];  // nothing was made
        // An empty folder name joined with /sweep.json would be exactly this path at the root of
        // the file system.
        EXPECT_FALSE(fs::exists("/sweep.json"));
        EXPECT_EQ(r.err.find("000000000000000000"), std::string::npos) << r.err;  // no DBL_MAX
    }
    // A folder that holds another sweep keeps it untouched.
    const std::string manifest = Read(other + "/sweep.json");
    // gM2P=6 differs from the 5 stored in that folder, so the command describes another sweep and
    // must not be taken as a resume.
    const Result r =
        RunSweep({"--param", "gM2P=6", "--duration", "0.01", "--out", other}, dir + "/err");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("holds a different sweep"), std::string::npos) << r.err;
    EXPECT_EQ(Read(other + "/sweep.json"), manifest);
    // Task 0 is from the first sweep; another entry here would mean that the refused one had
    // started work.
    EXPECT_EQ(Entries(other + "/tasks"), std::set<std::string>{"0"});
}

// results.tsv, read as rows of cells, without the wall-clock column.
std::vector<std::vector<std::string>> Table(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : Split(Read(path), '\n')) rows.push_back(Split(line, '\t'));
    // A missing or empty file ends here, since the lines below read the header in rows[0].
    if (rows.empty()) return rows;
    // Starts one past the last column, so a table without wall_s keeps all its cells. The column
    // has to go because run times differ from run to run and would make equal results compare as
    // different.
    size_t wall = rows[0].size();
    for (size_t i = 0; i < rows[0].size(); ++i)
        if (rows[0][i] == "wall_s") wall = i;
    for (auto& row : rows)
        if (wall < row.size()) row.erase(row.begin() + wall);
    return rows;
}

// Runs four tasks side by side, then repeats the same four one at a time with piriform-batch, and
// requires the merged table to equal the rows put together by hand.
TEST(Sweep, ResultsHoldTheRowsOfEachTaskRunAloneInTaskOrder) {
    const ScratchDir scratch("results");
    const std::string& dir = scratch.path;
    // The seeds are given as 7,3, out of numeric order, so a table sorted by seed and not by task
    // would fail. Four jobs let the tasks finish in a different order than they are numbered.
    const Result r =
        RunSweep({"--param", "gM2P=10,30", "--seeds", "7,3", "--trials", "2", "--button", "2=on",
                  "--duration", "0.2", "--jobs", "4", "--out", dir + "/s"},
                 dir + "/err");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto merged = Table(dir + "/s/results.tsv");

    // The same tasks by hand, in the documented order: gM2P slowest, seed fastest.
    std::vector<std::vector<std::string>> expected;
    int id = 0;
    for (const char* g : {"10", "30"}) {
        for (const char* seed : {"7", "3"}) {
            const std::string tsv = dir + "/alone.tsv";
            const Process p =
                Start({kBatch, "--seed", seed, "--trials", "2", "--param", std::string("gM2P=") + g,
                       "--button", "2=on", "--duration", "0.2", "--threads", "1", "--tsv", tsv},
                      dir + "/batch-err");
            ASSERT_EQ(Wait(p).status, 0);
            const auto alone = Table(tsv);
            ASSERT_EQ(alone.size(), 3u);  // header and two trials
            if (expected.empty()) {
                std::vector<std::string> header = {"task"};
                // The seed and the swept parameter are added to the header only where the batch
                // table does not carry them already, so that no column name appears twice.
                const std::set<std::string> have(alone[0].begin(), alone[0].end());
                if (!have.count("seed")) header.push_back("seed");
                if (!have.count("param_gM2P")) header.push_back("param_gM2P");
                header.insert(header.end(), alone[0].begin(), alone[0].end());
                expected.push_back(header);
            }
            for (size_t i = 1; i < alone.size(); ++i) {
                std::vector<std::string> row = {std::to_string(id)};
                if (expected[0][1] == "seed") row.push_back(seed);
                if (expected[0].size() > 2 && expected[0][2] == "param_gM2P") row.push_back(g);
                row.insert(row.end(), alone[i].begin(), alone[i].end());
                expected.push_back(row);
            }
            ++id;
        }
    }
    EXPECT_EQ(merged, expected);
    // Every column name unique also without regard to case (the trial's odor and the
    // parameter Odor among them), as SQL and R compare names.
    std::set<std::string> lower;
    for (std::string name : merged.at(0)) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char can hold.
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // insert reports false in second when the name is already there, that is, when two columns
        // differ only in case.
        EXPECT_TRUE(lower.insert(name).second) << name;
    }
    EXPECT_TRUE(lower.count("odor") && lower.count("param_odor"));
    // The swept parameter changes the run: the two gM2P values give different spike counts.
    ASSERT_EQ(merged.size(), 9u);
    EXPECT_NE(merged[1], merged[5]);
}

// A swept button runs each task with its state; every gather writes summary.tsv, whose
// numbers are pandas' mean, std and sem of results.tsv per grid point, and a figure per
// result column; --summary makes them again in another format.
TEST(Sweep, SummaryAgreesWithPandasAndDrawsEveryColumn) {
    const ScratchDir scratch("summary");
    const std::string& dir = scratch.path;
    const std::string out = dir + "/s";
    const Result r = RunSweep({"--param", "gM2P=10,30", "--button", "2=on,off", "--seeds", "1-3",
                               "--trials", "2", "--duration", "0.1", "--out", out},
                              dir + "/err");
    ASSERT_EQ(r.status, 0) << r.err;
    // Tasks 0-2 are gM2P 10 with button 2 on, 3-5 with it off: the button after the
    // parameter, the seed fastest.
    const auto rows = Split(Read(out + "/results.tsv"), '\n');
    // The header and 2 values x 2 button states x 3 seeds x 2 trials = 24 rows.
    ASSERT_EQ(rows.size(), 25u);
    const auto header = Split(rows[0], '\t');
    // If the column is missing, find returns end() and the index equals header.size(). The next
    // line stops the test before that index is used.
    const size_t button2 = std::find(header.begin(), header.end(), "button2") - header.begin();
    ASSERT_LT(button2, header.size());
    // Each task has two rows, one per trial, so task t starts at row 1 + 2t: task 0 at row 1 and
    // task 3 at row 7.
    EXPECT_EQ(Split(rows[1], '\t')[button2], "1");  // task 0: on
    EXPECT_EQ(Split(rows[7], '\t')[button2], "0");  // task 3: off
    // The last two arguments are the swept columns. Two values by two states make the 4 grid
    // points in the expected output, and the seeds and trials are the repeats within each.
    const std::string check = "/usr/bin/python3 " + std::string(PIRIFORM_SOURCE_DIR) +
                              "/tests/app/sweep/check_summary.py " + out + "/results.tsv " + out +
                              "/summary.tsv param_gM2P button2 > " + dir + "/check.txt 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0) << Read(dir + "/check.txt");
    EXPECT_EQ(Read(dir + "/check.txt"), "4 grid points agree with pandas\n");
    // A PNG file starts with the byte 0x89 followed by the letters PNG, so the comparison begins
    // at offset 1.
    for (const char* column : {"responding_pyramidal_pct", "pyramidal_spikes", "wall_s"})
        EXPECT_EQ(Read(out + "/summary-" + column + ".png").substr(1, 3), "PNG") << column;

    const Result svg = RunSweep({"--summary", out, "--summary-format", "svg"}, dir + "/err");
    EXPECT_EQ(svg.status, 0) << svg.err;
    EXPECT_NE(Read(out + "/summary-mitral_spikes.svg").find("<svg"), std::string::npos);
}

// Goes through the same steps with a signal a program can handle and with one it cannot. SIGKILL
// gives the sweep no chance to tidy up, so scratch folders may stay behind then, but finished
// tasks must be whole in both cases.
TEST(Sweep, AStoppedOrKilledSweepResumesWithoutRunningAFinishedTaskAgain) {
    for (const int sig : {SIGINT, SIGKILL}) {
        SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGKILL");
        const ScratchDir scratch("resume");
        const std::string& dir = scratch.path;
        const std::string out = dir + "/s";
        // 5:40:5 gives 8 tasks, from 5 up to 40. All three runs use this same list, because the
        // sweep is resumed only when the command describes the sweep the folder already holds.
        const std::vector<std::string> args = {
            kSweep, "--param", "gM2P=5:40:5", "--duration", "0.01", "--jobs", "2", "--out", out};
        const Process p = Start(args, dir + "/err1");
        // Halfway: once some tasks are in place, while others still run (the bound leaves
        // room for a loaded machine and the sanitizers).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
        size_t done = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            done = 0;
            // A folder whose name begins with a dot belongs to a task that is still running. A
            // finished task is named by its bare number, and only those are counted.
            for (const std::string& e : Entries(out + "/tasks")) done += e[0] != '.';
            if (done >= 2) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_GE(done, 2u);
        kill(p.pid, sig);
        const Result first = Wait(p);
        EXPECT_EQ(first.status, 128 + sig) << first.err;

        // What is in place is complete; a stopped sweep leaves no scratch folder behind, and
        // its workers are gone either way.
        std::map<std::string, ino_t> kept;
        for (const std::string& e : Entries(out + "/tasks")) {
            if (e[0] == '.') {
                EXPECT_EQ(sig, SIGKILL) << "left behind: " << e;
                continue;
            }
            const std::string tsv = out + "/tasks/" + e + "/batch.tsv";
            // The header and one row, as each task runs a single trial here. A table cut off in
            // the middle of being written must not be found under a finished name.
            EXPECT_EQ(Split(Read(tsv), '\n').size(), 2u) << tsv;
            struct stat st;
            ASSERT_EQ(stat((out + "/tasks/" + e).c_str(), &st), 0);
            // The inode number belongs to the folder itself and not to its name. A folder made
            // again under the same name would normally get another one, which is how a needless
            // second run is noticed below.
            kept[e] = st.st_ino;
        }
        // If all 8 tasks had finished before the signal arrived, there would be nothing left to
        // resume and the rest would test nothing.
        ASSERT_LT(kept.size(), 8u) << "the sweep ended before it was stopped";
        // Leaves the workers a moment to go away. After SIGKILL the sweep cannot stop them itself,
        // so their end may come slightly later than its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (const auto& e : fs::directory_iterator("/proc")) {
            // The arguments in cmdline are separated by null bytes, but a path lies whole within
            // one argument, so a plain search finds it. A process that ends between the listing
            // and this read gives an empty string and does not match.
            const std::string cmdline = Read(e.path().string() + "/cmdline");
            EXPECT_EQ(cmdline.find(out + "/tasks/.partial"), std::string::npos)
                << "a worker outlived its sweep: " << e.path();
        }

        const Result second = Wait(Start(args, dir + "/err2"));
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_NE(second.err.find("resuming: " + std::to_string(kept.size()) + " of 8 tasks"),
                  std::string::npos)
            << second.err;
        // Each task that is run reports its end once, so this count is the number of tasks this
        // call ran: with 3 kept, it must be 5.
        EXPECT_EQ(Count(second.err, " done in "), static_cast<int>(8 - kept.size())) << second.err;
        for (const auto& [name, inode] : kept) {
            struct stat st;
            ASSERT_EQ(stat((out + "/tasks/" + name).c_str(), &st), 0);
            EXPECT_EQ(st.st_ino, inode) << "task " << name << " was run again";
        }
        std::set<std::string> all;
        for (int i = 0; i < 8; ++i) all.insert(std::to_string(i));
        EXPECT_EQ(Entries(out + "/tasks"), all);  // and no scratch folder left
        // The header and one row for each of the 8 tasks, whether kept from the first run or made
        // by the second.
        EXPECT_EQ(Split(Read(out + "/results.tsv"), '\n').size(), 9u);

        // Once everything is done, the same command runs nothing.
        const Result third = Wait(Start(args, dir + "/err3"));
        EXPECT_EQ(third.status, 0);
        EXPECT_EQ(Count(third.err, " done in "), 0) << third.err;
    }
}

// A stop (SIGTERM: a batch system's time limit) reaches the running tasks, which write
// the trials they finished: those stay in cut/<id>, the task is not done and runs again,
// whole, when the sweep resumes.
TEST(Sweep, ACutTaskKeepsItsFinishedTrialsAndRunsAgainOnResume) {
    // The sweep has two tasks, run side by side, of ten trials each. That makes them long enough
    // to be stopped part of the way through.
    const ScratchDir scratch("cut");
    const std::string& dir = scratch.path;
    const std::string out = dir + "/s";
    const std::vector<std::string> args = {kSweep, "--seeds", "1-2", "--trials", "10", "--duration",
                                           "0.5",  "--jobs",  "2",   "--out",    out};
    const Process p = Start(args, dir + "/err1");
    // Once a running task has finished two trials (its console reaches the file per trial).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    bool twoTrials = false;
    while (!twoTrials && std::chrono::steady_clock::now() < deadline) {
        // Looks into the dotted folders only, as those are the running tasks. The marker text
        // appears in the console once per finished trial, so two of them mean two trials are done.
        for (const std::string& e : Entries(out + "/tasks"))
            if (e[0] == '.')
                twoTrials = twoTrials ||
                            Count(Read(out + "/tasks/" + e + "/console.txt"), "% Resp. Pyr.") >= 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Without this, the signal could arrive before a trial was finished, and there would be no
    // finished trials to look for in cut/.
    ASSERT_TRUE(twoTrials);
    kill(p.pid, SIGTERM);
    const Result first = Wait(p);
    EXPECT_EQ(first.status, 128 + SIGTERM) << first.err;
    const std::set<std::string> cut = Entries(out + "/cut");
    ASSERT_FALSE(cut.empty()) << first.err;
    // Either task may be the one that was seen with two trials done, so only the larger table is
    // held to that number: the header and two trials make 3 rows.
    size_t most = 0;
    for (const std::string& id : cut) {
        const size_t rows = Split(Read(out + "/cut/" + id + "/batch.tsv"), '\n').size();
        most = std::max(most, rows);
        EXPECT_GE(rows, 2u) << id;  // the header and the trials finished (one at least)
        // A complete task would have the header and 10 trials, 11 rows, so a cut one must stay
        // below that.
        EXPECT_LT(rows, 11u) << id;
        EXPECT_NE(first.err.find("task " + id + " was cut after " + std::to_string(rows - 1) +
                                 " finished trial"),
                  std::string::npos)
            << first.err;
        EXPECT_FALSE(fs::exists(out + "/tasks/" + id));
    }
    EXPECT_GE(most, 3u);  // the task seen with two trials done kept them

    const Result second = Wait(Start(args, dir + "/err2"));
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(Entries(out + "/tasks"), (std::set<std::string>{"0", "1"}));
    // Once a task has run whole, its cut remains are gone, so the partial and the full rows of one
    // task never stand side by side.
    EXPECT_TRUE(Entries(out + "/cut").empty());
    // The header and 2 tasks x 10 trials. More rows would mean that the trials of a cut task had
    // been merged as well.
    EXPECT_EQ(Split(Read(out + "/results.tsv"), '\n').size(), 21u);
}

// One sweep is taken through three stages: a run in which two tasks fail, a gather that reports
// them, and a second run that completes them.
TEST(Sweep, AFailingTaskIsReportedWhileTheOthersFinish) {
    const ScratchDir scratch("fail");
    const std::string& dir = scratch.path;
    // A batch runner that fails for seed 2, as a run that hits a fault would.
    const std::string worker = dir + "/flaky-batch";
    // The blanks around $* let the pattern match --seed 2 as whole words, also when it comes last,
    // and keep it from matching a seed such as 20. For other seeds, exec replaces the script with
    // the real batch runner and hands on the arguments unchanged.
    std::ofstream(worker) << "#!/bin/sh\n"
                             "case \" $* \" in *\" --seed 2 \"*)\n"
                             "  echo 'piriform-batch: out of memory on purpose' >&2; exit 3;;\n"
                             "esac\n"
                             "exec '"
                          << kBatch << "' \"$@\"\n";
    // The sweep starts this script as a program, which needs the execute permission that a newly
    // written file lacks.
    fs::permissions(worker, fs::perms::owner_all);
    // Makes the sweep start the script in place of the usual batch runner. Later runs in this test
    // leave the variable out and so get the usual one back.
    const std::string env = "PIRIFORM_BATCH=" + worker;
    const std::string out = dir + "/s";
    const Result r = RunSweep({"--param", "Odor=3,4", "--seeds", "1-3", "--duration", "0.02",
                               "--jobs", "3", "--out", out},
                              dir + "/err", {env});
    EXPECT_EQ(r.status, 1);
    // Tasks 1 and 4 have seed 2.
    EXPECT_NE(r.err.find("task 1 failed (exit status 3); its standard error:\n"
                         "    piriform-batch: out of memory on purpose"),
              std::string::npos)
        << r.err;
    // With two odors and three seeds, the seed fastest, the id is 3 x odor index + seed index.
    // Seed 2 has index 1, which gives tasks 1 and 4.
    EXPECT_NE(r.err.find("2 of 6 tasks failed: 1, 4"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("    task 4: exit status 3"), std::string::npos) << r.err;
    EXPECT_EQ(Entries(out + "/tasks"), (std::set<std::string>{"0", "2", "3", "5"}));
    const auto rows = Split(Read(out + "/results.tsv"), '\n');
    ASSERT_EQ(rows.size(), 5u);
    const char* const ids[] = {"0", "2", "3", "5"};
    // The rows keep their task numbers, with gaps where a task failed, and are not numbered
    // afresh.
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(Split(rows[i], '\t')[0], ids[i - 1]);

    // --gather lists what is missing, with the reason kept for each.
    const Result g = RunSweep({"--gather", out}, dir + "/err");
    // Gathering an incomplete sweep still merges what is there but ends with status 1, so a script
    // can tell it from a complete one.
    EXPECT_EQ(g.status, 1);
    EXPECT_NE(g.err.find("4 of 6 tasks merged"), std::string::npos) << g.err;
    EXPECT_NE(g.err.find("2 missing: 1, 4\n    task 1 failed (exit status 3)"), std::string::npos)
        << g.err;

    // Run again with a sound runner: only the failed ones run, and the sweep is whole.
    const Result again = RunSweep({"--param", "Odor=3,4", "--seeds", "1-3", "--duration", "0.02",
                                   "--jobs", "3", "--out", out},
                                  dir + "/err");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Count(again.err, " done in "), 2) << again.err;
    // The note about a failure is removed once the task succeeds, otherwise a later gather could
    // report a reason that no longer holds.
    EXPECT_FALSE(fs::exists(out + "/failures/1.txt"));
    EXPECT_EQ(Split(Read(out + "/results.tsv"), '\n').size(), 7u);
}

// Takes a complete sweep, removes one task and has --run-task fill the gap from the settings
// stored in the folder, since the command names only the task and the folder.
TEST(Sweep, RunTaskDoesOneTaskOfAnExistingSweepWithItsRecord) {
    const ScratchDir scratch("runtask");
    const std::string& dir = scratch.path;
    const std::string out = dir + "/s";
    ASSERT_EQ(
        RunSweep({"--seeds", "4-6", "--duration", "0.02", "--record", "--out", out}, dir + "/err")
            .status,
        0);
    fs::remove_all(out + "/tasks/1");  // as if its array element had not run yet
    const Result r = RunSweep({"--run-task", "1", out}, dir + "/err");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(out + "/tasks/1/batch.tsv"));
    EXPECT_NE(Read(out + "/tasks/1/console.txt").find("Odor = 1"), std::string::npos);
    // An HDF5 file starts with the byte 0x89 followed by the letters HDF, hence the offset of 1.
    // Task 1 is included to show that --record is remembered and need not be given again.
    for (const char* task : {"0", "1", "2"})  // each record beside its table, an HDF5 file
        EXPECT_EQ(Read(out + "/tasks/" + task + "/record.h5").substr(1, 3), "HDF") << task;
    const Result again = RunSweep({"--run-task", "1", out}, dir + "/err");
    // Asking for a finished task is no error and ends with status 0, so starting the same array
    // element twice does not count as a failure.
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.err.find("task 1 is done already"), std::string::npos) << again.err;
    // Ids start at 0, so with three seeds the number 3 is one past the end. That is bad input,
    // status 2, and not a failed task, status 1.
    EXPECT_EQ(RunSweep({"--run-task", "3", out}, dir + "/err").status, 2);  // tasks 0 to 2
}

// A task folder with the right name is not enough to count as done. Both gather and resume have to
// look at the table inside it.
TEST(Sweep, ADamagedTaskIsCountedMissingListedByGatherAndRunAgainOnResume) {
    const ScratchDir scratch("damaged");
    const std::string& dir = scratch.path;
    const std::string out = dir + "/s";
    const std::vector<std::string> args = {"--seeds", "1-3", "--duration", "0.02",
                                           "--jobs",  "3",   "--out",      out};
    ASSERT_EQ(RunSweep(args, dir + "/err").status, 0);
    const std::string good = Read(out + "/tasks/0/batch.tsv");
    fs::remove(out + "/tasks/1/batch.tsv");                      // an emptied folder
    std::ofstream(out + "/tasks/2/batch.tsv", std::ios::trunc);  // a table cut to nothing
    const Result g = RunSweep({"--gather", out}, dir + "/err");
    EXPECT_EQ(g.status, 1);
    EXPECT_NE(g.err.find("1 of 3 tasks merged"), std::string::npos) << g.err;
    EXPECT_NE(g.err.find("2 missing: 1-2\n    task 1 is damaged"), std::string::npos) << g.err;
    EXPECT_NE(g.err.find("    task 2 is damaged"), std::string::npos) << g.err;
    // The header and the single row of task 0. The damaged tasks add no rows, not even empty ones.
    EXPECT_EQ(Split(Read(out + "/results.tsv"), '\n').size(), 2u);  // the good task merged

    const Result again = RunSweep(args, dir + "/err");
    EXPECT_EQ(again.status, 0) << again.err;
    // Only the two damaged tasks are run; a count of 3 would mean that the sound one had been done
    // over.
    EXPECT_EQ(Count(again.err, " done in "), 2) << again.err;
    EXPECT_EQ(Read(out + "/tasks/0/batch.tsv"), good);  // the good one was kept
    for (const char* task : {"1", "2"})
        EXPECT_EQ(Split(Read(out + "/tasks/" + task + "/batch.tsv"), '\n').size(), 2u) << task;
    EXPECT_EQ(Entries(out + "/tasks"), (std::set<std::string>{"0", "1", "2"}));
    EXPECT_EQ(Split(Read(out + "/results.tsv"), '\n').size(), 4u);
}

// Damages one value at a time in a sound manifest and expects a refusal that names it. Reading a
// number such as 1e300 straight into an integer would be undefined in C++, so the range has to be
// checked first.
TEST(Sweep, AManifestWhoseNumbersAreOutOfRangeIsRefusedNotCast) {
    const ScratchDir scratch("manifest");
    const std::string& dir = scratch.path;
    const std::string out = dir + "/s";
    ASSERT_EQ(RunSweep({"--seeds", "1-2", "--duration", "0.02", "--button", "2=on", "--out", out},
                       dir + "/err")
                  .status,
              0);
    // Each case works on a copy of this, so the damage of one case does not carry over into the
    // next.
    const nlohmann::json sound = nlohmann::json::parse(Read(out + "/sweep.json"));
    struct Case {
        // A JSON pointer is a path into the document, with array places counted from 0:
        // /grid/seeds/1 is the second seed.
        nlohmann::json::json_pointer where;
        nlohmann::json value;
        const char* message;
    };
    using P = nlohmann::json::json_pointer;
    // The values sit at the edges of the ranges: 2000000000 fits a 32-bit int but is above the
    // limit for trials, 2147483647 is one past the highest seed, and 18446744073709551615 is the
    // largest unsigned 64-bit number, which a cast to a signed type would turn into -1.
    const Case cases[] = {
        {P("/options/trials"), 1e300, "trials is not an integer from 1 to 1000000000: 1e+300"},
        {P("/options/trials"), -1, "trials is not an integer"},
        {P("/options/trials"), 2.5, "trials is not an integer"},
        {P("/options/trials"), 2000000000, "trials is not an integer"},
        {P("/options/trials"), "3", "trials is not an integer"},
        {P("/grid/seeds/0"), 0, "a seed is not an integer from 1 to 2147483646: 0"},
        {P("/grid/seeds/0"), -4, "a seed is not an integer"},
        {P("/grid/seeds/1"), 2147483647, "a seed is not an integer"},
        {P("/grid/seeds/1"), 18446744073709551615u, "a seed is not an integer"},
        {P("/options/buttons/0/button"), 9, "a button is not an integer from 1 to 4"},
        {P("/options/dt"), "0.1", "dt is not a number"},
    };
    for (const Case& c : cases) {
        nlohmann::json damaged = sound;
        damaged[c.where] = c.value;
        std::ofstream(out + "/sweep.json", std::ios::trunc) << damaged.dump(2);
        // Both modes take the sweep from the stored manifest and not from the command line, so
        // both have to refuse a damaged one.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--gather", out}, {"--run-task", "0", out}}) {
            const Result r = RunSweep(args, dir + "/err");
            EXPECT_EQ(r.status, 2) << c.message;
            EXPECT_NE(r.err.find("is not a sweep manifest: " + std::string(c.message)),
                      std::string::npos)
                << r.err;
        }
    }
}

TEST(Sweep, HelpIntoAFullDeviceEndsWithStatus1) {
    // The child is set up by hand here because Start sends standard output to /dev/null, where
    // writing succeeds.
    const pid_t pid = fork();
    if (pid == 0) {
        // Writing to /dev/full fails with the error for a full disk, so the help text cannot be
        // delivered and the program must not report success.
        const int full = open("/dev/full", O_WRONLY);
        dup2(full, 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execl(kSweep.c_str(), kSweep.c_str(), "--help", nullptr);
        _exit(127);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    // WEXITSTATUS has a meaning only for a program that exited by itself, so an end by a signal is
    // caught first.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
}

TEST(Sweep, AFailedTasksReasonSurvivesAFullDisk) {
    const ScratchDir scratch("full");
    // Declared after scratch and therefore destroyed before it, while the folder the disk lies in
    // still exists.
    testsupport::FullDisk disk(scratch.path + "/disk");
    if (!disk.mounted()) GTEST_SKIP() << "a small file system of the test's own needs root";
    const std::string out = disk.folder().string() + "/s";
    const std::vector<std::string> args = {"--seeds", "1-2", "--duration", "0.02",
                                           "--jobs",  "1",   "--out",      out};
    // Kept off the small disk, because the messages checked below could not be written there once
    // it is full. It is also outside the scratch folder, so the test removes it itself at the end.
    const std::string errFile = testing::TempDir() + "sweep-full-err-" + std::to_string(getpid());
    // A first run with room to spare puts the manifest and both tasks in place, so that the second
    // has only task 1 to do on the full disk.
    ASSERT_EQ(RunSweep(args, errFile).status, 0);
    // Removed before the disk is filled, so that the space this frees is used up as well.
    fs::remove_all(out + "/tasks/1");
    disk.Fill();  // the task's table, its stderr.txt and its failure file find no room
    const Result r = RunSweep(args, errFile);
    // The space is given back before the checks, which need only the messages and the folder
    // listing.
    disk.Free();
    EXPECT_EQ(r.status, 1);
    // The batch runner's own reason, kept in memory from its standard error.
    EXPECT_NE(r.err.find("    task 1: exit status 1: piriform-batch: --tsv: "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(not kept in failures/: "), std::string::npos) << r.err;
    // The task must not be left under its finished name without a table, or it would look done to
    // anyone who lists the folder.
    EXPECT_FALSE(fs::exists(out + "/tasks/1"));
    fs::remove(errFile);
}

}  // namespace
