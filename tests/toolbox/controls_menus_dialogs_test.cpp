// Controls (hit testing, tracking), menus from the resource file and modal dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/toolbox_env.h"
#include "tests/toolbox/fixture.h"
#include "toolbox/app.h"
#include "toolbox/controls.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/internal.h"
#include "toolbox/menus.h"
#include "toolbox/windows.h"

using namespace toolbox;

namespace {

// What GetPortPixel reads where nothing has been drawn; tests compare with it to find drawing or
// leftovers.
constexpr uint32_t kWhitePixel = 0xFFFFFFFF;

// Turns a Pascal string into a std::string: p[0] is the length and the characters follow without a
// terminating null, so "\x03Run" gives "Run".
std::string Text(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Drops the current port after each test, so that none starts with a port whose window an earlier
// test disposed of.
class ToolboxTest : public toolbox_test::CleanInputTest {
  protected:
    void TearDown() override {
        CleanInputTest::TearDown();
        SetPort(nullptr);
    }
};

// [SECTION] Controls

class ControlTest : public ToolboxTest {
  protected:
    // The base comes first because it starts the toolbox, which the window and the controls need.
    void SetUp() override {
        ToolboxTest::SetUp();
        w = NewWindow(Rect{100, 100, 400, 300}, nullptr, true, false, 0);  // 200 x 300
        calls = 0;
        lastPart = 0;
        // Rect runs top, left, bottom, right, so the bar is 16 wide and 200 high: columns 20 to
        // 35, rows 20 to 219. It starts at 50 in a range of 0 to 100.
        bar = CreateScrollBarControl(w, Rect{20, 20, 220, 36}, 50, 0, 100, 0, true, nullptr);
        button = CreatePushButtonControl(w, Rect{240, 20, 262, 140},
                                         reinterpret_cast<const unsigned char*>("\x03Run"));
        ShowControl(bar);
        ShowControl(button);
    }
    void TearDown() override {
        // The window goes first; the base then flushes the events it left in the queue and resets
        // the port.
        DisposeWindow(w);
        ToolboxTest::TearDown();
    }
    // The global point of a local one.
    Point G(int16_t h, int16_t v) { return Point{int16_t(v + 100), int16_t(h + 100)}; }
    // The first local point down the bar's centre line that hits part.
    Point Find(int16_t part) {
        // Column 28 is the middle of 20 to 36. The scan runs downwards, so the result is the top
        // row of the part; the drag tests therefore hold the thumb by its upper edge.
        for (int16_t v = 20; v < 220; ++v) {
            ControlRef c = nullptr;
            if (FindControl(Point{v, 28}, w, &c) == part && c == bar) return Point{v, 28};
        }
        // ADD_FAILURE works in a function that returns a value, where a fatal assertion would not
        // compile.
        ADD_FAILURE() << "no part " << part;
        return Point{};
    }
    // Lowers the value by one whatever the part, so the bar's value tells how often this ran: 50
    // less calls.
    static void Action(ControlRef c, int16_t part) {
        ++calls;
        lastPart = part;
        SetControlValue(c, int16_t(GetControlValue(c) - 1));
    }
    WindowRef w = nullptr;
    ControlRef bar = nullptr, button = nullptr;
    // Static because a control action is a plain function pointer with no test object to count in.
    // SetUp resets both for each test.
    static int calls;
    static int16_t lastPart;
};
int ControlTest::calls = 0;
int16_t ControlTest::lastPart = 0;

TEST_F(ControlTest, FindControlNamesEveryPartOfTheBarAndTheButton) {
    Point up = Find(kControlUpButtonPart), pageUp = Find(kControlPageUpPart),
          thumb = Find(kControlIndicatorPart), pageDown = Find(kControlPageDownPart),
          down = Find(kControlDownButtonPart);
    EXPECT_LT(up.v, pageUp.v);
    EXPECT_LT(pageUp.v, thumb.v);
    EXPECT_LT(thumb.v, pageDown.v);
    EXPECT_LT(pageDown.v, down.v);
    ControlRef c = nullptr;
    // Point takes v before h: row 250, column 60 lies within the button's rows 240 to 261 and
    // columns 20 to 139.
    EXPECT_EQ(FindControl(Point{250, 60}, w, &c), kControlButtonPart);
    EXPECT_EQ(c, button);
    // A miss must also clear c, which still holds the button from the call above.
    EXPECT_EQ(FindControl(Point{5, 5}, w, &c), kControlNoPart);
    EXPECT_EQ(c, nullptr);
    HideControl(button);
    EXPECT_EQ(FindControl(Point{250, 60}, w, &c), kControlNoPart);
    // Drawn with the style into the port: the bar is not blank.
    EXPECT_NE(GetPortPixel(w, 28, 25), 0xFFFFFFFFu);
}

TEST_F(ControlTest, HoldingAnArrowCallsTheActionAndReleaseOutsideReturnsNoPart) {
    Point up = Find(kControlUpButtonPart);
    // A sample holds a global point, the button state and the number of polls it lasts: here four
    // polls pressed, then released. The script is set before TrackControl, which polls until the
    // button is up.
    MouseSample s[] = {{G(up.h, up.v), true, 4}, {G(up.h, up.v), false, 1}};
    InjectMouseScript(s, 2);
    EXPECT_EQ(TrackControl(bar, up, Action), kControlUpButtonPart);
    // How often the action runs depends on the ticks that pass, so only the least is fixed; the
    // value must agree with the count, whatever it was.
    EXPECT_GE(calls, 1);
    EXPECT_EQ(lastPart, kControlUpButtonPart);
    EXPECT_EQ(GetControlValue(bar), 50 - calls);

    // Held long enough, the arrow repeats: here each action lets 20 ticks pass.
    calls = 0;
    MouseSample held[] = {{G(up.h, up.v), true, 5}, {G(up.h, up.v), false, 1}};
    InjectMouseScript(held, 2);
    // Advancing the tick count gets past the repeat delay without a real wait. The lambda captures
    // nothing, so it converts to the function pointer that TrackControl takes.
    TrackControl(bar, up, [](ControlRef c, int16_t part) {
        Action(c, part);
        AdvanceTickCount(20);
    });
    EXPECT_GE(calls, 4);

    // Pressed on the down arrow, dragged off the bar and released there.
    Point down = Find(kControlDownButtonPart);
    // Local column 150 is well to the right of the bar's edge at 36, so the release cancels a
    // press that began on a part.
    MouseSample off[] = {
        {G(down.h, down.v), true, 1}, {G(150, 150), true, 2}, {G(150, 150), false, 1}};
    InjectMouseScript(off, 3);
    EXPECT_EQ(TrackControl(bar, down, nullptr), kControlNoPart);
}

TEST_F(ControlTest, TheThumbFollowsADragAndItsValueIsPinnedToTheRange) {
    Point thumb = Find(kControlIndicatorPart);
    // A drag of 40 rows adds 40 * 100 / travel to the value. The bar is 200 rows high, so the gain
    // is at least 20, and it stays below 40 if the thumb can travel more than 100 rows. The limits
    // 65 and 90 leave the sizes of arrows and thumb to the style.
    MouseSample s[] = {{G(thumb.h, thumb.v), true, 1},
                       {G(thumb.h, int16_t(thumb.v + 40)), true, 2},
                       {G(thumb.h, int16_t(thumb.v + 40)), false, 1}};
    InjectMouseScript(s, 3);
    EXPECT_EQ(TrackControl(bar, thumb, nullptr), kControlIndicatorPart);
    int moved = GetControlValue(bar);
    EXPECT_GT(moved, 65);
    EXPECT_LT(moved, 90);

    // The thumb is now lower, so its old top row lies above it and would no longer grab it.
    thumb = Find(kControlIndicatorPart);
    // Row 2000 is far below the bar but still in its column: the value stops at the maximum
    // instead of the drag being cancelled.
    MouseSample far[] = {
        {G(thumb.h, thumb.v), true, 1}, {G(thumb.h, 2000), true, 1}, {G(thumb.h, 2000), false, 1}};
    InjectMouseScript(far, 3);
    TrackControl(bar, thumb, nullptr);
    EXPECT_EQ(GetControlValue(bar), 100);

    SetControlValue(bar, -5);
    EXPECT_EQ(GetControlValue(bar), 0);
    // A lowered maximum must bound the values set after it: 30 becomes 20.
    SetControlMaximum(bar, 20);
    SetControlValue(bar, 30);
    EXPECT_EQ(GetControlValue(bar), 20);
}

TEST_F(ControlTest, AMovedThumbLeavesNothingBesideTheBar) {
    // The jumps go both ways through the range, so the thumb is drawn and erased in several places
    // before the pixels are read.
    for (int16_t value : {0, 50, 100, 30}) SetControlValue(bar, value);
    // The rows reach two past either end of the bar. Its right edge 36 is exclusive, so columns 36
    // and 37 are the first ones outside and 19 is the last one before it. ASSERT stops at the
    // first stray pixel instead of reporting hundreds.
    for (int16_t v = 18; v < 222; ++v) {
        ASSERT_EQ(GetPortPixel(w, 36, v), kWhitePixel) << v;
        ASSERT_EQ(GetPortPixel(w, 37, v), kWhitePixel) << v;
        ASSERT_EQ(GetPortPixel(w, 19, v), kWhitePixel) << v;
    }
    EXPECT_NE(GetPortPixel(w, 28, 120), kWhitePixel) << "the bar itself is drawn";
}

TEST_F(ControlTest, ButtonTitlesAndHighlightAreKept) {
    unsigned char t[256];
    GetControlTitle(button, t);
    EXPECT_EQ(Text(t), "Run");
    SetControlTitle(button, reinterpret_cast<const unsigned char*>("\x04Stop"));
    GetControlTitle(button, t);
    EXPECT_EQ(Text(t), "Stop");
    // Column 80, row 251 is the middle of the button. Both samples are taken under the title Stop,
    // so only the highlight can make them differ.
    uint32_t normal = GetPortPixel(w, 80, 251);
    HiliteControl(button, kControlButtonPart);
    uint32_t pressed = GetPortPixel(w, 80, 251);
    EXPECT_NE(normal, pressed);  // shown pressed
    // 255 is not a part code here but the highlight that makes the control inactive, and hit
    // testing then passes it over.
    HiliteControl(button, 255);
    ControlRef c = nullptr;
    EXPECT_EQ(FindControl(Point{250, 60}, w, &c), kControlNoPart);  // inactive
}

TEST_F(ControlTest, TemplatesLoadFromTheResourceFileWithoutShowing) {
    ControlRef a = GetNewControl(135, w);
    ControlRef b = GetNewControl(137, w);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetNewControl(999, w), nullptr);
    ControlRef c = nullptr;
    EXPECT_EQ(FindControl(Point{0, 0}, w, &c), kControlNoPart);
}

// [SECTION] Menus

TEST_F(ToolboxTest, MenusCarryTheirItemsKeysMarksAndEnabledStates) {
    // GetMenu returns the same menu on each call, so a change outlives the test. That is why the
    // added item is deleted below and item 3 is enabled again.
    MenuRef plot = GetMenu(134);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(GetMenu(134), plot);
    // Choices are item numbers, so an item added to the resource or taken out would shift those
    // after it; the exact counts catch that.
    EXPECT_EQ(CountMenuItems(plot), 8);
    EXPECT_EQ(CountMenuItems(GetMenu(133)), 13);
    EXPECT_EQ(GetItemCmd(plot, 1), 'R');
    unsigned char t[256];
    GetMenuItemText(plot, 1, t);
    EXPECT_EQ(Text(t), "Run");
    // Inserted after item 8, the new one becomes item 9. The literal is split because D and e are
    // hex digits, which "\x09Demo" would draw into the escape.
    InsertMenuItem(plot,
                   reinterpret_cast<const unsigned char*>("\x09"
                                                          "Demo Mode"),
                   8);
    EXPECT_EQ(CountMenuItems(plot), 9);
    GetMenuItemText(plot, 9, t);
    EXPECT_EQ(Text(t), "Demo Mode");
    DeleteMenuItem(plot, 9);
    EXPECT_EQ(CountMenuItems(plot), 8);

    MenuRef action = GetMenu(132);
    CheckMenuItem(action, 2, true);
    EXPECT_TRUE(IsMenuItemChecked(action, 2));
    EXPECT_FALSE(IsMenuItemChecked(action, 3));
    DisableMenuItem(action, 3);
    EXPECT_FALSE(IsMenuItemEnabled(action, 3));
    EnableMenuItem(action, 3);
    EXPECT_TRUE(IsMenuItemEnabled(action, 3));
    EXPECT_EQ(GetMenu(999), nullptr);
}

TEST_F(ToolboxTest, ChoicesArriveAsOneQueuedEventAndLeaveMarksToTheShell) {
    for (int id = 128; id <= 134; ++id) InsertMenu(GetMenu(int16_t(id)), 0);
    DrawMenuBar();
    MenuRef action = GetMenu(132);
    CheckMenuItem(action, 1, true);
    InjectMenuChoice(132, 1);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(MaskOfKind(kMenuChoiceEvent), &e));
    // The menu number is in the upper 16 bits and the item in the lower ones: 132 and 1 make
    // 8650753.
    EXPECT_EQ(e.message, (132u << 16) | 1);
    EXPECT_FALSE(GetNextEvent(everyEvent, &e));
    EXPECT_TRUE(IsMenuItemChecked(action, 1));  // not toggled by the choice
    CheckMenuItem(action, 1, false);

