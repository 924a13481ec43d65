// Modal dialogs: Qt widgets at the item rectangles of the resource, hits in a queue.
//
// Index:
//   [SECTION] Item widgets and the dialog record
//   [SECTION] Items, hits and the standard event handling
//   [SECTION] Making and disposing of dialogs
//   [SECTION] Item kinds, rectangles, texts and values
//   [SECTION] The modal loop
//   [SECTION] Test support: injected input, idle hook, snapshots
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>

#include <algorithm>
#include <deque>
#include <vector>

#include "toolbox/dialogs.h"
#include "toolbox/internal.h"
#include "toolbox/windows.h"

namespace toolbox {

// [SECTION] Item widgets and the dialog record

namespace {
// Boxes that report a click without changing: the caller sets the value.
class HitCheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    // Qt calls this on a click before it emits clicked. Doing nothing leaves the mark as it was
    // until SetDialogItemValue changes it.
    void nextCheckState() override {}
};
class HitRadioButton : public QRadioButton {
  public:
    using QRadioButton::QRadioButton;

  protected:
    void nextCheckState() override {}
};
}  // namespace

// One item of a dialog. widget stays null for user items, which have only a rectangle and a value.
// value is what the caller last set, not something read back from the widget.
struct DialogItem {
    int16_t kind = kUserDialogItem;
    Rect rect;
    QWidget* widget = nullptr;
    int16_t value = 0;
};

// State of one open dialog. Widget signals, DialogKey and DialogCloseRequested append item numbers
// to hits, and ModalDialog hands them out one per call. A cancelItem of 0 means there is none.
struct Dialog {
    Window* window = nullptr;
    std::vector<DialogItem> items;  // items[0] is item 1
    std::deque<int16_t> hits;
    int16_t defaultItem = 1;
    int16_t cancelItem = 0;
    int16_t selectedItem = 0;  // the item SelectDialogItemText was last asked to select
};

// [SECTION] Items, hits and the standard event handling

