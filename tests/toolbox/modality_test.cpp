// Alerts above modal dialogs and sheets, and who keeps the keyboard while one is up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

#include "tests/support/toolbox_env.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/internal.h"
#include "toolbox/windows.h"

using namespace toolbox;

namespace {

const Rect kAlertBounds{60, 152, 132, 426};

class ModalityTest : public testing::Test {
  protected:
    void SetUp() override {
        testsupport::EnsureToolbox();
        FlushEvents(everyEvent, 0);
    }
    void TearDown() override {
        if (alert) DisposeWindow(alert);
        if (dialog) DisposeDialog(dialog);
        if (plot) DisposeWindow(plot);
        ProcessPendingEvents();
        FlushEvents(everyEvent, 0);
    }
    void OpenDialog() {
        dialog = GetNewDialog(131, nullptr);
        ASSERT_NE(dialog, nullptr);
        SelectWindow(GetDialogWindow(dialog));
        ProcessPendingEvents();
    }
    DialogRef dialog = nullptr;
    WindowRef alert = nullptr;
    WindowRef plot = nullptr;
};

TEST_F(ModalityTest, AnAlertOverAnApplicationModalDialogIsTheNewestModalWindow) {
    OpenDialog();
    QWidget* dialogFrame = GetDialogWindow(dialog)->frame;
    ASSERT_EQ(QApplication::activeModalWidget(), dialogFrame);

    alert = NewAlertWindow(kAlertBounds);
    ProcessPendingEvents();
    // Qt blocks a window only for modal windows newer than it: the alert takes its presses,
    // the dialog below waits.
    EXPECT_EQ(QApplication::activeModalWidget(), alert->frame);
    EXPECT_EQ(ModalBlocking(alert), nullptr);
    EXPECT_EQ(ModalBlocking(GetDialogWindow(dialog)), alert->frame);
    EXPECT_EQ(alert->frame->parentWidget(), dialogFrame);  // kept above the dialog

    // It looks like an alert: a title naming the program, no minimise or maximise.
    const Qt::WindowFlags f = alert->frame->windowFlags();
    EXPECT_TRUE(f & Qt::WindowTitleHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(alert->frame->windowTitle().isEmpty());
    EXPECT_EQ(alert->frame->windowTitle(), QGuiApplication::applicationDisplayName());
    Point origin = GetWindowContentOrigin(alert);
    EXPECT_EQ(origin.h, 152);
    EXPECT_EQ(origin.v, 60);
    EXPECT_EQ(alert->width, 274);
    EXPECT_EQ(alert->height, 72);

    DisposeWindow(alert);
    alert = nullptr;
    ProcessPendingEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), dialogFrame);  // the dialog's loop goes on
}

TEST_F(ModalityTest, AWindowModalSheetBlocksOnlyItsOwnWindow) {
    plot = NewWindow(Rect{300, 300, 400, 400}, nullptr, true, true, 0);
    WindowRef other = NewWindow(Rect{300, 500, 400, 600}, nullptr, true, true, 0);
    auto* sheet = new QDialog(plot->frame);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    ProcessPendingEvents();
    EXPECT_EQ(ModalBlocking(plot), sheet);
    EXPECT_EQ(ModalBlocking(other), nullptr);

    // An alert raised meanwhile (from another window's command) is above the sheet too.
    alert = NewAlertWindow(kAlertBounds);
    ProcessPendingEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), alert->frame);
    EXPECT_EQ(ModalBlocking(alert), nullptr);
    DisposeWindow(alert);
    alert = nullptr;
    delete sheet;
    DisposeWindow(other);
}

TEST_F(ModalityTest, SelectingABlockedWindowLeavesTheKeyboardWithTheDialog) {
    plot = NewWindow(Rect{300, 300, 400, 400}, nullptr, true, true, 0);
    ProcessPendingEvents();
    OpenDialog();
    QWidget* dialogFrame = GetDialogWindow(dialog)->frame;
    ASSERT_TRUE(dialogFrame->isActiveWindow());
    // What the event loop does on an activate event: select the front window again.
    SelectWindow(plot);
    ProcessPendingEvents();
    EXPECT_TRUE(dialogFrame->isActiveWindow());
    EXPECT_FALSE(plot->frame->isActiveWindow());
    EXPECT_EQ(FrontWindow(), plot);  // the window list still follows the selection
}

TEST_F(ModalityTest, KeysTypedToTheAlertArriveAsItsOwnEvents) {
    OpenDialog();
    alert = NewAlertWindow(kAlertBounds);
    ProcessPendingEvents();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(alert->view, &press);
    EventRecord ev;
    EXPECT_FALSE(TakeWindowEvent(GetDialogWindow(dialog), keyDownMask, &ev));
    ASSERT_TRUE(TakeWindowEvent(alert, keyDownMask, &ev));
    EXPECT_EQ(ev.message & 0xFF, 27u);
    EXPECT_FALSE(TakeWindowEvent(alert, keyDownMask, &ev));  // taken once
}

}  // namespace
