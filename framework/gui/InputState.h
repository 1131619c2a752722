#pragma once
// The input state of the event being handled: the modifier keys it carried and where the mouse
// was. Controls that turn a click or a key into a notification keep their event current while
// they handle it, so that a handler reached from there reads the state of that very event, not
// the state of a key that went down or up since.

#include "framework/core/WinTypes.h"

class QInputEvent;

// The key's state: the high bit set while it is down. The modifier keys (VK_SHIFT, VK_CONTROL,
// VK_MENU) as the current event carried them, or as the keyboard last reported them when no
// event is being handled; other keys read as up.
SHORT GetKeyState(int nVirtKey);
// Where the mouse is now, in screen coordinates.
BOOL GetCursorPos(POINT* lpPoint);

namespace fw {

// Where the mouse was at the event being handled (screen coordinates); where it is now when no
// mouse event is being handled.
CPoint MessagePoint();

// Keeps an input event current for its lifetime (scopes nest).
class InputEventScope {
public:
    explicit InputEventScope(const QInputEvent* event);
    ~InputEventScope();
    InputEventScope(const InputEventScope&) = delete;
    InputEventScope& operator=(const InputEventScope&) = delete;

private:
    const InputEventScope* previous_;
    const QInputEvent* event_;
    friend SHORT(::GetKeyState)(int);
    friend CPoint MessagePoint();
};

} // namespace fw
