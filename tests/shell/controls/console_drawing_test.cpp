// What the console and the slider strip put on the Controls window's picture: lines at
// their positions, the erase rule, the "label = value" columns, the repaint after an
// update, and the whole window saved as a PNG to look at.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/base/console.h"
#include "shell/base/screen.h"
#include "shell/controls/controls.h"
#include "shell/run/registries.h"
#include "tests/shell/controls/fixture.h"
#include "toolbox/draw.h"
#include "toolbox/windows.h"

namespace {

using namespace shell;
using namespace controls_test;

// Dark pixels of the text line whose baseline is at row `baseline`, in columns left..right.
int InkOnLine(int baseline, int left = 0, int right = 185) {
    return DarkPixels(baseline - 10, left, baseline + 4, right);
}

// Width in pixels of text in the window's font, measured off the window.
double TextWidth(const char* text) {
    toolbox::ContextRef ctx = toolbox::CreateImageContext(200, 40, 1);
    toolbox::CGContextSelectFont(ctx, "Helvetica", 12);
    double w = toolbox::CGContextTextWidth(ctx, text, int(std::strlen(text)));
    toolbox::ReleaseContext(ctx);
    return w;
}

class ConsoleDrawing : public testing::Test {
  protected:
    void SetUp() override { ResetControls(); }
    // The classic limit, less the seed's line under the console.
    int Limit() const { return AppDesk().dragRect.bottom - AppDesk().dragRect.top - 18; }
};

TEST_F(ConsoleDrawing, LinesAreDrawnAtTheirPositionsAndEraseWipesThem) {
    EXPECT_EQ(InkOnLine(BaselineOf(460)), 0) << "empty after an erase";
    WriteText("first line");
    EXPECT_GT(InkOnLine(BaselineOf(460)), 0);
    auto [lo, hi] = DarkColumns(BaselineOf(460) - 10, 0, BaselineOf(460) + 4, 185);
    EXPECT_NEAR((lo + hi) / 2.0, 95, 2) << "centred on x 95";
    EXPECT_EQ(InkOnLine(BaselineOf(478)), 0);
    WriteText("second line");
    EXPECT_GT(InkOnLine(BaselineOf(478)), 0);
    EraseControlText();
    EXPECT_EQ(InkOnLine(BaselineOf(460)), 0);
    EXPECT_EQ(InkOnLine(BaselineOf(478)), 0);
    EXPECT_EQ(AppDesk().jWrite, 460);
}

TEST_F(ConsoleDrawing, TheEraseComesBeforeTheLineThatPassesTheLimit) {
    Desk& desk = AppDesk();
    WriteText("top line");
    desk.jWrite = Limit();  // exactly the limit: drawn there, nothing erased
    WriteText("last line");
    const int last = BaselineOf(Limit());
    EXPECT_GT(InkOnLine(last), 0);
    EXPECT_GT(InkOnLine(BaselineOf(460)), 0) << "the earlier line is still there";
    toolbox::Rect b;
    toolbox::GetWindowPortBounds(desk.controlWindow, &b);
    EXPECT_LT(last + 4, b.bottom) << "the last line fits in the window";

    WriteText("fresh top");  // jWrite is now one step past the limit
    EXPECT_EQ(InkOnLine(last), 0) << "wiped before the line was drawn";
    EXPECT_GT(InkOnLine(BaselineOf(460)), 0) << "and the line went to the top";
    EXPECT_EQ(desk.jWrite, 478);

    desk.jWrite = Limit() + 1;  // one above: erase, then the first line of the fresh console
    WriteLine("x", 1);
    EXPECT_EQ(desk.jWrite, 478);
    EXPECT_EQ(ConsoleLog().back().Format(), "x = 1");
}

TEST_F(ConsoleDrawing, WriteLinePutsLabelEqualsAndValueInTheirColumns) {
    WriteLine("", 0.5);
    const int base = BaselineOf(460);
    EXPECT_EQ(InkOnLine(base, 0, 70), 0) << "an empty label draws nothing";
    EXPECT_GT(InkOnLine(base, 88, 102), 0) << "the = sign";
    EXPECT_GT(InkOnLine(base, 120, 160), 0) << "the value";
    EXPECT_EQ(ConsoleLog().back().Format(), " = 0.5");

    WriteLine("odor", 12);
    EXPECT_GT(InkOnLine(BaselineOf(478), 20, 70), 0) << "a label centred on 45";
}

TEST_F(ConsoleDrawing, ValuesAreDrawnInFourSignificantDigits) {
    struct Case {
        double value;
        const char* shown;
    } cases[] = {{0.5, "0.5"}, {12345, "1.234E+04"}, {0.00001234, "1.234E-05"}};
    for (const Case& c : cases) {
        EraseControlText();
        WriteLine("v", c.value);
        const int base = BaselineOf(460);
        auto [lo, hi] = DarkColumns(base - 10, 110, base + 4, 185);
        ASSERT_GE(lo, 0) << c.shown;
        EXPECT_NEAR(hi - lo + 1, TextWidth(c.shown), 3) << c.shown;
        EXPECT_NEAR((lo + hi) / 2.0, 140, 2) << c.shown;
        EXPECT_EQ(ConsoleLog().back().Format(), std::string("v = ") + c.shown);
    }
}

// The strip of slider values, rows around the value line.
int ValueInk(int slider) {
    const int centres[] = {31, 72, 113, 154};
    const int base = BaselineOf(248);
    return DarkPixels(base - 10, centres[slider] - 19, base + 4, centres[slider] + 19);
}

TEST_F(ConsoleDrawing, SliderValuesAreRedrawnInPlaceAndSitBetweenSlidersAndRun) {
    Desk& desk = AppDesk();
    const int base = BaselineOf(248);
    const toolbox::Rect run = toolbox::GetControlBounds(desk.buttonControl[0]);
    EXPECT_LT(base + 4, run.top) << "values above the Run button";
    EXPECT_GT(BaselineOf(232) - 10, toolbox::GetControlBounds(desk.scrollControl[0]).bottom)
        << "names below the sliders";
    EXPECT_LT(BaselineOf(232), base - 10) << "names above the values";

    SetSlideValue(2, 0);      // a narrow neighbour, out of the way
    SetSlideValue(3, 12345);  // a wide value
    auto wide = DarkColumns(base - 10, 120, base + 4, 185);
    SetSlideValue(3, 2);  // then a narrow one: the old digits must be gone
    auto narrow = DarkColumns(base - 10, 120, base + 4, 185);
    EXPECT_NEAR(wide.second - wide.first + 1, TextWidth("1.234E+04"), 3);
    EXPECT_NEAR(narrow.second - narrow.first + 1, TextWidth("2"), 3);
    for (int i = 0; i < 4; ++i) EXPECT_GT(ValueInk(i), 0) << i;
}

TEST_F(ConsoleDrawing, UpdateRepaintsNamesAndValuesButNotTheConsole) {
    Desk& desk = AppDesk();
    WriteText("report");
    const int names = BaselineOf(232), values = BaselineOf(248), console = BaselineOf(460);
    const int nameInk = InkOnLine(names), valueInk = InkOnLine(values);
    const int consoleInk = InkOnLine(console);
    ASSERT_GT(nameInk, 0);
    ASSERT_GT(valueInk, 0);
    // Blacken the strip as if a window had covered it.
    toolbox::ContextRef ctx = nullptr;
    toolbox::QDBeginCGContext(desk.controlPort, &ctx);
    toolbox::Rect b;
    toolbox::GetWindowPortBounds(desk.controlWindow, &b);
    toolbox::CGContextSetGrayFillColor(ctx, 0, 1);
    toolbox::CGContextFillRect(ctx, {0, float(b.bottom - values - 6), 185, 36});
    toolbox::QDEndCGContext(desk.controlPort, &ctx);
    ASSERT_GT(InkOnLine(names), nameInk);

    UpdateControlWindow();
    EXPECT_EQ(InkOnLine(names), nameInk);
    EXPECT_EQ(InkOnLine(values), valueInk);
    EXPECT_EQ(InkOnLine(console), consoleInk) << "the console is left as it was";
    EXPECT_EQ(desk.controlCtx, nullptr) << "no context is left open";
}

TEST_F(ConsoleDrawing, ThePictureOfTheWindow) {
    Session& app = AppSession();
    app.button[2] = true;  // one button on, to see the pressed look
    ShowModelButtons();
    WriteText("Network built");
    WriteLine("Odor", 17);
    WriteLine("% Active Glom.", 23.75);
    WriteLine("% Resp. Pyr.", 4.12345);
    UpdateControlWindow();
    const std::string path = BuildPath("controls_window.png");
    ASSERT_TRUE(toolbox::SavePortImage(AppDesk().controlWindow, path.c_str()));
    // Each slider's name is printed under it.
    const int centres[] = {31, 72, 113, 154};
    for (int i = 0; i < 4; ++i) {
        auto [lo, hi] = DarkColumns(BaselineOf(232) - 10, centres[i] - 19, BaselineOf(232) + 4,
                                    centres[i] + 19);
        ASSERT_GE(lo, 0) << i;
        EXPECT_NEAR((lo + hi) / 2.0, centres[i], 2) << PToString(app.parameterName[i]);
    }
}

}  // namespace
