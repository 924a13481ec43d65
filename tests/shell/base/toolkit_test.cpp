// Toolbox start-up (dragRect, resource test), the colours, the dialog toolkit and the
// alert window.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "shell/app/alert_window.h"
#include "shell/base/dialog_toolkit.h"
#include "shell/base/pstring.h"
#include "shell/base/screen.h"
#include "shell/base/toolinit.h"
#include "tests/support/toolbox_env.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/resources.h"
#include "toolbox/windows.h"

using namespace shell;
using toolbox::Point;
using toolbox::Rect;

namespace {

// Each edge moves in by its own amount: top 22 + 10, left 0 + 4, bottom 800 - 4, right 1280 - 6.
TEST(ToolInit, DragRectIsTheAvailableAreaPulledIn) {
    // A 1280 x 800 screen with a 22-pixel menu bar and no dock.
    Rect r = DragRectFromAvailable(Rect{22, 0, 800, 1280});
    EXPECT_EQ(r.top, 32);
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.bottom, 796);
    EXPECT_EQ(r.right, 1274);
}

TEST(ToolInit, SetsDragRectFromTheScreenAndFindsTheResourceFile) {
    Desk& desk = AppDesk();
    testsupport::EnsureToolbox();
    // ToolInit ends the process when the resource file can't be read, so coming back at all is the
    // check that it was found.
    ToolInit();
    Rect a;
    toolbox::GetAvailableWindowPositioningBounds(&a);
    EXPECT_EQ(desk.dragRect.top, a.top + 10);
    EXPECT_EQ(desk.dragRect.right, a.right - 6);
}