namespace {

// The list of live dialogs, against which Valid checks references; ModalDialog picks from its
// newest end.
std::vector<Dialog*> dialogs;  // oldest first
ModalIdleHook modalIdleHook = nullptr;

// Compares the pointer without following it, so a reference to a disposed dialog is simply not
// found.
bool Valid(DialogRef d) {
    return d && std::find(dialogs.begin(), dialogs.end(), d) != dialogs.end();
}

// Turns a 1-based item number into its record: 1 is items[0], while 0, negative or too large
// numbers give nullptr. The pointer stays good because items grows only while GetNewDialog builds
// the dialog.
DialogItem* Item(DialogRef d, int16_t item) {
    if (!Valid(d) || item < 1 || item > int(d->items.size())) return nullptr;
    return &d->items[size_t(item - 1)];
}

// Drops numbers that match no item, so ModalDialog does not return them from the queue.
void Hit(Dialog* d, int16_t item) {
    if (item >= 1 && item <= int(d->items.size())) d->hits.push_back(item);
}

// Shared by all dialogs and read while static texts are created, so ParamText has to be called
// before GetNewDialog; dialogs already open do not change.
QString paramTexts[4];

// A static text with ^0..^3 replaced; a rich text gets the parameters escaped.
QString WithParams(QString text) {
    // Judged once on the template's text, before any parameter is put in. In rich text a parameter
    // such as "a<b" would otherwise be read as markup.
    const bool rich = Qt::mightBeRichText(text);
    for (int i = 0; i < 4; ++i) {
        const QString key = QStringLiteral("^") + QChar(u'0' + i);
        if (text.contains(key))
            text.replace(key, rich ? paramTexts[i].toHtmlEscaped() : paramTexts[i]);
    }
    return text;
}

int16_t KindOf(const QString& k) {
    if (k == "button") return kButtonDialogItem;
    if (k == "checkBox") return kCheckBoxDialogItem;
    if (k == "radio") return kRadioButtonDialogItem;
    if (k == "staticText") return kStaticTextDialogItem;
    if (k == "editText") return kEditTextDialogItem;
    // An unknown kind becomes a user item, which gets no widget.
    return kUserDialogItem;
}

// This QRect constructor takes a width and height, so no pixel is subtracted from right and
// bottom.
QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Where rectangles overlap, the lowest item number wins; 0 means no item.
int16_t ItemAt(Dialog* d, QPoint local) {
    for (size_t i = 0; i < d->items.size(); ++i)
        if (ToQRect(d->items[i].rect).contains(local)) return int16_t(i + 1);
    return 0;
}

bool Enabled(const DialogItem* it) { return !it->widget || it->widget->isEnabled(); }

// Copies the stored value to the widget: for a check box 0 is off, 1 on and anything else mixed;
// for a radio button anything but 0 is on. Other kinds only keep the number.
void ShowValue(DialogItem* it) {
    if (auto* c = dynamic_cast<QCheckBox*>(it->widget)) {
        c->setCheckState(it->value == 0   ? Qt::Unchecked
                         : it->value == 1 ? Qt::Checked
                                          : Qt::PartiallyChecked);
    } else if (auto* r = dynamic_cast<QRadioButton*>(it->widget)) {
        r->setChecked(it->value != 0);
    }
}

// The standard handling of one queued event; true when it hit an item.
bool Standard(Dialog* d, const EventRecord& ev, int16_t* itemHit) {
    // A press is matched against the item rectangles rather than the widgets, after its global
    // position is made relative to the dialog's content.
    if (ev.what == mouseDown) {
        QPoint local = QPoint(ev.where.h, ev.where.v) - ContentGlobalRect(d->window).topLeft();
        int16_t item = ItemAt(d, local);
        DialogItem* it = Item(d, item);
        // Item also returns nullptr for the 0 that ItemAt gives for a press between items.
        if (!it || !Enabled(it)) return false;
        if (it->kind == kEditTextDialogItem) {
            // A press in an edit field only moves the focus there; the field is reported once its
            // text changes.
            it->widget->setFocus();
            return false;
        }
        if (it->kind == kStaticTextDialogItem || it->kind == kUserDialogItem) return false;
        *itemHit = item;
        return true;
    }
    if (ev.what == keyDown || ev.what == autoKey) {
        // The character is the low byte of the message. 13 and 3 stand for Return and Enter, 27
        // for Escape and 8 for backspace, matching the calls here and in InjectDialogKey.
        char c = char(ev.message & 0xFF);
        if (c == 13 || c == 3) {
            if (DialogItem* it = Item(d, d->defaultItem); it && Enabled(it)) {
                *itemHit = d->defaultItem;
                return true;
            }
            // With the default item disabled, Return does nothing and is not passed on to an edit
            // field.
            return false;
        }
        if (c == 27 || (c == '.' && (ev.modifiers & cmdKey))) {
            if (d->cancelItem && Item(d, d->cancelItem)) {
                *itemHit = d->cancelItem;
                return true;
            }
            return false;
        }
        // Other keys go to the edit field that has the focus.
        for (size_t i = 0; i < d->items.size(); ++i) {
            auto* e = dynamic_cast<QLineEdit*>(d->items[i].widget);
            if (!e || !e->hasFocus()) continue;
            // The cast to uint8_t matters where char is signed: 0xE9 would be -23 and fail the
            // test for 32, but as 233 it is inserted. Other control characters are ignored.
            if (c == 8)
                e->backspace();
            else if (uint8_t(c) >= 32)
                e->insert(QString(QChar::fromLatin1(c)));
            else
                return false;
            *itemHit = int16_t(i + 1);
            return true;
        }
    }
    return false;
}

}  // namespace

