// The session file: round trips over a table of sessions, the format-version rules, and
// the strict reader's refusals, each naming its field.
#include "session/session_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

namespace session {
namespace {

// Builds sessions in memory, writes them with WriteSession and reads the text back with
// ParseSession or, from disk, with ReadSession. SamplePlot and Full supply a session with varied
// values, and With turns its text into a faulty file by replacing one piece. The refusal tests
// depend on the exact text Full produces, so changing a value in either builder can leave With
// with nothing to find. A failed read must leave its output session as it was, so the refusal
// tests compare that session as well as the message.
PlotSettings SamplePlot(int n) {
    PlotSettings p;
    p.title = "Plot " + std::to_string(n);
    p.xLabel = "Time (s)";
    p.yLabel = "Cell \u2116";  // UTF-8 kept as it is
    p.leftLimit = -0.25 * n;
    p.rightLimit = 0.3 + n;
    p.xOrigin = 0.1;
    p.xTickSpacing = 0.05;
    p.bottomLimit = -1e-300;
    p.topLimit = 12450;
    p.yOrigin = 1.0 / 3.0;  // needs all 17 digits to come back
    p.yTickSpacing = 1000;
    p.textSize = 9 + n;
    // The flags differ from plot to plot: plot 3 is the hidden one and plot 2 the minimised one,
    // so a reader that mixed up plots or ignored a flag would fail the comparison.
    p.timeAxis = n % 2 == 0;
    p.visible = n != 3;
    p.held = {true, false, n % 2 == 1};
    // The x position runs from -40 for plot 0 to 40 for plot 8, so negative positions are covered
    // too. The refusal table looks for -40 to reach plot 0.
    p.window = WindowFrame{10 * n - 40, 20 * n, 480, 334, n == 2};
    return p;
}

Session Full() {
    Session s;
    s.programVersion = "0.1.0+gabc";
    // The lowest seed the reader accepts; the upper end, kMaxSeed, is in the round-trip table.
    s.seed = -2147483646;
    // 5e-324 is the smallest positive double: it turns into zero if the text or the parser rounds
    // it away.
    s.parameters = {{"c", 1.5}, {"gM2P", 20}, {"Ibias", -0.5}, {"tiny", 5e-324}};
    s.buttons = std::array<bool, kButtons>{true, false, true, false, false};
    s.runTiming = RunTiming{0.6, 1e-4, 0.006, false, false};
    // Each pair is minimum, then maximum. The third runs from 10 down to 0: reversed limits are
    // accepted, while equal ones are refused.
    s.sliders = std::array<SliderLimits, kSliders>{SliderLimits{0, 8}, SliderLimits{-1, 10},
                                                   SliderLimits{10, 0}, SliderLimits{0, 50}};
    s.threads = 4;
    s.tightLayout = true;
    s.controlsWindow = WindowFrame{1100, 32, 185, 700, true};
    for (int p = 0; p < 9; ++p) s.plots.push_back(SamplePlot(p));
    return s;
}

Session LayoutOnly() {  // the desk kept between launches: no seed, parameters or timing
    Session s;
    s.sliders = Full().sliders;
    s.plots = {SamplePlot(1)};
    // A plot may have no window frame and no held entries; both must come back that way, not
    // filled in with defaults.
    s.plots[0].window.reset();
    s.plots[0].held.clear();
    return s;
}

TEST(SessionFile, RoundTripsEverySetting) {
    // Zero is a proper value for both settings, so it must survive the trip and not be taken for a
    // setting left out.
    Session seedZeroThreadsAuto;
    seedZeroThreadsAuto.seed = 0;
    seedZeroThreadsAuto.threads = 0;
    Session maxima;
    maxima.seed = kMaxSeed;
    maxima.threads = kMaxThreads;
    // -0.0 equals 0.0 in a plain comparison, so it is the comparison of the rewritten text that
    // catches a reader dropping the sign.
    maxima.parameters = {{"big", std::numeric_limits<double>::max()}, {"neg0", -0.0}};
    PlotSettings extreme = SamplePlot(0);
    // These values stand exactly on their limits and must be accepted. The refusal table goes
    // beyond some of them, for example with a title of 256 bytes against the limit of 255.
    extreme.title = std::string(kMaxTextBytes, 'x');
    extreme.textSize = kMaxTextSize;
    extreme.window =
        WindowFrame{-kMaxCoordinate, kMaxCoordinate, kMinWindowWidth, kMinWindowHeight, false};
    maxima.plots = {extreme};
    const struct {
        const char* name;
        Session session;
    } cases[] = {
        {"empty", Session{}},          {"full", Full()},
        {"layout only", LayoutOnly()}, {"seed 0, automatic threads", seedZeroThreadsAuto},
        {"extremes", maxima},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = WriteSession(c.session);
        Session back;
        std::string error;
        ASSERT_TRUE(ParseSession(text, &back, &error)) << error << "\n" << text;
        EXPECT_EQ(back, c.session);
        EXPECT_EQ(WriteSession(back), text);  // writing again gives the same bytes
    }
}

TEST(SessionFile, WritesInTheCLocaleWhateverTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the next setlocale call may overwrite the string that the pointer
    // refers to.
    const std::string saved = old ? old : "C";
    // The German locale has a decimal comma: a writer that followed it would give 0,3, which is
    // not a JSON number.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    Session s;
    s.runTiming = RunTiming{0.3, 0.0001, 0.0003, true, true};
    const std::string text = WriteSession(s);
    Session back;
    std::string error;
    const bool ok = ParseSession(text, &back, &error);
    // The locale is put back before any check, since a failed ASSERT leaves the function and would
    // pass the German locale on to later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_NE(text.find("\"duration\": 0.3"), std::string::npos) << text;
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(back.runTiming->dt, 0.0001);
}

TEST(SessionFile, FormatVersionRules) {
    Session out;
    out.seed = 77;  // must survive every refusal
    std::string error;
    // The current and older versions open; unknown keys of any writer are ignored.
    EXPECT_TRUE(ParseSession(R"({"format_version": 1, "seed": 5, "future": {"a": [1, 2]},
                                 "plots": [], "layout": {"columns": 3}})",
                             &out, &error))
        << error;
    EXPECT_EQ(out.seed, 5);
    // The accepted file has set the seed to 5, so the marker is set again before the refusals.
    out.seed = 77;
    // The first case has a valid seed next to the newer version, so the version must be judged
    // before any setting is taken. 1.0 is refused although it equals 1: the version has to be
    // written as an integer.
    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {R"({"format_version": 2, "seed": 1})",
         "written by a newer piriform (session format 2; this version reads format 1 and older)"},
        {R"({"seed": 1})", "format_version: missing"},
        {R"({"format_version": "1"})", "format_version: not a whole number"},
        {R"({"format_version": 0})", "format_version: not between 1 and 2147483647"},
        {R"({"format_version": 1.0})", "format_version: not a whole number"},
        {R"([1])", "the file: not an object"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.text);
        EXPECT_FALSE(ParseSession(r.text, &out, &error));
        EXPECT_EQ(error, r.error);
        EXPECT_EQ(out.seed, 77);
    }
}

