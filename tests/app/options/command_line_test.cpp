// The command lines: syntax, values, and the checks against the model's declarations.
#include "app/options/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/piriform.h"
#include "piriform_version.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"

namespace {

// Puts the program name in front, since the parser takes an argv whose first entry is the program.
// The vector comes by value, so the insertion leaves the caller's table as it was. The array has
// no closing null pointer, and the parser is told its length by the count alone.
cli::ParseOutcome Batch(std::vector<const char*> args, cli::BatchOptions* o) {
    args.insert(args.begin(), "piriform-batch");
    return cli::ParseBatchCommandLine(static_cast<int>(args.size()), args.data(), o);
}

// Each row must end before a run: no run flag, status 2, nothing on standard output, and an error
// holding both the row's message and the hint to the help text.
TEST(CommandLine, BadSyntaxAndValuesEndWithStatus2AndNameTheOption) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // A message may be any part of the error text, so a short one such as "--threads" pins only
    // which option is named, while a longer one pins the reason too. The seed row 2147483647 is
    // one above the largest accepted value. The folder rows lean on Linux paths: /etc/passwd is a
    // file where a folder is wanted, and /proc takes no new entries.
    const Case cases[] = {
        {{"--trials", "0"}, "--trials: not a number of trials"},
        {{"--trials", "1e3"}, "--trials: not a number of trials"},
        {{"--trials"}, "--trials needs a value"},
        {{"--seed", "2147483647"}, "--seed: not a seed from 1 to 2147483646"},
        {{"--seed", "12abc"}, "--seed: not a seed"},
        {{"--seed", "0"}, "--seed: not a seed"},  // 0 and -S would run the stream of 1 and S
        {{"--seed", "-5"}, "--seed: not a seed"},
        {{"--seed", "+-3"}, "--seed: not a seed"},
        {{"--seed", " 3"}, "--seed: not a seed"},
        {{"--seed", "0x10"}, "--seed: not a seed"},
        {{"--trials", "+-3"}, "--trials: not a number of trials"},
        {{"--threads", "+-0"}, "--threads"},
        {{"--param", "c=+-1"}, "not a finite number"},
        {{"--param", "c=++1"}, "not a finite number"},
        {{"--trials=3", "--trials", "4"}, "--trials is given more than once"},
        {{"--tsv", "a.tsv", "--tsv=b.tsv"}, "--tsv is given more than once"},
        {{"--list-params", "--list-params"}, "--list-params is given more than once"},
        {{"--param", "c=1", "--param", "c=2"}, "the parameter is given twice: 'c=2'"},
        {{"--button", "1=on", "--button", "1=off"}, "the button is given twice"},
        {{"--tsv= x"}, "--tsv: the name begins or ends with a blank"},
        {{"--tsv", "a.tsv "}, "begins or ends with a blank"},
        {{"--tsv", "a\nb.tsv"}, "--tsv: the name holds a control character"},
        {{"--plots", ""}, "--plots: the folder name is empty"},
        {{"--record", ""}, "--record: the file name is empty"},
        {{"--param", "c"}, "--param: expected NAME=VALUE"},
        {{"--param", "=3"}, "--param: expected NAME=VALUE"},
        {{"--param", "c=1e400"}, "not a finite number: 'c=1e400'"},
        {{"--param", "c=nan"}, "not a finite number"},
        {{"--param", "c=1,5"}, "not a finite number"},  // a decimal comma is not a number here
        {{"--button", "5=on"}, "--button"},
        {{"--button", "1=maybe"}, "--button"},
        {{"--threads", "-1"}, "--threads"},
        {{"--duration", "inf"}, "--duration: not a finite number of seconds"},
        {{"--dt", "x"}, "--dt: not a finite number"},
        {{"--tsv", ""}, "--tsv: the file name is empty"},
        {{"--tsv", "/nonexistent/dir/a.tsv"},
         "--tsv: cannot make the folder '/nonexistent/dir': '/nonexistent' does not exist"},
        {{"--tsv", "/tmp"}, "is a folder"},
        {{"--plots", "/nonexistent/dir/"},
         "--plots: cannot make the folder '/nonexistent/dir': '/nonexistent' does not exist"},
        {{"--plots", "/etc/passwd"}, "--plots: not a folder"},
        {{"--plots", "/proc/self/new"}, "--plots: cannot make the folder"},
        {{"--plots", "/proc/self"}, "--plots: cannot write into"},
        {{"--plot-size", "800"}, "--plot-size: expected WxH"},
        {{"--plot-size", "10x10"}, "--plot-size"},
        {{"--plot-scale", "0"}, "--plot-scale"},
        {{"--plot-format", "gif"}, "--plot-format: expected png, svg or pdf"},
        {{"--plot-style", "Paper"}, "--plot-style: expected screen or paper"},
        {{"--plot-style", ""}, "--plot-style: expected screen or paper"},
        {{"--record", "-"}, "--record: an HDF5 record needs a file"},
        {{"--record", "/nonexistent/a/r.h5"}, "'/nonexistent' does not exist"},
        {{"--record-v", "5-2"}, "--record-v: not a cell or a range"},
        {{"--record-v", "12450"}, "--record-v"},
        {{"--frobnicate", "1"}, "--frobnicate"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"a", "--trials", "2", "b", "c"}, "unexpected arguments 'a' 'b' 'c'"},  // in order
    };
    for (const Case& c : cases) {
        // Fresh options for every row, so that nothing set by one command line can count as a
        // repeat or a value in the next.
        cli::BatchOptions o;
        const cli::ParseOutcome r = Batch(c.args, &o);
        EXPECT_FALSE(r.run) << c.message;
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Try 'piriform-batch --help'."), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
}