// Handles keys that arrive as Qt events, where Standard handles those from the event queue. It
// only queues a hit, which ModalDialog picks up on its next pass. Returning true means the key is
// used up.
bool DialogKey(Dialog* d, QKeyEvent* k) {
    if (k->type() != QEvent::KeyPress) return false;
    int key = k->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (DialogItem* it = Item(d, d->defaultItem); it && Enabled(it)) Hit(d, d->defaultItem);
        // The key is used up even when the default item is disabled or missing.
        return true;
    }
    if (key == Qt::Key_Escape ||
        (key == Qt::Key_Period && (k->modifiers() & Qt::ControlModifier))) {
        if (d->cancelItem) Hit(d, d->cancelItem);
        return true;
    }
    return false;
}

// The close box answers like the cancel item, or like item 1 if there is none. The dialog stays
// open until the caller disposes of it.
void DialogCloseRequested(Dialog* d) { Hit(d, d->cancelItem ? d->cancelItem : 1); }

// [SECTION] Making and disposing of dialogs

std::string DialogTemplateProblem(int16_t id, int buttons) {
    // Returns the first problem found as text, or an empty string for a usable template. The first
    // `buttons` items must be enabled buttons inside the dialog, since they are the way out of it.
    const std::string name = "DLOG " + std::to_string(id);
    const std::optional<ResourceValue> r = FindResource("DLOG", id);
    if (!r) return name + " is missing";
    const ResourceValue items = r->value("items");
    const int width = r->value("width").toInt(0), height = r->value("height").toInt(0);
    if (items.isEmpty()) return name + " has no items";
    if (width <= 0 || height <= 0) return name + " has no size";
    // Item numbers are fixed by the code that uses them; a list out of order is broken.
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].value("n").toInt(-1) != int(i + 1))
            return name + ": item " + std::to_string(i + 1) + " is out of order";
    for (int n = 1; n <= buttons; ++n) {
        const std::string item = name + ": item " + std::to_string(n);
        if (n > items.size()) return item + " is missing, so the dialog could not be closed";
        const ResourceValue o = items[n - 1];
        const ResourceValue b = o.value("rect");
        // A rectangle without four numbers turns into -1 values, which the bounds test below
        // rejects.
        const int top = b.size() == 4 ? b[0].toInt(-1) : -1,
                  left = b.size() == 4 ? b[1].toInt(-1) : -1;
        const int bottom = b.size() == 4 ? b[2].toInt(-1) : -1,
                  right = b.size() == 4 ? b[3].toInt(-1) : -1;
        if (KindOf(o.value("kind").toString()) != kButtonDialogItem ||
            !o.value("enabled").toBool(true))
            return item + " is not an enabled button, so the dialog could not be closed";
        // Right and bottom are exclusive, so they may equal the size: in a dialog 300 wide a right
        // edge of 300 passes and 301 does not.
        if (top < 0 || left < 0 || bottom > height || right > width || top >= bottom ||
            left >= right)
            return item + " does not lie inside the dialog, so the dialog could not be closed";
    }
    return "";
}

