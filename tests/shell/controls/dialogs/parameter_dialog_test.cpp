// The parameter dialog: 40 rows, OK takes every value, Defaults writes the model's values
// at once (they hold after Cancel), Cancel alone changes nothing, and the sliders follow.
#include <gtest/gtest.h>

#include "alerts/alerts.h"
#include "shell/app/menus.h"
#include "shell/base/pstring.h"
#include "shell/controls/controls.h"
#include "shell/controls/parameter_dialog.h"
#include "shell/run/registries.h"
#include "tests/support/dialog_script.h"
#include "toolbox/controls.h"
#include "toolbox/dialogs.h"
#include "toolbox/menus.h"

namespace {

using namespace shell;
using namespace dialogs_test;
using toolbox::DialogRef;

// The buttons take items 1 to 3, then each row has its name followed by its value: row 0 is items
// 4 and 5, row 39 is items 82 and 83. The scripts below find their fields through these two
// functions, so they must follow the dialog's layout.
enum { kOK = 1, kCancel = 2, kDefaults = 3 };
int NameItem(int i) { return 2 * i + 4; }
int ValueItem(int i) { return 2 * i + 5; }

// Each test queues its steps with Script before it calls the menu function, because the dialog
// plays them while that call is running. TearDown demands that none is left, so a dialog that
// closes too early fails the test even if the values come out right.
class ParameterDialog : public testing::Test {
  protected:
    void SetUp() override { ResetProgram(); }
    void TearDown() override { EXPECT_EQ(StepsLeft(), 0u); }
};

TEST_F(ParameterDialog, ShowsEveryRowAndOkTakesEveryValue) {
    Script({Look([](DialogRef d) {
                EXPECT_EQ(DialogTitle(d), "Parameters");
                EXPECT_EQ(FieldText(d, NameItem(0)), "c");
                EXPECT_EQ(FieldText(d, ValueItem(0)), "1.5");
                EXPECT_EQ(FieldText(d, NameItem(12)), "PyrPlot");
                EXPECT_EQ(FieldText(d, ValueItem(12)), "256");
                EXPECT_EQ(FieldText(d, NameItem(13)), "") << "undeclared rows are shown empty";
                EXPECT_EQ(FieldText(d, ValueItem(39)), "0");
                EXPECT_EQ(toolbox::GetDialogSelectedItem(d), ValueItem(0));
            }),
            Type(ValueItem(0), "3"), Type(ValueItem(7), "-1.25"), Type(ValueItem(39), "7"),
            Click(kOK)});
    DoParameterMenu(1);
    EXPECT_EQ(AppSession().parameter[0], 3);
    EXPECT_EQ(AppSession().parameter[7], -1.25);
    // Row 39 has no name, yet OK stores its value too, so the loop over rows must not stop at the
    // last declared one, row 12.
    EXPECT_EQ(AppSession().parameter[39], 7);
    EXPECT_EQ(AppSession().parameter[3], 10) << "untouched rows keep their values";
    // slider 0 runs 0 to 4 in 100 steps: 3 puts the thumb a quarter of the way down
    EXPECT_EQ(toolbox::GetControlValue(AppDesk().scrollControl[0]), 25);
    EXPECT_NEAR(GetSlideValue(0), 3, 1e-9);
}

// A typo must not set a parameter to 0: the field is refused by the parameter's name (or
// its row, unnamed) and selected, and no value is taken until every field is a number.
TEST_F(ParameterDialog, AFieldWithoutANumberIsRefusedByNameAndNothingIsTaken) {
    AlertRecorder alerts;
    // Two refusals in turn: "abc" in row 0, then a lone blank in row 39, which does not count as
    // 0. Each refused OK leaves the dialog open, so the script can mend the field and click again.
    Script({Type(ValueItem(1), "7"), Type(ValueItem(0), "abc"), Click(kOK), Look([](DialogRef d) {
                EXPECT_EQ(toolbox::GetDialogSelectedItem(d), ValueItem(0));
                EXPECT_EQ(FieldText(d, ValueItem(1)), "7") << "what was typed stays";
            }),
            Type(ValueItem(0), "2"), Type(ValueItem(39), " "), Click(kOK),
            Look([](DialogRef d) { EXPECT_EQ(toolbox::GetDialogSelectedItem(d), ValueItem(39)); }),
            Type(ValueItem(39), "0"), Click(kOK)});
    // If the parameter were 7 already, the last check could not show that the accepted OK stored
    // it.
    const double before = AppSession().parameter[1];
    EXPECT_NE(before, 7);
    DoParameterMenu(1);
    // An unnamed row is called by its number counted from 1, so index 39 gives 40.
    EXPECT_EQ(alerts.warnings(),
              (std::vector<std::string>{"c must be a number", "Parameter 40 must be a number"}));
    EXPECT_EQ(AppSession().parameter[0], 2);
    EXPECT_EQ(AppSession().parameter[1], 7);
}

TEST_F(ParameterDialog, DefaultsHoldEvenAfterCancelAndMoveTheSliders) {
    AppSession().parameter[0] = 3;
    AppSession().parameter[5] = 99;
    // Puts the thumb at (4 - 3) * 100 / 4 = 25, so the 62 expected below shows that Defaults moved
    // it. The 2 typed before Cancel would have given 50.
    SetSlideValue(0, 3);
    Script({Click(kDefaults), Look([](DialogRef d) {
                EXPECT_EQ(FieldText(d, ValueItem(0)), "1.5") << "shown again with the defaults";
                EXPECT_EQ(FieldText(d, ValueItem(5)), "10");
            }),
            Type(ValueItem(0), "2"), Click(kCancel)});
    DoParameterMenu(1);
    EXPECT_EQ(AppSession().parameter[0], 1.5);
    EXPECT_EQ(AppSession().parameter[5], 10);
    EXPECT_EQ(toolbox::GetControlValue(AppDesk().scrollControl[0]), 62)
        << "(4 - 1.5) * 100 / 4, truncated";
}

TEST_F(ParameterDialog, CancelAloneLeavesEverything) {
    Session& app = AppSession();
    app.parameter[0] = 3;
    SetSlideValue(0, 3);
    // Key 27 is Escape, which has to act as Cancel and drop both typed values.
    Script({Type(ValueItem(0), "2"), Type(ValueItem(1), "9"), Key(27)});
    DoParameterMenu(1);
    EXPECT_EQ(app.parameter[0], 3);
    EXPECT_EQ(app.parameter[1], 1);
    EXPECT_EQ(toolbox::GetControlValue(AppDesk().scrollControl[0]), 25);
}

TEST_F(ParameterDialog, OnlyItemOneOpensIt) {
    Script({});  // a dialog would find no script and fail the test
    DoParameterMenu(0);
    DoParameterMenu(2);
}

TEST_F(ParameterDialog, TheParametersButtonOpensItAndSpringsBack) {
    Desk& desk = AppDesk();
    std::string title;
    Script({Look([&](DialogRef d) { title = DialogTitle(d); }), Click(kCancel)});
    DoActionMenu(5);
    EXPECT_EQ(title, "Parameters");
    // The button's flag and the menu's check mark must both be off once the dialog has closed.
    EXPECT_FALSE(AppSession().button[5]);
    unsigned char t[256];
    toolbox::GetControlTitle(desk.buttonControl[5], t);
    EXPECT_EQ(PToString(t), "Parameters");
    EXPECT_FALSE(toolbox::IsMenuItemChecked(desk.myMenus[kActionMenuIndex], 5));
}

}  // namespace