TEST(ToolInitDeathTest, AMissingOrBrokenResourceFileEndsWithOnlyTheCantOpenAlert) {
    testsupport::EnsureToolbox();
    // The statement runs in a child process, so the changed path does not reach the rest of the
    // tests. The pattern is anchored at both ends and allows one line, so any further output on
    // stderr fails the test.
    EXPECT_EXIT(
        {
            toolbox::SetResourceFilePath("/nonexistent/resources.json");
            ToolInit();
        },
        testing::ExitedWithCode(1),
        "^[^\n]*: Can't open resource file\\. Searched: /nonexistent/resources\\.json\n$");
    std::string broken = testing::TempDir() + "broken_resources.json";
    FILE* f = std::fopen(broken.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("{\"MENU\": {\"129\": ", f);  // cut off
    std::fclose(f);
    EXPECT_EXIT(
        {
            toolbox::SetResourceFilePath(broken.c_str());
            ToolInit();
        },
        testing::ExitedWithCode(1),
        "^[^\n]*: Can't open resource file\\. [^\n]*broken_resources\\.json is not valid: "
        "[^\n]*\n$");
    // With a null path the environment variable names the file. A named file that does not exist
    // is reported and not replaced by a default; setting the variable in the child leaves the
    // parent's environment as it was.
    EXPECT_EXIT(
        {
            setenv("PIRIFORM_RESOURCES", "/nonexistent/named.json", 1);
            toolbox::SetResourceFilePath(nullptr);
            ToolInit();
        },
        testing::ExitedWithCode(1),
        ": Can't open resource file\\. PIRIFORM_RESOURCES names /nonexistent/named\\.json, "
        "which does not exist\n$");
}

// A resource file that is not a regular file of a sane size is refused with the reason,
// never read: a device would grow without end, a pipe would block for ever.
TEST(ToolInitDeathTest, OnlyARegularFileOfASaneSizeIsRead) {
    testsupport::EnsureToolbox();
    // Each death test runs this body again in a child process of its own: the child takes
    // the parent's folder from the environment, so it neither makes one that nobody removes
    // nor fails on a fifo the parent already made (or a folder left with a reused pid).
    const char* const kDirVariable = "PIRIFORM_TEST_HOSTILE_RESOURCES";
    if (!std::getenv(kDirVariable)) {
        const std::string made =
            testing::TempDir() + "hostile-resources-" + std::to_string(getpid());
        setenv(kDirVariable, made.c_str(), 1);
    }
    const std::string dir = std::getenv(kDirVariable);
    ::mkdir(dir.c_str(), 0755);
    const std::string fifo = dir + "/fifo.json", big = dir + "/big.json",
                      empty = dir + "/empty.json";
    ASSERT_TRUE(::mkfifo(fifo.c_str(), 0644) == 0 || errno == EEXIST) << fifo;
    {
        std::ofstream out(big);
        // The padding alone is 16777217 characters, one over the limit. The 21 characters before
        // it and 2 after it make the 16777240 bytes named in the message below.
        out << "{\"MENU\": {}, \"pad\": \"" << std::string((16 << 20) + 1, 'x') << "\"}";
    }
    std::ofstream(empty).close();
    struct Case {
        std::string path;
        const char* reason;
    };
    // The first three are refused by their kind and the large one by its size; the empty file
    // passes both tests and fails as JSON. The dots around the byte counts match any character,
    // such as a parenthesis.
    const Case cases[] = {
        {"/dev/zero", "/dev/zero is not a regular file"},
        {fifo, "fifo.json is not a regular file"},
        {dir, "is not a regular file"},
        {big, "big.json is too large for a resource file .16777240 bytes; at most 16777216."},
        {empty, "empty.json is not valid: "},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(
            {
                toolbox::SetResourceFilePath(c.path.c_str());
                ToolInit();
            },
            testing::ExitedWithCode(1),
            std::string(": Can't open resource file\\. [^\n]*") + c.reason)
            << c.path;
    std::remove(fifo.c_str());
    std::remove(big.c_str());
    std::remove(empty.c_str());
    ::rmdir(dir.c_str());
    unsetenv(kDirVariable);
    toolbox::SetResourceFilePath(nullptr);
}

// The resource file with one change made to it, written to a file of the test's own.
std::string ChangedResources(const std::string& name,
                             const std::function<void(QJsonObject& dialogs)>& change) {
    std::ifstream in(PIRIFORM_SOURCE_DIR "/resources/resources.json");
    std::stringstream text;
    text << in.rdbuf();
    QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(text.str())).object();
    // toObject returns a copy, so the changed dialogs have to be stored back into root before
    // writing.
    QJsonObject dialogs = root["DLOG"].toObject();
    change(dialogs);
    root["DLOG"] = dialogs;
    // A death test runs the test again in a child process: the child writes the same file,
    // named after the first process (from the environment), and the parent removes it.
    const char* const kOwner = "PIRIFORM_TEST_RESOURCES_OWNER";
    if (!std::getenv(kOwner)) setenv(kOwner, std::to_string(getpid()).c_str(), 1);
    const std::string path = testing::TempDir() + name + "-" + std::getenv(kOwner) + ".json";
    std::ofstream(path) << QJsonDocument(root).toJson().toStdString();
    return path;
}

// Sets a field of item n (from 1) of a dialog.
void SetItem(QJsonObject& dialogs, const char* id, int n, const char* key, const QJsonValue& v) {
    // Qt's JSON values are copied out, so the item is changed in a copy and then stored back level
    // by level: item, items, dialog. Leaving out one of these would lose the change. n - 1 turns
    // the item number into the array index.
    QJsonObject d = dialogs[id].toObject();
    QJsonArray items = d["items"].toArray();
    QJsonObject item = items[n - 1].toObject();
    item[key] = v;
    items[n - 1] = item;
    d["items"] = items;
    dialogs[id] = d;
}

// A dialog whose OK, Cancel or Done could not be clicked is refused at start-up, naming
// the dialog and the item; the dialog itself is never made.
TEST(ToolInitDeathTest, ADialogThatCouldNotBeClosedIsRefusedAtStartUp) {
    testsupport::EnsureToolbox();
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> change;
        const char* reason;
    };
    const Case cases[] = {
        {"ok-is-text", [](QJsonObject& d) { SetItem(d, "131", 1, "kind", "staticText"); },
         "DLOG 131: item 1 is not an enabled button"},
        {"cancel-disabled", [](QJsonObject& d) { SetItem(d, "133", 2, "enabled", false); },
         "DLOG 133: item 2 is not an enabled button"},
        {"done-outside",
         [](QJsonObject& d) {
             SetItem(d, "250", 1, "rect", QJsonArray{400, 434, 430, 544});
         },
         "DLOG 250: item 1 does not lie inside the dialog"},
        {"back-empty",
         [](QJsonObject& d) {
             // The first and third values are equal, so the rectangle has no height and nothing
             // could be clicked.
             SetItem(d, "255", 1, "rect", QJsonArray{336, 434, 336, 544});
         },
         "DLOG 255: item 1 does not lie inside the dialog"},
        {"no-cancel",
         [](QJsonObject& d) {
             QJsonObject dlg = d["132"].toObject();
             dlg["items"] = QJsonArray{dlg["items"].toArray()[0]};
             d["132"] = dlg;
         },
         "DLOG 132: item 2 is missing"},
    };
    for (const Case& c : cases) {
        const std::string path = ChangedResources(c.name, c.change);
        EXPECT_EXIT(
            {
                toolbox::SetResourceFilePath(path.c_str());
                ToolInit();
            },
            testing::ExitedWithCode(1),
            std::string(": Can't open resource file\\. [^\n]*: ") + c.reason +
                ", so the dialog could not be closed\n$")
            << c.name;
        toolbox::SetResourceFilePath(path.c_str());
        // The number is cut from the reason: "DLOG 133: ..." gives 133. A fault in item 2 leaves
        // the dialog loadable, so a non-null result is expected exactly when the reason speaks of
        // item 2.
        EXPECT_EQ(toolbox::GetNewDialog(std::stoi(std::string(c.reason).substr(5, 3))) != nullptr,
                  std::string(c.reason).find("item 2") != std::string::npos)
            << c.name;  // a dialog whose item 1 cannot close it is not made at all
        std::remove(path.c_str());
    }
    toolbox::SetResourceFilePath(nullptr);
}

