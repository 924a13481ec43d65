// Alerts: fatal ones end the process with status 1 after showing their text; warnings
// return. The presenter is replaceable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alerts/alerts.h"

namespace {

using namespace shell;

// Checks warnings through a recording presenter inside the test process, and fatal alerts through
// death tests that run each statement in a child process. The recorder appends every alert to one
// shared list, so a test using it clears the list first and puts the former presenter back
// afterwards. What a child records is lost with it, so the death tests judge only its exit status
// and standard error.
struct Shown {
    std::string first, second;
    AlertStyle style;
    std::string detail;
};
std::vector<Shown> shown;
// The strings are copied into the list, so the checks don't depend on the pointers after the call.
// Null can't be passed for any text, as std::string is built from each.
void Record(const char* first, const char* second, AlertStyle style, const char* detail) {
    shown.push_back({first, second, style, detail});
}

TEST(Alerts, WarningShowsCallersLineWithTheReturnLineAndReturns) {
    shown.clear();
    AlertPresenter old = SetAlertPresenter(Record);
    WarningAlert("dt must be positive");
    WarningAlert("");
    WarningAlert("Can't write file", "Can't write '/ro/x.txt': Permission denied");
    // Restored before the first ASSERT, which would leave the test early and keep Record installed
    // for later tests.
    SetAlertPresenter(old);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].first, "dt must be positive");
    EXPECT_EQ(shown[0].second, "Click mouse in window to return.");
    EXPECT_EQ(shown[0].style, AlertStyle::kReturn);
    EXPECT_EQ(shown[0].detail, "");
    // Empty text is still presented: it is the second of the three entries.
    EXPECT_EQ(shown[1].first, "");
    EXPECT_EQ(shown[2].first, "Can't write file");
    EXPECT_EQ(shown[2].detail, "Can't write '/ro/x.txt': Permission denied");
}

// Without a window (headless programs) a warning and its detail go to standard error.
TEST(AlertsDeathTest, WarningWithoutAWindowGoesToStandardErrorWithItsDetail) {
    // Status 3 comes from the statement's own exit, which proves that the warning returned; a
    // fatal alert would have given 1.
    EXPECT_EXIT(
        {
            WarningAlert("Can't write file", "Can't write '/ro/x': Permission denied");
            std::exit(3);
        },
        testing::ExitedWithCode(3), "^Can't write file: Can't write '/ro/x': Permission denied\n$");
}

TEST(AlertsDeathTest, FatalAlertsEndTheProcessWithStatusOne) {
    EXPECT_EXIT(ErrorAlert("Table is full"), testing::ExitedWithCode(1), "Table is full");
    EXPECT_EXIT(CantOpen(), testing::ExitedWithCode(1), "Can't open resource file\\.");
    EXPECT_EXIT(FatalError(), testing::ExitedWithCode(1), "Fatal Error");
}

// Whatever shows the alert, its text reaches standard error first, named after the
// program; the resource alert also says where the file was looked for.
TEST(AlertsDeathTest, FatalAlertsWriteTheirTextToStandardError) {
    // Shows nothing, so whatever reaches standard error was written by the alert code itself.
    const auto silent = [](const char*, const char*, AlertStyle, const char*) {};
    EXPECT_EXIT(
        {
            SetAlertPresenter(silent);
            ErrorAlert("Table is full");
        },
        testing::ExitedWithCode(1), "^alerts_tests: Table is full\n$");
    EXPECT_EXIT(
        {
            SetAlertPresenter(silent);
            CantOpen("Searched: /opt/x/resources.json");
        },
        testing::ExitedWithCode(1),
        "^alerts_tests: Can't open resource file\\. Searched: /opt/x/resources\\.json\n$");
    // A warning is the presenter's alone.
    EXPECT_EXIT(
        {
            SetAlertPresenter(silent);
            WarningAlert("dt must be positive");
            std::exit(3);
        },
        testing::ExitedWithCode(3), "^$");
}

TEST(AlertsDeathTest, FatalAlertShowsTheReturnLineEvenThoughItEnds) {
    // The bar is escaped because a bare one would mean "either side" in the pattern and accept
    // half the line.
    EXPECT_EXIT(
        {
            SetAlertPresenter([](const char* first, const char* second, AlertStyle, const char*) {
                fprintf(stderr, "%s|%s\n", first, second);
            });
            ErrorAlert("Bad reference to plot");
        },
        testing::ExitedWithCode(1), "Bad reference to plot\\|Click mouse in window to return\\.");
    EXPECT_EXIT(
        {
            SetAlertPresenter([](const char* first, const char* second, AlertStyle, const char*) {
                fprintf(stderr, "%s|%s\n", first, second);
            });
            CantOpen();
        },
        testing::ExitedWithCode(1), "Click mouse in window to exit\\.");
}

}  // namespace
