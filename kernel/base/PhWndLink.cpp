#include "kernel/base/PhWndLink.h"

#include "framework/gui/Wnd.h"

void PhWndLink::Set(CWnd* wnd) {
    QWidget* widget = wnd ? wnd->GetSafeHwnd() : nullptr;
    wnd_ = widget ? wnd : nullptr;
    widget_ = widget;
}

CWnd* PhWndLink::Get() const {
    // A widget outlives its window for a moment (it is deleted from the event loop), but it
    // names its window only while both are there.
    if (!wnd_ || !widget_) return nullptr;
    return CWnd::FromHandle(widget_.data()) == wnd_ ? wnd_ : nullptr;
}