DialogRef GetNewDialog(int16_t id, WindowRef) {
    const std::optional<ResourceValue> r = FindResource("DLOG", id);
    // All checks come before anything is allocated, so returning nullptr leaves nothing to free.
    if (!r || !qApp || !DialogTemplateProblem(id).empty()) return nullptr;
    const ResourceValue items = r->value("items");
    int width = r->value("width").toInt(0), height = r->value("height").toInt(0);
    auto* d = new Dialog;
    Window* w = MakeWindow(r->value("title").toString(), width, height, false, false, true);
    // A dialog goes with the window it was opened from: the window manager keeps it above
    // that one, gives it a dialog's frame and, mostly, no minimise button.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    if (!owner)
        if (Window* front = FrontWindow()) owner = front->frame;
    // The Qt::Dialog flag keeps the frame a window of its own; a plain setParent would embed it in
    // the owner.
    if (owner) w->frame->setParent(owner, Qt::Dialog);
    // Qt applies a change of modality when a window is next shown, so it is set while the dialog
    // is being built.
    w->frame->setWindowModality(Qt::ApplicationModal);
    w->dialog = d;
    d->window = w;
    for (const ResourceValue& o : items.elements()) {
        DialogItem it;
        it.kind = KindOf(o.value("kind").toString());
        const ResourceValue b = o.value("rect");
        if (b.size() == 4)
            it.rect = Rect{int16_t(b[0].toInt()), int16_t(b[1].toInt()), int16_t(b[2].toInt()),
                           int16_t(b[3].toInt())};
        QString text = o.value("text").toString();
        // Taken before the item is appended, so the first one gets number 1.
        const int16_t number = int16_t(d->items.size() + 1);
        switch (it.kind) {
        case kButtonDialogItem: {
            auto* b2 = new QPushButton(text, w->view);
            // With auto-default on, a focused button could take over the default look from the one
            // SetDialogDefaultItem chose.
            b2->setAutoDefault(false);
            // Captures the number rather than the item's address, because the vector can still
            // move its elements while it grows.
            QObject::connect(b2, &QPushButton::clicked, b2, [d, number] { Hit(d, number); });
            it.widget = b2;
            break;
        }
        case kCheckBoxDialogItem: {
            auto* c = new HitCheckBox(text, w->view);
            c->setTristate(true);
            QObject::connect(c, &QCheckBox::clicked, c, [d, number] { Hit(d, number); });
            it.widget = c;
            break;
        }
        case kRadioButtonDialogItem: {
            auto* rb = new HitRadioButton(text, w->view);
            // Qt would otherwise switch off the other radio buttons in the same parent; here the
            // caller sets each one's value.
            rb->setAutoExclusive(false);
            QObject::connect(rb, &QRadioButton::clicked, rb, [d, number] { Hit(d, number); });
            it.widget = rb;
            break;
        }
        case kStaticTextDialogItem: {
            auto* l = new QLabel(WithParams(text), w->view);
            l->setWordWrap(true);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            it.widget = l;
            break;
        }
        case kEditTextDialogItem: {
            auto* e = new QLineEdit(text, w->view);
            // 255 is the most that the single length byte of a counted string can express.
            e->setMaxLength(255);
            // textEdited does not fire for setText, so SetDialogItemText causes no hit.
            QObject::connect(e, &QLineEdit::textEdited, e, [d, number] { Hit(d, number); });
            it.widget = e;
            break;
        }
        default: break;
        }
        if (it.widget) {
            it.widget->setGeometry(ToQRect(it.rect));
            if (o.contains("enabled")) it.widget->setEnabled(o.value("enabled").toBool());
        }
        d->items.push_back(it);
    }
    // Item 2 is the cancel item by default, but only if it is a button; otherwise cancelItem stays
    // 0 until SetDialogCancelItem is called.
    if (d->items.size() >= 2 && d->items[1].kind == kButtonDialogItem) d->cancelItem = 2;
    dialogs.push_back(d);
    // Has to follow the push_back: SetDialogDefaultItem ignores a dialog that is not in the list.
    SetDialogDefaultItem(d, 1);
    return d;
}

void DisposeDialog(DialogRef d) {
    if (!Valid(d)) return;
    // Leaves the list first, so from here on the reference counts as invalid. The record is
    // deleted after the window because the widgets' handlers point to it.
    dialogs.erase(std::find(dialogs.begin(), dialogs.end(), d));
    DisposeWindow(d->window);
    delete d;
}

WindowRef GetDialogWindow(DialogRef d) { return Valid(d) ? d->window : nullptr; }

int16_t CountDITL(DialogRef d) { return Valid(d) ? int16_t(d->items.size()) : 0; }

void ParamText(const unsigned char* p0, const unsigned char* p1, const unsigned char* p2,
               const unsigned char* p3) {
    const unsigned char* p[4] = {p0, p1, p2, p3};
    // Each call replaces all four texts; a null pointer empties its slot.
    for (int i = 0; i < 4; ++i) paramTexts[i] = p[i] ? FromCounted(p[i]) : QString();
}

// [SECTION] Item kinds, rectangles, texts and values

