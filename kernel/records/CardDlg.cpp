/*
 * Runs a dialog made of several cards, each a child dialog inside the main window, under a tab
 * strip it paints itself. SetArr takes the card list, InitCardDialog builds and measures the child
 * windows and sizes the dialog, and ChangeID then hides the current card and shows the wanted one.
 * m_cards and m_children are parallel: the same index means the same card, so they have to be
 * resized and rotated together. Outside the start phase, the commands, draw requests and scrolling
 * of a card's controls are handled by the owning dialog.
 */
#include "kernel/records/CardDlg.h"

#include "framework/core/GdiObjects.h"
#include "framework/gui/OwnerDraw.h"
#include "framework/gui/PainterDC.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace {

// The layout's preferred size, widened in each direction where the minimum is larger: a hint of
// 200 x 90 with a minimum of 180 x 100 gives 200 x 100. The child must already have its window.
QSize CardSize(const CDialogChild* child) {
    QWidget* w = child->GetSafeHwnd();
    return w->sizeHint().expandedTo(w->minimumSizeHint());
}

} // namespace

// ---- CDialogChild ----

BOOL CDialogChild::CreateChild(UINT nIDTemplate) {
    m_nIDTemplate = nIDTemplate;
    // The card is built inside the owner's window, so that window has to exist first.
    if (!m_pOwner || !m_pOwner->GetSafeHwnd() || !BuildDialog(m_pOwner->GetSafeHwnd(), true))
        return FALSE;
    // Hidden before its controls are initialised; it stays so until LoadCont shows it.
    GetSafeHwnd()->hide();
    SendMessage(WM_INITDIALOG, 0, 0);
    return TRUE;
}

// Forwarding lets one dialog class handle the controls of all its cards. During the start a
// command is answered with 0, so filling the controls does not set off the owner's handlers. A
// child without an owner handles everything itself.
LRESULT CDialogChild::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // While the owner starts, commands are dropped and owner-draw requests stay here.
    if ((message == WM_COMMAND || message == WM_DRAWITEM) && m_pOwner) {
        if (!m_pOwner->InStart()) return m_pOwner->SendMessage(message, wParam, lParam);
        if (message == WM_COMMAND) return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDialogChild::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    // Dropped while the owner starts, as commands are.
    if (!m_pOwner)
        CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
    else if (!m_pOwner->InStart())
        m_pOwner->OnHScroll(nSBCode, nPos, pScrollBar);
}

// Makes a list item as high as one line of text. If the metrics cannot be read, tm stays zeroed
// and the height is 0; a negative height is also cut to 0, since it would turn into a huge
// unsigned number.
void CDialogChild::OnMeasureItem(int, MEASUREITEMSTRUCT* lpMeasureItemStruct) {
    if (!lpMeasureItemStruct) return;
    CClientDC dc(this);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(tm.tmHeight > 0 ? tm.tmHeight : 0);
}

// The object deletes itself with its window, so it must live on the heap and nobody may delete it
// after that. The owner is told first, so that no slot keeps a dangling pointer.
void CDialogChild::PostNcDestroy() {
    if (m_pOwner) m_pOwner->ChildGone(this);
    delete this;
}

// ---- CCardDlg ----