void ExpectColour(const ColorRecord& c, double r, double g, double b) {
    EXPECT_EQ(c.red, r);
    EXPECT_EQ(c.green, g);
    EXPECT_EQ(c.blue, b);
    EXPECT_EQ(c.alpha, 1.0);
}

TEST(Colors, NamedColoursAndBothScalesAreExact) {
    ExpectColour(kBlack, 0, 0, 0);
    ExpectColour(kYellow, 1, 1, 0);
    ExpectColour(kMagenta, 1, 0, 1);
    ExpectColour(kCyan, 0, 1, 1);
    // The samples stand at the ends of ramps that move by 1/16 an entry: blue from 9/16 at 0 to 1
    // at 7, then green from 1/16 at 8 to 1 at 23, then red up and blue down to 39. Sixteenths are
    // exact in binary, so the values can be compared without a tolerance.
    struct {
        int i;
        double r, g, b;
    } map[] = {{0, 0, 0, 9.0 / 16},     {7, 0, 0, 1},  {8, 0, 0.0625, 1}, {23, 0, 1, 1},
               {24, 0.0625, 1, 0.9375}, {39, 1, 1, 0}, {55, 1, 0, 0},     {63, 0.5, 0, 0}};
    for (auto& m : map) {
        SCOPED_TRACE(m.i);
        ExpectColour(colorMap[m.i], m.r, m.g, m.b);
    }
    ExpectColour(greyScale[0], 0, 0, 0);
    ExpectColour(greyScale[63], 1, 1, 1);
    // The step is 1/63, not 1/64, so that the 64 entries reach both 0 and 1.
    EXPECT_EQ(greyScale[21].red, 21 / 63.0);
}

class ToolkitTest : public testing::Test {
  protected:
    // The resource path goes back to the default in case an earlier test changed it, and dragRect
    // is fixed so that the centring numbers hold on any screen.
    void SetUp() override {
        testsupport::EnsureToolbox();
        toolbox::SetResourceFilePath(nullptr);
        AppDesk().dragRect = Rect{32, 4, 796, 1274};
        d = toolbox::GetNewDialog(131);
        ASSERT_NE(d, nullptr);
    }
    void TearDown() override {
        toolbox::DisposeDialog(d);
        toolbox::FlushEvents(toolbox::everyEvent, 0);
    }
    std::string ItemText(int16_t item) {
        Str255 t;
        toolbox::GetDialogItemText(d, item, t);
        return PToString(t);
    }
    void Put(int16_t item, const char* text) {
        Str255 t;
        TextCopy(text, t);
        toolbox::SetDialogItemText(d, item, t);
    }
    toolbox::DialogRef d = nullptr;
};

