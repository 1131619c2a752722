/*
 * Input state is answered from a chain of InputEventScope objects, innermost first in g_current,
 * and from Qt's live state when the chain has no answer. Scopes must end in the reverse order of
 * their making, and their events must be non-null and outlive them.
 */
#include "framework/gui/InputState.h"

#include "framework/gui/Wnd.h"

#include <QCursor>
#include <QGuiApplication>
#include <QInputEvent>
#include <QMouseEvent>

namespace {

const fw::InputEventScope* g_current = nullptr;

Qt::KeyboardModifier ModifierOf(int vk) {
    switch (static_cast<UINT>(vk)) {
    case VK_SHIFT:
        return Qt::ShiftModifier;
    case VK_CONTROL:
        return Qt::ControlModifier;
    case VK_MENU:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace

namespace fw {

InputEventScope::InputEventScope(const QInputEvent* event) : previous_(g_current), event_(event) {
    g_current = this;
}

InputEventScope::~InputEventScope() {
    g_current = previous_;
}

CPoint MessagePoint() {
    // The walk goes outwards, so a key event handled inside a mouse event still finds the mouse
    // event's position.
    for (const InputEventScope* s = g_current; s; s = s->previous_) {
        if (const auto* mouse = dynamic_cast<const QMouseEvent*>(s->event_)) {
            const QPoint global = mouse->globalPosition().toPoint();
            return CPoint(global.x(), global.y());
        }
    }
    const QPoint now = QCursor::pos();
    return CPoint(now.x(), now.y());
}

} // namespace fw

SHORT GetKeyState(int nVirtKey) {
    const Qt::KeyboardModifier modifier = ModifierOf(nVirtKey);
    if (modifier == Qt::NoModifier) return 0;
    const Qt::KeyboardModifiers held =
        g_current ? g_current->event_->modifiers() : QGuiApplication::keyboardModifiers();
    // 0x8000 makes the SHORT negative, so both a test for < 0 and a mask of the high bit work.
    return (held & modifier) ? static_cast<SHORT>(0x8000) : SHORT{0};
}

BOOL GetCursorPos(POINT* lpPoint) {
    if (!lpPoint) return FALSE;
    const QPoint now = QCursor::pos();
    lpPoint->x = now.x();
    lpPoint->y = now.y();
    return TRUE;
}
