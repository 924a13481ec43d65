// Menus over QMenu/QAction; one QMenu per menu, shared by every window's QMenuBar.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "toolbox/app.h"
#include "toolbox/events.h"
#include "toolbox/internal.h"
#include "toolbox/menus.h"
#include "toolbox/windows.h"

namespace toolbox {

// Wraps Qt menus in numbered records and turns a chosen item into a menu number and an item
// number. A menu is built from a resource or directly, remembered for searches, and placed in an
// ordered list from which the windows' menu bars are filled; these bars share the same QMenu
// objects, so a change to an item shows in them together. Changing the list does not touch bars
// already filled: DrawMenuBar or FitMenuBar must follow. A triggered item posts an event or a quit
// request, except while a pop-up runs, when PopUpMenuSelect returns the choice itself.
struct Menu {
    int16_t id = 0;
    QMenu* qmenu = nullptr;
};

namespace {

// Filled by GetMenu only, so a menu from NewMenu is not found here by GetMenu or InjectMenuChoice.
std::map<int16_t, Menu*> loaded;
// The menu bar's order from left to right, without duplicates.
std::vector<Menu*> bar;
// True while PopUpMenuSelect runs a menu; the trigger handler then posts nothing, because the
// choice is returned to the caller.
bool inPopUp = false;
// Valid for one call: the next PopUpMenuSelect with a menu clears it and uses the two numbers
// below.
bool popUpInjected = false;
int16_t popUpItem = 0;
int16_t popUpMenu = 0;
std::vector<Menu*> made;  // every menu, from the resource file or NewMenu

// Turns a 1-based number into an action. In a menu of three items, 3 gives acts[2], while 0, 4 and
// negative numbers give null, which the callers treat as "no such item".
QAction* ItemAction(MenuRef m, int16_t item) {
    if (!m || item < 1) return nullptr;
    const auto acts = m->qmenu->actions();
    return item <= acts.size() ? acts[item - 1] : nullptr;
}

int16_t ItemOf(MenuRef m, QAction* a) {
    int i = int(m->qmenu->actions().indexOf(a));
    return int16_t(i < 0 ? 0 : i + 1);
}

// The item of a menu made earlier that a key sequence already chooses, or null. A key
// bound twice would make Qt's shortcut ambiguous, and then neither item would answer it:
// the first binding is kept.
QAction* BoundTo(const QKeySequence& keys) {
    // An item still being built is not yet among its menu's actions, so it cannot clash with
    // itself.
    for (Menu* m : made)
        for (QAction* a : m->qmenu->actions())
            if (a->shortcuts().contains(keys)) return a;
    return nullptr;
}

bool FreeKey(const QKeySequence& keys, const QString& text) {
    const QAction* first = BoundTo(keys);
    if (!first) return true;
    std::fprintf(stderr,
                 "piriform: the resource file binds %s to \"%s\" and to \"%s\"; the first "
                 "keeps it\n",
                 keys.toString(QKeySequence::PortableText).toUtf8().constData(),
                 first->text().toUtf8().constData(), text.toUtf8().constData());
    return false;
}

// The action belongs to the menu's QMenu but is not yet one of its items; the caller adds it where
// it should stand.
QAction* MakeItem(Menu* m, const QString& text, char key, bool quit) {
    QAction* a;
    // A separator returns before the trigger handler is connected, so it can never post a choice.
    if (text == "-" || text == "(-") {
        a = new QAction(m->qmenu);
        a->setSeparator(true);
        return a;
    }
    a = new QAction(text, m->qmenu);
    a->setData(false);  // the check mark the shell set
    // Upper case makes "s" and "S" the same Ctrl+S. With key 0 the sequence is built but never
    // used.
    const QKeySequence keys(
        QKeyCombination(Qt::ControlModifier, Qt::Key(QChar(key).toUpper().unicode())));
    if (key && FreeKey(keys, text)) {
        a->setShortcut(keys);
        // Set only when the key was free, so GetItemCmd and MenuKey do not report a key that
        // another item kept.
        a->setProperty("tbKey", int(QChar(key).toUpper().unicode()));
    }
    a->setProperty("tbQuit", quit);
    // The action is also the connection's context, so deleting the item ends the connection.
    QObject::connect(a, &QAction::triggered, a, [m, a] {
        // A checkable action toggles itself; the mark is the shell's to set.
        if (a->isCheckable()) a->setChecked(a->data().toBool());
        // This comes after the mark is restored, so a checkable item in a pop-up keeps the shell's
        // mark too.
        if (inPopUp) return;
        if (a->property("tbQuit").toBool()) {
            PostQuitRequest();
            return;
        }
        EventRecord ev;
        ev.what = kMenuChoiceEvent;
        // The item number is worked out at the moment of choice, so it is right after insertions
        // and deletions. Menu 128, item 3 gives 0x00800003. The uint16_t casts keep a negative
        // number's sign bits out of the other half.
        ev.message = (uint32_t(uint16_t(m->id)) << 16) | uint16_t(ItemOf(m, a));
        ev.when = TickCount();
        ev.window = FrontWindow();
        PostEvent(ev);
    });
    return a;
}

Menu* Make(int16_t id, const QString& title) {
    auto* m = new Menu;
    m->id = id;
    m->qmenu = new QMenu(title);
    made.push_back(m);
    return m;
}

// The menu that holds an action as one of its items.
Menu* MenuOfAction(QAction* a) {
    for (Menu* m : made)
        if (m->qmenu->actions().contains(a)) return m;
    return nullptr;
}

}  // namespace

MenuRef GetMenu(int16_t id) {
    auto it = loaded.find(id);
    if (it != loaded.end()) return it->second;
    const std::optional<ResourceValue> r = FindResource("MENU", id);
    // Widgets need the application object. A failure is not remembered, so a later call looks
    // again.
    if (!r || !qApp) return nullptr;
    Menu* m = Make(id, r->value("title").toString());
    for (const ResourceValue& o : r->value("items").elements()) {
        QString key = o.value("key").toString();
        QAction* a = MakeItem(m, o.value("text").toString(),
                              key.isEmpty() ? 0 : key.at(0).toLatin1(), o.value("quit").toBool());
        if (o.contains("enabled")) a->setEnabled(o.value("enabled").toBool());
        // A desktop key besides the command key (F1 for help), in Qt's portable key names.
        if (o.contains("shortcut")) {
            const QKeySequence more(o.value("shortcut").toString(), QKeySequence::PortableText);
            if (FreeKey(more, a->text())) {
                // setShortcuts replaces the whole list, so the command key set by MakeItem has to
                // be carried over.
                QList<QKeySequence> keys = a->shortcuts();
                keys.append(more);
                a->setShortcuts(keys);
            }
        }
        // Added last, so the key checks above compare the item with earlier ones only.
        m->qmenu->addAction(a);
    }
    loaded[id] = m;
    return m;
}

// Makes a new menu at each call, even for a number already in use.
MenuRef NewMenu(int16_t id, const unsigned char* title) {
    if (!qApp) return nullptr;
    return Make(id, FromCounted(title));
}

void InsertMenu(MenuRef m, int16_t beforeId) {
    // A menu already in the bar stays where it is; inserting it again does not move it.
    if (!m || std::find(bar.begin(), bar.end(), m) != bar.end()) return;
    // With beforeId 0, or a number not in the bar, the search ends at bar.end() and the menu is
    // appended.
    auto at = std::find_if(bar.begin(), bar.end(),
                           [&](Menu* b) { return beforeId && b->id == beforeId; });
    bar.insert(at, m);
}

// Callers share one QMenu. Clearing it does not destroy the menus listed in it, since each title
// action belongs to its own QMenu.
QMenu* MenuOfMenus() {
    static QMenu* menus = nullptr;
    if (!menus) menus = new QMenu(QStringLiteral("Menu"));
    // Rebuilt from the bar's menus each time, so it follows InsertMenu.
    menus->clear();
    for (Menu* m : bar) menus->addMenu(m->qmenu);
    return menus;
}

namespace {

// Three bars, the common sign of a menu of menus.
QIcon MenuButtonIcon() {
    QPixmap pm(32, 32);
    // At ratio 2 the 32-pixel map is drawn in 16 by 16 units. The bars below start at 3.5, 7.5 and
    // 11.5, and the last ends at 13.3.
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    for (int i = 0; i < 3; ++i) p.drawRect(QRectF(3, 3.5 + 4 * i, 10, 1.8));
    return QIcon(pm);
}

void FillBar(Window* w, bool compact) {
    w->compactBar = compact;
    w->menuBar->clear();
    if (compact) {
        w->menuBar->addMenu(MenuOfMenus());
    } else {
        for (Menu* m : bar) w->menuBar->addMenu(m->qmenu);
    }
}

// The width the full bar needs (all menus side by side).
int FullBarWidth(Window* w) {
    // The hint is only meaningful with all titles in place, so a compact bar is refilled and stays
    // full afterwards; the caller must make it compact again if needed.
    if (w->compactBar) FillBar(w, false);
    return w->menuBar->sizeHint().width();
}

}  // namespace

QToolButton* MakeMenuButton(QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(MenuButtonIcon());
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(QStringLiteral("Menus"));
    b->setPopupMode(QToolButton::InstantPopup);
    b->setStyleSheet(
        QStringLiteral("QToolButton { padding: 0px; border: none; }"
                       "QToolButton::menu-indicator { image: none; width: 0px; }"));
    b->setFixedSize(18, 16);
    return b;
}

void FitMenuBar(Window* w) {
    if (!w->menuBar || bar.empty()) return;
    // FullBarWidth may reset compactBar, so it has to run before the comparison below. A full
    // width of 420 in a frame of 300 gives a compact bar.
    const bool compact = FullBarWidth(w) > w->frame->width();
    if (compact != w->compactBar || compact) FillBar(w, compact);
}

void AttachMenuBar(Window* w) {
    if (w->menuButton) {
        w->menuButton->setMenu(MenuOfMenus());
        // Key equivalents of the menus work in this window too.
        w->frame->addAction(MenuOfMenus()->menuAction());
        return;
    }
    if (!w->menuBar) return;
    // Read before the bar is filled, so that the content can be put back at this place.
    QRect content = ContentGlobalRect(w);
    FillBar(w, false);
    if (w->menuBar->sizeHint().width() > w->width) FillBar(w, true);
    // The content keeps its place and size; the frame grows by the bar.
    int mb = w->frame->menuBarHeight();
    if (w->growable)
        w->frame->setMinimumSize(w->minWidth, w->minHeight + mb);
    else
        w->frame->setFixedSize(w->width, w->height + mb);
    // With the content's top at 100 and a bar 22 high, the frame starts at 78 and is 22 taller
    // than the content.
    w->frame->setGeometry(QRect(content.left(), content.top() - mb, w->width, w->height + mb));
    w->frame->layoutChildren();
}

void DrawMenuBar() {
    for (Window* w : WindowList()) AttachMenuBar(w);
}

void HiliteMenu(int16_t) {}

void InsertMenuItem(MenuRef m, const unsigned char* text, int16_t afterItem) {
    if (!m) return;
    QAction* a = MakeItem(m, FromCounted(text), 0, false);
    // Inserting after item 2 means before item 3. A negative afterItem counts as 0, and one past
    // the end finds no action, so the new item goes last.
    QAction* before = ItemAction(m, int16_t(std::max<int>(afterItem, 0) + 1));
    m->qmenu->insertAction(before, a);  // nullptr: at the end
}

void AppendMenuItemText(MenuRef m, const unsigned char* text) {
    if (m) m->qmenu->addAction(MakeItem(m, FromCounted(text), 0, false));
}

void DeleteMenuItem(MenuRef m, int16_t item) {
    if (QAction* a = ItemAction(m, item)) {
        // The items after it move down by one number.
        m->qmenu->removeAction(a);
        delete a;
    }
}

int16_t CountMenuItems(MenuRef m) { return m ? int16_t(m->qmenu->actions().size()) : 0; }

void GetMenuItemText(MenuRef m, int16_t item, unsigned char* text) {
    QAction* a = ItemAction(m, item);
    ToCounted(a && !a->isSeparator() ? a->text() : QString(), text);
}

void SetMenuItemText(MenuRef m, int16_t item, const unsigned char* text) {
    if (QAction* a = ItemAction(m, item)) a->setText(FromCounted(text));
}

void EnableMenuItem(MenuRef m, int16_t item) {
    if (m && item == 0)
        m->qmenu->menuAction()->setEnabled(true);
    else if (QAction* a = ItemAction(m, item))
        a->setEnabled(true);
}

void DisableMenuItem(MenuRef m, int16_t item) {
    if (m && item == 0)
        m->qmenu->menuAction()->setEnabled(false);
    else if (QAction* a = ItemAction(m, item))
        a->setEnabled(false);
}

bool IsMenuItemEnabled(MenuRef m, int16_t item) {
    if (m && item == 0) return m->qmenu->menuAction()->isEnabled();
    QAction* a = ItemAction(m, item);
    return a && a->isEnabled();
}

void CheckMenuItem(MenuRef m, int16_t item, bool checked) {
    QAction* a = ItemAction(m, item);
    if (!a || a->isSeparator()) return;
    // The trigger handler restores the mark from this value after Qt has toggled the item.
    a->setData(checked);
    a->setCheckable(true);
    a->setChecked(checked);
}

bool IsMenuItemChecked(MenuRef m, int16_t item) {
    QAction* a = ItemAction(m, item);
    return a && a->isCheckable() && a->isChecked();
}

char GetItemCmd(MenuRef m, int16_t item) {
    QAction* a = ItemAction(m, item);
    return a ? char(a->property("tbKey").toInt()) : '\0';
}

int32_t MenuKey(char c) {
    // Items without a key read as 0 in the comparison below, so a zero character would match one
    // of them.
    if (!c) return 0;
    int key = QChar(c).toUpper().unicode();
    for (Menu* m : bar) {
        if (!m->qmenu->menuAction()->isEnabled()) continue;
        const auto acts = m->qmenu->actions();
        for (int i = 0; i < acts.size(); ++i) {
            // A disabled match does not end the search; a later enabled item may answer. Item 2 of
            // menu 130 gives 0x00820002.
            if (acts[i]->property("tbKey").toInt() == key && acts[i]->isEnabled())
                return (int32_t(m->id) << 16) | (i + 1);
        }
    }
    return 0;
}

int32_t MenuSelect(Point) { return 0; }

void SetItemSubmenu(MenuRef m, int16_t item, MenuRef sub) {
    QAction* a = ItemAction(m, item);
    if (a && sub) a->setMenu(sub->qmenu);
}

int32_t PopUpMenuSelect(MenuRef m, Point global) {
    if (!m) return 0;
    if (popUpInjected) {
        popUpInjected = false;
        Menu* from = m;
        if (popUpMenu && popUpMenu != m->id) {
            // Another menu number must name a direct submenu of m. If none matches, the null menu
            // leads to a result of 0, as for a cancelled pop-up.
            from = nullptr;
            for (QAction* a : m->qmenu->actions()) {
                if (!a->menu()) continue;
                for (Menu* s : made)
                    if (s->qmenu == a->menu() && s->id == popUpMenu) from = s;
            }
        }
        QAction* a = ItemAction(from, popUpItem);
        // Refuses what a user could not choose either: disabled items, separators and items that
        // only open a submenu.
        if (!a || !a->isEnabled() || a->isSeparator() || a->menu()) return 0;
        return (int32_t(from->id) << 16) | popUpItem;
    }
    // exec runs its own event loop and the item's trigger fires inside it, so the flag must be set
    // around the whole call.
    inPopUp = true;
    QAction* a = m->qmenu->exec(QPoint(global.h, global.v));
    inPopUp = false;
    if (!a) return 0;
    Menu* from = MenuOfAction(a);  // the menu or one of its submenus
    if (!from) return 0;
    return (int32_t(from->id) << 16) | ItemOf(from, a);
}

void InjectMenuChoice(int16_t menuId, int16_t item) {
    auto it = loaded.find(menuId);
    if (it == loaded.end()) return;
    if (!it->second->qmenu->menuAction()->isEnabled()) return;
    QAction* a = ItemAction(it->second, item);
    // trigger runs the same handler as a real choice, so the event or quit request is queued in
    // the usual way.
    if (a && a->isEnabled() && !a->isSeparator()) a->trigger();
}

void InjectPopUpChoice(int16_t item, int16_t menuId) {
    popUpInjected = true;
    popUpItem = item;
    popUpMenu = menuId;
}

}  // namespace toolbox