// A valid file with one value replaced: the reader names that field.
std::string With(const std::string& from, const std::string& to) {
    std::string text = WriteSession(Full());
    // Replaces the first match, so a text that occurs in several plots changes plot 0. If nothing
    // matches, the unchanged valid file is returned after the failed check, and the caller's
    // expected refusal fails as well.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(SessionFile, RefusesBadValuesNamingTheField) {
    // The texts follow the writer's own spacing and number format, such as 20.0 for 20. Removing
    // the first button leaves 4 entries of 5, and setting the second slider's minimum to 10.0
    // makes it equal to its maximum. The last case opens an object that is never closed, so the
    // parser fails before any field is looked at.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {With("\"seed\": -2147483646", "\"seed\": 2147483647"),
         "seed: not between -2147483646 and 2147483646"},
        {With("\"seed\": -2147483646", "\"seed\": 18446744073709551615"),
         "seed: not between -2147483646 and 2147483646"},
        {With("\"seed\": -2147483646", "\"seed\": 1e30"), "seed: not a whole number"},
        {With("\"gM2P\": 20.0", "\"gM2P\": 1e999"),
         "gM2P: not a finite number"},  // the parser stops there
        {With("\"gM2P\": 20.0", "\"gM2P\": null"), "parameters.gM2P: not a number"},
        {With("\"gM2P\": 20.0", "\"gM2P\": \"20\""), "parameters.gM2P: not a number"},
        {With("\"buttons\": [\n    true,", "\"buttons\": [\n    1,"),
         "buttons[0]: not true or false"},
        {With("\"buttons\": [\n    true,", "\"buttons\": [\n"), "buttons: not a list of 5 entries"},
        {With("\"duration\": 0.6", "\"duration\": 0"),
         "run_timing.duration: not a positive number"},
        {With("\"dt\": 0.0001", "\"dt\": -1"), "run_timing.dt: not a positive number"},
        {With("\"dt_plot\": 0.006,", ""), "run_timing.dt_plot: missing"},
        {With("\"min\": -1.0", "\"min\": 10.0"), "sliders[1]: maximum and minimum are equal"},
        {With("\"threads\": 4", "\"threads\": -1"), "threads: not between 0 and 1024"},
        {With("\"title\": \"Plot 2\"", "\"title\": 2"), "plots[2].title: not a text"},
        {With("\"title\": \"Plot 2\"", "\"title\": \"" + std::string(256, 'a') + "\""),
         "plots[2].title: longer than 255 bytes"},
        {With("\"title\": \"Plot 2\"", "\"title\": \"a\\u0000b\""),
         "plots[2].title: holds a control character"},
        {With("\"tick_spacing\": 0.05", "\"tick_spacing\": 0"),
         "plots[0].x.tick_spacing: not a positive number"},
        {With("\"text_size\": 9", "\"text_size\": 0"), "plots[0].text_size: not between 1 and 512"},
        {With("\"held\": [\n        true", "\"held\": [\n        \"yes\""),
         "plots[0].held[0]: not true or false"},
        {With("\"width\": 480", "\"width\": 20"),
         "plots[0].window.width: not between 75 and 32767"},
        {With("\"x\": -40", "\"x\": 40000"), "plots[0].window.x: not between -32767 and 32767"},
        {With("\"minimised\": true", "\"minimised\": 1"),
         "controls_window.minimised: not true or false"},
        {With("\"plots\": [", "\"plots\": {\"a\": ["), "not a session file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        Session out;
        std::string error;
        EXPECT_FALSE(ParseSession(c.text, &out, &error));
        // Compares the beginning alone, as a parser message goes on with details of its own after
        // the expected words.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
        EXPECT_EQ(out, Session{});  // nothing was taken
    }
}