CCardDlg::CCardDlg(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

// All children are disowned before the first is destroyed. Otherwise PostNcDestroy would call
// ChildGone, which writes to m_children while the second loop walks it.
CCardDlg::~CCardDlg() {
    for (CDialogChild* child : m_children)
        if (child) child->Disown();
    // A child whose window still exists goes with it.
    for (CDialogChild* child : m_children)
        if (child) child->DestroyWindow();
}

// The slot is set to null rather than erased, because the later children must keep the positions
// they share with m_cards.
void CCardDlg::ChildGone(CDialogChild* child) {
    for (auto& c : m_children)
        if (c == child) c = nullptr;
}

// Has to run before InitCardDialog. The slots are counted from m_cards after Prepare, not from the
// list passed in, since fillers take up positions too.
void CCardDlg::SetArr(CardList cards, int tabsPerRow, int current) {
    m_cards.Prepare(std::move(cards), tabsPerRow, current, m_bTabs != 0);
    m_bStarting = TRUE;
    m_bAllLoaded = FALSE;
    m_bLaidOut = false;
    m_children.assign(m_cards.Count(), nullptr);
}

// Null means a position out of range, a filler, or a card whose window is gone, so callers have to
// test the result.
CDialogChild* CCardDlg::Child(int nPosition) const {
    if (nPosition < 0 || nPosition >= static_cast<int>(m_children.size())) return nullptr;
    return m_children[nPosition];
}

// Returns 1 when the cards are built and placed, -1 when there is nothing to lay out or no window,
// and 0 when a card could not be created and the dialog has been ended. No card is visible yet
// afterwards; ChangeID shows the first.
int CCardDlg::InitCardDialog() {
    if (!m_cards.CanLayout() || !GetSafeHwnd()) return -1;
    CWnd* area = GetDlgItem(static_cast<int>(m_nPageAreaId));
    QSize page(0, 0);
    for (int i = 0; i < m_cards.Count(); ++i) {
        // A filler has no window; its slot stays null.
        if (m_cards.Card(i).IsFiller()) continue;
        auto* child = new CDialogChild(this);
        if (!child->CreateChild(m_cards.Card(i).m_nStringId)) {
            // This child is not in m_children yet, so it must be deleted here. The cards made
            // before it stay in their slots.
            delete child;
            EndDialog(IDCANCEL);
            return 0;
        }
        m_children[i] = child;
        // The page takes the largest width and the largest height separately: cards of 300 x 100
        // and 200 x 150 need a page of 300 x 150.
        page = page.expandedTo(CardSize(child));
    }
    // Only the sizes matter here, so the origin is 0, 0. PlaceCards computes the geometry again
    // from the real origin and takes the page size from m_geometry.
    const auto tabs = ph::LayoutCards(CPoint(0, 0), CSize(page.width(), page.height()),
                                      m_cards.Rows(), m_cards.TabsPerRow(), m_bTabs != 0);
    m_geometry = tabs;
    // The page area grows to hold tabs and pages; the dialog's layout moves the controls right
    // of and below it, and grows the window.
    if (area && area->GetSafeHwnd()) {
        QWidget* w = area->GetSafeHwnd();
        w->setMinimumSize(tabs.page.cx + tabs.totalShift, tabs.page.cy + tabs.stripHeight);
        QSizePolicy policy = w->sizePolicy();
        // Qt gives the place of a hidden widget to its neighbours. Keeping it leaves room for the
        // cards even when the page area itself is hidden.
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        if (!m_bPageAreaVisible) w->hide();
    }
    QWidget* self = GetSafeHwnd();
    // Applies the new minimum size at once, so that adjustSize already counts it.
    if (self->layout()) self->layout()->activate();
    self->adjustSize();
    if (self->isWindow()) {
        if (QScreen* screen = self->screen() ? self->screen() : QGuiApplication::primaryScreen()) {
            const QRect s = screen->availableGeometry();
            const QRect f = self->frameGeometry();
            // FitOnScreen gets the frame relative to the available area. QRect::right() is the
            // last pixel inside, hence the + 1: on a screen starting at 1920, a frame at 3000 that
            // is 400 wide has right() 3399 and is passed as 1080 to 1480.
            const CRect fitted =
                ph::FitOnScreen(CRect(f.left() - s.left(), f.top() - s.top(),
                                      f.right() + 1 - s.left(), f.bottom() + 1 - s.top()),
                                CSize(s.width(), s.height()));
            // Moves by the difference between the fitted and the present frame, which is zero when
            // the window already fits.
            self->move(self->pos() +
                       QPoint(fitted.left + s.left() - f.left(), fitted.top + s.top() - f.top()));
        }
    }
    // Must be set before PlaceCards, which otherwise returns at once.
    m_bLaidOut = true;
    PlaceCards();
    m_bStarting = FALSE;
    return 1;
}

// Follows the page area to wherever the layout has put it and works out the tabs again from there;
// the page size stays as InitCardDialog measured it. Without a page area the origin is the
// dialog's own corner. Each card keeps its own size and is not stretched to the page.
void CCardDlg::PlaceCards() {
    if (!m_bLaidOut || !GetSafeHwnd()) return;
    CPoint origin(0, 0);
    if (CWnd* area = GetDlgItem(static_cast<int>(m_nPageAreaId)); area && area->GetSafeHwnd()) {
        const QPoint p = area->GetSafeHwnd()->mapTo(GetSafeHwnd(), QPoint(0, 0));
        origin = CPoint(p.x(), p.y());
    }
    m_geometry = ph::LayoutCards(origin, m_geometry.page, m_cards.Rows(), m_cards.TabsPerRow(),
                                 m_bTabs != 0);
    for (CDialogChild* child : m_children) {
        if (!child || !child->GetSafeHwnd()) continue;
        const QSize size = CardSize(child);
        const CPoint at = ph::CardOrigin(m_geometry, CSize(size.width(), size.height()));
        child->GetSafeHwnd()->setGeometry(at.x, at.y, size.width(), size.height());
    }
}

// A resize can move the page area, and the cards are not part of that layout. Size messages that
// arrive before the first layout change nothing in PlaceCards.
void CCardDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    PlaceCards();
}