// Both spellings are mixed in one command line. Only the first equals sign parts option from
// value: --param=Odor=+7 gives the value Odor=+7, which is then split again into the name Odor and
// the number 7.
TEST(CommandLine, ValuesAreReadWithOrWithoutAnEqualsSign) {
    cli::BatchOptions o;
    const cli::ParseOutcome r = Batch(
        {"--trials", "4", "--seed=+12", "--param", "c=2.5", "--param=Odor=+7", "--button=1=on",
         "--button", "4=off", "--dt=1e-4", "--duration", "0.5", "--threads=0", "--tsv=-",
         "--plot-size=1000x600", "--plot-format=svg", "--plot-style=paper", "--record-v=3,0-2,2"},
        &o);
    // Stops here on a refused command line, because the values below would then say nothing about
    // how they were read.
    ASSERT_TRUE(r.run) << r.err;
    EXPECT_EQ(o.trials, 4);
    EXPECT_TRUE(o.haveSeed);
    EXPECT_EQ(o.seed, 12);
    // The size is asserted before the elements are indexed, so a missing entry ends the test
    // instead of reading past the end. Entries keep the order of the command line.
    ASSERT_EQ(o.params.size(), 2u);
    EXPECT_EQ(o.params[0], std::make_pair(std::string("c"), 2.5));
    EXPECT_EQ(o.params[1], std::make_pair(std::string("Odor"), 7.0));
    ASSERT_EQ(o.buttons.size(), 2u);
    EXPECT_EQ(o.buttons[0], std::make_pair(1, true));
    EXPECT_EQ(o.buttons[1], std::make_pair(4, false));
    // Exact comparison works because the text 1e-4 and the literal must round to the same double.
    EXPECT_EQ(o.dt, 1e-4);
    EXPECT_TRUE(o.haveDuration);
    EXPECT_EQ(o.duration, 0.5);
    // The flag is set although the value is 0, so an explicit --threads=0 can be told from an
    // option left out.
    EXPECT_TRUE(o.haveThreads);
    EXPECT_EQ(o.tsv, "-");
    EXPECT_EQ(o.plotWidth, 1000);
    EXPECT_EQ(o.plotHeight, 600);
    EXPECT_EQ(o.plotFormat, cli::PlotFormat::kSvg);
    EXPECT_EQ(o.plotStyle, cli::PlotStyle::kPaper);
    // The list 3,0-2,2 expands to 3, 0, 1, 2, 2 before it is ordered and the second 2 is dropped.
    EXPECT_EQ(o.recordV, (std::vector<int>{0, 1, 2, 3}));  // sorted, each cell once
    // Picture and record-detail options without their main option do nothing: said so.
    ASSERT_EQ(o.warnings.size(), 4u);
    // The indexes rely on the order of the warnings: the picture options first, the record option
    // last. An accepted command line can carry warnings, since run was true above.
    EXPECT_EQ(o.warnings[0], "--plot-size has no effect without --plots");
    EXPECT_EQ(o.warnings[2], "--plot-style has no effect without --plots");
    EXPECT_EQ(o.warnings[3], "--record-v has no effect without --record");
}

