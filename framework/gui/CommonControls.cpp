/*
 * Wraps Qt widgets as an up-down control and a progress bar. Position and range live in the
 * widget, so the methods look it up from m_hWnd and do nothing, or give zero or null, when it is
 * missing or of another type. An arrow click runs Press, which reads the position, lets the owner
 * refuse or alter the step, stores the result through SetPos and then reports it as scrolling. The
 * progress bar's step is kept as a widget property, beside Qt's own range and value.
 */
#include "framework/gui/CommonControls.h"

#include "framework/core/Numbers.h"
#include "framework/gui/QtText.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

namespace {

// Two arrow buttons; the state of the up-down control lives here.
class UpDownWidget final : public QWidget {
public:
    UpDownWidget(QWidget* parent, bool horizontal) : QWidget(parent) {
        QBoxLayout* box = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                     : static_cast<QBoxLayout*>(new QVBoxLayout(this));
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        // Up (or right) first, as the platform draws them.
        up = new QToolButton(this);
        down = new QToolButton(this);
        up->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
        down->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
        for (QToolButton* b : {up, down}) {
            // A held arrow keeps emitting clicked, so Press repeats. Without a focus policy the
            // arrows leave the keyboard focus where it was, such as in the buddy.
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
        }
        if (horizontal) {
            box->addWidget(down);
            box->addWidget(up);
        } else {
            box->addWidget(up);
            box->addWidget(down);
        }
    }
    QToolButton* up;
    QToolButton* down;
    // The platform's default range runs from 100 down to 0.
    int lower = 100;
    int upper = 0;
    int pos = 0;
    // Becomes null by itself when the buddy widget is destroyed, so the tests for a buddy stay
    // valid.
    QPointer<QWidget> buddy;
};

// UpDownWidget declares no Q_OBJECT, so qobject_cast could not tell it from a plain QWidget.
UpDownWidget* UpDownOf(QWidget* w) {
    return dynamic_cast<UpDownWidget*>(w);
}

// The limits are sorted first because std::clamp needs the low one before the high one: with 100
// to 0, a position of 120 becomes 100.
int Clamp(const UpDownWidget& w, int pos) {
    return std::clamp(pos, std::min(w.lower, w.upper), std::max(w.lower, w.upper));
}

void SetBuddyText(QWidget* buddy, int pos) {
    if (CWnd* wnd = CWnd::FromHandle(buddy)) {
        CString text;
        text.Format("%d", pos);
        wnd->SetWindowText(text);
    }
}

QProgressBar* BarOf(QWidget* w) {
    return qobject_cast<QProgressBar*>(w);
}

} // namespace

// --- CSpinButtonCtrl ---

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    auto* widget =
        new UpDownWidget(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, dwStyle & UDS_HORZ);
    // The control is looked up at click time instead of being captured, so a click on a widget
    // with no CSpinButtonCtrl attached does nothing.
    QObject::connect(widget->up, &QToolButton::clicked, widget, [widget] {
        if (auto* self = dynamic_cast<CSpinButtonCtrl*>(CWnd::FromHandle(widget))) self->Press(1);
    });
    QObject::connect(widget->down, &QToolButton::clicked, widget, [widget] {
        if (auto* self = dynamic_cast<CSpinButtonCtrl*>(CWnd::FromHandle(widget))) self->Press(-1);
    });
    m_dwStyle = dwStyle;
    return fw::AttachControl(*this, widget, dwStyle, rect, nID);
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) {
    if (UpDownWidget* w = UpDownOf(m_hWnd)) {
        w->lower = nLower;
        w->upper = nUpper;
        w->pos = Clamp(*w, w->pos);
    }
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
    const UpDownWidget* w = UpDownOf(m_hWnd);
    lower = w ? w->lower : 0;
    upper = w ? w->upper : 0;
}

int CSpinButtonCtrl::SetPos(int nPos) {
    UpDownWidget* w = UpDownOf(m_hWnd);
    if (!w) return 0;
    const int old = w->pos;
    w->pos = Clamp(*w, nPos);
    // The buddy gets the clamped position: SetPos(150) in a range of 0 to 100 shows 100.
    if (w->buddy && (fw::ControlStyle(w) & UDS_SETBUDDYINT)) SetBuddyText(w->buddy, w->pos);
    return old;
}

int CSpinButtonCtrl::GetPos() const {
    UpDownWidget* w = UpDownOf(m_hWnd);
    if (!w) return 0;
    // A buddy showing the position may have been edited by the user.
    if (w->buddy && (fw::ControlStyle(w) & UDS_SETBUDDYINT)) {
        if (CWnd* buddy = CWnd::FromHandle(w->buddy)) {
            CString text;
            buddy->GetWindowText(text);
            // Text that cannot be parsed keeps the stored position. A parsed number is clamped and
            // stored, so this const method can change the widget's state.
            if (const auto value = fw::ParseLongC(text.str()))
                w->pos = Clamp(*w, static_cast<int>(*value));
        }
    }
    return w->pos;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy) {
    UpDownWidget* w = UpDownOf(m_hWnd);
    if (!w) return nullptr;
    CWnd* old = CWnd::FromHandle(w->buddy);
    w->buddy = pWndBuddy ? pWndBuddy->GetSafeHwnd() : nullptr;
    if (w->buddy && (fw::ControlStyle(w) & UDS_SETBUDDYINT)) SetBuddyText(w->buddy, w->pos);
    return old;
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
    const UpDownWidget* w = UpDownOf(m_hWnd);
    return w ? CWnd::FromHandle(w->buddy) : nullptr;
}

