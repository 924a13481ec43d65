// Where the resource file is looked for, what is said when it is not found or will not
// read, and the application icon every window carries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "process/self.h"
#include "tests/support/toolbox_env.h"
#include "toolbox/internal.h"
#include "toolbox/resources.h"
#include "toolbox/windows.h"

using namespace toolbox;
using Paths = std::vector<std::string>;

namespace {

// ResourceSearchPaths gets the variable, program path and XDG list as arguments, so each row
// states its whole input and the process environment plays no part.
TEST(ResourceSearch, PlacesInOrder) {
    // Relative to the program's own folder: for "/opt/p/bin/piriform" it leads from /opt/p/bin to
    // /opt/p/share/piriform, and the expected paths have the ".." already resolved.
    const std::string data = "../share/piriform";
    struct {
        const char* name;
        const char* variable;
        std::string program;
        const char* xdg;
        Paths expected;
    } cases[] = {
        {"a set variable is the only place",
         "/my/res.json",
         "/opt/p/bin/piriform",
         "/x",
         {"/my/res.json"}},
        {"an empty variable counts as unset; default data dirs",
         "",
         "/opt/p/bin/piriform",
         nullptr,
         {"/opt/p/bin/resources.json", "/opt/p/share/piriform/resources.json",
          "/usr/local/share/piriform/resources.json", "/usr/share/piriform/resources.json"}},
        {"relative and empty data dirs are skipped",
         nullptr,
         "/opt/p/bin/piriform",
         "/a/:rel/dir::/b",
         {"/opt/p/bin/resources.json", "/opt/p/share/piriform/resources.json",
          "/a/piriform/resources.json", "/b/piriform/resources.json"}},
        {"a data dir already searched is not searched twice",
         nullptr,
         "/usr/bin/piriform",
         "/usr/share",
         {"/usr/bin/resources.json", "/usr/share/piriform/resources.json"}},
        {"no program path: only the data dirs", nullptr, "", "/d", {"/d/piriform/resources.json"}},
    };
    // Comparing whole vectors checks order and count as well, so a place listed twice or out of
    // turn fails. The trace names the row, as EXPECT lets the remaining rows run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResourceSearchPaths(c.variable, c.program, c.xdg, data), c.expected);
    }
}

// The manual is looked for beside the installed tree first (the build tree has the same
// layout), then in the data folders; the first that exists is opened.
TEST(ManualSearch, InstalledTreeThenDataDirs) {
    // "rel" is dropped because it is not absolute, as in the resource search.
    EXPECT_EQ(
        ManualSearchPaths("/opt/p/bin/piriform", "/d:rel:/usr/share"),
        (Paths{"/opt/p/share/doc/piriform/manual/index.html", "/d/doc/piriform/manual/index.html",
               "/usr/share/doc/piriform/manual/index.html"}));
    // With no XDG list the defaults are /usr/local/share and /usr/share. The second is already the
    // installed tree's place for a program in /usr/bin, so it appears once, at the front, ahead of
    // /usr/local/share.
    EXPECT_EQ(ManualSearchPaths("/usr/bin/piriform", nullptr),
              (Paths{"/usr/share/doc/piriform/manual/index.html",
                     "/usr/local/share/doc/piriform/manual/index.html"}));
}

TEST(ResourceSearch, TheProgramIsFoundByItsRealPath) {
    const std::string self = process::ProgramPath();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.front(), '/');
    EXPECT_NE(self.find("toolbox_tests"), std::string::npos) << self;
}

// Each case reloads through the variable and leaves the default search behind it.
class ResourceProblem : public testing::Test {
  protected:
    // Runs even when an ASSERT ends a case early. The variable goes first, so that the renewed
    // search cannot settle on the case's path again.
    void TearDown() override {
        unsetenv("PIRIFORM_RESOURCES");
        SetResourceFilePath(nullptr);
    }
    // The null path drops any file or data set earlier, which makes the search consult the
    // variable just written; the 1 lets setenv overwrite an existing value.
    void Use(const std::string& path) {
        setenv("PIRIFORM_RESOURCES", path.c_str(), 1);
        SetResourceFilePath(nullptr);
    }
};

TEST_F(ResourceProblem, NamesTheMissingFileTheVariableGives) {
    Use("/nonexistent/res.json");
    // The default search does find MENU 129, so false here shows that a missing named file is not
    // replaced by a default one.
    EXPECT_FALSE(HasResource("MENU", 129));
    EXPECT_EQ(ResourceFileProblem(),
              "PIRIFORM_RESOURCES names /nonexistent/res.json, which does not exist");
    // The path is an empty string rather than null when no file was loaded: EXPECT_STREQ tells the
    // two apart.
    EXPECT_STREQ(ResourceFilePath(), "");
}