// Neither request starts a run, yet both succeed: run is false as for an error, and only the
// status and the stream tell the two apart.
TEST(CommandLine, HelpAndVersionEndWithStatus0OnStandardOutput) {
    cli::BatchOptions o;
    cli::ParseOutcome r = Batch({"--version"}, &o);
    EXPECT_FALSE(r.run);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("piriform-batch ") + PIRIFORM_VERSION + "\n");
    r = Batch({"--help"}, &o);
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"Usage: piriform-batch", "--trials N", "--param NAME=VALUE",
                               "--tsv FILE", "--record FILE.h5", "--list-params", "--version"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;

    cli::GuiOptions g;
    // The help request stands last, after options that are valid themselves, and still decides the
    // outcome.
    const char* gui[] = {"piriform", "--echo-console", "--seed", "7", "--help"};
    r = cli::ParseGuiCommandLine(5, gui, &g);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Usage: piriform [OPTIONS]"), std::string::npos);
    EXPECT_NE(r.out.find("--echo-console"), std::string::npos);
    const char* bad[] = {"piriform", "--trials", "3"};  // a batch option
    r = cli::ParseGuiCommandLine(3, bad, &g);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Try 'piriform --help'."), std::string::npos);
    // The two spellings count as the same option, so --seed 1 followed by --seed=2 is refused as a
    // repeat.
    const char* twice[] = {"piriform", "--seed", "1", "--seed=2"};  // not the last silently
    r = cli::ParseGuiCommandLine(4, twice, &g);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--seed is given more than once"), std::string::npos) << r.err;
}

// The checks against the model's declarations.
class ModelSettingsCheck : public testing::Test {
  protected:
    // Runs before every test, but the network is a function static: it is built once and never
    // deleted, so whatever the registration points to inside it outlives the single test. The
    // model has to be registered before its settings are declared to the options code.
    void SetUp() override {
        static model::Network* network = new model::Network();  // its declarations only
        model::RegisterPiriformModel(*network);
        cli::DeclareModelSettings();
    }
    // Parses first, then checks the result against the model. The parse is expected to succeed, so
    // a refusal seen by the tests comes from the second stage. Without a timing argument the
    // computed timing goes to a local and is dropped.
    bool Check(std::vector<const char*> args, cli::Timing* timing = nullptr) {
        cli::BatchOptions o;
        const cli::ParseOutcome r = Batch(args, &o);
        EXPECT_TRUE(r.run) << r.err;
        cli::Timing t;
        // Both are emptied first, so after a call they describe that call only, even when one test
        // calls this twice.
        error.clear();
        warnings.clear();
        const bool ok = cli::CheckBatchOptions(o, timing ? timing : &t, &error, &warnings);
        return ok;
    }
    std::string error;
    std::vector<std::string> warnings;
};

