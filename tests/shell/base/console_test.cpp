// The text console's line positions, erase rule and the lines a program can read.
#include <gtest/gtest.h>

#include "shell/base/console.h"
#include "shell/base/screen.h"

namespace {

using namespace shell;

class Console : public testing::Test {
  protected:
    void SetUp() override {
        Desk& desk = AppDesk();
        saved = desk.dragRect;
        desk.dragRect = {32, 4, 796, 1274};  // height 764
        EraseControlText();
        ClearConsoleLog();
    }
    void TearDown() override { AppDesk().dragRect = saved; }
    toolbox::Rect saved;
};

TEST_F(Console, LineAtExactlyTheLimitIsDrawnWithoutErase) {
    Desk& desk = AppDesk();
    desk.jWrite = 764;
    WriteText("last");
    EXPECT_EQ(desk.jWrite, 764 + 18);
    desk.jWrite = 765;
    WriteLine("x", 1);
    EXPECT_EQ(desk.jWrite, 460 + 18);  // erased first, then written at the top
}

TEST_F(Console, BlankLinesPassTheLimitAndTheNextWriteErases) {
    Desk& desk = AppDesk();
    desk.jWrite = 760;
    WriteBlankLine();
    EXPECT_EQ(desk.jWrite, 778);  // no erase test for blank lines
    WriteText("fresh");
    EXPECT_EQ(desk.jWrite, 478);
}

TEST_F(Console, CheckTextSpaceErasesOnlyWhenTheBlockWouldNotFit) {
    Desk& desk = AppDesk();
    desk.jWrite = 764;
    CheckTextSpace(0);
    EXPECT_EQ(desk.jWrite, 764);
    CheckTextSpace(1);
    EXPECT_EQ(desk.jWrite, 460);
}

TEST_F(Console, LinesAreLoggedAndFormattedWithFourSignificantDigits) {
    WriteLine("", 0.5);
    WriteLine("n", 12345);
    WriteText("OVERFLOW");
    const auto& log = ConsoleLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].Format(), " = 0.5");  // an empty label still gives "=" and the value
    EXPECT_EQ(log[1].Format(), "n = 1.234E+04");
    EXPECT_EQ(log[2].Format(), "OVERFLOW");
}

// The console keeps what it shows: a wipe drops the lines it wiped, however many were
// written before (listeners have them all).
TEST_F(Console, KeepsOnlyTheLinesItShows) {
    long heard = 0;
    auto listener = [](const ConsoleLine&, void* user) { ++*static_cast<long*>(user); };
    AddConsoleListener(listener, &heard);
    for (int i = 0; i < 10000; ++i) WriteLine("n", i);
    RemoveConsoleListener(listener, &heard);
    EXPECT_EQ(heard, 10000);
    const auto& log = ConsoleLog();
    const size_t fit = (764 - 460) / 18 + 1;  // lines from 460 up to the limit
    ASSERT_EQ(log.size(), 10000 % fit);
    EXPECT_EQ(log.back().Format(), "n = 9999");
    EXPECT_EQ(log.front().value, 10000 - double(log.size()));
    EXPECT_EQ(AppDesk().jWrite, 460 + 18 * int(log.size()));
    EraseControlText();
    EXPECT_TRUE(ConsoleLog().empty());
}

TEST_F(Console, ListenersSeeEveryLineInOrder) {
    std::vector<std::string> seen;
    auto listener = [](const ConsoleLine& line, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(line.Format());
    };
    AddConsoleListener(listener, &seen);
    WriteText("a");
    WriteLine("b", 2);
    RemoveConsoleListener(listener, &seen);
    WriteText("c");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b = 2"}));
}

}  // namespace
