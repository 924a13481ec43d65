// piriform-batch as a script uses it: option errors, reproducible runs, TSV rows, exit
// status on write errors. Every test works in a folder of its own, so the tests can run
// at the same time.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "piriform_version.h"
#include "tests/support/comma_locale.h"
#include "tests/support/full_disk.h"

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// A fresh folder for one test, removed with everything in it when the test ends.
struct TestFolder {
    TestFolder() : path(testing::TempDir() + "batch-XXXXXX") {
        if (!mkdtemp(path.data())) ADD_FAILURE() << "no scratch folder: " << path;
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    std::string path;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the batch runner with the given arguments (a shell word list); standard error
// goes to a file in folder.
Result RunBatch(const std::string& folder, const std::string& args,
                const std::string& redirect = "", const std::string& environment = "") {
    const std::string errFile = folder + "/stderr.txt";
    const std::string cmd = environment + " " + std::string(PIRIFORM_BINARY_DIR) +
                            "/app/piriform-batch " + args + " 2>" + errFile + " " + redirect;
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = ReadFile(errFile);
    return r;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::vector<std::vector<std::string>> Rows(const std::string& text) {
    std::vector<std::vector<std::string>> table;
    for (const std::string& l : Lines(text)) {
        std::vector<std::string> cells;
        std::istringstream cs(l);
        for (std::string c; std::getline(cs, c, '\t');) cells.push_back(c);
        table.push_back(cells);
    }
    return table;
}

TEST(Batch, BadOptionsExitWithStatus2AndAMessageAndRunNothing) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"--trials 0", "--trials"},
        {"--param nosuch=1", "no parameter named 'nosuch'"},
        {"--param c=1e400", "not a finite number"},
        {"--duration 0.0001 --dt 0.001", "Duration is less than interval"},
        {"--plots /nonexistent/dir", "--plots"},
        {"--tsv ''", "--tsv: the file name is empty"},
        {"--frobnicate 1", "--frobnicate"},
    };
    for (const Case& c : cases) {
        const Result r = RunBatch(dir, c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;  // nothing ran: not even the start-up line
    }
}

TEST(Batch, VersionAndParameterListAreWrittenWithoutARun) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    Result r = RunBatch(dir, "--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("piriform-batch ") + PIRIFORM_VERSION + "\n");
    r = RunBatch(dir, "--list-params");
    EXPECT_EQ(r.status, 0) << r.err;
    const auto rows = Rows(r.out);
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"name", "default", "slider_min", "slider_max",
                                                 "unit", "description"}));
    ASSERT_EQ(rows[4].size(), 6u);
    EXPECT_EQ(std::vector<std::string>(rows[4].begin(), rows[4].begin() + 5),
              (std::vector<std::string>{"gM2P", "10", "0", "50", "mV"}));
    EXPECT_FALSE(rows[4][5].empty());  // what the parameter does
    EXPECT_EQ(r.err, "");
}