    // The case of the letter does not matter, as the item's key is R. The result is packed like
    // the event message, and 0 means that no enabled item has the key.
    EXPECT_EQ(MenuKey('r'), (134 << 16) | 1);
    EXPECT_EQ(MenuKey('S'), (129 << 16) | 9);  // Save Plot Data, after the session commands
    EXPECT_EQ(MenuKey('9'), 0);
    DisableMenuItem(GetMenu(134), 1);
    EXPECT_EQ(MenuKey('r'), 0);
    InjectMenuChoice(134, 1);  // disabled: nothing
    EXPECT_FALSE(GetNextEvent(everyEvent, &e));
    // Menu 134 is shared, so Run would otherwise stay disabled for later tests.
    EnableMenuItem(GetMenu(134), 1);

    // Quit queues the quit request, not a menu choice.
    int32_t quit = MenuKey('q');
    // A zero would unpack to menu 0, item 0 below, so the test stops here.
    ASSERT_NE(quit, 0);
    InjectMenuChoice(int16_t(quit >> 16), int16_t(quit & 0xFFFF));
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, kHighLevelEvent);
    EXPECT_EQ(e.message, kQuitMessage);
    // With the quit handler installed, Quit acts at once (also during a run).
    static int quits = 0;
    SetQuitHandler([] { ++quits; });
    InjectMenuChoice(int16_t(quit >> 16), int16_t(quit & 0xFFFF));
    // Removed before the checks, so that no later quit reaches this handler.
    SetQuitHandler(nullptr);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(GetNextEvent(everyEvent, &e));

    // A window that carries the menus keeps its content where it was put.
    WindowRef plotWindow = GetNewCWindow(128);
    // Moved before the bar is drawn: if the menus took their height from the content, the origin
    // would end up below row 150.
    MoveWindow(plotWindow, 200, 150, false);
    DrawMenuBar();
    Point o = GetWindowContentOrigin(plotWindow);
    EXPECT_EQ(o.h, 200);
    EXPECT_EQ(o.v, 150);
    DisposeWindow(plotWindow);
}