TEST_F(ToolkitTest, NumbersGoOutAsPercentGAndComeBackAsLg) {
    SetVarItem(d, 5, 0.1);
    EXPECT_EQ(ItemText(5), "0.1");
    SetVarItem(d, 5, 1234567);
    EXPECT_EQ(ItemText(5), "1.23457e+06");
    // %g keeps six significant digits, so writing 1234567 and reading it back gives 1234570:
    // passing a value through a dialog item can change it.
    EXPECT_EQ(GetVarItem(d, 5), 1234570);
    // GetVarItem returns just the value, so a refusal does not show: text that is no number, a
    // nan, an infinity and an overflow read as 0, the same as an empty item.
    struct {
        const char* text;
        double value;
    } reads[] = {{"2.5s", 2.5}, {"  -4e-3", -0.004}, {"", 0},      {"abc", 0},
                 {"nan", 0},    {"inf", 0},          {"1e999", 0}, {"7", 7}};
    for (auto& r : reads) {
        SCOPED_TRACE(r.text);
        Put(5, r.text);
        EXPECT_EQ(GetVarItem(d, 5), r.value);
    }
}

// The leading-number rule in C-locale syntax, and what is refused. Under a decimal-comma
// locale (the set-up makes de_DE.UTF-8) the reading is the same.
TEST(ReadLeadingNumber, ReadsCSyntaxAndRefusesWhatIsNoFiniteNumber) {
    struct Case {
        const char* text;
        NumberRead read;
        double value;
    };
    // 1e reads as 1 because an exponent without digits is not part of the number. Too small is
    // accepted as 0, while too large is refused: -2e308 lies beyond the largest double, about
    // 1.8e308.
    const Case cases[] = {
        {"2.5s", NumberRead::kNumber, 2.5},
        {" \t-4e-3", NumberRead::kNumber, -0.004},
        {"+3", NumberRead::kNumber, 3},
        {"2,5", NumberRead::kNumber, 2},  // a comma ends the number, in every locale
        {"1e", NumberRead::kNumber, 1},
        {".5", NumberRead::kNumber, 0.5},
        {"1e-400", NumberRead::kNumber, 0},  // below the smallest double: nearest is 0
        {"", NumberRead::kNotANumber, 0},
        {"   ", NumberRead::kNotANumber, 0},
        {"abc", NumberRead::kNotANumber, 0},
        {"-", NumberRead::kNotANumber, 0},
        {".", NumberRead::kNotANumber, 0},
        {"NaN", NumberRead::kNotANumber, 0},
        {"-nan", NumberRead::kNotANumber, 0},
        {"inf", NumberRead::kNotANumber, 0},
        {"-Infinity", NumberRead::kNotANumber, 0},
        {"1e400", NumberRead::kOutOfRange, 0},
        {"-2e308", NumberRead::kOutOfRange, 0},
    };
    // Copied into a string, because later setlocale calls may overwrite the buffer this returns.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, locale) == nullptr) {
            ADD_FAILURE() << locale << " is missing: scripts/setup-deps.sh makes it";
            continue;
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + " '" + c.text + "'");
            // Starts at -1 so that a call that left it alone would show: a refusal has to store 0.
            double v = -1;
            EXPECT_EQ(ReadLeadingNumber(c.text, &v), c.read);
            EXPECT_EQ(v, c.value);
        }
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// A dialog's field holds one number with nothing but blanks after it; whatever else follows
// refuses the field rather than cutting it.
TEST(ReadFieldNumber, TakesOnlyANumberFollowedByBlanks) {
    struct Case {
        const char* text;
        NumberRead read;
        double value;
    };
    // 1e, 2,5 and 1.5x begin with a number, which ReadLeadingNumber takes; here the characters
    // left over make them kNotANumber. Overflow keeps its own result, so 1e400 is told apart from
    // bad text.
    const Case cases[] = {
        {" 2.5 \t", NumberRead::kNumber, 2.5}, {"-4e-3", NumberRead::kNumber, -0.004},
        {"2,5", NumberRead::kNotANumber, 0},   {"1.5x", NumberRead::kNotANumber, 0},
        {"0,25", NumberRead::kNotANumber, 0},  {"1 2", NumberRead::kNotANumber, 0},
        {"1e", NumberRead::kNotANumber, 0},    {"", NumberRead::kNotANumber, 0},
        {"1e400", NumberRead::kOutOfRange, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        double v = -1;
        EXPECT_EQ(ReadFieldNumber(c.text, &v), c.read);
        EXPECT_EQ(v, c.value);
    }
}

TEST_F(ToolkitTest, TextItemsTakeAndGiveCountedStrings) {
    Str255 in, out;
    TextCopy("Spikes / s", in);
    SetVarText(d, 5, in);
    GetVarText(d, 5, out);
    EXPECT_EQ(PToString(out), "Spikes / s");
}

TEST_F(ToolkitTest, RadioGroupsAndCheckBoxes) {
    // The arguments are the item to turn on and the first and last item of the group, here 5
    // within 4 to 6.
    RadioGroup(d, 5, 4, 6);
    EXPECT_EQ(toolbox::GetDialogItemValue(d, 4), 0);
    EXPECT_EQ(toolbox::GetDialogItemValue(d, 5), 1);
    EXPECT_EQ(toolbox::GetDialogItemValue(d, 6), 0);
    RadioGroup(d, 12, 11, 12);
    EXPECT_EQ(RadFromDialog(d, 11, 12), 12);
    // No member of the group matches, so both buttons go off and RadFromDialog returns 0 for none
    // selected.
    RadioGroup(d, 10, 11, 12);  // the selected item outside the group
    EXPECT_EQ(RadFromDialog(d, 11, 12), 0);
    EXPECT_EQ(RadFromDialog(d, 12, 11), 0);

    // 1 turns to 0 and the other values tried turn to 1, so an item holding 2 comes back to a
    // regular state.
    struct {
        int16_t before, after;
    } toggles[] = {{0, 1}, {1, 0}, {2, 1}};
    for (auto& t : toggles) {
        toolbox::SetDialogItemValue(d, 10, t.before);
        ToggleCheckBox(d, 10);
        EXPECT_EQ(toolbox::GetDialogItemValue(d, 10), t.after) << t.before;
    }
    CheckToDlog(d, 10, true);
    EXPECT_TRUE(CheckFromDlog(d, 10));
    CheckToDlog(d, 10, false);
    EXPECT_FALSE(CheckFromDlog(d, 10));
}

TEST_F(ToolkitTest, CenterWindowShiftsTheCentreByTheUsableAreasCorner) {
    Point p = CenterPosition(AppDesk().dragRect, Rect{0, 0, 200, 300});
    // The midpoint 1278 / 2 = 639 plus the left edge 4 minus half the width 150 gives 493; down,
    // 414 + 32 - 100 gives 346. The corner is added on top of the midpoint, so the dialog sits 4
    // right of and 32 below the area's true centre.
    EXPECT_EQ(p.h, 4 + (4 + 1274) / 2 - 150);
    EXPECT_EQ(p.v, 32 + (32 + 796) / 2 - 100);
    // Odd sums truncate.
    p = CenterPosition(Rect{0, 0, 101, 101}, Rect{0, 0, 11, 11});
    EXPECT_EQ(p.h, 50 - 5);
    toolbox::WindowRef w = toolbox::GetDialogWindow(d);
    Rect port;
    toolbox::GetWindowPortBounds(w, &port);
    CenterWindow(w);
    Point o = toolbox::GetWindowContentOrigin(w);
    EXPECT_EQ(o.h, 4 + 639 - (port.left + port.right) / 2);
    EXPECT_EQ(o.v, 32 + 414 - (port.top + port.bottom) / 2);
}

TEST_F(ToolkitTest, PutUpDialogShowsTheDialogCentredWithNothingPending) {
    toolbox::EventRecord ev;
    ev.what = toolbox::keyDown;
    // This key press is older than the dialog. PutUpDialog has to discard it, or it would be taken
    // as input to the dialog.
    toolbox::PostEvent(ev);
    toolbox::DialogRef up = PutUpDialog(132);
    toolbox::WindowRef w = toolbox::GetDialogWindow(up);
    EXPECT_TRUE(toolbox::IsWindowVisible(w));
    EXPECT_EQ(toolbox::PendingEventCount(), 0);
    Rect port;
    toolbox::GetWindowPortBounds(w, &port);
    EXPECT_EQ(toolbox::GetWindowContentOrigin(w).h, CenterPosition(AppDesk().dragRect, port).h);
    toolbox::InjectDialogKey(up, 13);  // Return hits the default item 1
    int16_t hit = 0;
    toolbox::ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 1);
    toolbox::DisposeDialog(up);
    // An unknown dialog number ends the process with code 1, so callers get no null dialog to test
    // for.
    EXPECT_EXIT(PutUpDialog(999), testing::ExitedWithCode(1), "Can't Open Dialog");
}