TEST(Batch, TheSameSeedGivesTheSameConsoleAndTsvRows) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    const std::string tsv1 = dir + "/batch1.tsv", tsv2 = dir + "/batch2.tsv";
    // The automatic thread count follows the machine's load: both runs name theirs.
    const Result a = RunBatch(dir, "--seed 12345 --trials 2 --threads 2 --tsv " + tsv1);
    const Result b =
        RunBatch(dir, "--seed=12345 --trials=2 --button=1=off --threads=3 --tsv=" + tsv2);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    const std::vector<std::string> lines = Lines(a.out);
    ASSERT_EQ(lines.size(), 7u);  // the connection count, then three lines per trial
    EXPECT_EQ(lines[0], "numExFbcon = 9384");
    EXPECT_EQ(lines[1], "Odor = 1");  // step mode starts after the "Odor" parameter
    EXPECT_EQ(lines[4], "Odor = 2");
    EXPECT_EQ(lines[2].rfind("% Active Glom. = ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("% Resp. Pyr. = ", 0), 0u);

    const auto t1 = Rows(ReadFile(tsv1)), t2 = Rows(ReadFile(tsv2));
    ASSERT_EQ(t1.size(), 3u);  // header and one row per trial
    EXPECT_EQ(t1[0][0], "trial");
    EXPECT_EQ(t1[0][8], "wall_s");
    for (size_t i = 1; i < t1.size(); ++i) {
        ASSERT_EQ(t1[i].size(), t1[0].size());
        EXPECT_EQ(t1[i][0], std::to_string(i));
        // Everything but the wall time and the automatic thread count (it follows the
        // machine's load; the results do not) repeats exactly.
        for (size_t col = 0; col < t1[0].size(); ++col) {
            if (t1[0][col] == "wall_s" || t1[0][col] == "threads") continue;
            EXPECT_EQ(t1[i][col], t2[i][col]) << t1[0][col];
        }
        EXPECT_EQ(t1[i][t1[0].size() - 2], "2");  // threads: the same results on 2 and 3
        EXPECT_EQ(t2[i][t1[0].size() - 2], "3");
        EXPECT_GT(std::stol(t1[i][4]), 0);  // pyramidal spikes
        EXPECT_GT(std::stol(t1[i][7]), 0);  // mitral spikes delivered
    }
    // No scratch file is left beside the TSV files.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 3);  // the two TSV files and stderr.txt
}

// Runs a Python check script (Debian's python3 with h5py and pandas) and returns its
// output; status is its exit status.
std::string RunPython(const std::string& script, const std::string& args, int* status) {
    const std::string cmd = std::string("/usr/bin/python3 ") + PIRIFORM_SOURCE_DIR +
                            "/tests/app/batch/" + script + " " + args + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "cannot start python3";
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int raw = pclose(p);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// The TSV read back by Python's csv module and by pandas (Debian's, hence /usr/bin): every column that says under
// which conditions the row was made, with the values the run had.
TEST(Batch, TsvRowsDescribeTheirRunAndReadBackInPython) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    const std::string tsv = dir + "/rows.tsv";
    const Result r = RunBatch(dir,
                              "--seed 777 --trials 3 --duration 0.12 --param gP2P=0.1 "
                              "--param c=2.25 --button 3=on --threads 1 --tsv " +
                                  tsv);
    ASSERT_EQ(r.status, 0) << r.err;
    int status = -1;
    const std::string out =
        RunPython("read_tsv.py", tsv + " " + std::string(PIRIFORM_VERSION), &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "3 rows read alike by csv and pandas\n");
}

// The record read back with h5py: per trial the counts of each population equal the
// TSV's, events sorted by time then cell, traces of every step; and recording changes
// not a single console line.
TEST(Batch, RecordAgreesWithTheTsvAndChangesNoResult) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    const Result plain = RunBatch(dir, "--seed 2024 --trials 3 --duration 0.2");
    const Result recorded =
        RunBatch(dir, "--seed 2024 --trials 3 --duration 0.2 --record " + dir +
                          "/run.h5 --record-v 7,12000-12002 --tsv " + dir + "/run.tsv");
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    EXPECT_EQ(plain.out, recorded.out);
    int status = -1;
    const std::string out = RunPython(
        "read_record.py", dir + "/run.h5 " + dir + "/run.tsv 7,12000,12001,12002", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "3 trials agree with the TSV\n");
}

