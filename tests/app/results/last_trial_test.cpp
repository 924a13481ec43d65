// The desktop program's trial record: of a run of trials only the last one that ended is
// kept, with the settings it ran with and the counts of that trial.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "app/results/results.h"
#include "model/piriform.h"
#include "numerics/random.h"
#include "shell/app/startup.h"
#include "shell/base/atomic_file.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "tests/support/toolbox_env.h"

namespace {

// Polled during the run. The count alone would stop at the start of the second trial; the other
// half waits until plotTime + dt reaches the duration, so that trial can end and be recorded.
bool StopAfterTwoTrials() {
    shell::Session& app = shell::AppSession();
    return app.plotCount >= 2 && !(app.duration > app.plotTime + app.dt);
}

TEST(LastTrialRecord, KeepsOnlyTheLastTrialWithItsSettingsAndCounts) {
    shell::Session& app = shell::AppSession();
    shell::PlotRecords& plots = shell::AppPlotRecords();
    testsupport::EnsureToolbox();
    // The seed 31 is read back from the record's attributes below.
    model::Network net(31);
    model::RegisterPiriformModel(net);
    shell::Initialize();
    for (int p = 0; p < plots.numberOfPlots; ++p) plots.pData[p].visible = false;
    net.SetGlobals(shell::AppSession());
    batch::TrialRecords records(net, shell::AppSession());
    std::string error;
    // Recording starts before the duration and gM2P are set, so the file can show 0.12 and 12.5
    // only if the settings are taken later than this call.
    ASSERT_TRUE(records.Start(batch::Keep::kLastTrial, {}, &error)) << error;
    EXPECT_FALSE(records.HaveTrial());
    app.duration = 0.12;
    app.parameter[model::kGM2P] = 12.5;
    shell::AppSession().polls = {StopAfterTwoTrials, nullptr};
    shell::RunSimulation(shell::AppSession());
    // The session is shared by the process, so the poll is removed before another run could meet
    // it.
    shell::AppSession().polls = {};
    ASSERT_TRUE(records.HaveTrial());
    const model::TrialCounts last = net.trialCounts;

    std::string image;
    ASSERT_TRUE(records.Image(&image, &error)) << error;
    const std::string path = testing::TempDir() + "last-trial-" + std::to_string(getpid()) + ".h5";
    ASSERT_TRUE(shell::WriteFileAtomic(path, image, &error)) << error;
    // The script uses only single quotes because the shell command wraps it in double quotes. The
    // sorted keys show that no trial_0001 was kept.
    const std::string check =
        "import h5py, sys\n"
        "f = h5py.File(sys.argv[1], 'r')\n"
        "g = f['trial_0002']\n"
        "print(sorted(f.keys()), int(g.attrs['trial']), float(f.attrs['param_gM2P']),\n"
        "      int(f.attrs['seed']), float(f.attrs['duration']),\n"
        "      int((g['spikes/cell'][()] < 10000).sum()), len(g['input/cell']))\n";
    FILE* p = popen(("/usr/bin/python3 -c \"" + check + "\" " + path + " 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    // Reads until the pipe closes, so the script has finished writing before its status is
    // collected.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << out;
    EXPECT_EQ(out, "['populations', 'trial_0002'] 2 12.5 31 0.12 " +
                       std::to_string(last.pyramidalSpikes) + " " +
                       std::to_string(last.mitralDelivered) + "\n");
    std::remove(path.c_str());
}

}  // namespace