TEST(SessionFile, RefusesTruncatedAndDeepFiles) {
    const std::string text = WriteSession(Full());
    std::string error;
    Session out;
    // The cuts leave nothing, a lone brace, half the file, and a file without its last three
    // bytes, which is more than a final newline.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, text.size() / 2, text.size() - 3}) {
        EXPECT_FALSE(ParseSession(text.substr(0, cut), &out, &error)) << cut;
        EXPECT_EQ(error.rfind("not a session file (parse error", 0), 0u) << error;
    }
    // The nesting sits under an unknown key, which shows that the depth limit also holds for
    // content that is otherwise ignored.
    std::string deep = "{\"format_version\": 1, \"x\": " + std::string(100000, '[') +
                       std::string(100000, ']') + "}";
    EXPECT_FALSE(ParseSession(deep, &out, &error));
    EXPECT_EQ(error, "nested deeper than 16 levels");
    EXPECT_EQ(out, Session{});
}

class SessionFileOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be an array that can be
        // changed, not a pointer to a literal.
        char tmpl[] = "/tmp/session-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        // The temporary stream closes at the end of this statement, so the whole text is in the
        // file before the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string dir_;
};

TEST_F(SessionFileOnDisk, ReadsAndNamesTheFileInEveryRefusal) {
    Session s;
    std::string error;
    ASSERT_TRUE(ReadSession(Write("lesson1.piriform", WriteSession(Full())), &s, &error)) << error;
    // From here on s holds the full session, which the refusals below must not change.
    EXPECT_EQ(s, Full());

    EXPECT_FALSE(
        ReadSession(Write("bad.piriform", With("\"dt\": 0.0001", "\"dt\": true")), &s, &error));
    EXPECT_EQ(error, "'bad.piriform': run_timing.dt: not a number");
    EXPECT_FALSE(ReadSession(dir_ + "/missing.piriform", &s, &error));
    EXPECT_EQ(error, "'missing.piriform': No such file or directory");
    // On Linux a folder can be opened like a file, so it needs a refusal of its own.
    EXPECT_FALSE(ReadSession(dir_, &s, &error));
    EXPECT_NE(error.find("is a folder"), std::string::npos);

    // A huge file is refused by its size, before it is read.
    const std::string huge = dir_ + "/huge.piriform";
    {
        // The inner block closes the stream, so the text is on disk before the file is lengthened.
        std::ofstream f(huge, std::ios::binary);
        f << "{\"format_version\": 1, \"x\": \"";
    }
    // Lengthens the file to 1 GiB without writing the data, so the test stays quick.
    ASSERT_EQ(truncate(huge.c_str(), 1LL << 30), 0);
    EXPECT_FALSE(ReadSession(huge, &s, &error));
    EXPECT_EQ(error.rfind("'huge.piriform': too large for a session file", 0), 0u) << error;
    EXPECT_EQ(s, Full());  // untouched by every refusal
}

// The ending is dropped just for .piriform, and a name that consists of nothing else is kept
// whole, so the result is not empty.
TEST(SessionFile, DisplayName) {
    EXPECT_EQ(SessionDisplayName("/home/a/lesson1.piriform"), "lesson1");
    EXPECT_EQ(SessionDisplayName("notes.txt"), "notes.txt");
    EXPECT_EQ(SessionDisplayName("/x/.piriform"), ".piriform");
}

}  // namespace
}  // namespace session
