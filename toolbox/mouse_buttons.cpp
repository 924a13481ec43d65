// The middle button: an event filter of its own beside the toolbox's, installed when
// the application object is made, so the rest of the event code stays as it is.
#include "toolbox/mouse_buttons.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include "toolbox/events.h"
#include "toolbox/internal.h"

namespace toolbox {
namespace {

bool middleDown = false;
bool injectedSet = false;
bool injectedDown = false;

class MiddleButtonFilter : public QObject {
  public:
    bool eventFilter(QObject* obj, QEvent* e) override {
        const auto type = e->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease)
            return false;
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::MiddleButton) return false;
        if (type == QEvent::MouseButtonRelease) {
            middleDown = false;
            return false;
        }
        middleDown = true;
        // Post once, at the content view (the press also travels up to its parents).
        auto* view = dynamic_cast<ContentView*>(obj);
        if (!view || !IsOurWindow(view->win) || view->win->dialog) return false;
        const QPoint g = m->globalPosition().toPoint();
        EventRecord ev;
        ev.what = kMiddleButtonEvent;
        ev.when = TickCount();
        ev.where = Point{int16_t(g.y()), int16_t(g.x())};
        ev.modifiers = ModifiersFromQt(m->modifiers());
        ev.window = view->win;
        PostEvent(ev);
        return true;
    }
};

}  // namespace

void InstallMiddleButtonFilter() { qApp->installEventFilter(new MiddleButtonFilter); }

bool MiddleButton() {
    ProcessPendingEvents();
    return injectedSet ? injectedDown : middleDown;
}

void InjectMiddleButton(bool down) {
    injectedSet = true;
    injectedDown = down;
}

void ClearInjectedMiddleButton() { injectedSet = false; }

}  // namespace toolbox

// Runs when the application object is made (ToolboxInit).
static void MiddleButtonStartup() { toolbox::InstallMiddleButtonFilter(); }
Q_COREAPP_STARTUP_FUNCTION(MiddleButtonStartup)
