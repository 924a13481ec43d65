// The job script of the Slurm engine: every value that goes into it either fits Slurm's
// own syntax or is refused, so that no value can start a command, add a directive or
// a filename pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sweep/slurm.h"

namespace sweep {
namespace {

struct Hostile {
    const char* option;
    std::string value;
};

// The values a careless or hostile script may pass, each for every option it can reach.
const std::vector<std::string> kHostileValues = {
    "short\ntouch /tmp/owned",           // a newline ends the directive and starts a command
    "short\"\n#SBATCH --output=/tmp/x",  // a quote that closes and a directive of its own
    "short --output=/tmp/x",             // a blank splits the directive into two options
    "$(touch /tmp/owned)",               // shell syntax
    "`touch /tmp/owned`",
    "short;touch /tmp/owned",
    "short'",
    "50%j",  // a filename pattern
    "a\\b",
    "",  // (kept apart: empty means "not given")
};

SlurmOptions With(const std::string& option, const std::string& value) {
    SlurmOptions o;
    if (option == "--partition") o.partition = value;
    if (option == "--time") o.time = value;
    if (option == "--account") o.account = value;
    if (option == "--qos") o.qos = value;
    if (option == "--mem") o.mem = value;
    if (option == "--sbatch-arg") o.sbatchArgs = {value};
    return o;
}

TEST(SlurmScript, HostileValuesOfEveryOptionAreRefusedWithTheOptionNamed) {
    int tried = 0;
    for (const char* option : {"--partition", "--time", "--account", "--qos", "--mem"})
        for (const std::string& value : kHostileValues) {
            if (value.empty()) continue;
            std::string error;
            EXPECT_FALSE(CheckSlurmOptions(With(option, value), "/runs/a", &error))
                << option << " " << value;
            EXPECT_EQ(error.rfind(std::string(option) + ": ", 0), 0u) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;  // shown on one line
            ++tried;
        }
    // An sbatch argument is one long option: after --name= what sbatch would read as a
    // quote, an escape, a pattern or a line end is refused; the rest (shell syntax means
    // nothing on an #SBATCH line) stays one directive.
    for (const std::string& value : kHostileValues) {
        const SlurmOptions o = With("--sbatch-arg", "--comment=" + value);
        std::string error;
        const bool refused = value.find_first_of("\n\"'%\\") != std::string::npos;
        EXPECT_EQ(CheckSlurmOptions(o, "/runs/a", &error), !refused) << value << ": " << error;
        if (!refused) {
            const std::string script = SbatchScript("/runs/a", "/bin/s", o, 1, {0});
            int directives = 0;
            for (size_t at = script.find("\n#SBATCH "); at != std::string::npos;
                 at = script.find("\n#SBATCH ", at + 1))
                ++directives;
            EXPECT_EQ(directives, 6) << script;  // the engine's five and this one
        }
        ++tried;
    }
    const Hostile args[] = {
        {"--sbatch-arg", "--output=/tmp/x"},  // the engine's own output
        {"--sbatch-arg", "--out=/tmp/x"},     // sbatch takes abbreviations
        {"--sbatch-arg", "--array=0-99"},
        {"--sbatch-arg", "--wrap=touch /tmp/owned"},
        {"--sbatch-arg", "--partition=other"},  // has an option of its own
        {"--sbatch-arg", "--mem=1G"},
        {"--sbatch-arg", "-o/tmp/x"},  // short options are not taken
        {"--sbatch-arg", "exclusive"},
        {"--sbatch-arg", "--"},
        {"--sbatch-arg", "--Exclusive"},
        {"--sbatch-arg", "--ex clusive"},
        {"--sbatch-arg", "--comment=a\tb"},
        {"--time", "1:2:3:4"},
        {"--time", "-5"},
        {"--time", "10:"},
        {"--time", "1234567890"},
        {"--mem", "4GB"},
        {"--mem", "G"},
        {"--mem", "-1"},
        {"--partition", "a,,b"},
        {"--partition", ","},
        {"--account", "a,b"},  // one account
    };
    for (const Hostile& h : args) {
        std::string error;
        EXPECT_FALSE(CheckSlurmOptions(With(h.option, h.value), "/runs/a", &error))
            << h.option << " " << h.value;
        EXPECT_EQ(error.rfind(std::string(h.option) + ": ", 0), 0u) << error;
        ++tried;
    }
    // The folder: named in a directive, so no control character, quote or backslash.
    for (const std::string dir : {"/runs/a\nb", "/runs/a\"b", "/runs/a\\b"}) {
        std::string error;
        EXPECT_FALSE(CheckSlurmOptions({}, dir, &error)) << dir;
        EXPECT_EQ(error.rfind("--out: ", 0), 0u) << error;
        ++tried;
    }
    EXPECT_EQ(tried, 5 * 9 + 10 + 22 + 3);
}

TEST(SlurmScript, AcceptedValuesBecomeDirectivesAsGivenAndTheFolderIsQuoted) {
    SlurmOptions o;
    o.partition = "short,long";
    o.time = "1-00:30:00";
    o.account = "proj_1.a";
    o.qos = "normal";
    o.mem = "4G";
    o.sbatchArgs = {"--exclusive", "--comment=two words #not a comment", "--constraint=a&b|c",
                    "--gres=gpu:1"};
    o.tasksPerJob = 2;
    // A folder of every character a folder may hold that the shell or sbatch would read.
    const std::string dir = "/runs/it's 100% $(x) `y` ;z #w";
    std::string error;
    ASSERT_TRUE(CheckSlurmOptions(o, dir, &error)) << error;
    for (const char* time : {"5", "10:30", "0:10:00", "2-12", "2-12:30", "INFINITE"}) {
        SlurmOptions t;
        t.time = time;
        EXPECT_TRUE(CheckSlurmOptions(t, "/r", &error)) << time << ": " << error;
    }
    const std::string script = SbatchScript(dir, "/opt/bin/piriform-sweep", o, 5, {0, 2});
    const std::string expected =
        "#SBATCH --array=0,2\n"
        "#SBATCH --ntasks=1\n"
        "#SBATCH --cpus-per-task=1\n"
        "#SBATCH --output=\"/runs/it's 100%% $(x) `y` ;z #w/slurm/%A_%a.out\"\n"
        "#SBATCH --partition=short,long\n"
        "#SBATCH --time=1-00:30:00\n"
        "#SBATCH --account=proj_1.a\n"
        "#SBATCH --qos=normal\n"
        "#SBATCH --mem=4G\n"
        "#SBATCH --exclusive\n"
        "#SBATCH --comment=\"two words #not a comment\"\n"
        "#SBATCH --constraint=a&b|c\n"
        "#SBATCH --gres=gpu:1\n"
        "\n";
    EXPECT_NE(script.find(expected), std::string::npos) << script;
    EXPECT_NE(script.find("'/opt/bin/piriform-sweep' --run-task \"$id\" "
                          "'/runs/it'\\''s 100% $(x) `y` ;z #w' || status=1\n"),
              std::string::npos)
        << script;
}

}  // namespace
}  // namespace sweep
