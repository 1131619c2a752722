#pragma once
// What code without windows asks of the window layer during a long operation: that the pending
// events run (so that windows repaint and a Cancel button works) and that the wait cursor shows.
// The window layer (framework/gui) installs its hooks when it is loaded; a program without it has
// none, and these calls then do nothing.

namespace fw {

class IWindowHooks {
public:
    virtual ~IWindowHooks() = default;
    // Runs the events pending now; with blockInput set, user input meanwhile reaches no window
    // (a busy state, framework/gui/BusyState.h).
    virtual void RunPendingEvents(bool blockInput) = 0;
    // The wait cursor on (calls nest), off once, and on again after something took it away.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    virtual void RestoreWaitCursor() = 0;
};

// Installs the hooks (not owned; null: none) and gives the ones before.
IWindowHooks* SetWindowHooks(IWindowHooks* hooks);
IWindowHooks* GetWindowHooks();

// The calls through the installed hooks.
void RunPendingEvents(bool blockInput);
void BeginWaitCursor();
void EndWaitCursor();
void RestoreWaitCursor();

} // namespace fw

// The wait cursor while the object lives.
class CWaitCursor {
public:
    CWaitCursor() { fw::BeginWaitCursor(); }
    ~CWaitCursor() { fw::EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Shows it again after something (a message box) took it away.
    void Restore() { fw::RestoreWaitCursor(); }
};
