#pragma once
// A window remembered by pointer (the status bar of the sinks and of FunimSay) that forgets
// itself once the window is gone: destroyed, or its object deleted. Nothing is then written
// into a window that no longer exists.

#include <QPointer>
#include <QWidget>

class CWnd;

class PhWndLink {
public:
    // A window without a widget (not created, or destroyed already) is not remembered.
    void Set(CWnd* wnd);
    // The window, or null once it is gone.
    CWnd* Get() const;

private:
    CWnd* wnd_ = nullptr;
    QPointer<QWidget> widget_;
};