TEST_F(ToolboxTest, PopUpMenusReturnTheChosenItem) {
    MenuRef m = NewMenu(200, reinterpret_cast<const unsigned char*>("\x04Plot"));
    AppendMenuItemText(m, reinterpret_cast<const unsigned char*>("\x04Zoom"));
    AppendMenuItemText(m, reinterpret_cast<const unsigned char*>("\x06"
                                                                 "Adjust"));
    // The choice is set beforehand because PopUpMenuSelect returns only with an answer. Menu 200
    // and item 2 make 13107202.
    InjectPopUpChoice(2);
    EXPECT_EQ(PopUpMenuSelect(m, Point{100, 100}), (200 << 16) | 2);
    // 0 stands for a menu closed without a choice; the whole result is then 0, without the menu
    // number.
    InjectPopUpChoice(0);
    EXPECT_EQ(PopUpMenuSelect(m, Point{100, 100}), 0);
    EventRecord e;
    EXPECT_FALSE(GetNextEvent(everyEvent, &e));  // a pop-up choice is returned, not queued
}

// [SECTION] Dialogs

TEST_F(ToolboxTest, EveryDialogHasTheItemsItsCodeRelyOnAndFitsTheScreen) {
    // What one dialog must offer: minItems is a lower bound, and the lists hold item numbers,
    // counted from 1, by the kind each must have.
    struct Expect {
        int id;
        int minItems;
        std::vector<int> edits, checks, radios, buttons;
    };
    std::vector<Expect> table = {
        {128, 9, {}, {}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {129, 1, {}, {}, {}, {1}},
        {130, 31, {7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 28, 30}, {31}, {}, {1, 2, 3}},
        {131, 12, {5, 7, 9}, {10}, {11, 12}, {1, 2, 3}},
        {132, 20, {5, 7, 9, 12, 13, 14, 15, 16, 17, 18, 19, 20}, {}, {}, {1, 2, 3}},
        {133, 83, {}, {}, {}, {1, 2, 3}},
    };
    for (int id = 250; id <= 258; ++id) table.push_back({id, 1, {}, {}, {}, {1}});
    // Index 5 is the row of dialog 133, so this line depends on the order of the table. It adds
    // the odd items 5 to 83, which are 40 edit fields.
    for (int i = 5; i <= 83; i += 2) table[5].edits.push_back(i);
    for (const Expect& x : table) {
        SCOPED_TRACE(x.id);
        DialogRef d = GetNewDialog(int16_t(x.id));
        ASSERT_NE(d, nullptr);
        EXPECT_GE(CountDITL(d), x.minItems);
        for (int i : x.edits) EXPECT_EQ(GetDialogItemKind(d, int16_t(i)), kEditTextDialogItem) << i;
        for (int i : x.checks)
            EXPECT_EQ(GetDialogItemKind(d, int16_t(i)), kCheckBoxDialogItem) << i;
        for (int i : x.radios)
            EXPECT_EQ(GetDialogItemKind(d, int16_t(i)), kRadioButtonDialogItem) << i;
        for (int i : x.buttons) EXPECT_EQ(GetDialogItemKind(d, int16_t(i)), kButtonDialogItem) << i;
        Rect port;
        GetWindowPortBounds(GetDialogWindow(d), &port);
        EXPECT_LE(port.bottom, 700);  // a 768-pixel screen less its bars
        // Items lie inside the dialog and the ones a user works never overlap.
        for (int i = 1; i <= CountDITL(d); ++i) {
            Rect a = GetDialogItemRect(d, int16_t(i));
            // User items are exempt from both checks, here as the first of a pair and below as the
            // second.
            if (GetDialogItemKind(d, int16_t(i)) == kUserDialogItem) continue;
            EXPECT_GE(a.left, 0);
            EXPECT_GE(a.top, 0);
            EXPECT_LE(a.right, port.right);
            EXPECT_LE(a.bottom, port.bottom);
            // Starting at i + 1 compares each pair once and no item with itself.
            for (int j = i + 1; j <= CountDITL(d); ++j) {
                if (GetDialogItemKind(d, int16_t(j)) == kUserDialogItem) continue;
                Rect b = GetDialogItemRect(d, int16_t(j));
                // Edges that only touch do not count: with a.right and b.left both 100, b.left <
                // a.right is false.
                bool overlap =
                    a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
                EXPECT_FALSE(overlap) << "items " << i << " and " << j;
            }
        }
        DisposeDialog(d);
    }
    EXPECT_EQ(GetNewDialog(999), nullptr);
}

TEST_F(ToolboxTest, ModalDialogReturnsClickedTypedAndKeyedItems) {
    DialogRef d = GetNewDialog(131);
    ASSERT_NE(d, nullptr);
    ShowWindow(GetDialogWindow(d));
    // Showing the dialog may queue events. They are flushed before the other window is
    // invalidated, so the update found at the end can only be that window's.
    FlushEvents(everyEvent, 0);
    // An event of another window waits for the event loop.
    WindowRef other = NewWindow(Rect{10, 10, 40, 40}, nullptr, false, false, 0);
    InvalWindow(other);

    int16_t hit = 0;
    // Input is injected ahead of each call because ModalDialog does not return until an item is
    // hit.
    InjectDialogClick(d, 3);
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 3);

    // The field is emptied first, so the text read back is exactly what was typed.
    SetDialogItemText(d, 5, reinterpret_cast<const unsigned char*>("\x00"));
    InjectDialogTyping(d, 5, "12");
    // Each typed character is a hit of its own, so "12" takes two calls, both returning item 5.
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 5);
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 5);
    unsigned char t[256];
    GetDialogItemText(d, 5, t);
    EXPECT_EQ(Text(t), "12");

    // A click on a box is a hit; the box does not change by itself.
    InjectDialogClick(d, 10);
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 10);
    EXPECT_EQ(GetDialogItemValue(d, 10), 0);
    InjectDialogClick(d, 4);  // static text: no hit
    // 13 is the Return key, which stands for item 1; 27 below is Escape, which stands for item 2.
    InjectDialogKey(d, 13);
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 1);
    InjectDialogKey(d, 27);
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 2);

    // The window manager's close button cancels.
    GetDialogWindow(d)->frame->close();
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 2);

    EventRecord e;
    // ModalDialog has run seven times by now and must have left this update in the queue.
    ASSERT_TRUE(GetNextEvent(updateMask, &e));
    EXPECT_EQ(e.window, other);
    DisposeDialog(d);
    DisposeWindow(other);
}