// SIGTERM (a batch system's time limit), SIGINT and SIGHUP end the run at the end of a
// step: every output holds the trials finished before it, the same rows as a whole run's
// first ones, the record readable; the trial cut short is left out; the status says so.
TEST(Batch, AStopSignalKeepsTheTrialsFinishedInEveryOutput) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    const std::string args = "--seed 11 --trials 10 --duration 0.5 --threads 1";
    ASSERT_EQ(RunBatch(dir, args + " --tsv " + dir + "/whole.tsv").status, 0);
    const auto whole = Rows(ReadFile(dir + "/whole.tsv"));
    ASSERT_EQ(whole.size(), 11u);
    const size_t wall = std::find(whole[0].begin(), whole[0].end(), "wall_s") - whole[0].begin();
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        for (const char* old : {"/cut.tsv", "/cut.h5"}) std::filesystem::remove(dir + old);
        const std::string cmd = "echo $$; exec " + std::string(PIRIFORM_BINARY_DIR) +
                                "/app/piriform-batch " + args + " --tsv " + dir +
                                "/cut.tsv --record " + dir + "/cut.h5 --plots " + dir + "/fig 2>" +
                                dir + "/err.txt";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char line[4096];
        ASSERT_NE(fgets(line, sizeof line, p), nullptr);
        const pid_t pid = static_cast<pid_t>(std::atol(line));
        // Five trials' reports, then the signal, in trial 6 (or later on a loaded machine).
        int reports = 0;
        while (reports < 5 && fgets(line, sizeof line, p))
            reports += std::string(line).rfind("% Resp. Pyr.", 0) == 0;
        ASSERT_EQ(reports, 5);
        kill(pid, sig);
        std::string after;  // the console lines from the signal on
        while (fgets(line, sizeof line, p)) after += line;
        const int raw = pclose(p);
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 128 + sig);

        auto cut = Rows(ReadFile(dir + "/cut.tsv"));
        ASSERT_GE(cut.size(), 6u);
        ASSERT_LT(cut.size(), 11u);
        const size_t kept = cut.size() - 1;
        for (size_t i = 0; i < cut.size(); ++i) {
            std::vector<std::string> expected = whole[i];
            if (i > 0) cut[i][wall] = expected[wall] = "";
            EXPECT_EQ(cut[i], expected) << "row " << i;
        }
        const std::string err = ReadFile(dir + "/err.txt");
        const std::string name = sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP";
        EXPECT_NE(err.find("stopped by " + name + " in trial " + std::to_string(kept + 1)),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find("the outputs hold the " + std::to_string(kept) + " trials finished"),
                  std::string::npos)
            << err;
        // The cut trial's report ends with the mark; one that had reached its last step
        // (a signal at the very end) has none.
        const bool cutShort = err.find("(cut short") != std::string::npos;
        const size_t report = after.rfind("% Resp. Pyr.");
        ASSERT_NE(report, std::string::npos) << after;
        const size_t next = after.find('\n', report) + 1;
        EXPECT_EQ(after.compare(next, 10, "(stopped)\n") == 0, cutShort) << after;
        EXPECT_EQ(after.find("(stopped)") == std::string::npos, !cutShort) << after;
        int status = -1;
        const std::string out =
            RunPython("read_record.py", dir + "/cut.h5 " + dir + "/cut.tsv ''", &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(out, std::to_string(kept) + " trials agree with the TSV\n");
        EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/fig/8-total-rate-and-input.png"));
        for (const auto& entry : std::filesystem::directory_iterator(dir))  // no scratch left
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
}

// --record-format sonata: the spikes of each population in the spike-file layout, read
// back with h5py and checked against the layout's rules, the TSV and the default record.
TEST(Batch, SonataRecordFollowsTheSpikeFileLayout) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    const std::string args = "--seed 77 --trials 3 --duration 0.3 --param gM2P=20 ";
    ASSERT_EQ(RunBatch(dir, args + "--record " + dir + "/run.h5 --tsv " + dir + "/run.tsv").status,
              0);
    const Result r = RunBatch(dir, args + "--record-format sonata --record " + dir + "/sonata.h5");
    ASSERT_EQ(r.status, 0) << r.err;
    int status = -1;
    const std::string out = RunPython(
        "read_sonata.py", dir + "/sonata.h5 " + dir + "/run.h5 " + dir + "/run.tsv", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "3 trials in the SONATA layout\n");
}

// A decimal-comma locale changes no number the runner writes: console lines, TSV rows
// (but the wall time) and parameter values on the command line read alike.
TEST(Batch, ADecimalCommaLocaleChangesNoNumber) {
    if (!testsupport::EnterCommaLocale()) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    testsupport::LeaveCommaLocale();  // the locale's files stay reachable for the child
    const TestFolder folder;
    const std::string& dir = folder.path;
    const std::string args = "--seed 8 --duration 0.06 --param c=2.5 --threads 2 --tsv -";
    const Result c = RunBatch(dir, args, "", "env LC_ALL=C");
    const Result comma = RunBatch(dir, args, "", "env LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8");
    ASSERT_EQ(comma.status, 0) << comma.err;
    EXPECT_EQ(comma.err, c.err);  // the console lines
    EXPECT_NE(c.err.find("% Resp. Pyr. = "), std::string::npos);
    const auto rowsC = Rows(c.out), rowsComma = Rows(comma.out);
    ASSERT_EQ(rowsComma.size(), 2u);
    for (size_t col = 0; col < rowsC[0].size(); ++col) {
        if (rowsC[0][col] == "wall_s") continue;
        EXPECT_EQ(rowsComma[1][col], rowsC[1][col]) << rowsC[0][col];
    }
    EXPECT_EQ(rowsComma[1][10], "2.5");  // c
}