void CCardDlg::InvalidateTabs() {
    if (m_bTabs && GetSafeHwnd()) InvalidateRect(&m_geometry.strip, FALSE);
}

// Loading only shows a window that InitCardDialog has built. A valid position without a window,
// such as a filler, still gives TRUE.
BOOL CCardDlg::LoadCont(int nPosition) {
    CDialogChild* child = Child(nPosition);
    if (nPosition < 0 || nPosition >= m_cards.Count()) return FALSE;
    if (child && child->GetSafeHwnd()) child->GetSafeHwnd()->show();
    return TRUE;
}

// Hides the card but keeps its window, so its controls keep their contents.
BOOL CCardDlg::UnLoadCont(int nPosition) {
    CDialogChild* child = Child(nPosition);
    if (nPosition < 0 || nPosition >= m_cards.Count()) return FALSE;
    if (child && child->GetSafeHwnd()) child->GetSafeHwnd()->hide();
    return TRUE;
}

// Counts the widgets at every depth below each card, and leaves the limit to ph::CanLoadAll.
BOOL CCardDlg::CanLoadAll() const {
    long long controls = 0;
    for (CDialogChild* child : m_children)
        if (child && child->GetSafeHwnd())
            controls += child->GetSafeHwnd()->findChildren<QWidget*>().size();
    return ph::CanLoadAll(m_cards.Count(), controls) ? TRUE : FALSE;
}

// Climbs from the widget through its parents until it meets a card's window. -1 means the widget
// belongs to the dialog itself.
int CCardDlg::CardHolding(const QWidget* widget) const {
    const QWidget* self = GetSafeHwnd();
    for (; widget && widget != self; widget = widget->parentWidget()) {
        for (size_t i = 0; i < m_children.size(); ++i) {
            if (m_children[i] && m_children[i]->GetSafeHwnd() == widget) return static_cast<int>(i);
        }
    }
    return -1;
}

