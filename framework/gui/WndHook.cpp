/*
 * Ties a CWnd to the Qt widget that shows it. Widget events reach the window through the event
 * filter, scroll bar signals as OnHScroll() and OnVScroll(), posted messages through Qt's event
 * queue and Qt timers as OnTimer(). These paths share wnd_ and test it first, because Forget()
 * nulls it when the widget is destroyed while calls may still be queued. The free functions
 * translate texts and keys between Qt and Win32 conventions.
 */
#include "framework/gui/WndHook.h"

#include <cstring>

#include "framework/gui/BusyState.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMetaObject>
#include <QScrollBar>
#include <QTimerEvent>
#include <QVariant>

#include <iterator>

namespace fw {

namespace {

// Win32 scroll codes for the actions of a scroll bar.
UINT ScrollCode(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return SB_ENDSCROLL;
    }
}

struct KeyMap {
    int qt;
    UINT vk;
};

// Searched in both directions, first match wins. Return and Enter both give VK_RETURN, so on the
// way back VK_RETURN becomes Qt::Key_Return because that entry stands first.
constexpr KeyMap kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},   {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},       {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},     {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
};

} // namespace

WndHook::WndHook(CWnd* wnd, QWidget* widget) : wnd_(wnd), widget_(widget) {
    client_ = ClientWidget(widget);
    client_->installEventFilter(this);
    // Closing, moving, showing and hiding the whole window happen to the scroll frame, so it is
    // watched as well as its client.
    if (client_ != widget) widget->installEventFilter(this);
    // wnd_ is copied because Forget() nulls it. The link is cut before WidgetDestroyed() runs, so
    // whatever that call sets off finds no window here.
    connect(widget, &QObject::destroyed, this, [this] {
        CWnd* wnd = wnd_;
        Forget();
        if (wnd) wnd->WidgetDestroyed();
    });
    if (auto* frame = dynamic_cast<ScrollFrame*>(widget)) {
        for (int which : {SB_HORZ, SB_VERT}) {
            QScrollBar* bar = frame->Bar(which);
            if (!bar) continue;
            // Qt emits this after moving sliderPosition() but before changing value(). With value
            // 10 and a step of 1, line down arrives with position 11; putting the slider back to
            // value() leaves it at 10 unless the handler moved it.
            connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, which](int action) {
                if (!wnd_) return;
                const UINT code = ScrollCode(action);
                const int pos = bar->sliderPosition();
                if (which == SB_HORZ)
                    wnd_->OnHScroll(code, static_cast<UINT>(pos), nullptr);
                else
                    wnd_->OnVScroll(code, static_cast<UINT>(pos), nullptr);
                // The window sets the position itself (SetScrollPos), except while dragging.
                if (code != SB_THUMBTRACK && bar) bar->setSliderPosition(bar->value());
            });
            // The end of a drag is reported as SB_THUMBPOSITION with the final position, then
            // SB_ENDSCROLL. wnd_ is tested again in between because the first handler may destroy
            // the window.
            connect(bar, &QAbstractSlider::sliderReleased, this, [this, bar, which] {
                if (!wnd_) return;
                const UINT pos = static_cast<UINT>(bar->sliderPosition());
                if (which == SB_HORZ) {
                    wnd_->OnHScroll(SB_THUMBPOSITION, pos, nullptr);
                    if (wnd_) wnd_->OnHScroll(SB_ENDSCROLL, 0, nullptr);
                } else {
                    wnd_->OnVScroll(SB_THUMBPOSITION, pos, nullptr);
                    if (wnd_) wnd_->OnVScroll(SB_ENDSCROLL, 0, nullptr);
                }
            });
        }
    }
}

WndHook::~WndHook() {
    Forget();
}

// Can run twice, on the widget's destruction and in the destructor; the second run finds no
// timers. The event filters stay installed but let everything pass once wnd_ is null.
void WndHook::Forget() {
    for (const auto& [id, qtId] : timers_) killTimer(qtId);
    timers_.clear();
    wnd_ = nullptr;
}

bool WndHook::eventFilter(QObject* watched, QEvent* event) {
    if (!wnd_) return false;
    // The frame of a scroll window passes on only what concerns the whole window.
    if (watched != client_) {
        // A Resize of the frame is skipped, for example, because the client gets its own with the
        // size of the client area.
        const QEvent::Type t = event->type();
        if (t != QEvent::Close && t != QEvent::Move && t != QEvent::Show && t != QEvent::Hide)
            return false;
    }
    return wnd_->HandleWidgetEvent(event);
}

// The parameters are captured by value, so a pointer inside lParam must stay valid until the event
// loop delivers the message. A WM_COMMAND that arrives while input is not accepted is dropped, not
// kept for later.
void WndHook::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    // Queued with this hook as context: dropped if the window goes first.
    QMetaObject::invokeMethod(
        this,
        [this, message, wParam, lParam] {
            if (!wnd_) return;
            // A command must not run in the middle of a long operation.
            if (message == WM_COMMAND && !BusyState::AcceptsInput(widget_.data())) return;
            wnd_->SendMessage(message, wParam, lParam);
        },
        Qt::QueuedConnection);
}

// Starting an id that is already running replaces its timer; without StopTimer() the old Qt timer
// would keep firing with no entry to stop it by. When Qt returns 0, the old timer is gone too.
bool WndHook::StartTimer(UINT_PTR id, UINT elapse) {
    StopTimer(id);
    const int qtId = startTimer(static_cast<int>(elapse));
    if (qtId == 0) return false;
    timers_[id] = qtId;
    return true;
}