TEST(Batch, TsvOnStandardOutputMovesTheConsoleToStandardError) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    const Result toFile = RunBatch(dir, "--seed 4 --duration 0.05 --tsv " + dir + "/a.tsv");
    const Result toStdout = RunBatch(dir, "--seed 4 --duration 0.05 --tsv -");
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    const auto fileRows = Rows(ReadFile(dir + "/a.tsv")), outRows = Rows(toStdout.out);
    ASSERT_EQ(outRows.size(), 2u);
    EXPECT_EQ(outRows[0], fileRows[0]);
    EXPECT_EQ(outRows[1][2], fileRows[1][2]);  // the same trial
    EXPECT_EQ(toStdout.err, toFile.out);       // the console lines, now on stderr
    EXPECT_EQ(std::filesystem::exists(dir + "/-"), false);
}

TEST(Batch, AWriteErrorEndsWithStatus1AndAMessage) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    struct Case {
        const char* args;
        const char* redirect;
        const char* message;
    };
    const Case cases[] = {
        {"", ">/dev/full", "cannot write standard output"},
        {"--tsv -", ">/dev/full", "cannot write standard output"},
        {"--tsv /dev/full", "", "--tsv: Can't write '/dev/full'"},
        {"--record /dev/full", "", "--record: Can't write '/dev/full'"},
        {"--help", ">/dev/full", "piriform-batch: cannot write standard output"},
        {"--version", ">/dev/full", "piriform-batch: cannot write standard output"},
    };
    for (const Case& c : cases) {
        const Result r =
            RunBatch(dir, std::string("--seed 1 --duration 0.02 ") + c.args, c.redirect);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
}

// Threads the system refuses (each thread's stack is the stack limit, the address space is
// bounded): the network step runs on the threads it could have, with the same results; a
// thread nothing can do without ends the program with status 1 and the reason, never a
// hang or an abort. (The sanitizers' shadow memory needs an unbounded address space.)
TEST(Batch, ThreadsTheSystemRefusesEndCleanlyOrAreDoneWithout) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers cannot run in a bounded address space";
#endif
    const TestFolder folder;
    const std::string& dir = folder.path;
    const std::string run = "--seed 5 --trials 2 ";
    const Result free = RunBatch(dir, run + "--threads 1");
    ASSERT_EQ(free.status, 0) << free.err;
    // Stacks of 1 GB: room for the run and two more threads (the draw ahead and one
    // worker); none at all when a stack is larger than the whole address space.
    const std::string someThreads = "ulimit -s 1048576; ulimit -v 2871440; timeout 300";
    const std::string noThread = "ulimit -s 4194304; ulimit -v 3000000; timeout 300";
    struct Case {
        const std::string* limits;
        const char* args;
        int status;
    };
    const Case cases[] = {
        {&someThreads, "--threads 1", 0},
        {&someThreads, "--threads 8", 0},
        {&someThreads, "--threads 0", 0},
        {&someThreads, "--threads 8 --plots plots", 1},  // the pictures' own threads
        {&noThread, "--threads 1", 1},
        {&noThread, "--threads 8 --plots plots", 1},
    };
    for (const Case& c : cases) {
        const Result r = RunBatch(dir, run + c.args, "", "cd " + dir + "; " + *c.limits);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.out, free.out) << c.args;
        } else {
            EXPECT_NE(r.err.find("piriform-batch: a thread could not be started: "),
                      std::string::npos)
                << c.args << ": " << r.err;
        }
    }
}

// Pictures on a disk with no room: every picture reported, exit status 1, the old picture
// whole and neither an empty picture nor a scratch file left. The batch runner is a child
// process, so only a real small disk (a mount of our own) can fill under it.
TEST(Batch, PicturesOnAFullDiskEndWithStatus1AndLeaveTheOldOnes) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    testsupport::FullDisk disk(dir + "/disk");
    if (!disk.mounted()) GTEST_SKIP() << "no mount namespace of our own to make a small disk in";
    const std::string old = (disk.folder() / "0-piriform-raster.png").string();
    std::ofstream(old) << "old picture";
    disk.Fill();
    const Result r = RunBatch(dir, "--seed 1 --duration 0.02 --plots " + disk.folder().string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--plots: Can't write '" + old + "'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("8-total-rate-and-input.png"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(old), "old picture");
    EXPECT_EQ(disk.Names(), std::set<std::string>{"0-piriform-raster.png"});
}

