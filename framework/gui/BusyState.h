#pragma once
// The busy state of a long operation: while it is on, user input (mouse, keys, shortcuts, menu
// and toolbar commands, closing a window) is discarded for every window but the one it names
// (a progress dialog with its Cancel) and the modal dialogs opened while it is on; discarded
// input is not replayed later, and no user command runs. Painting and timers go on. States nest;
// input passes to the windows of any state that is on.

class QObject;
class QWidget;
class CWnd;

namespace fw {

class BusyState {
public:
    explicit BusyState(QWidget* allowed = nullptr);
    explicit BusyState(CWnd* allowed);
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;
    ~BusyState();

    // Names the window that keeps its input (it may be made after the state began).
    void SetAllowed(QWidget* allowed);

    static bool IsOn();
    // Whether user input to that object (a widget, an action, a window) passes now.
    static bool AcceptsInput(const QObject* receiver);
};

} // namespace fw
