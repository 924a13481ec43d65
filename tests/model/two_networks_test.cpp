// Two networks in one process, one after the other and on two threads at once, give the
// bits each gives alone in a process of its own: nothing of a network or its session is
// shared. Each runs headless (no plot sink) with settings of its own.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/piriform.h"
#include "shell/run/session.h"

extern char** environ;

namespace {

struct Setting {
    long seed;
    int threads;
    double gM2P;
    bool stepOdor;
};
const Setting kA = {101, 1, 10.0, true};
const Setting kB = {202, 2, 14.5, false};

// Everything a run leaves, as bytes: the console lines, the per-trial results and counts,
// and the final state of every cell.
std::string RunAlone(const Setting& setting) {
    model::Network net(setting.seed);
    shell::Session session;
    model::DeclareSettings(net, session);
    net.SetThreadCount(setting.threads);
    net.SetGlobals(session);
    session.parameter[model::kGM2P] = setting.gM2P;
    session.button[4] = setting.stepOdor;
    session.duration = 0.15;  // two short trials
    std::ostringstream out;
    auto bits = [&out](const double* a, int n) {
        out.write(reinterpret_cast<const char*>(a),
                  static_cast<std::streamsize>(sizeof(double) * n));
    };
    model::TrialRun run;
    run.trials = 2;
    run.afterTrial = [&](model::Network& n) {
        const model::TrialCounts& c = n.trialCounts;
        out << n.iOdor << ' ' << c.pyramidalSpikes << ' ' << c.fbinSpikes << ' ' << c.ffinSpikes
            << ' ' << c.mitralDelivered << ' ' << c.synapticEvents << '\n';
        bits(&n.pGlom, 1);
        bits(&n.respondingFraction, 1);
        bits(n.r, model::kCells);
    };
    model::RunTrials(net, session, run);
    for (const shell::ConsoleLine& line : session.consoleLog) out << line.Format() << '\n';
    for (const double* a : {net.V, net.tSLS, net.gEx, net.gMit, net.gInFF, net.gInFB})
        bits(a, model::kCells);
    return out.str();
}

// A run alone in a process of its own: this test program again, asked (by its
// environment) for one run, which it writes into a file.
std::string RunInOwnProcess(const Setting& s) {
    const std::string file = testing::TempDir() + "alone-" + std::to_string(s.seed) + "-" +
                             std::to_string(getpid()) + ".bin";
    const std::string program = testing::internal::GetArgvs()[0];
    const std::string filter = "--gtest_filter=TwoNetworksChild.*";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    std::vector<std::string> env = {"PIRIFORM_ALONE_OUT=" + file,
                                    "PIRIFORM_ALONE_SEED=" + std::to_string(s.seed)};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return "";
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(file.c_str());
    return bytes;
}

// The child's side of RunInOwnProcess; does nothing in a normal test run.
TEST(TwoNetworksChild, RunsAloneWhenAsked) {
    const char* out = std::getenv("PIRIFORM_ALONE_OUT");
    const char* seed = std::getenv("PIRIFORM_ALONE_SEED");
    if (!out || !seed) GTEST_SKIP() << "only as the child of TwoNetworks";
    const Setting& s = std::atol(seed) == kA.seed ? kA : kB;
    std::ofstream(out, std::ios::binary) << RunAlone(s);
}

TEST(TwoNetworks, OneProcessGivesTheBitsOfTwo) {
    const std::string aloneA = RunInOwnProcess(kA);
    const std::string aloneB = RunInOwnProcess(kB);
    ASSERT_FALSE(aloneA.empty());
    ASSERT_FALSE(aloneB.empty());
    ASSERT_NE(aloneA, aloneB);  // the settings differ, so must the runs

    // One after the other in this process.
    EXPECT_TRUE(RunAlone(kA) == aloneA);
    EXPECT_TRUE(RunAlone(kB) == aloneB);

    // Both at once, each on a thread of its own (network B with a team of two).
    std::string a, b;
    std::thread ta([&a] { a = RunAlone(kA); });
    std::thread tb([&b] { b = RunAlone(kB); });
    ta.join();
    tb.join();
    EXPECT_TRUE(a == aloneA);
    EXPECT_TRUE(b == aloneB);
}

// Two networks alive at once keep their own generators: building one between the other's
// trials changes nothing of the first.
TEST(TwoNetworks, AFreshNetworkDoesNotDisturbAnother) {
    model::TrialRun oneTrial;
    oneTrial.trials = 1;
    model::Network first(kA.seed);
    shell::Session s1;
    model::DeclareSettings(first, s1);
    first.SetThreadCount(1);
    first.SetGlobals(s1);
    model::RunTrials(first, s1, oneTrial);
    {
        model::Network second(kA.seed);  // same seed: the same draws, from its own generator
        shell::Session s2;
        model::DeclareSettings(second, s2);
        second.SetThreadCount(1);
        second.SetGlobals(s2);
        for (int i = 0; i < model::kCells; ++i) ASSERT_EQ(second.nConnect[i], first.nConnect[i]);
    }
    const model::TrialCounts one = first.trialCounts;
    model::RunTrials(first, s1, oneTrial);

    model::Network again(kA.seed);
    shell::Session s3;
    model::DeclareSettings(again, s3);
    again.SetThreadCount(1);
    again.SetGlobals(s3);
    model::RunTrials(again, s3, oneTrial);
    EXPECT_EQ(again.trialCounts.pyramidalSpikes, one.pyramidalSpikes);
    model::RunTrials(again, s3, oneTrial);
    EXPECT_EQ(again.trialCounts.pyramidalSpikes, first.trialCounts.pyramidalSpikes);
    EXPECT_EQ(0, std::memcmp(again.V, first.V, sizeof(double) * model::kCells));
    ASSERT_EQ(s3.consoleLog.size(), s1.consoleLog.size());
    for (std::size_t k = 0; k < s1.consoleLog.size(); ++k)
        EXPECT_EQ(s3.consoleLog[k].Format(), s1.consoleLog[k].Format());
}

}  // namespace