// A record written as the run goes that runs out of disk: status 1 with the reason, the
// old record whole, no scratch file left, and the other outputs written all the same.
TEST(Batch, ARecordThatRunsOutOfDiskLeavesTheOldOne) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    testsupport::FullDisk disk(dir + "/disk");
    if (!disk.mounted()) GTEST_SKIP() << "no mount namespace of our own to make a small disk in";
    const std::string old = (disk.folder() / "run.h5").string();
    std::ofstream(old) << "old record";
    const Result r = RunBatch(dir, "--seed 1 --duration 0.05 --record-v 0-1999 --record " + old +
                                       " --tsv " + dir + "/run.tsv");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--record: Can't write '" + old + "'"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(old), "old record");
    EXPECT_EQ(disk.Names(), std::set<std::string>{"run.h5"});
    EXPECT_EQ(Lines(ReadFile(dir + "/run.tsv")).size(), 2u);
}

TEST(Batch, OptionsActLikeTheUserSettingsAndOnceEndsAfterOneTrial) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    const Result r =
        RunBatch(dir, "--seed 3 --trials 5 --button 1=on --button 4=off --param Odor=42");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 4u);       // "Once": one trial of the five asked for ...
    EXPECT_EQ(lines[1], "Odor = 42");  // fixed odor from the parameter
    EXPECT_NE(r.err.find("warning: --trials 5 has no effect"), std::string::npos) << r.err;
    const Result noSeed = RunBatch(dir, "--duration 0.01");
    ASSERT_EQ(noSeed.status, 0);
    EXPECT_NE(noSeed.err.find("seed "), std::string::npos);  // the clock's seed is told
}

// The desktop program answers --help and --version, and refuses a bad option, without a
// display and without starting its windows.
TEST(Piriform, HelpVersionAndBadOptionsNeedNoDisplay) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    const std::string program = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                std::string(PIRIFORM_BINARY_DIR) + "/app/piriform";
    struct Case {
        const char* args;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"--version", 0, "piriform " PIRIFORM_VERSION "\n", ""},
        {"--help", 0, "Usage: piriform [OPTIONS]", ""},
        {"--seed x", 2, "", "piriform: --seed: not a seed"},
        {"--seed 0 --seed 1", 2, "", "piriform: --seed is given more than once"},
        {"--seed 5", 1, "", "needs a desktop display"},
    };
    for (const Case& c : cases) {
        const std::string cmd = program + " " + c.args + " 2>" + dir + "/err.txt";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        const int raw = pclose(p);
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status) << c.args;
        EXPECT_NE(out.find(c.out), std::string::npos) << c.args << ": " << out;
        EXPECT_NE(ReadFile(dir + "/err.txt").find(c.err), std::string::npos) << c.args;
    }
}

// A picture's grey levels, one byte a pixel, read through ImageMagick.
struct Grey {
    int width = 0, height = 0;
    std::string pixels;
    bool Dark(int x, int y) const {
        return static_cast<unsigned char>(pixels[static_cast<size_t>(y) * width + x]) < 128;
    }
};

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const std::string& png) {
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) |
               (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) |
               static_cast<unsigned char>(png[at + 3]);
    };
    if (png.size() < 24 || png.substr(1, 3) != "PNG") return {0, 0};
    return {be32(16), be32(20)};
}

// A PNG's pixels through ImageMagick as raw bytes of format ("gray", "rgb") into *pixels,
// with its size; 0 x 0 when they cannot be read.
template <class Picture>
Picture ReadPixels(const std::string& path, const char* format, size_t bytesPerPixel) {
    Picture c;
    std::tie(c.width, c.height) = PngSize(ReadFile(path));
    FILE* p = popen(("convert '" + path + "' -depth 8 " + format + ":-").c_str(), "r");
    if (!p) return c;
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) c.pixels.append(buf, n);
    pclose(p);
    if (c.pixels.size() != static_cast<size_t>(c.width) * c.height * bytesPerPixel)
        c.width = c.height = 0;
    return c;
}

Grey ReadGrey(const std::string& path) { return ReadPixels<Grey>(path, "gray", 1); }

// Separate marks in the bottom margin, where the x tick numbers and the x label stand:
// runs of columns with a dark pixel in a band of 14 rows, apart by 6 columns or more, in
// the band of the bottom 45 rows that has most (a long x label has a line of its own
// under the numbers). Numbers that run into each other count as one.
int BottomMarginMarks(const Grey& g) {
    int most = 0;
    for (int top = g.height - 45; top <= g.height - 14; ++top) {
        int marks = 0, blank = 1000;
        for (int x = 0; x < g.width; ++x) {
            bool dark = false;
            for (int y = top; y < top + 14 && !dark; ++y) dark = g.Dark(x, y);
            if (dark && blank >= 6) ++marks;
            blank = dark ? 0 : blank + 1;
        }
        most = std::max(most, marks);
    }
    return most;
}