void SetDialogDefaultItem(DialogRef d, int16_t item) {
    if (!Valid(d)) return;
    d->defaultItem = item;
    // Clears the mark on the other push buttons, so at most one shows as the default.
    for (size_t i = 0; i < d->items.size(); ++i)
        if (auto* b = dynamic_cast<QPushButton*>(d->items[i].widget))
            b->setDefault(int(i) + 1 == item);
}

void SetDialogCancelItem(DialogRef d, int16_t item) {
    if (Valid(d)) d->cancelItem = item;
}

int16_t GetDialogItemKind(DialogRef d, int16_t item) {
    DialogItem* it = Item(d, item);
    return it ? it->kind : int16_t(kUserDialogItem);
}

Rect GetDialogItemRect(DialogRef d, int16_t item) {
    DialogItem* it = Item(d, item);
    return it ? it->rect : Rect{};
}

void SetDialogItemText(DialogRef d, int16_t item, const unsigned char* text) {
    DialogItem* it = Item(d, item);
    if (!it || !it->widget) return;
    // The text is shown as given: ^0 to ^3 are filled in only when the dialog is created.
    QString s = FromCounted(text);
    if (auto* e = dynamic_cast<QLineEdit*>(it->widget))
        e->setText(s);
    else if (auto* l = dynamic_cast<QLabel*>(it->widget))
        l->setText(s);
    else if (auto* b = dynamic_cast<QAbstractButton*>(it->widget))
        b->setText(s);
}

void GetDialogItemText(DialogRef d, int16_t item, unsigned char* text) {
    DialogItem* it = Item(d, item);
    QString s;
    if (it && it->widget) {
        if (auto* e = dynamic_cast<QLineEdit*>(it->widget))
            s = e->text();
        else if (auto* l = dynamic_cast<QLabel*>(it->widget))
            s = l->text();
        else if (auto* b = dynamic_cast<QAbstractButton*>(it->widget))
            s = b->text();
    }
    // Runs for an invalid item too, so the caller's buffer receives an empty string instead of
    // staying unset.
    ToCounted(s, text);
}

void SetDialogItemValue(DialogRef d, int16_t item, int16_t value) {
    DialogItem* it = Item(d, item);
    if (!it) return;
    it->value = value;
    ShowValue(it);
}

int16_t GetDialogItemValue(DialogRef d, int16_t item) {
    DialogItem* it = Item(d, item);
    return it ? it->value : 0;
}

void HiliteDialogItem(DialogRef d, int16_t item, int16_t part) {
    DialogItem* it = Item(d, item);
    if (!it || !it->widget) return;
    // 255 disables the item, 0 shows it normal, and any other part, such as 10, shows a button
    // held down.
    it->widget->setEnabled(part != 255);
    if (auto* b = dynamic_cast<QAbstractButton*>(it->widget)) b->setDown(part != 0 && part != 255);
}

void SelectDialogItemText(DialogRef d, int16_t item, int16_t start, int16_t end) {
    DialogItem* it = Item(d, item);
    // Recorded for any existing item, even one that is not an edit field.
    if (it) d->selectedItem = item;
    auto* e = it ? dynamic_cast<QLineEdit*>(it->widget) : nullptr;
    if (!e) return;
    int len = int(e->text().size());
    // Both ends are limited to the text, so 0 to 32767 selects all of a 5-character text. An end
    // before the start gives a length of 0.
    int s = std::clamp<int>(start, 0, len), t = std::clamp<int>(end, 0, len);
    e->setFocus();
    e->setSelection(s, std::max(0, t - s));
}

// [SECTION] The modal loop

