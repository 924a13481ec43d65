// The slider-limits dialog: OK takes the twelve values, Default the model's limits, and
// no way out while a slider's maximum equals its minimum.
#include <gtest/gtest.h>

#include "alerts/alerts.h"
#include "shell/controls/controls.h"
#include "shell/run/registries.h"
#include "tests/support/dialog_script.h"
#include "toolbox/controls.h"
#include "toolbox/dialogs.h"

namespace {

using namespace shell;
using namespace dialogs_test;
using toolbox::DialogRef;

enum { kOK = 1, kCancel = 2, kDefault = 3 };
struct Trio {
    int max, value, min;
};
// Item numbers of each slider's fields. Slider 0 uses every other item, 5, 7 and 9, while the rest
// run on in threes from 12, so the numbers are listed here and not computed.
constexpr Trio kItems[4] = {{5, 7, 9}, {12, 13, 14}, {15, 16, 17}, {18, 19, 20}};

// The recorder lives as long as the fixture and collects the warnings of a whole test. SetUp runs
// once per test, so a test that loops over cases has to call ResetProgram for each pass and, where
// it compares warnings, clear the recorder too.
class SlideLimitsDialog : public testing::Test {
  protected:
    void SetUp() override { ResetProgram(); }
    void TearDown() override { EXPECT_EQ(StepsLeft(), 0u); }
    AlertRecorder alerts;
};

TEST_F(SlideLimitsDialog, OkTakesLimitsAndValuesAndReplacesTheThumbs) {
    Script({Look([](DialogRef d) {
                EXPECT_EQ(FieldText(d, kItems[3].max), "50");
                EXPECT_EQ(FieldText(d, kItems[3].value), "10");
                EXPECT_EQ(FieldText(d, kItems[3].min), "0");
                EXPECT_EQ(FieldText(d, 21), "gP2P") << "columns carry the parameter names";
                EXPECT_EQ(toolbox::GetDialogSelectedItem(d), 5);
            }),
            Type(kItems[1].max, "20"), Type(kItems[1].value, "15"), Type(kItems[1].min, "10"),
            Click(kOK)});
    SlideLimits();
    EXPECT_EQ(AppSession().slideMax[1], 20);
    EXPECT_EQ(AppSession().slideMin[1], 10);
    EXPECT_EQ(AppSession().parameter[1], 15);
    // (20 - 15) * 100 / (20 - 10) = 50: the thumb counts down from the maximum, and must be placed
    // with the new ends and the new value together.
    EXPECT_EQ(toolbox::GetControlValue(AppDesk().scrollControl[1]), 50)
        << "half way up the new scale";
    EXPECT_TRUE(alerts.warnings().empty());
}

// A value beyond the ends typed (a maximum lowered under it, say) is refused naming the
// value, which is selected; nothing is kept. Ends given either way round hold the value.
TEST_F(SlideLimitsDialog, AValueOutsideItsSlidersEndsIsRefused) {
    struct Case {
        const char *max, *value, *min;
        bool refused;
    };
    // In order: 1.5 above a maximum of 1, -1 below a minimum of 0, 3 between ends given in
    // reverse, and 4 exactly on an end. The last two are accepted, so the ends themselves count as
    // inside.
    for (const Case& c : {Case{"1", "1.5", "0", true}, Case{"4", "-1", "0", true},
                          Case{"0", "3", "4", false}, Case{"4", "4", "0", false}}) {
        SCOPED_TRACE(std::string(c.max) + " " + c.value + " " + c.min);
        ResetProgram();
        alerts.clear();
        const double max = AppSession().slideMax[0], value = AppSession().parameter[0];
        std::vector<Step> steps = {Type(kItems[0].max, c.max), Type(kItems[0].value, c.value),
                                   Type(kItems[0].min, c.min), Click(kOK)};
        // A refused OK leaves the dialog open, so these cases need a Cancel to get out. The
        // accepted ones close on OK, and further steps would be left over in the script.
        if (c.refused)
            steps.insert(steps.end(),
                         {Look([&](DialogRef d) {
                              EXPECT_EQ(toolbox::GetDialogSelectedItem(d), kItems[0].value);
                              EXPECT_EQ(AppSession().slideMax[0], max) << "nothing kept yet";
                          }),
                          Click(kCancel)});
        Script(steps);
        SlideLimits();
        if (c.refused) {
            EXPECT_EQ(alerts.warnings(),
                      std::vector<std::string>{"Value of c must lie between Min and Max"});
            EXPECT_EQ(AppSession().slideMax[0], max);
            EXPECT_EQ(AppSession().parameter[0], value);
        } else {
            EXPECT_TRUE(alerts.warnings().empty());
            EXPECT_EQ(AppSession().parameter[0], std::stod(c.value));
        }
    }
}

// Equal ends are refused before anything is kept: the warning selects the slider's
// maximum, and Cancel then leaves every limit as it was; a corrected OK takes the values.
TEST_F(SlideLimitsDialog, EqualEndsAreRefusedAndCancelKeepsTheOldLimits) {
    for (int slider : {0, 2, 3}) {
        for (bool cancel : {true, false}) {
            ResetProgram();
            alerts.clear();
            const double max = AppSession().slideMax[slider], min = AppSession().slideMin[slider];
            const Trio t = kItems[slider];
            std::vector<Step> steps = {Type(t.max, "0.1"), Type(t.min, "0.1"), Click(kOK),
                                       Look([&](DialogRef d) {
                                           EXPECT_EQ(toolbox::GetDialogSelectedItem(d), t.max);
                                           EXPECT_EQ(FieldText(d, t.max), "0.1");
                                           EXPECT_EQ(AppSession().slideMax[slider], max)
                                               << "nothing is kept from a refused OK";
                                       })};
            if (cancel) {
                steps.push_back(Click(kCancel));
            } else {
                steps.push_back(Type(t.max, "30"));  // every value lies within
                steps.push_back(Click(kOK));
            }
            Script(steps);
            SlideLimits();
            SCOPED_TRACE("slider " + std::to_string(slider) + (cancel ? " cancel" : " fixed"));
            // Slider 0's value of 1.5 also lies outside ends of 0.1 and 0.1, yet only the warning
            // about equal ends is expected. The check for equal ends must therefore come before
            // the check of the value.
            EXPECT_EQ(alerts.warnings(),
                      std::vector<std::string>{"Max and Min on slide cannot be equal"});
            // The minimum of 0.1 typed before the refusal is still in its field, so retyping the
            // maximum alone gives a range of 0.1 to 30. Cancel drops both.
            EXPECT_EQ(AppSession().slideMax[slider], cancel ? max : 30);
            EXPECT_EQ(AppSession().slideMin[slider], cancel ? min : 0.1);
        }
    }
}

TEST_F(SlideLimitsDialog, AFieldWithoutANumberIsRefusedByNameAndNothingIsTaken) {
    const double max0 = AppSession().slideMax[0];
    // Slider 0's new maximum is a good number and the blank field belongs to the last slider. The
    // 9 must still not be stored, so every field has to be read before the first one is kept.
    Script({Type(kItems[0].max, "9"), Type(kItems[3].min, " "), Click(kOK), Look([](DialogRef d) {
                EXPECT_EQ(toolbox::GetDialogSelectedItem(d), kItems[3].min);
                EXPECT_EQ(FieldText(d, kItems[0].max), "9") << "what was typed stays";
            }),
            Click(kCancel)});
    SlideLimits();
    EXPECT_EQ(alerts.warnings(), std::vector<std::string>{"Minimum of gM2P must be a number"});
    EXPECT_EQ(AppSession().slideMax[0], max0) << "nothing is taken from a refused OK";
}

// Default shows the model's limits and stays open; OK takes them, Cancel keeps the old.
TEST_F(SlideLimitsDialog, DefaultFillsInTheModelLimitsAndStaysOpen) {
    for (bool cancel : {false, true}) {
        ResetProgram();
        // Both limits are moved off the model's 10 and 0, so that the results of OK and Cancel can
        // be told apart.
        AppSession().slideMax[1] = 99;
        AppSession().slideMin[3] = 7;
        Script({Click(kDefault), Look([](DialogRef d) {
                    EXPECT_EQ(FieldText(d, kItems[1].max), "10");
                    EXPECT_EQ(FieldText(d, kItems[3].min), "0");
                }),
                Click(cancel ? kCancel : kOK)});
        SlideLimits();
        // Default only fills in the fields here, so Cancel leaves 99 and 7 in place. The Defaults
        // button of the parameter dialog differs: it stores its values at once, and they outlast a
        // Cancel.
        EXPECT_EQ(AppSession().slideMax[1], cancel ? 99 : 10);
        EXPECT_EQ(AppSession().slideMin[3], cancel ? 7 : 0);
    }
}

}  // namespace