TEST(Batch, PlotsShownGiveTheSameRunAndTheirPictures) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    const Result hidden = RunBatch(dir, "--seed 99 --duration 0.15");
    const Result shown = RunBatch(dir, "--seed 99 --duration 0.15 --plots " + dir);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(hidden.out, shown.out);
    // All nine, the hidden ones too, at the paper size; every tick number inside the
    // picture and apart from its neighbours.
    struct Picture {
        const char* name;
        int xTicks;  // tick numbers under the x axis (the x label adds one mark where it has one)
    };
    const Picture pictures[] = {
        {"0-piriform-raster", 3},
        {"1-membrane-potentials", 3},
        {"2-pyramidal-cells", 0},
        {"3-fbins", 0},
        {"4-glomeruli", 0},
        {"5-mitral-cell-raster", 3},
        {"6-i-bias", 1},
        {"7-pyramidal-cell-spike-counts", 10},
        {"8-total-rate-and-input", 3},
    };
    for (const Picture& pic : pictures) {
        const Grey g = ReadGrey(dir + "/" + pic.name + ".png");
        ASSERT_EQ(g.width, 1200) << pic.name;
        ASSERT_EQ(g.height, 900) << pic.name;
        EXPECT_GE(BottomMarginMarks(g), pic.xTicks) << pic.name;
        // Dark pixels on the picture's edges below the x axis and at the left: a number
        // or a label cut by the edge.
        int edge = 0;
        for (int x = 0; x < g.width; ++x) edge += g.Dark(x, g.height - 1);
        for (int y = g.height - 16; y < g.height; ++y) edge += g.Dark(g.width - 1, y);
        // Plot 5's y numbers ("2E+04") are wider than the fixed 40-pixel margin and touch
        // the left edge until the margin follows the numbers' width.
        if (std::string(pic.name) != "5-mitral-cell-raster")
            for (int y = 0; y < g.height; ++y) edge += g.Dark(0, y);
        EXPECT_EQ(edge, 0) << pic.name;
        int ink = 0;  // something is drawn in the plot area
        for (int y = 17; y < g.height - 17; y += 3)
            for (int x = 40; x < g.width - 40; x += 3)
                ink += static_cast<unsigned char>(g.pixels[static_cast<size_t>(y) * g.width + x]) <
                       250;
        EXPECT_GT(ink, 20) << pic.name;
    }
}

// A table that overflows: the report follows the model's arrangement (the mitral raster,
// window 5, is shown; "I bias", window 6, is not), with pictures or without, as the
// desktop program prints it.
TEST(Batch, TheOverflowReportFollowsTheArrangementWithOrWithoutPictures) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    const std::string args = "--seed 77 --trials 2 --param MBackground=15";
    const Result hidden = RunBatch(dir, args);
    const Result shown = RunBatch(dir, args + " --plots " + dir);
    ASSERT_EQ(hidden.status, 0) << hidden.err;
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(hidden.out, shown.out);
    const std::vector<std::string> lines = Lines(hidden.out);
    const auto at = std::find(lines.begin(), lines.end(), "OVERFLOW");
    ASSERT_NE(at, lines.end()) << hidden.out;
    ASSERT_GE(lines.end() - at, 4);
    EXPECT_EQ(at[1], "window = 5");
    EXPECT_EQ(at[2], "table = 1");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "OVERFLOW"), 1) << hidden.out;
}

// The scripting example of the README in a fresh folder: the outputs' folder is made (one
// level, the plots' folder inside the one the TSV makes); a deeper missing path is refused
// by naming the part that is missing, and nothing is made.
TEST(Batch, OutputsMakeTheirMissingFolderOneLevelDeep) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    const std::string here = "cd '" + dir + "' &&";
    const Result r = RunBatch(dir,
                              "--seed 3 --duration 0.02 --tsv runs/a.tsv --record runs/a.h5 "
                              "--plots runs/fig",
                              "", here);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* file : {"runs/a.tsv", "runs/a.h5", "runs/fig/0-piriform-raster.png"})
        EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/" + file)) << file;
    const Result deep = RunBatch(dir, "--seed 3 --duration 0.02 --plots new/er/fig", "", here);
    EXPECT_EQ(deep.status, 2);
    EXPECT_NE(deep.err.find("--plots: cannot make the folder 'new/er/fig': 'new' does not exist"),
              std::string::npos)
        << deep.err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/new"));
}

