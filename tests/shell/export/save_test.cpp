// The plot table file, the parameter file, and how files are replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "alerts/alerts.h"
#include "shell/base/pstring.h"
#include "shell/export/save.h"
#include "shell/plot/plot_record.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "tests/shell/plot/table_fixture.h"

namespace fs = std::filesystem;

namespace shell {
namespace {

// Fills table t of plot p with the given (x, y) entries as item makers would leave them.
void Fill(int p, int t, std::initializer_list<std::pair<double, double>> entries) {
    // Nothing here checks bounds, so each caller first runs MakeTables for the same plot, with a
    // capacity that holds all the entries.
    PlotRecord& d = AppPlotRecords().pData[p];
    int i = 0;
    for (auto [x, y] : entries) {
        d.tableX[t][i] = x;
        d.tableY[t][i] = y;
        ++i;
    }
    // Count and total start out equal; tests that need a partly consumed table lower tableCount
    // afterwards and keep the total.
    d.tableCount[t] = i;
    d.tableTotal[t] = i;
}

// Reads in binary so that tabs and line feeds are compared exactly as written. A file that can't
// be opened reads as "", which is why no test expects an empty file: even a plot without tables
// gives one line feed.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test an empty folder of its own under the system's temporary folder. The process
// number and the test name are both in its name, so test processes running side by side don't
// share files.
class SaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("piriform_save_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of a run that ended before TearDown must go, because one test counts the
        // entries of this folder.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Each table gives an x and a y column, each value followed by a tab, and one more line feed ends
// the file. The longest table sets the number of rows: with 3 and 1 entries there are three rows,
// and the second table's columns hold 0 in the last two.
TEST_F(SaveTest, PlotTableFileLayout) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::pair<double, double>>> tables;
        const char* expected;
    };
    const Case cases[] = {
        {"3 and 1 entries: the short table pads with zeros",
         {{{1, 2}, {3, 4}, {5, 6}}, {{0.25, -1}}},
         "1\t2\t0.25\t-1\t\n3\t4\t0\t0\t\n5\t6\t0\t0\t\n\n"},
        {"an empty table between two others has no columns",
         {{{1, 1}, {2, 2}}, {}, {{7, 8}}},
         "1\t1\t7\t8\t\n2\t2\t0\t0\t\n\n"},
        {"all tables empty: one line feed", {{}, {}}, "\n"},
        {"six significant digits, exponent form",
         {{{123456789, 0.0001}, {1e-5, 100000}, {1e6, -2.5e-7}}},
         "1.23457E+08\t0.0001\t\n1E-05\t100000\t\n1E+06\t-2.5E-07\t\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int tables = static_cast<int>(c.tables.size());
        // The tables are made anew for each case, so the entries and counters of the case before
        // don't carry over.
        testing::MakeTables(2, tables, 10);
        for (int t = 0; t < tables; ++t) {
            PlotRecord& d = AppPlotRecords().pData[2];
            int i = 0;
            for (auto [x, y] : c.tables[t]) {
                d.tableX[t][i] = x;
                d.tableY[t][i] = y;
                ++i;
            }
            d.tableTotal[t] = i;
            d.tableCount[t] = i;
        }
        // The name is the same for every case, so each save after the first replaces a file. The
        // third case expects a lone line feed where longer text stood, which fails if old bytes
        // remain.
        const fs::path out = dir_ / "plot.txt";
        AlertRecorder alerts;
        ASSERT_TRUE(WritePlotTableFile(2, out.c_str()));
        EXPECT_TRUE(alerts.warnings().empty());
        EXPECT_EQ(Slurp(out), c.expected);
    }
}

TEST_F(SaveTest, PlotWithNoTablesGivesOneLineFeed) {
    testing::MakeTables(0, 0, 0);
    const fs::path out = dir_ / "none.txt";
    ASSERT_TRUE(WritePlotTableFile(0, out.c_str()));
    EXPECT_EQ(Slurp(out), "\n");
}

TEST_F(SaveTest, CountersAfterSave) {
    testing::MakeTables(1, 3, 4);
    Fill(1, 0, {{1, 1}, {2, 2}, {3, 3}});
    Fill(1, 2, {{9, 9}});
    PlotRecord& d = AppPlotRecords().pData[1];
    // Table 0 now has a count of 0 but a total of 3. Its three entries must still reach the file,
    // so the save has to go by the total.
    d.tableCount[0] = 0;  // as after DrawWindow: counts consumed, totals kept
    d.tableDrawn[0] = 2;
    d.tableCount[2] = 1;
    // A total above the capacity counts items that were dropped: only stored ones are read.
    d.tableTotal[1] = 6;
    // Only x is set. The expected file has 0 in this table's y column, so the test relies on
    // MakeTables leaving the entries at zero.
    for (int i = 0; i < 4; ++i) d.tableX[1][i] = 10 + i;

    ASSERT_TRUE(WritePlotTableFile(1, (dir_ / "c.txt").c_str()));
    // Each count becomes the smaller of total and capacity: min(3, 4) = 3, min(6, 4) = 4 and
    // min(1, 4) = 1. The totals and tableDrawn stay as they were, and the 4 stored entries of
    // table 1 give the file its four rows.
    EXPECT_EQ(d.tableCount[0], 3);
    EXPECT_EQ(d.tableCount[1], 4);
    EXPECT_EQ(d.tableCount[2], 1);
    EXPECT_EQ(d.tableTotal[0], 3);
    EXPECT_EQ(d.tableTotal[1], 6);
    EXPECT_EQ(d.tableDrawn[0], 2);
    EXPECT_EQ(d.tableX[0][2], 3);
    EXPECT_EQ(
        Slurp(dir_ / "c.txt"),
        "1\t1\t10\t0\t9\t9\t\n2\t2\t11\t0\t0\t0\t\n3\t3\t12\t0\t0\t0\t\n0\t0\t13\t0\t0\t0\t\n\n");
}

// A sheet confirmed while a run goes (its answer arrives during the run's polling) saves
// what the tables hold but leaves the run's write positions where they were.
TEST_F(SaveTest, SaveDuringARunKeepsTheWritePositions) {
    Session& app = AppSession();
    PlotRecords& plots = AppPlotRecords();
    testing::MakeTables(6, 2, 4);
    Fill(6, 0, {{1, 2}, {3, 4}});
    Fill(6, 1, {{5, 6}});
    // The write position is 1 of 2 entries. A save outside a run would move it to 2, so a 1
    // afterwards shows that the run's position was kept, while the file still holds both entries.
    plots.pData[6].tableCount[0] = 1;
    app.runGoing = true;
    const bool ok = WritePlotTableFile(6, (dir_ / "run.txt").c_str());
    // The flag is cleared before the assertion, because a failing ASSERT_TRUE returns at once and
    // would leave the session marked as running for later tests.
    app.runGoing = false;
    ASSERT_TRUE(ok);
    EXPECT_EQ(plots.pData[6].tableCount[0], 1);
    EXPECT_EQ(plots.pData[6].tableCount[1], 1);
    EXPECT_EQ(Slurp(dir_ / "run.txt"), "1\t2\t5\t6\t\n3\t4\t0\t0\t\n\n");
}

// The warning says which file and why.
TEST_F(SaveTest, UnwritableTargetWarnsAndTouchesNothing) {
    PlotRecords& plots = AppPlotRecords();
    testing::MakeTables(3, 2, 5);
    Fill(3, 0, {{1, 2}, {3, 4}});
    Fill(3, 1, {{5, 6}});
    plots.pData[3].tableCount[0] = 1;  // a read position that a save would reset
    const std::string missing = (dir_ / "missing" / "x.txt").string();
    const struct {
        std::string target, detail;
    } cases[] = {
        {missing, "Can't write '" + missing + "': No such file or directory"},
        {dir_.string(), "Can't write '" + dir_.string() + "': Is a directory"},
        {"", "No file name was given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        AlertRecorder alerts;
        EXPECT_FALSE(WritePlotTableFile(3, c.target.c_str()));
        EXPECT_EQ(alerts.warnings(), std::vector<std::string>{"Can't write file"});
        EXPECT_EQ(alerts.details(), std::vector<std::string>{c.detail});
        // A successful save would have made this 2, so the counters may change only once the file
        // has been written.
        EXPECT_EQ(plots.pData[3].tableCount[0], 1);
        EXPECT_EQ(plots.pData[3].tableCount[1], 1);
        EXPECT_EQ(plots.pData[3].tableTotal[0], 2);
        EXPECT_EQ(AppDesk().theFile, nullptr);
    }
    // The folder was itself one of the targets; a failed save must not remove or replace it.
    EXPECT_TRUE(fs::is_directory(dir_));
    AlertRecorder alerts;
    const std::string params = (dir_ / "missing" / "p.txt").string();
    EXPECT_FALSE(WriteParameterFile(params.c_str()));
    EXPECT_EQ(alerts.warnings(), std::vector<std::string>{"Can't write file"});
    EXPECT_EQ(alerts.details(),
              std::vector<std::string>{"Can't write '" + params + "': No such file or directory"});
}

TEST_F(SaveTest, ParameterFileHasFortyLines) {
    Session& app = AppSession();
    // The other values are cleared because the session outlives a single test. The expected text
    // is then 2 lines, 37 zeros for indices 2 to 38, and the last line: 40 in all.
    for (int i = 0; i < kParameterCount; ++i) app.parameter[i] = 0;
    app.parameter[0] = 0.25;
    app.parameter[1] = 123456789;
    app.parameter[39] = -3;
    const fs::path out = dir_ / "params.txt";
    ASSERT_TRUE(WriteParameterFile(out.c_str()));
    std::string expected = "0.25\n1.23457E+08\n";
    for (int i = 2; i < 39; ++i) expected += "0\n";
    expected += "-3\n";
    EXPECT_EQ(Slurp(out), expected);
}

TEST_F(SaveTest, SavingTwiceReplacesWithTheSameFileAndLeavesNoScratch) {
    testing::MakeTables(4, 2, 5);
    Fill(4, 0, {{1.5, 2}, {3, 4}});
    Fill(4, 1, {{5, 6}});
    const fs::path out = dir_ / "twice.txt";
    { std::ofstream(out) << "an older and much longer file that must disappear entirely\n"; }
    // Read and write for the owner and read for the group differs from the usual mode of a new
    // file, so a replacement that doesn't copy the old mode shows up below.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WritePlotTableFile(4, out.c_str()));
    const std::string first = Slurp(out);
    ASSERT_TRUE(WritePlotTableFile(4, out.c_str()));
    EXPECT_EQ(Slurp(out), first);
    EXPECT_EQ(first, "1.5\t2\t5\t6\t\n3\t4\t0\t0\t\n\n");
    // The replaced file keeps its permissions; nothing else is left in the folder.
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The one entry is twice.txt itself; a temporary file left behind would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// The link must survive and its target must get the new text. Putting a new file in the link's
// place would leave "old" in real.txt.
TEST_F(SaveTest, SymbolicLinkIsWrittenThrough) {
    testing::MakeTables(5, 1, 3);
    Fill(5, 0, {{1, 2}});
    const fs::path real = dir_ / "real.txt";
    const fs::path link = dir_ / "link.txt";
    { std::ofstream(real) << "old\n"; }
    fs::create_symlink(real, link);
    ASSERT_TRUE(WritePlotTableFile(5, link.c_str()));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Slurp(real), "1\t2\t\n\n");
}

// The values sit around the points where %G changes form: 100000 stays plain but 999999.5 rounds
// up to 1E+06, and 0.0001 stays plain but 0.00001 becomes 1E-05. Negative zero and the smallest
// denormal are included too.
TEST(FormatG, MatchesTheCLibraryInTheCLocaleWhateverTheUserLocale) {
    const double values[] = {
        0,    -0.0, 0.25,       1,         -1,      123456789, 999999.5,       100000,     1e6,
        1e-4, 1e-5, 3.14159265, -2.5e-300, 1.7e308, 1.0 / 3,   0.000123456789, 12345.6789, 5e-324};
    char ours[32], theirs[64];
    for (double v : values) {
        // snprintf follows the current locale's decimal point, so this comparison has to come
        // before the switch to a comma locale.
        std::snprintf(theirs, sizeof theirs, "%G", v);
        FormatG(v, ours);
        EXPECT_STREQ(ours, theirs) << v;
    }
    // A decimal comma locale, if the machine has one, changes nothing in the files.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string that the pointer
    // refers to.
    const std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        FormatG(0.25, ours);
        EXPECT_STREQ(ours, "0.25");
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(CountedStrings, ConcatKeepsAtMost255AndCopyCopiesTheLength) {
    Str255 a, b, c;
    TextCopy("Raster", a);
    TextCopy(".txt", b);
    doConcatPStrings(a, b);
    EXPECT_EQ(PToString(a), "Raster.txt");

    // 253 + 4 would be 257 characters, two more than the length byte can count, so the last two of
    // ".txt" are dropped.
    TextCopy(std::string(253, 'x').c_str(), a);
    doConcatPStrings(a, b);  // only ".t" fits
    EXPECT_EQ(a[0], 255);
    EXPECT_EQ(PToString(a), std::string(253, 'x') + ".t");
    doConcatPStrings(a, b);  // full: unchanged
    EXPECT_EQ(a[0], 255);

    // The filler makes untouched bytes visible: the length and four characters take bytes 0 to 4,
    // so byte 5 must still be 0xEE.
    std::memset(c, 0xEE, sizeof c);
    StrCopy(b, c);
    EXPECT_EQ(c[0], 4);
    EXPECT_EQ(PToString(c), ".txt");
    EXPECT_EQ(c[5], 0xEE);  // nothing beyond the length is written
}

// The trial record comes from the program that keeps one; the File menu's command and
// the sheet's write use it, and say so when there is nothing to save or it fails.
bool fakeHave = false;
// Stands in for the program's source: it returns false with a reason in error, or true with the
// file's whole contents in bytes.
bool fakeImage(std::string* bytes, std::string* error) {
    if (!fakeHave) {
        *error = "nothing";
        return false;
    }
    *bytes = std::string("\x89HDF\r\n\x1a\n", 8) + "trial";
    return true;
}

TEST_F(SaveTest, TrialRecordIsWrittenFromTheProgramsSource) {
    {
        // With an empty source the command must warn and open no dialog, rather than call a
        // function that isn't there.
        SetTrialRecordSource({});
        AlertRecorder alerts;
        DoExportTrialRecord();
        EXPECT_EQ(alerts.warnings(), std::vector<std::string>{"No trial has ended yet"});
        EXPECT_EQ(AppDesk().theNavDialog, nullptr);
    }
    // The lambda reads fakeHave at each call, so the test can change the answer later without
    // setting the source again.
    SetTrialRecordSource({[] { return fakeHave; }, fakeImage});
    const fs::path target = dir_ / "trial-record.h5";
    {
        AlertRecorder alerts;
        fakeHave = false;
        DoExportTrialRecord();
        EXPECT_FALSE(WriteTrialRecordFile(target.c_str()));
        EXPECT_EQ(alerts.warnings(),
                  (std::vector<std::string>{"No trial has ended yet", "Can't write file"}));
        // Index 1 is the write's alert, as the menu command's came first. Its reason is the text
        // that the source put in error.
        EXPECT_EQ(alerts.details()[1], "Can't write '" + target.string() + "': nothing");
        EXPECT_FALSE(fs::exists(target));
    }
    fakeHave = true;
    EXPECT_TRUE(WriteTrialRecordFile(target.c_str()));
    EXPECT_EQ(Slurp(target), std::string("\x89HDF\r\n\x1a\n", 8) + "trial");
    AlertRecorder alerts;
    // Here the source succeeds and the file can't be created, so the reason comes from the system
    // instead.
    const std::string record = (dir_ / "missing" / "r.h5").string();
    EXPECT_FALSE(WriteTrialRecordFile(record.c_str()));
    EXPECT_EQ(alerts.warnings(), std::vector<std::string>{"Can't write file"});
    EXPECT_EQ(alerts.details(),
              std::vector<std::string>{"Can't write '" + record + "': No such file or directory"});
    // The source stays set after the test ends, so it is emptied for whatever runs next.
    SetTrialRecordSource({});
}

}  // namespace
}  // namespace shell
