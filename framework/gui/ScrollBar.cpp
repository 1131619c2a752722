/*
 * Maps the system's scroll bar model onto QScrollBar, for controls and for the bars of a window.
 * User actions arrive as Qt signals, are turned into SB_ codes and go to the owner's OnHScroll or
 * OnVScroll; the owner is expected to set the new position. Values set by code go through
 * ApplyInfo with signals blocked. The system's maximum includes the page while Qt's does not, so
 * the original numbers are kept as properties on the bar and read back by ReadInfo.
 */
#include "framework/gui/ScrollBar.h"

#include "framework/gui/Controls.h"
#include "framework/gui/WndHook.h"

#include <QScrollBar>
#include <QVariant>

#include <algorithm>

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

// The SCROLLINFO maximum and page of a bar, kept beside the Qt range they gave.
constexpr const char* kMaxProperty = "fwScrollMax";
constexpr const char* kPageProperty = "fwScrollPage";
// The Qt maximum that ApplyInfo computed. If the bar's maximum no longer equals it, the range was
// changed elsewhere and the kept numbers are stale.
constexpr const char* kQtMaxProperty = "fwScrollQtMax";

struct ActionCode {
    int action;
    UINT code;
};

constexpr ActionCode kActions[] = {
    {QAbstractSlider::SliderSingleStepSub, SB_LINEUP},
    {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN},
    {QAbstractSlider::SliderPageStepSub, SB_PAGEUP},
    {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},
    {QAbstractSlider::SliderToMinimum, SB_TOP},
    {QAbstractSlider::SliderToMaximum, SB_BOTTOM},
    {QAbstractSlider::SliderMove, SB_THUMBTRACK},
};

UINT CodeOfAction(int action) {
    for (const ActionCode& a : kActions)
        if (a.action == action) return a.code;
    // Actions outside the table are reported as the end of scrolling.
    return SB_ENDSCROLL;
}

int ActionOfCode(UINT code) {
    for (const ActionCode& a : kActions)
        if (a.code == code) return a.action;
    return QAbstractSlider::SliderNoAction;
}

QScrollBar* BarOf(QWidget* widget) {
    return qobject_cast<QScrollBar*>(widget);
}

// The bar's orientation, not the control's style, picks the handler; without an owner the event is
// dropped.
void Report(CScrollBar* control, QScrollBar* bar, UINT code, int pos) {
    CWnd* owner = fw::ControlOwner(control);
    if (!owner) return;
    const UINT p = static_cast<UINT>(pos);
    if (bar->orientation() == Qt::Horizontal)
        owner->OnHScroll(code, p, control);
    else
        owner->OnVScroll(code, p, control);
}

// Changes only the parts named in fMask and takes the rest from the bar, then recomputes Qt's
// range from all of them. A range of 0 to 99 with a page of 10 gives Qt a maximum of 90, since the
// page at 90 already shows up to 99.
void ApplyInfo(QScrollBar* bar, const SCROLLINFO& info) {
    int nMin = bar->minimum();
    int nMax = bar->property(kMaxProperty).isValid() &&
                       bar->property(kQtMaxProperty).toInt() == bar->maximum()
                   ? bar->property(kMaxProperty).toInt()
                   : bar->maximum();
    int page = bar->property(kPageProperty).toInt();
    if (info.fMask & SIF_RANGE) {
        nMin = info.nMin;
        // A maximum below the minimum is raised to it, as Qt expects an ordered range.
        nMax = std::max(info.nMin, info.nMax);
    }
    // The unsigned page is capped at the largest int before the cast, so it cannot turn negative.
    if (info.fMask & SIF_PAGE) page = static_cast<int>(std::min<UINT>(info.nPage, 0x7FFFFFFF));
    // The thumb reaches nMax - nPage + 1 at most, never below nMin.
    const int64_t top = page > 0 ? int64_t{nMax} - page + 1 : int64_t{nMax};
    // Computed in 64 bits so the subtraction cannot overflow. A page larger than the range stops
    // at nMin: 0 to 5 with a page of 10 gives -4, hence 0.
    const int qtMax = static_cast<int>(std::max<int64_t>(nMin, top));
    // Held to the end of the function, so neither the new range nor the new position is signaled
    // as scrolling.
    const QSignalBlocker block(bar);
    bar->setRange(nMin, qtMax);
    if (page > 0) bar->setPageStep(page);
    bar->setProperty(kMaxProperty, nMax);
    bar->setProperty(kPageProperty, page);
    bar->setProperty(kQtMaxProperty, qtMax);
    // Last, because Qt clamps the value to the current range: 95 in the example above becomes 90.
    if (info.fMask & SIF_POS) bar->setValue(info.nPos);
}

void ReadInfo(const QScrollBar* bar, SCROLLINFO& info, UINT mask) {
    info.fMask = mask;
    const bool kept = bar->property(kMaxProperty).isValid() &&
                      bar->property(kQtMaxProperty).toInt() == bar->maximum();
    if (mask & SIF_RANGE) {
        info.nMin = bar->minimum();
        info.nMax = kept ? bar->property(kMaxProperty).toInt() : bar->maximum();
    }
    if (mask & SIF_PAGE) info.nPage = kept ? bar->property(kPageProperty).toUInt() : 0;
    if (mask & SIF_POS) info.nPos = bar->value();
    // The slider position is where the thumb stands, which can differ from the value while an
    // action is being reported.
    if (mask & SIF_TRACKPOS) info.nTrackPos = bar->sliderPosition();
}