// The rasters' cell axes, whose definitions space their ticks wider than the axis, get
// tick numbers in the pictures: separate marks left of the plot area, under the label.
TEST(Batch, PicturesNumberEveryAxisThatHasAScale) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    ASSERT_EQ(RunBatch(dir, "--seed 4 --duration 0.05 --plots " + dir).status, 0);
    for (const char* name : {"0-piriform-raster", "1-membrane-potentials"}) {
        const Grey g = ReadGrey(dir + "/" + name + ".png");
        ASSERT_EQ(g.width, 1200) << name;
        int runs = 0;
        bool before = false;
        for (int y = 100; y < g.height - 40; ++y) {
            bool dark = false;
            for (int x = 0; x < 36 && !dark; ++x) dark = g.Dark(x, y);
            runs += dark && !before;
            before = dark;
        }
        EXPECT_GE(runs, 3) << name;
    }
}

// A picture's colours, three bytes a pixel, read through ImageMagick.
struct Rgb {
    int width = 0, height = 0;
    std::string pixels;
    int At(int x, int y, int channel) const {
        return static_cast<unsigned char>(
            pixels[(static_cast<size_t>(y) * width + x) * 3 + channel]);
    }
    // Black, blue, cyan, white or other: the stops of the maps' colour ramp.
    char Stop(int x, int y) const {
        const int r = At(x, y, 0), g = At(x, y, 1), b = At(x, y, 2);
        if (r < 40 && g < 40 && b < 40) return 'k';
        if (r > 225 && g > 225 && b > 225) return 'w';
        if (r < 40 && g < 60 && b > 215) return 'b';
        if (r < 40 && g > 215 && b > 215) return 'c';
        return '.';
    }
};

Rgb ReadRgb(const std::string& path) { return ReadPixels<Rgb>(path, "rgb", 3); }

// The rows from the first to the last with a dark pixel in the box x0..x1, y0..y1.
int InkHeight(const Grey& g, int x0, int x1, int y0, int y1) {
    int first = -1, last = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (g.Dark(x, y)) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// Separate runs of rows (or of columns) with a dark pixel across the box: numbers in a
// column (or in a row).
int Runs(const Grey& g, int x0, int x1, int y0, int y1, bool alongRows) {
    int runs = 0;
    bool before = false;
    const int n = alongRows ? y1 - y0 : x1 - x0;
    for (int i = 0; i < n; ++i) {
        bool dark = false;
        for (int j = 0; j < (alongRows ? x1 - x0 : y1 - y0) && !dark; ++j)
            dark = alongRows ? g.Dark(x0 + j, y0 + i) : g.Dark(x0 + i, y0 + j);
        runs += dark && !before;
        before = dark;
    }
    return runs;
}

// The lowest row and the leftmost column that are dark nearly as far as the longest
// line each way: the axes of a paper figure (the raster's blue separators are as long).
std::pair<int, int> Axes(const Grey& g) {
    std::vector<int> rows(g.height), columns(g.width);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.Dark(x, y)) ++rows[y], ++columns[x];
    const int longestRow = *std::max_element(rows.begin(), rows.end());
    const int longestColumn = *std::max_element(columns.begin(), columns.end());
    int row = 0, column = g.width;
    for (int y = 0; y < g.height; ++y)
        if (rows[y] * 10 >= longestRow * 9) row = y;
    for (int x = g.width - 1; x >= 0; --x)
        if (columns[x] * 10 >= longestColumn * 9) column = x;
    return {row, column};
}