void ModalDialog(ModalFilterProc filter, int16_t* itemHit) {
    *itemHit = 0;
    Dialog* d = nullptr;
    // Chooses the newest visible dialog; if none is visible, the newest one of all.
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if ((*it)->window->visible || !d) {
            d = *it;
            if (d->window->visible) break;
        }
    if (!d) return;
    for (;;) {
        // Hits already waiting are returned before new events are read, one per call, so the
        // caller calls again for the rest. Returning neither hides nor disposes of the dialog.
        if (!d->hits.empty()) {
            *itemHit = d->hits.front();
            d->hits.pop_front();
            return;
        }
        // Queued events for the dialog (the keyboard filter's and the tests' way in);
        // events of other windows stay queued for the event loop.
        EventRecord ev;
        // Widget signals run in here and may add to d->hits.
        ProcessPendingEvents();
        if (TakeDialogEvent(d->window, &ev)) {
            // The filter sees the event first and may alter it. If it returns true, the loop ends
            // with whatever it left in itemHit.
            if (filter && filter(d, &ev, itemHit)) return;
            if (Standard(d, ev, itemHit)) return;
            continue;
        }
        // Takes up hits that event processing just queued, without idling first.
        if (!d->hits.empty()) continue;
        if (modalIdleHook) {
            // The hook takes the place of the idle wait, so it can inject the next input and have
            // it handled on the following pass.
            modalIdleHook(d);
            continue;
        }
        // Without an application object no input can arrive, so this ends with itemHit still 0
        // instead of looping forever.
        if (!qApp) return;
        IdleBriefly();
    }
}

// [SECTION] Test support: injected input, idle hook, snapshots

void InjectDialogClick(DialogRef d, int16_t item) {
    DialogItem* it = Item(d, item);
    if (!it) return;
    // Aims at the item's centre in global coordinates, since Standard subtracts the same origin
    // again. With the content at (100, 50), an item from (20, 10) to (80, 30) is clicked at (149,
    // 69).
    QPoint c = ContentGlobalRect(d->window).topLeft() + ToQRect(it->rect).center();
    EventRecord ev;
    ev.what = mouseDown;
    ev.when = TickCount();
    ev.where = Point{int16_t(c.y()), int16_t(c.x())};
    ev.window = d->window;
    PostEvent(ev);
    // Standard ignores the release; the press alone makes the hit.
    ev.what = mouseUp;
    ev.modifiers = btnState;
    PostEvent(ev);
}

void InjectDialogTyping(DialogRef d, int16_t item, const char* text) {
    DialogItem* it = Item(d, item);
    auto* e = it ? dynamic_cast<QLineEdit*>(it->widget) : nullptr;
    if (!e || !text) return;
    e->setFocus();
    // Sends the keys straight to the field, not through the event queue. Each character that
    // changes the text queues its own hit, so typing "ab" makes ModalDialog return twice.
    for (const char* p = text; *p; ++p) {
        QString s(QChar::fromLatin1(*p));
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, s);
        QCoreApplication::sendEvent(e, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, s);
        QCoreApplication::sendEvent(e, &release);
    }
}

void InjectDialogKey(DialogRef d, int key) {
    if (!Valid(d)) return;
    // Takes the same codes as Standard: 13, 3 and 27. Any other key is dropped.
    int qt = key == 13 ? Qt::Key_Return : key == 3 ? Qt::Key_Enter : key == 27 ? Qt::Key_Escape : 0;
    if (!qt) return;
    QWidget* target = d->window->view->focusWidget();
    // Without a focused widget the view itself receives the key.
    if (!target) target = d->window->view;
    QKeyEvent press(QEvent::KeyPress, qt, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

// Returns the previous hook so the caller can put it back; nullptr restores the idle wait.
ModalIdleHook SetModalIdleHook(ModalIdleHook hook) {
    ModalIdleHook old = modalIdleHook;
    modalIdleHook = hook;
    return old;
}

int16_t GetDialogSelectedItem(DialogRef d) { return Valid(d) ? d->selectedItem : int16_t(0); }

bool SaveDialogSnapshot(DialogRef d, const char* pngPath) {
    if (!Valid(d) || !pngPath) return false;
    // Renders the frame widget itself rather than copying the screen, so windows lying over it do
    // not show. The result is false if the file cannot be written.
    return d->window->frame->grab().save(QString::fromLocal8Bit(pngPath), "PNG");
}

}  // namespace toolbox
