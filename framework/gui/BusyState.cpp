#include "framework/gui/BusyState.h"

#include "framework/gui/Wnd.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <vector>

namespace fw {

namespace {

struct State {
    BusyState* owner;
    QPointer<QWidget> allowed;
};

// Every top-level window shown when the outermost state began: a modal dialog not among
// them was opened meanwhile and takes input.
struct Busy {
    std::vector<State> states;
    QSet<const QWidget*> windowsBefore;
};

Busy& TheBusy() {
    static Busy busy;
    return busy;
}

bool IsUserInput(const QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

// The widget an event for that object is meant for: a widget, or the window of an action's
// shortcut (the widgets the action sits in).
const QWidget* WidgetOf(const QObject* receiver) {
    if (!receiver) return nullptr;
    if (receiver->isWidgetType()) return static_cast<const QWidget*>(receiver);
    if (auto* action = qobject_cast<const QAction*>(receiver)) {
        const QList<QObject*> objects = action->associatedObjects();
        for (QObject* o : objects)
            if (o->isWidgetType()) return static_cast<QWidget*>(o);
    }
    return nullptr;
}

class InputFilter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Input reaches widgets (and actions, for shortcuts) after the platform's windows, so
        // it is judged there; the platform windows' own events pass.
        if (!watched->isWidgetType() && !qobject_cast<QAction*>(watched)) return false;
        if (IsUserInput(event) || (event->type() == QEvent::Close && event->spontaneous())) {
            if (!BusyState::AcceptsInput(watched)) {
                event->ignore();
                return true; // discarded, never replayed
            }
        }
        return false;
    }
};

InputFilter* g_filter = nullptr;

void Begin(BusyState* owner, QWidget* allowed) {
    Busy& busy = TheBusy();
    if (busy.states.empty()) {
        busy.windowsBefore.clear();
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) busy.windowsBefore.insert(w);
        if (!g_filter && qApp) {
            g_filter = new InputFilter;
            qApp->installEventFilter(g_filter);
        }
    }
    busy.states.push_back(State{owner, allowed});
}

void End(BusyState* owner) {
    Busy& busy = TheBusy();
    std::erase_if(busy.states, [owner](const State& s) { return s.owner == owner; });
    if (busy.states.empty()) {
        busy.windowsBefore.clear();
        if (g_filter) {
            if (qApp) qApp->removeEventFilter(g_filter);
            delete g_filter;
            g_filter = nullptr;
        }
    }
}

} // namespace

BusyState::BusyState(QWidget* allowed) {
    Begin(this, allowed);
}

BusyState::BusyState(CWnd* allowed) {
    Begin(this, allowed ? allowed->m_hWnd : nullptr);
}

BusyState::~BusyState() {
    End(this);
}

void BusyState::SetAllowed(QWidget* allowed) {
    for (State& s : TheBusy().states)
        if (s.owner == this) s.allowed = allowed;
}

bool BusyState::IsOn() {
    return !TheBusy().states.empty();
}

bool BusyState::AcceptsInput(const QObject* receiver) {
    const Busy& busy = TheBusy();
    if (busy.states.empty()) return true;
    const QWidget* widget = WidgetOf(receiver);
    if (!widget) return false;
    const QWidget* window = widget->window();
    for (const State& s : busy.states) {
        const QWidget* allowed = s.allowed.data();
        if (allowed && (widget == allowed || allowed->isAncestorOf(widget))) return true;
    }
    // A modal dialog opened while busy (a question, a message) is answered as usual.
    return window->isModal() && !busy.windowsBefore.contains(window);
}

} // namespace fw