// Paper figures: the title and the tick numbers grow with the picture (at 1200 pixels,
// printed 85 mm wide, digits stand taller than those of 6-point text); every axis with a
// scale is numbered and labelled with its unit; the colour maps have a colour scale of
// their colours in order beside them, numbered.
TEST(Batch, PaperFiguresScaleTheirTextNumberTheirAxesAndScaleTheirColours) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    for (const char* size : {"1200x900", "600x450"}) {
        const std::string out = dir + "/" + size;
        const Result r = RunBatch(dir, "--seed 4 --duration 0.1 --plot-style paper --plot-size " +
                                           std::string(size) + " --plots " + out);
        ASSERT_EQ(r.status, 0) << r.err;
        const Grey g = ReadGrey(out + "/0-piriform-raster.png");
        ASSERT_GT(g.width, 0) << size;
        const double W = g.width, H = g.height;
        const int title = InkHeight(g, g.width / 4, g.width * 3 / 4, 0, g.height / 8);
        const auto [axisRow, axisColumn] = Axes(g);
        EXPECT_GT(axisRow, H * 0.7) << size;     // the x axis along the plot area's bottom
        EXPECT_LT(axisColumn, W * 0.3) << size;  // the y axis along its left
        // The x numbers under the axis, apart from the tick marks.
        const int digits = InkHeight(g, axisColumn + 10, g.width - 10, axisRow + 3 * W / 360 + 2,
                                     axisRow + static_cast<int>(W / 360 * 18));
        EXPECT_GE(title, W * 0.025) << size;
        EXPECT_LE(title, W * 0.045) << size;
        // 6-point digits (0.7 of the size) on a column of 85 mm, 241 points.
        EXPECT_GE(digits, W * 6 * 0.7 / 241) << size;
        EXPECT_LE(digits, W * 0.04) << size;
        // 0, 0.025, ..., 0.1 under the axis; 0 to 10000 left of it (the definition's
        // spacing passes the axis); the upright y label beyond them.
        EXPECT_GE(Runs(g, axisColumn, g.width, axisRow + 8, axisRow + digits + 20, false), 5)
            << size;
        EXPECT_GE(
            Runs(g, axisColumn - static_cast<int>(W * 0.12), axisColumn - 8, 0, axisRow - 1, true),
            5)
            << size;
        EXPECT_GE(InkHeight(g, 0, static_cast<int>(W * 0.05), 0, g.height), H * 0.3) << size;

        // The colour scales: a column right of the map running through the ramp's colours
        // in order (most counts and earliest activation are white), numbers beside it.
        for (auto [name, ramp] :
             {std::pair{"2-pyramidal-cells", "wcbk"}, std::pair{"4-glomeruli", "kbcw"}}) {
            const Rgb c = ReadRgb(out + "/" + name + ".png");
            ASSERT_GT(c.width, 0) << name;
            // From the right edge inwards: the label, the numbers, then the bar.
            int bar = -1;
            for (int x = c.width - 1; x >= c.width / 2 && bar < 0; --x) {
                std::string seen;
                for (int y = 0; y < c.height; ++y) {
                    const char s = c.Stop(x, y);
                    if (s != '.' && (seen.empty() || seen.back() != s)) seen += s;
                }
                if (seen.find(ramp) != std::string::npos) bar = x;
            }
            ASSERT_GE(bar, 0) << name << " " << size;
            const Grey m = ReadGrey(out + "/" + name + ".png");
            EXPECT_GE(Runs(m, bar + static_cast<int>(W * 0.02), bar + static_cast<int>(W * 0.1), 0,
                           m.height, true),
                      4)
                << name << " " << size;
        }
    }
    // Vector figures carry the title and the axis labels with their units as text.
    ASSERT_EQ(RunBatch(dir,
                       "--seed 4 --duration 0.05 --plot-style paper --plot-format svg "
                       "--plots " +
                           dir + "/svg")
                  .status,
              0);
    const std::string svg = ReadFile(dir + "/svg/1-membrane-potentials.svg");
    for (const char* text : {"Membrane Potentials", "t (s)", "V (mV)"})
        EXPECT_NE(svg.find(text), std::string::npos) << text;
}

TEST(Batch, PictureSizeScaleAndFormatsFollowTheOptions) {
    const TestFolder folder;
    const std::string& dir = folder.path;
    Result r = RunBatch(
        dir, "--seed 5 --duration 0.05 --plots " + dir + " --plot-size 800x500 --plot-scale 2");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(PngSize(ReadFile(dir + "/7-pyramidal-cell-spike-counts.png")),
              std::make_pair(1600, 1000));
    for (const char* format : {"svg", "pdf"}) {
        r = RunBatch(dir, std::string("--seed 5 --duration 0.05 --plot-format ") + format +
                              " --plots " + dir);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string file = ReadFile(dir + "/0-piriform-raster." + format);
        EXPECT_NE(file.substr(0, 200).find(format == std::string("svg") ? "<svg" : "%PDF"),
                  std::string::npos)
            << format;
    }
}

}  // namespace