// Several cards may use the same control number, so the candidates are ranked: the dialog's own
// controls, then the current card's, then those of other cards if all are loaded. Only a rank
// below 3 is accepted: with card 0 current and the control on card 2, the result is null until
// LoadContAll has succeeded.
CWnd* CCardDlg::GetDlgItem(int nID) const {
    QWidget* self = GetSafeHwnd();
    if (!self) return nullptr;
    CWnd* best = nullptr;
    int bestRank = 3;
    for (QWidget* w : self->findChildren<QWidget*>()) {
        CWnd* wnd = CWnd::FromHandle(w);
        if (!wnd || wnd->GetDlgCtrlID() != nID) continue;
        const int card = CardHolding(w);
        const int rank = card < 0 ? 0 : card == m_cards.Current() ? 1 : m_bAllLoaded ? 2 : 3;
        if (rank < bestRank) {
            best = wnd;
            bestRank = rank;
            if (rank == 0) break;
        }
    }
    return best;
}

// Builds no windows; the flag just lets GetDlgItem find controls on cards that are not current. If
// CanLoadAll refuses, the flag stays as it was.
BOOL CCardDlg::LoadContAll() {
    if (!CanLoadAll()) return FALSE;
    m_bAllLoaded = TRUE;
    return TRUE;
}

BOOL CCardDlg::UnLoadContAll() {
    m_bAllLoaded = FALSE;
    return TRUE;
}

// m_cards decides whether the change is allowed and reports what has to follow on the screen: a
// repaint of the tabs, a switch of cards, or both.
BOOL CCardDlg::EnableCard(int nCard, BOOL bEnable) {
    const auto result = m_cards.Enable(nCard, bEnable != FALSE);
    if (!result.ok) return FALSE;
    if (result.repaintTabs) InvalidateTabs();
    if (result.showFirst) ChangeID();
    return TRUE;
}

// Only records the wanted card, by its order number. Nothing changes on the screen until ChangeID
// is called.
BOOL CCardDlg::SetCardID(int nOrder) {
    return m_cards.WantOrder(nOrder) ? TRUE : FALSE;
}

void CCardDlg::ChangeID() {
    // A dialog without cards has nothing to show.
    if (!m_cards.NeedsChange() || m_cards.Wanted() < 0 || m_cards.Wanted() >= m_cards.Count())
        return;
    // The card being left may refuse. This is asked before anything is rotated or hidden, so a
    // refusal leaves the dialog as it was.
    const int current = m_cards.Current();
    if (current >= 0 && !NotifyPreChange(m_cards.Card(current).m_nOrder)) return;
    // Both arrays turn by the same amount, or cards and windows would no longer match. Positions
    // change here, so the code below asks for Current() again instead of using `current`.
    if (const int k = m_cards.RotationForWanted(); k > 0) {
        m_cards.Rotate(k);
        ph::RotateLeft(m_children, k);
    }
    if (m_cards.Current() >= 0) {
        // The focus leaves the controls that go away.
        CWnd* ok = GetDlgItem(IDOK);
        // A disabled button cannot take the focus, so OK is enabled for the switch and disabled
        // again afterwards if it was so before.
        const BOOL okDisabled = ok && !ok->IsWindowEnabled();
        if (ok) {
            ok->EnableWindow(TRUE);
            ok->SetFocus();
        }
        // While this is set, OnEraseBkgnd does nothing, so the bare background does not flash
        // between the two cards.
        m_bSwitching = TRUE;
        UnLoadCont(m_cards.Current());
        m_bSwitching = FALSE;
        if (ok && okDisabled) ok->EnableWindow(FALSE);
    }
    // Done before the notification, so that GetDlgItem in the handler already prefers the new
    // card's controls.
    m_cards.MakeWantedCurrent();
    LoadCont(m_cards.Current());
    m_bStarting = FALSE;
    InvalidateTabs();
    // The order number is passed, not the position, because a rotation changes positions while the
    // number stays with its card.
    NotifyPostChange(m_cards.Card(m_cards.Current()).m_nOrder);
    UpdateWindow();
}

// Reports the current card as if it had just been shown, without switching.
void CCardDlg::InitNotify() {
    if (m_cards.Current() >= 0) NotifyPostChange(m_cards.Card(m_cards.Current()).m_nOrder);
}

