#pragma once
// The link between a CWnd and its widget: an event filter that hands the widget's events to the
// window's handlers, its timers, posted messages and window scroll bars. Internal to the windows
// layer (Wnd.cpp and the frames).

#include "framework/gui/Wnd.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <map>

class QKeyEvent;
class QScrollBar;

namespace fw {

class WndHook final : public QObject {
public:
    WndHook(CWnd* wnd, QWidget* widget);
    ~WndHook() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    void Post(UINT message, WPARAM wParam, LPARAM lParam);
    bool StartTimer(UINT_PTR id, UINT elapse);
    bool StopTimer(UINT_PTR id);
    // The window scroll bar SB_HORZ or SB_VERT, when the widget has one.
    QScrollBar* ScrollBar(int bar) const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void Forget();
    CWnd* wnd_;
    QPointer<QWidget> widget_;
    QPointer<QWidget> client_;
    std::map<UINT_PTR, int> timers_; // window timer id -> Qt timer id
};

// A widget with a client area and window scroll bars (WS_HSCROLL, WS_VSCROLL).
class ScrollFrame final : public QWidget {
public:
    ScrollFrame(QWidget* parent, bool horz, bool vert);
    QWidget* Client() const { return client_; }
    QScrollBar* Bar(int bar) const;

private:
    QWidget* client_;
    QScrollBar* horz_ = nullptr;
    QScrollBar* vert_ = nullptr;
};

// The window scroll bar of a window (SB_HORZ, SB_VERT), or null.
QScrollBar* ScrollBarOf(const CWnd* wnd, int bar);
// The widget a window paints on and takes mouse and keys in (the scroll frame's client).
QWidget* ClientWidget(QWidget* widget);
// A widget's text as SetWindowText/GetWindowText see it (the title of a top-level window, the
// text of a label, button or edit).
void SetWidgetText(QWidget* widget, const QString& text);
QString WidgetText(const QWidget* widget);
// The virtual key code of a key event, 0 when there is none.
UINT VirtualKeyOf(const QKeyEvent& event);
// The key sequence of an accelerator (FVIRTKEY with a VK_ code, or a character); empty when
// the key has no Qt counterpart.
QKeySequence KeySequenceOf(unsigned char fVirt, UINT key);
// Hides the widget and deletes it from the event loop.
void DisposeWidget(QWidget* widget);

} // namespace fw