bool WndHook::StopTimer(UINT_PTR id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    killTimer(it->second);
    timers_.erase(it);
    return true;
}

// Finds the window's id by the Qt id. It must return right after OnTimer(), since the handler may
// start or stop timers and so change the map being walked.
void WndHook::timerEvent(QTimerEvent* event) {
    for (const auto& [id, qtId] : timers_) {
        if (qtId == event->timerId()) {
            if (wnd_) wnd_->OnTimer(id);
            return;
        }
    }
}

QScrollBar* WndHook::ScrollBar(int bar) const {
    auto* frame = dynamic_cast<ScrollFrame*>(widget_.data());
    return frame ? frame->Bar(bar) : nullptr;
}

// A grid without gaps: the client at (0, 0), the vertical bar to its right, the horizontal bar
// below. With both bars the corner (1, 1) stays empty. The frame owns these children and deletes
// them.
ScrollFrame::ScrollFrame(QWidget* parent, bool horz, bool vert) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    client_ = new QWidget(this);
    grid->addWidget(client_, 0, 0);
    if (vert) {
        vert_ = new QScrollBar(Qt::Vertical, this);
        grid->addWidget(vert_, 0, 1);
    }
    if (horz) {
        horz_ = new QScrollBar(Qt::Horizontal, this);
        grid->addWidget(horz_, 1, 0);
    }
}

QScrollBar* ScrollFrame::Bar(int bar) const {
    return bar == SB_HORZ ? horz_ : bar == SB_VERT ? vert_ : nullptr;
}

QScrollBar* ScrollBarOf(const CWnd* wnd, int bar) {
    auto* frame = wnd ? dynamic_cast<ScrollFrame*>(wnd->m_hWnd) : nullptr;
    return frame ? frame->Bar(bar) : nullptr;
}

QWidget* ClientWidget(QWidget* widget) {
    if (auto* frame = dynamic_cast<ScrollFrame*>(widget)) return frame->Client();
    return widget;
}

void SetWidgetText(QWidget* widget, const QString& text) {
    if (widget->isWindow()) {
        widget->setWindowTitle(text);
        return;
    }
    for (const char* name : {"text", "plainText", "title", "currentText"}) {
        // The first property the class declares wins: a label or button has "text", a group box
        // "title", a combo box "currentText". Going by name saves a cast for each widget class.
        if (widget->metaObject()->indexOfProperty(name) >= 0) {
            // Multi-line texts separate their lines with "\r\n" on our side, "\n" on Qt's.
            const bool lines = std::strcmp(name, "plainText") == 0;
            widget->setProperty(
                name,
                lines ? QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) : text);
            return;
        }
    }
    widget->setWindowTitle(text);
}

QString WidgetText(const QWidget* widget) {
    if (widget->isWindow()) return widget->windowTitle();
    for (const char* name : {"text", "plainText", "title", "currentText"}) {
        if (widget->metaObject()->indexOfProperty(name) >= 0) {
            QString text = widget->property(name).toString();
            // Undoes the conversion in SetWidgetText(): "a\nb" comes back as "a\r\nb", one
            // character longer for each line break.
            if (std::strcmp(name, "plainText") == 0)
                text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            return text;
        }
    }
    return widget->windowTitle();
}

UINT VirtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<UINT>(key); // '0'..'9', 'A'..'Z' as in Win32
    if (key == Qt::Key_Plus) return (event.modifiers() & Qt::KeypadModifier) ? VK_ADD : VK_OEM_PLUS;
    if (key == Qt::Key_Minus)
        return (event.modifiers() & Qt::KeypadModifier) ? VK_SUBTRACT : VK_OEM_MINUS;
    for (const KeyMap& k : kKeys)
        if (k.qt == key) return k.vk;
    return 0;
}

QKeySequence KeySequenceOf(unsigned char fVirt, UINT key) {
    int qtKey = 0;
    if (!(fVirt & 0x01)) { // FVIRTKEY not set: a character
        // Qt's letter codes are the capitals, so 'c' (0x63) becomes 'C' (0x43), which equals
        // Qt::Key_C.
        qtKey = QChar(static_cast<char16_t>(key & 0xFF)).toUpper().unicode();
    } else if (key >= VK_F1 && key < VK_F1 + 12) {
        qtKey = Qt::Key_F1 + static_cast<int>(key - VK_F1);
    } else if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        qtKey = static_cast<int>(key);
    } else if (key == VK_ADD || key == VK_OEM_PLUS) {
        qtKey = Qt::Key_Plus;
    } else if (key == VK_SUBTRACT || key == VK_OEM_MINUS) {
        qtKey = Qt::Key_Minus;
    } else {
        for (const KeyMap& k : kKeys)
            if (k.vk == key) {
                qtKey = k.qt;
                break;
            }
    }
    if (!qtKey) return {};
    Qt::KeyboardModifiers mods;
    // The bits of fVirt add up: 0x09 with key 'S' is a virtual key with Control, hence Ctrl+S.
    if (fVirt & 0x04) mods |= Qt::ShiftModifier;
    if (fVirt & 0x08) mods |= Qt::ControlModifier;
    if (fVirt & 0x10) mods |= Qt::AltModifier;
    if (key == VK_ADD || key == VK_SUBTRACT) mods |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(qtKey)));
}

// Deletion waits for the event loop, so a handler of this widget that is still running can finish
// first.
void DisposeWidget(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    widget->deleteLater();
}

// Carries out pending deleteLater() calls now, not just those from DisposeWidget(). It serves the
// time after the last event loop turn, when nothing else would do so.
void FlushDestroyedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace fw