// Asks the current card as if it were about to be left; FALSE means it refuses. With no current
// card there is nothing to ask.
BOOL CCardDlg::SaveNotify() {
    if (m_cards.Current() < 0) return TRUE;
    return NotifyPreChange(m_cards.Card(m_cards.Current()).m_nOrder);
}

// Does not ask NotifyPreChange; a caller that needs the card's consent calls SaveNotify first.
void CCardDlg::EndDialogCard(int nResult) {
    if (m_cards.Current() >= 0) UnLoadCont(m_cards.Current());
    EndDialog(nResult);
}

// The base allows each change; returning FALSE keeps the present card.
BOOL CCardDlg::NotifyPreChange(int) {
    return TRUE;
}

void CCardDlg::NotifyPostChange(int) {}

// The geometry is valid only after the first layout, hence the test. The base gets the click
// whether or not it changed the card.
void CCardDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    if (m_bTabs && m_bLaidOut && m_cards.WantPosition(ph::TabAt(m_geometry, point))) ChangeID();
    CDialog::OnLButtonDown(nFlags, point);
}

BOOL CCardDlg::OnEraseBkgnd(CDC* pDC) {
    if (m_bSwitching) return TRUE;
    return CDialog::OnEraseBkgnd(pDC);
}

void CCardDlg::OnPaint() {
    CPaintDC dc(this);
    if (m_bTabs && m_bLaidOut) ph::PaintCardTabs(dc, m_cards, m_geometry);
}

// ---- painting ----