void CSpinButtonCtrl::Press(int direction) {
    UpDownWidget* w = UpDownOf(m_hWnd);
    if (!w || !w->isEnabled() || direction == 0) return;
    const DWORD style = fw::ControlStyle(w);
    // Read through GetPos, so the step starts from a number the user has just typed into the
    // buddy.
    const int old = GetPos();
    // "Up" moves toward the upper limit, whichever way round the range is.
    const int step = (w->upper >= w->lower ? 1 : -1) * (direction > 0 ? 1 : -1);
    // From 40, up proposes 41 in a range of 0 to 100, but 39 in the default range of 100 to 0.
    int proposed = old + step;
    const int lo = std::min(w->lower, w->upper), hi = std::max(w->lower, w->upper);
    if (proposed < lo || proposed > hi) {
        // At a limit the press ends without any notification unless wrapping is on; then, in 0 to
        // 100, a proposed 101 becomes 0 and -1 becomes 100.
        if (!(style & UDS_WRAP)) return;
        proposed = proposed < lo ? hi : lo;
    }
    CWnd* owner = fw::ControlOwner(this);
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = this;
    nm.hdr.idFrom = static_cast<std::uintptr_t>(GetDlgCtrlID());
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = old;
    // After a wrap this is the whole jump, such as -100 from 100 to 0.
    nm.iDelta = proposed - old;
    if (owner && owner->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)))
        return; // refused
    // The delta is read back from nm because the owner may have changed it while handling the
    // message; SetPos clamps whatever results.
    SetPos(old + nm.iDelta);
    if (!owner) return;
    // The pointer only identifies the sender and must not be used as a CScrollBar. Going through
    // CWnd* first lets fw::ScrollSource cast back to the same address.
    auto* source = reinterpret_cast<CScrollBar*>(static_cast<CWnd*>(this));
    // A negative position arrives as a large unsigned number, so a handler must cast it back to
    // int.
    const UINT pos = static_cast<UINT>(w->pos);
    if (style & UDS_HORZ) {
        owner->OnHScroll(SB_THUMBPOSITION, pos, source);
        owner->OnHScroll(SB_ENDSCROLL, pos, source);
    } else {
        owner->OnVScroll(SB_THUMBPOSITION, pos, source);
        owner->OnVScroll(SB_ENDSCROLL, pos, source);
    }
}

// --- CProgressCtrl ---

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    auto* bar = new QProgressBar(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr);
    bar->setOrientation((dwStyle & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    // Gives StepIt a step before SetStep is first called.
    bar->setProperty("fwStep", 10);
    m_dwStyle = dwStyle;
    return fw::AttachControl(*this, bar, dwStyle, rect, nID);
}

void CProgressCtrl::SetRange32(int nLower, int nUpper) {
    if (QProgressBar* bar = BarOf(m_hWnd)) {
        // An upper limit below the lower one collapses the range to the lower: 50 and 20 give 50
        // to 50.
        bar->setRange(nLower, std::max(nLower, nUpper));
        bar->setValue(std::clamp(bar->value(), bar->minimum(), bar->maximum()));
    }
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
    const QProgressBar* bar = BarOf(m_hWnd);
    nLower = bar ? bar->minimum() : 0;
    nUpper = bar ? bar->maximum() : 0;
}

int CProgressCtrl::SetPos(int nPos) {
    QProgressBar* bar = BarOf(m_hWnd);
    if (!bar) return 0;
    // Qt reports a reset bar as one below its minimum; callers get the minimum instead.
    const int old = std::max(bar->value(), bar->minimum());
    bar->setValue(std::clamp(nPos, bar->minimum(), bar->maximum()));
    return old;
}

int CProgressCtrl::GetPos() const {
    const QProgressBar* bar = BarOf(m_hWnd);
    return bar ? std::max(bar->value(), bar->minimum()) : 0;
}

int CProgressCtrl::OffsetPos(int nPos) {
    return SetPos(GetPos() + nPos);
}

int CProgressCtrl::SetStep(int nStep) {
    QProgressBar* bar = BarOf(m_hWnd);
    if (!bar) return 0;
    const int old = bar->property("fwStep").toInt();
    bar->setProperty("fwStep", nStep);
    return old;
}

int CProgressCtrl::StepIt() {
    QProgressBar* bar = BarOf(m_hWnd);
    if (!bar) return 0;
    // Past the end the bar starts again from the beginning, as the platform's does.
    const int old = GetPos();
    int next = old + bar->property("fwStep").toInt();
    // The overshoot carries over: in 0 to 100, a step of 10 from 95 gives 105 and so 5, while
    // landing exactly on 100 stays there.
    if (next > bar->maximum()) next = bar->minimum() + (next - bar->maximum());
    // Catches a negative step that falls below the minimum and an overshoot longer than the range.
    bar->setValue(std::clamp(next, bar->minimum(), bar->maximum()));
    return old;
}