TEST_F(ToolboxTest, ItemTextsAndValuesAndSelection) {
    DialogRef d = GetNewDialog(130);
    ASSERT_NE(d, nullptr);
    std::string longText(300, 'x');
    unsigned char p[256];
    // 255 is the most a length byte can hold, and with it the text fills all 256 bytes of the
    // buffer.
    p[0] = 255;
    std::memset(p + 1, 'x', 255);
    SetDialogItemText(d, 15, p);
    unsigned char t[256];
    GetDialogItemText(d, 15, t);
    EXPECT_EQ(t[0], 255);
    InjectDialogTyping(d, 15, "y");  // the field is full: nothing more goes in
    GetDialogItemText(d, 15, t);
    EXPECT_EQ(t[0], 255);
    // A check box keeps a value other than 0 and 1 as it was set.
    SetDialogItemValue(d, 31, 2);
    EXPECT_EQ(GetDialogItemValue(d, 31), 2);
    // With all of "12345" selected, typing 9 must leave "9"; without the selection the digit would
    // be added to the old text.
    SetDialogItemText(d, 7,
                      reinterpret_cast<const unsigned char*>("\x05"
                                                             "12345"));
    SelectDialogItemText(d, 7, 0, 32767);  // clipped to the text
    InjectDialogTyping(d, 7, "9");         // replaces the selection
    GetDialogItemText(d, 7, t);
    EXPECT_EQ(Text(t), "9");
    DisposeDialog(d);
}

}  // namespace