TEST_F(ModelSettingsCheck, RefusesUnknownNamesAndTheTimingTheDialogRefuses) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // These values pass the parser, which asks only for a finite number: 0 and -1 are well formed
    // and fail here on their meaning. In the last row one step of 0.001 is longer than the whole
    // run of 0.0001.
    const Case cases[] = {
        {{"--param", "nosuch=1"}, "--param: no parameter named 'nosuch'"},
        {{"--duration", "0"}, "Duration must be positive"},
        {{"--dt", "-1"}, "dt must be positive"},
        {{"--dtplot", "0"}, "Plot interval must be positive (Fixed)"},
        {{"--duration", "0.0001", "--dt", "0.001"}, "Duration is less than interval"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Check(c.args)) << c.message;
        // A match at position 0 means the error begins with the message, which is stricter than
        // finding it somewhere in the text.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

TEST_F(ModelSettingsCheck, WarnsWhereTheModelUsesAnotherValueThanAsked) {
    // Three kinds of warning and one silent case: Odor 500 is limited to 99, PyrPlot 7.9 loses its
    // fraction, and c=7 is kept although its slider ends at 4. The check still returns true, as a
    // warning does not stop the run.
    ASSERT_TRUE(Check({"--param", "Odor=500", "--param", "PyrPlot=7.9", "--param", "c=7", "--param",
                       "gM2FF=70", "--trials", "20", "--button", "1=on"}));
    const std::vector<std::string> expected = {
        "--param Odor=500: the model uses Odor 99",
        "--param PyrPlot=7.9: the model uses PyrPlot 7",
        "--param c=7 lies outside its slider's range 0 to 4 (used as given)",
        "--trials 20 has no effect: with button 1 on (\"Once\") the run ends after one trial",
    };
    EXPECT_EQ(warnings, expected);  // gM2FF has no slider: no range to leave
    // Values within range give no warning, and with button 1 off the 20 trials do take effect.
    ASSERT_TRUE(Check({"--param", "Odor=42", "--trials", "20", "--button", "1=off"}));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ModelSettingsCheck, TimingFollowsTheAutomaticIntervalUnlessOneIsGiven) {
    cli::Timing t;
    ASSERT_TRUE(Check({"--duration", "0.6"}, &t));
    EXPECT_EQ(t.duration, 0.6);
    EXPECT_EQ(t.dt, 0.0001);
    // The automatic interval is a thousandth of the duration, here 0.6 / 1000 = 0.0006.
    EXPECT_EQ(t.dtPlot, 0.6 / 1000);
    EXPECT_TRUE(t.autoFlag);
    // The same timing object is filled again, so autoFlag must be actively cleared by the given
    // interval.
    ASSERT_TRUE(Check({"--dtplot", "0.001"}, &t));
    EXPECT_EQ(t.dtPlot, 0.001);
    EXPECT_FALSE(t.autoFlag);
}

TEST_F(ModelSettingsCheck, ParameterListingNamesEveryDeclaredParameter) {
    const std::string listing = cli::ParameterListing();
    // Joins the leading columns to the description from the model's own table, so rewording a
    // description does not break the test. The start for c ends with a tab: with the tab added
    // here this makes the empty unit column.
    const auto row = [](const char* start, int slot) {
        return std::string(start) + "\t" + model::kParameters[slot].description + "\n";
    };
    EXPECT_EQ(listing.rfind("name\tdefault\tslider_min\tslider_max\tunit\tdescription\n" +
                                row("c\t1.5\t0\t4\t", model::kC),
                            0),
              0u);
    // The newline in front ties the match to the start of a row, so a longer name ending in the
    // same letters cannot match.
    EXPECT_NE(listing.find("\n" + row("gM2P\t10\t0\t50\tmV", model::kGM2P)), std::string::npos);
    // A parameter without a slider keeps its two range columns, empty, so the unit stays in the
    // fifth column.
    EXPECT_NE(listing.find("\n" + row("MBackground\t1.5\t\t\tspikes/s", model::kMBackground)),
              std::string::npos);
    EXPECT_NE(listing.find("\n" + row("PyrPlot\t256\t\t\tcell", model::kPyrPlot)),
              std::string::npos);
    int rows = 0;
    // Adds 1 for each newline. The total is the header plus one row per slot, which also requires
    // the last row to end with a newline.
    for (char ch : listing) rows += ch == '\n';
    EXPECT_EQ(rows, 1 + model::kParameterSlots);
}

}  // namespace