TEST_F(ResourceProblem, ABrokenFileIsReportedWithItsPathNotSkipped) {
    const std::string broken = testing::TempDir() + "resources_broken.json";
    FILE* f = std::fopen(broken.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The JSON stops after a key's colon, so the file opens and reads but cannot be parsed.
    std::fputs("{\"MENU\": {\"129\": ", f);
    std::fclose(f);
    Use(broken);
    EXPECT_FALSE(HasResource("MENU", 129));
    const std::string problem = ResourceFileProblem();
    // rfind with position 0 matches only at the start, making this a prefix test; the parser's own
    // wording after it is left open.
    EXPECT_EQ(problem.rfind(broken + " is not valid: ", 0), 0u) << problem;
    std::remove(broken.c_str());
}

// Content the reader refuses, each with the reason after "<name> is not valid: ".
TEST_F(ResourceProblem, ContentThatIsNoResourceFileIsRefusedWithItsReason) {
    struct Case {
        std::string content;
        const char* reason;
    };
    // 1e999 is valid JSON syntax but exceeds the largest double, about 1.8e308. The last row is
    // balanced, so its 2000 nested arrays are refused for depth alone.
    const Case cases[] = {
        {"[1]", "not a JSON object (at byte 0)"},
        {"{\"MENU\": {\"129\": ", "syntax error"},
        {"{\"MENU\": {\"129\": {\"x\": 1e999}}}", "number overflow"},
        {"{\"MENU\": " + std::string(2000, '[') + std::string(2000, ']') + "}",
         "too deeply nested document"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(SetResourceData(c.content.data(), c.content.size())) << c.content;
        const std::string problem = ResourceFileProblem();
        EXPECT_EQ(problem.rfind("The resource data is not valid: ", 0), 0u) << problem;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
        EXPECT_FALSE(HasResource("MENU", 129));
    }
    SetResourceFilePath(nullptr);
}

// A template's values read with the fallback wherever the value is missing, out of range
// or of another type; resource numbers in decimal, spaces around them allowed.
TEST_F(ResourceProblem, TemplateValuesOfAnotherTypeGiveTheFallback) {
    // Key " 7 " reads as 7 and "+8" as 8. "9x" is no number, 99999999999 does not fit a resource
    // number, and 10 holds a 3 instead of an object; such entries are passed over without failing
    // the load.
    const std::string content =
        "{\"CNTL\": {\" 7 \": {\"bounds\": [1, 2.0, 3.5, \"4\"], \"min\": 1e10, "
        "\"max\": -2147483648, \"visible\": \"yes\", \"title\": 5, \"kind\": \"x\"},"
        " \"+8\": {}, \"9x\": {}, \"99999999999\": {}, \"10\": 3}}";
    ASSERT_TRUE(SetResourceData(content.data(), content.size())) << ResourceFileProblem();
    EXPECT_TRUE(HasResource("CNTL", 8));
    for (int16_t id : {9, 10}) EXPECT_FALSE(HasResource("CNTL", id)) << id;
    const std::optional<ResourceValue> t = FindResource("CNTL", 7);
    ASSERT_TRUE(t);
    const ResourceValue b = t->value("bounds");
    EXPECT_EQ(b.size(), 4);
    // The fallback -1 is not among the array's values, so getting it can only mean that the
    // element was refused.
    EXPECT_EQ(b[0].toInt(-1), 1);
    EXPECT_EQ(b[1].toInt(-1), 2);            // a whole double
    EXPECT_EQ(b[2].toInt(-1), -1);           // not whole
    EXPECT_EQ(b[3].toInt(-1), -1);           // a string
    EXPECT_EQ(b[4].toInt(-1), -1);           // beyond the array
    EXPECT_EQ(t->value("min").toInt(5), 5);  // beyond int
    // The lowest int is still in range. It is written as a subtraction because 2147483648 does not
    // fit an int literal.
    EXPECT_EQ(t->value("max").toInt(5), -2147483647 - 1);
    // Asking with both fallbacks shows that "yes" is read neither as true nor as false.
    EXPECT_TRUE(t->value("visible").toBool(true));
    EXPECT_FALSE(t->value("visible").toBool(false));
    EXPECT_EQ(t->value("title").toString(), QString());
    EXPECT_EQ(t->value("kind").toString(), QString("x"));
    EXPECT_FALSE(t->contains("missing"));
    EXPECT_EQ(t->value("missing").size(), 0);
    EXPECT_EQ(t->value("kind").size(), 0);  // not an array
    SetResourceFilePath(nullptr);
}

TEST_F(ResourceProblem, TheDefaultSearchFindsTheFileBesideTheProgram) {
    SetResourceFilePath(nullptr);
    EXPECT_TRUE(HasResource("MENU", 129));
    EXPECT_EQ(ResourceFileProblem(), "");
    const std::string self = process::ProgramPath();
    // The expected path is the program's real path cut at its last slash, so resources.json must
    // lie in the test executable's folder, the first place searched.
    EXPECT_EQ(std::string(ResourceFilePath()), self.substr(0, self.rfind('/')) + "/resources.json");
}

TEST(AppIcon, EveryWindowCarriesTheDrawnIconAtTheThemeSizes) {
    testsupport::EnsureToolbox();
    WindowRef w = NewWindow(Rect{100, 100, 200, 200}, nullptr, true, true, 0);
    ASSERT_NE(w, nullptr);
    const QIcon icon = w->frame->windowIcon();
    ASSERT_FALSE(icon.isNull());
    const auto sizes = icon.availableSizes();
    for (int s : {16, 48, 128}) EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
    // The tile is opaque in the middle and its rounded corner is clear.
    const QImage image = icon.pixmap(QSize(48, 48)).toImage();
    // A blank pixmap would fail the centre check, and a tile with square corners the one below.
    EXPECT_EQ(qAlpha(image.pixel(24, 24)), 255);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    DisposeWindow(w);
}

}  // namespace
