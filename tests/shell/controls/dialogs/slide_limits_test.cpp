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
constexpr Trio kItems[4] = {{5, 7, 9}, {12, 13, 14}, {15, 16, 17}, {18, 19, 20}};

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
            Type(kItems[1].max, "20"), Type(kItems[1].value, "5"), Type(kItems[1].min, "10"),
            Click(kOK)});
    SlideLimits();
    EXPECT_EQ(slideMax[1], 20);
    EXPECT_EQ(slideMin[1], 10);
    EXPECT_EQ(parameter[1], 5);
    EXPECT_EQ(toolbox::GetControlValue(scrollControl[1]), 100)
        << "below the minimum: pinned at the bottom";
    EXPECT_TRUE(alerts.warnings().empty());
}

TEST_F(SlideLimitsDialog, EqualEndsCannotBeLeftAndSelectTheirItem) {
    struct Case {
        int slider, selected;
    } cases[] = {{0, 5}, {2, 11}, {3, 11}};
    for (const Case& c : cases) {
        ResetProgram();
        alerts.clear();
        const Trio t = kItems[c.slider];
        Script({Type(t.max, "3"), Type(t.min, "3"), Click(kOK), Look([&](DialogRef d) {
                    EXPECT_EQ(toolbox::GetDialogSelectedItem(d), c.selected)
                        << "slider " << c.slider;
                    EXPECT_EQ(FieldText(d, t.max), "3");
                }),
                Click(kCancel),  // the values read by OK stay: Cancel cannot leave either
                Type(t.max, "8"), Click(kOK)});
        SlideLimits();
        EXPECT_EQ(alerts.warnings(),
                  std::vector<std::string>(2, "Max and Min on slide cannot be equal"));
        EXPECT_EQ(slideMax[c.slider], 8);
        EXPECT_EQ(slideMin[c.slider], 3);
    }
}

TEST_F(SlideLimitsDialog, AFieldWithoutANumberIsRefusedByNameAndNothingIsTaken) {
    const double max0 = slideMax[0];
    Script({Type(kItems[0].max, "9"), Type(kItems[3].min, " "), Click(kOK), Look([](DialogRef d) {
                EXPECT_EQ(toolbox::GetDialogSelectedItem(d), kItems[3].min);
                EXPECT_EQ(FieldText(d, kItems[0].max), "9") << "what was typed stays";
            }),
            Click(kCancel)});
    SlideLimits();
    EXPECT_EQ(alerts.warnings(), std::vector<std::string>{"Minimum of gM2P must be a number"});
    EXPECT_EQ(slideMax[0], max0) << "nothing is taken from a refused OK";
}

TEST_F(SlideLimitsDialog, DefaultFillsInTheModelLimitsAndStaysOpen) {
    slideMax[1] = 99;
    slideMin[3] = 7;
    Script({Click(kDefault), Look([](DialogRef d) {
                EXPECT_EQ(FieldText(d, kItems[1].max), "10");
                EXPECT_EQ(FieldText(d, kItems[3].min), "0");
            }),
            Click(kCancel)});
    SlideLimits();
    EXPECT_EQ(slideMax[1], 10);
    EXPECT_EQ(slideMin[3], 0);
}

}  // namespace
