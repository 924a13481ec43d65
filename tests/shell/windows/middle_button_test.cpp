// The middle button reaches the shell: its press as an event of its own, its state
// through MiddleButton. Sends real Qt mouse events to a window's content.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "fixture.h"
#include "toolbox/events.h"
#include "toolbox/internal.h"
#include "toolbox/windows.h"

namespace shell::testing {
namespace {

using MiddleButtonTest = PlotWindowTest;

void Send(toolbox::WindowRef w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* view = w->view;
    const QPointF local(120, 80);
    QMouseEvent e(type, local, view->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

TEST_F(MiddleButtonTest, APressIsPostedOnceAndTheStateFollowsTheButton) {
    toolbox::ClearInjectedMiddleButton();
    Send(window, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_TRUE(toolbox::MiddleButton());
    toolbox::EventRecord e;
    int presses = 0;
    for (toolbox::EventRecord any; toolbox::GetNextEvent(toolbox::everyEvent, &any);)
        if (any.what == toolbox::kMiddleButtonEvent) e = any, ++presses;
    EXPECT_EQ(presses, 1) << "one event, not one per parent widget";
    EXPECT_EQ(e.window, window);
    toolbox::SetPortWindowPort(window);
    toolbox::Point local = e.where;
    toolbox::GlobalToLocal(&local);
    EXPECT_EQ(local.h, 120);
    EXPECT_EQ(local.v, 80);

    Send(window, QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton);
    EXPECT_FALSE(toolbox::MiddleButton());
    // The left button is none of its business.
    Send(window, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(toolbox::MiddleButton());
    Send(window, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

}  // namespace
}  // namespace shell::testing
