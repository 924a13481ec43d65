// piriform-batch as a script uses it: option errors, reproducible runs, TSV rows.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the batch runner with the given arguments (a shell word list).
Result RunBatch(const std::string& args) {
    const std::string errFile = testing::TempDir() + "batch_stderr.txt";
    const std::string cmd =
        std::string(PIRIFORM_BINARY_DIR) + "/app/piriform-batch " + args + " 2>" + errFile;
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    return r;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

TEST(Batch, BadOptionsExitWithStatus2AndAMessageAndRunNothing) {
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"--trials 0", "--trials"},
        {"--trials x", "--trials"},
        {"--seed 2147483647", "--seed"},
        {"--param nosuch=1", "no parameter named 'nosuch'"},
        {"--param c", "NAME=VALUE"},
        {"--button 5=on", "--button"},
        {"--button 1=maybe", "--button"},
        {"--duration 0", "Duration must be positive"},
        {"--dt -1", "dt must be positive"},
        {"--dtplot 0", "Plot interval must be positive (Fixed)"},
        {"--duration 0.0001 --dt 0.001", "Duration is less than interval"},
        {"--plots /nonexistent/dir", "--plots"},
        {"--frobnicate 1", "unknown option"},
        {"--trials", "needs a value"},
    };
    for (const Case& c : cases) {
        const Result r = RunBatch(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;  // nothing ran: not even the start-up line
    }
}

TEST(Batch, TheSameSeedGivesTheSameConsoleAndTsvRows) {
    const std::string tsv1 = testing::TempDir() + "batch1.tsv";
    const std::string tsv2 = testing::TempDir() + "batch2.tsv";
    const Result a = RunBatch("--seed 12345 --trials 2 --tsv " + tsv1);
    const Result b = RunBatch("--seed 12345 --trials 2 --button 1=off --tsv " + tsv2);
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

    auto rows = [](const std::string& path) {
        std::ifstream in(path);
        std::vector<std::vector<std::string>> table;
        for (std::string l; std::getline(in, l);) {
            std::vector<std::string> cells;
            std::istringstream cs(l);
            for (std::string c; std::getline(cs, c, '\t');) cells.push_back(c);
            table.push_back(cells);
        }
        return table;
    };
    const auto t1 = rows(tsv1), t2 = rows(tsv2);
    ASSERT_EQ(t1.size(), 3u);  // header and one row per trial
    EXPECT_EQ(t1[0][0], "trial");
    for (size_t i = 1; i < t1.size(); ++i) {
        ASSERT_EQ(t1[i].size(), t1[0].size());
        EXPECT_EQ(t1[i][0], std::to_string(i));
        // Everything but the wall time repeats exactly.
        EXPECT_EQ(std::vector<std::string>(t1[i].begin(), t1[i].end() - 1),
                  std::vector<std::string>(t2[i].begin(), t2[i].end() - 1));
        EXPECT_GT(std::stol(t1[i][4]), 0);  // pyramidal spikes
        EXPECT_GT(std::stol(t1[i][7]), 0);  // mitral spikes delivered
    }
}

TEST(Batch, OptionsActLikeTheUserSettingsAndOnceEndsAfterOneTrial) {
    const Result r = RunBatch("--seed 3 --trials 5 --button 1=on --button 4=off --param Odor=42");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 4u);       // "Once": one trial of the five asked for
    EXPECT_EQ(lines[1], "Odor = 42");  // fixed odor from the parameter
    const Result noSeed = RunBatch("--duration 0.01");
    ASSERT_EQ(noSeed.status, 0);
    EXPECT_NE(noSeed.err.find("seed "), std::string::npos);  // the clock's seed is told
}

TEST(Batch, PlotsShownGiveTheSameRunAndTheirPictures) {
    const std::string dir = testing::TempDir();
    const Result hidden = RunBatch("--seed 99 --duration 0.15");
    const Result shown = RunBatch("--seed 99 --duration 0.15 --plots " + dir);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(hidden.out, shown.out);
    for (int p : {0, 1, 2, 4, 5, 7, 8}) {
        std::ifstream png(dir + "/plot-" + std::to_string(p) + ".png", std::ios::binary);
        char magic[4] = {};
        png.read(magic, 4);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG") << "plot " << p;
    }
}

}  // namespace