namespace ph {

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kCurrentText = RGB(255, 0, 0);
constexpr COLORREF kGreyText = RGB(128, 128, 128);
constexpr UINT kCaptionFormat = 0x839; // centred, bottom, single line, no prefix

void Line(CDC& dc, int x1, int y1, int x2, int y2) {
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

} // namespace

// Draws the page frame, then the steps of the further rows, then the tabs. The pens, brush and
// font are locals, so the old objects must be selected back before they are destroyed.
void PaintCardTabs(CDC& dc, const CardState& cards, const CardGeometry& g) {
    CPen grey2(PS_SOLID, 2, kGrey), grey1(PS_SOLID, 1, kGrey);
    CPen white2(PS_SOLID, 2, kWhite), white1(PS_SOLID, 1, kWhite), black(PS_SOLID, 1, kBlack);
    CBrush light;
    light.CreateStockObject(LTGRAY_BRUSH);
    CFont font;
    // A negative height asks for the character height, not the height of the whole cell.
    font.CreateFont(-11, 0, 0, 0, 400, 0, 0, 0, 0, 1, 2, 1, 0x22, "MS Sans Serif");
    CPen* oldPen = dc.SelectObject(&black);
    CFont* oldFont = dc.SelectObject(&font);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc.GetTextColor();

    // Page frame: black outline, white top and left inside, grey right and bottom inside.
    const CRect& f = g.frame;
    // The right and bottom edges of a rectangle lie just outside it, so a frame from 0, 0 to 100,
    // 50 has its far corner at 99, 49. The first point is repeated to close the outline.
    const POINT outline[] = {{f.left, f.top},
                             {f.right - 1, f.top},
                             {f.right - 1, f.bottom - 1},
                             {f.left, f.bottom - 1},
                             {f.left, f.top}};
    dc.Polyline(outline, 5);
    dc.SelectObject(&white2);
    dc.MoveTo(f.right - 1, f.top + 2);
    dc.LineTo(f.left + 2, f.top + 2);
    dc.LineTo(f.left + 2, f.bottom - 1);
    dc.SelectObject(&grey2);
    dc.MoveTo(f.right - 2, f.top + 2);
    dc.LineTo(f.right - 2, f.bottom - 2);
    dc.LineTo(f.left + 2, f.bottom - 2);
    dc.SelectObject(&white1);
    // LineTo leaves out its end point, so each of these two calls sets a single pixel, at the
    // corners where white and grey meet.
    Line(dc, f.left + 1, f.bottom - 2, f.left + 1, f.bottom - 1);
    Line(dc, f.right - 2, f.top + 1, f.right - 1, f.top + 1);

    // The step at the right end of each further row.
    for (int r = 1; r < cards.Rows(); ++r) {
        // Row r lies r steps further right and r tab heights further up than the frame. Row 0 is
        // the frame itself, so the loop starts at 1.
        const int x = f.right + kRowShift * r;
        const int top = f.top - kTabHeight * r;
        const int bottom = f.bottom - kTabHeight * r;
        dc.SelectObject(&black);
        dc.MoveTo(x, top);
        dc.LineTo(x, bottom);
        dc.LineTo(x - kRowShift, bottom);
        dc.SelectObject(&grey1);
        dc.MoveTo(x - 1, top + 1);
        dc.LineTo(x - 1, bottom - 1);
        dc.LineTo(x - kRowShift + 1, bottom - 1);
    }

    // At least 1, because it is a divisor below.
    const int tabsPerRow = cards.TabsPerRow() > 0 ? cards.TabsPerRow() : 1;
    const int n = std::min(cards.Count(), static_cast<int>(g.tabs.size()));
    for (int i = 0; i < n; ++i) {
        const CRect& t = g.tabs[i];
        const CCardDlgClass& card = cards.Card(i);
        const bool current = i == cards.Current();
        dc.SelectObject(&black);
        // The outline is open at the bottom, and its upper corners are cut off at a slant.
        const POINT edge[] = {{t.left, t.bottom},       {t.left, t.top + 4},
                              {t.left + 4, t.top},      {t.right - 5, t.top},
                              {t.right - 1, t.top + 4}, {t.right - 1, t.bottom}};
        dc.Polyline(edge, 6);
        if (current) {
            dc.SelectObject(&white2);
            dc.MoveTo(t.left + 2, t.bottom + 2);
            dc.LineTo(t.left + 2, t.top + 4);
            dc.LineTo(t.left + 4, t.top + 2);
            dc.LineTo(t.right - 5, t.top + 2);
            dc.SelectObject(&grey2);
            dc.MoveTo(t.right - 3, t.top + 4);
            dc.LineTo(t.right - 3, t.bottom + 2);
            // Wipes the three pixel rows from the tab's bottom edge down, so that the current tab
            // and its page look like one surface.
            const CRect join(t.left + 3, t.bottom, t.right - 2, t.bottom + 3);
            dc.FillRect(&join, &light);
            // Skipped for the last tab of a row: with three tabs per row, position 1 gets the
            // pixel and position 2 does not.
            if ((i + 1) % tabsPerRow != 0) {
                dc.SelectObject(&white1);
                Line(dc, t.right - 1, t.bottom + 1, t.right, t.bottom + 1);
            }
        } else {
            dc.SelectObject(&white1);
            dc.MoveTo(t.left + 1, t.bottom);
            dc.LineTo(t.left + 1, t.top + 4);
            dc.LineTo(t.left + 4, t.top + 1);
            dc.LineTo(t.right - 5, t.top + 1);
            dc.SelectObject(&grey1);
            dc.MoveTo(t.right - 2, t.top + 4);
            dc.LineTo(t.right - 2, t.bottom);
        }
        // A filler gets the outline of a tab but no caption.
        if (card.IsFiller()) continue;
        // The current card is tested first, so its caption is red even when the card is disabled.
        dc.SetTextColor(current ? kCurrentText : card.m_bEnabled ? kBlack : kGreyText);
        CRect text = t;
        text.DeflateRect(2, 2);
        dc.DrawText(card.m_strCaption, &text, kCaptionFormat);
    }

    dc.SetTextColor(oldText);
    dc.SetBkMode(oldMode);
    dc.SelectObject(oldFont);
    dc.SelectObject(oldPen);
}

} // namespace ph