TEST_F(ToolkitTest, TheKeyboardFilterTurnsReturnIntoAClickOnItemOne) {
    toolbox::WindowRef w = toolbox::GetDialogWindow(d);
    // A known origin of (100, 80) makes local and global coordinates differ, so the test sees
    // whether the click was converted.
    toolbox::MoveWindow(w, 100, 80, false);
    toolbox::EventRecord ev;
    ev.what = toolbox::keyDown;
    ev.message = 13;
    int16_t hit = 0;
    // False hands the event on to the dialog's normal handling. The filter has rewritten it in
    // place: where is the centre of item 1 in global coordinates, the local centre plus 100 and
    // 80.
    EXPECT_FALSE(FProc(d, &ev, &hit));
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(ev.what, toolbox::mouseDown);
    Point c = CenterDialogItem(d, 1);
    EXPECT_EQ(ev.where.h, c.h + 100);
    EXPECT_EQ(ev.where.v, c.v + 80);
    Rect r = toolbox::GetDialogItemRect(d, 1);
    EXPECT_EQ(c.h, r.left + (r.right - r.left) / 2);

    // A fresh record is needed because the first call turned the old one into a mouse press.
    ev = toolbox::EventRecord{};
    ev.what = toolbox::keyDown;
    ev.message = '.';
    hit = 0;
    FProc(d, &ev, &hit);
    EXPECT_EQ(hit, 0);  // without the command key: nothing
    // The plain period left the record a key press, so the same event can be sent again with the
    // modifier; command-period then hits item 2.
    ev.modifiers = toolbox::cmdKey;
    FProc(d, &ev, &hit);
    EXPECT_EQ(hit, 2);
}