// Drives a bar as the user would, so that the bar's own signals report the scrolling.
void Drive(QScrollBar* bar, UINT code, int pos) {
    if (!bar || !bar->isEnabled()) return;
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
        // Qt treats a moved slider as dragged only while it is down. SB_THUMBPOSITION then lets it
        // go, which emits sliderReleased; SB_THUMBTRACK leaves it down.
        bar->setSliderDown(true);
        bar->setSliderPosition(pos);
        if (code == SB_THUMBPOSITION) bar->setSliderDown(false);
        return;
    }
    const int action = ActionOfCode(code);
    // Codes without an action, such as SB_ENDSCROLL, do nothing.
    if (action != QAbstractSlider::SliderNoAction)
        bar->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
}

} // namespace

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    auto* bar = new QScrollBar((dwStyle & SBS_VERT) ? Qt::Vertical : Qt::Horizontal,
                               pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr);
    // Replaces Qt's default of 0 to 99; the bar cannot move until a range is set.
    bar->setRange(0, 0);
    bar->setSingleStep(1);
    m_dwStyle = dwStyle;
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar](int action) {
        // The control is looked up at each signal instead of being captured, so a bar no longer
        // attached to a CScrollBar reports nothing.
        auto* self = dynamic_cast<CScrollBar*>(CWnd::FromHandle(bar));
        if (!self) return;
        const UINT code = CodeOfAction(action);
        // Qt has moved the slider position but not yet the value. On a line down from 10 with a
        // step of 1 the owner gets 11; unless it sets a position, the slider goes back to 10 and
        // the value stays.
        Report(self, bar, code, bar->sliderPosition());
        // The owner sets the position itself, except while the thumb is dragged.
        if (code != SB_THUMBTRACK) bar->setSliderPosition(bar->value());
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [bar] {
        auto* self = dynamic_cast<CScrollBar*>(CWnd::FromHandle(bar));
        if (!self) return;
        Report(self, bar, SB_THUMBPOSITION, bar->sliderPosition());
        // The first report may lead the owner to detach the control, so the second goes out only
        // while the bar still belongs to it.
        if (CWnd::FromHandle(bar) == self) Report(self, bar, SB_ENDSCROLL, 0);
    });
    return fw::AttachControl(*this, bar, dwStyle, rect, nID);
}

int CScrollBar::SetScrollPos(int nPos, BOOL) {
    QScrollBar* bar = BarOf(m_hWnd);
    if (!bar) return 0;
    const int old = bar->value();
    // A position set by code must not come back as a signal; Qt clamps it to the range, and the
    // caller gets the former one.
    const QSignalBlocker block(bar);
    bar->setValue(nPos);
    return old;
}

int CScrollBar::GetScrollPos() const {
    const QScrollBar* bar = BarOf(m_hWnd);
    return bar ? bar->value() : 0;
}

// Sends only the range, so a page set earlier stays and still shortens the thumb's travel.
void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = nMinPos;
    info.nMax = nMaxPos;
    SetScrollInfo(&info, bRedraw);
}

void CScrollBar::GetScrollRange(int* lpMinPos, int* lpMaxPos) const {
    SCROLLINFO info;
    GetScrollInfo(&info, SIF_RANGE);
    if (lpMinPos) *lpMinPos = info.nMin;
    if (lpMaxPos) *lpMaxPos = info.nMax;
}

BOOL CScrollBar::SetScrollInfo(LPCSCROLLINFO lpScrollInfo, BOOL bRedraw) {
    return lpScrollInfo && fw::SetScrollInfo(*this, SB_CTL, *lpScrollInfo, bRedraw);
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) const {
    return lpScrollInfo && fw::GetScrollInfo(*this, SB_CTL, *lpScrollInfo, nMask);
}

int CScrollBar::GetScrollLimit() const {
    const QScrollBar* bar = BarOf(m_hWnd);
    // Qt's maximum is the last position the thumb can reach: 90, not 99, for 0 to 99 with a page
    // of 10.
    return bar ? bar->maximum() : 0;
}

void CScrollBar::ShowScrollBar(BOOL bShow) {
    if (m_hWnd) m_hWnd->setVisible(bShow != FALSE);
}

BOOL CScrollBar::EnableScrollBar(UINT nArrowFlags) {
    if (!m_hWnd) return FALSE;
    // ESB_ENABLE_BOTH is 0; any arrow disabled disables the bar.
    m_hWnd->setEnabled(nArrowFlags == 0);
    return TRUE;
}

void CScrollBar::Scroll(UINT nSBCode, int pos) {
    Drive(BarOf(m_hWnd), nSBCode, pos);
}

namespace fw {

QScrollBar* QtScrollBar(const CWnd& wnd, int nBar) {
    // For SB_CTL the window itself must be the bar; any other widget gives null, which the callers
    // below check.
    if (nBar == SB_CTL) return BarOf(wnd.GetSafeHwnd());
    return ScrollBarOf(&wnd, nBar);
}

BOOL SetScrollInfo(CWnd& wnd, int nBar, const SCROLLINFO& info, BOOL) {
    QScrollBar* bar = QtScrollBar(wnd, nBar);
    if (!bar) return FALSE;
    ApplyInfo(bar, info);
    return TRUE;
}

BOOL GetScrollInfo(const CWnd& wnd, int nBar, SCROLLINFO& info, UINT nMask) {
    const QScrollBar* bar = QtScrollBar(wnd, nBar);
    if (!bar) return FALSE;
    ReadInfo(bar, info, nMask);
    return TRUE;
}

// Takes the same path as CScrollBar::Scroll, so the bar's signals fire as for a user's action; a
// missing or disabled bar does nothing.
void ScrollWindowBar(CWnd& wnd, int nBar, UINT nSBCode, int pos) {
    Drive(QtScrollBar(wnd, nBar), nSBCode, pos);
}

} // namespace fw