TEST(AlertWindow, WaitsForAPressInsideThenDiscardsEventsAndRestoresThePort) {
    testsupport::EnsureToolbox();
    toolbox::WindowRef plot = toolbox::NewWindow(Rect{300, 300, 400, 400}, nullptr, true, false, 0);
    toolbox::SetPort(plot);
    toolbox::EventRecord key;
    key.what = toolbox::keyDown;
    toolbox::PostEvent(key);
    // A press on the other window is ignored; the press inside the alert ends it.
    toolbox::MouseSample s[] = {{Point{350, 350}, true, 3},
                                {Point{350, 350}, false, 2},
                                {Point{100, 200}, true, 1},
                                {Point{100, 200}, false, 1}};
    // The script has to be in place before the call, because PresentAlertWindow does not return
    // until a press falls inside the alert. The point (350, 350) lies in the plot window, (100,
    // 200) in the alert.
    toolbox::InjectMouseScript(s, 4);
    PresentAlertWindow("Duration must be positive", "Click mouse in window to return.",
                       AlertStyle::kReturn, "");
    toolbox::PortRef port;
    toolbox::GetPort(&port);
    EXPECT_EQ(port, plot);
    EXPECT_EQ(toolbox::PendingEventCount(), 0);
    toolbox::WindowRef hit = nullptr;
    EXPECT_EQ(toolbox::FindWindow(Point{100, 200}, &hit), toolbox::inDesk);  // the alert is gone
    toolbox::ClearInjectedInput();
    // The plot window is still the current port, so the port is cleared before the window is
    // disposed.
    toolbox::SetPort(nullptr);
    toolbox::DisposeWindow(plot);
}

}  // namespace
