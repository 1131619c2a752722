/*
 * Keeps the order of a tabbed card list and computes where its tabs and pages lie, without
 * touching a window. Prepare must run first, since it fills up the rows and resets the rotation
 * that card numbers are counted from. A card is then chosen in steps: WantOrder, WantPosition or
 * Enable sets the wanted position, RotationForWanted says how far to turn, Rotate turns the list,
 * and MakeWantedCurrent commits. LayoutCards emits the tabs in position order, so a hit from TabAt
 * can go straight to WantPosition.
 */
#include "kernel/records/CardLayout.h"

#include "framework/core/Resources.h"

CCardDlgClass::CCardDlgClass(UINT nStringId, int nOrder, BOOL bEnabled)
    : m_nStringId(nStringId), m_bEnabled(bEnabled), m_nOrder(nOrder) {
    if (nStringId != ph::kFillerCardId) fw::LoadResString(nStringId, m_strCaption);
}

namespace ph {

void CardState::Prepare(std::vector<std::unique_ptr<CCardDlgClass>> cards, int tabsPerRow,
                        int wanted, bool tabs) {
    m_cards = std::move(cards);
    m_tabs = tabs;
    m_tabsPerRow = tabsPerRow < 0 ? 0 : tabsPerRow;
    m_current = -1;
    m_rotation = 0;
    m_rows = 0;
    m_enabled = 0;
    m_wanted = wanted < 0 || wanted >= Count() ? 0 : wanted;
    // Leaving here keeps the enabled count at 0, which makes CanLayout refuse the list.
    if (Count() < 2 || (m_tabs && m_tabsPerRow == 0)) return;
    for (int i = 0; i < Count(); ++i) {
        auto& card = *m_cards[i];
        if (card.m_bEnabled) ++m_enabled;
        if (card.m_nOrder < 0) card.m_nOrder = i;
    }
    if (!m_tabs) return;
    // Rounds up: 5 cards at 2 per row give (5 - 1) / 2 + 1 = 3 rows, and one filler then completes
    // the 6 places.
    m_rows = (Count() - 1) / m_tabsPerRow + 1;
    if (!m_cards[m_wanted]->m_bEnabled) {
        const int first = FirstEnabled();
        m_wanted = first < 0 ? 0 : first;
    }
    const int filled = m_rows * m_tabsPerRow;
    while (Count() < filled)
        m_cards.push_back(std::make_unique<CCardDlgClass>(kFillerCardId, Count(), FALSE));
}

bool CardState::CanLayout() const {
    if (Count() < 2 || m_enabled == 0) return false;
    return !m_tabs || (m_tabsPerRow > 0 && m_rows > 0);
}

// Undoes the rotation: with 6 cards turned by 2, position 5 holds number (5 + 2) % 6 = 1.
// PositionOf goes the other way: 1 - 2 = -1, plus 6 is 5.
int CardState::CurrentNumber() const {
    if (m_current < 0 || Count() == 0) return -1;
    return (m_current + m_rotation) % Count();
}

int CardState::PositionOf(int number) const {
    if (number < 0 || number >= Count()) return -1;
    int position = number - m_rotation;
    if (position < 0) position += Count();
    return position;
}

int CardState::FirstEnabled() const {
    for (int i = 0; i < Count(); ++i)
        if (m_cards[i]->m_bEnabled && !m_cards[i]->IsFiller()) return i;
    return -1;
}

bool CardState::WantOrder(int order) {
    for (int i = 0; i < Count(); ++i) {
        const auto& card = *m_cards[i];
        if (card.m_nOrder == order && card.m_bEnabled && !card.IsFiller()) {
            m_wanted = i;
            return true;
        }
    }
    return false;
}

bool CardState::WantPosition(int position) {
    if (position < 0 || position >= Count()) return false;
    const auto& card = *m_cards[position];
    if (!card.m_bEnabled || card.IsFiller()) return false;
    m_wanted = position;
    return true;
}

// Turns by whole rows so that the card keeps its column: at 2 per row, wanted position 3 gives 2,
// and Rotate(2) then puts it at position 1.
int CardState::RotationForWanted() const {
    if (!m_tabs || m_tabsPerRow <= 0 || m_wanted < m_tabsPerRow) return 0;
    return (m_wanted / m_tabsPerRow) * m_tabsPerRow;
}

void CardState::Rotate(int k) {
    const int n = Count();
    if (n == 0) return;
    // Brings a negative or oversized k into 0..n-1: with 6 cards, -1 becomes 5.
    k = ((k % n) + n) % n;
    if (k == 0) return;
    RotateLeft(m_cards, k);
    m_wanted = (m_wanted - k + n) % n;
    if (m_current >= 0) m_current = (m_current - k + n) % n;
    // Kept below the count, so that a card number always maps back to a position.
    m_rotation = (m_rotation + k) % n;
}

CardState::EnableResult CardState::Enable(int number, bool enable) {
    EnableResult result;
    const int position = PositionOf(number);
    if (position < 0) return result;
    auto& card = *m_cards[position];
    if (card.IsFiller()) return result;
    if ((card.m_bEnabled != FALSE) == enable) {
        result.ok = true;
        return result;
    }
    if (!enable && m_enabled <= 1) return result;
    card.m_bEnabled = enable ? TRUE : FALSE;
    m_enabled += enable ? 1 : -1;
    result.ok = true;
    if (enable || position != m_current) {
        result.repaintTabs = m_tabs;
    } else {
        // Only the wanted position moves here; the current one still names the disabled card, so
        // NeedsChange holds until the caller shows the new card.
        m_wanted = FirstEnabled();
        result.showFirst = m_wanted >= 0;
    }
    return result;
}

CardGeometry LayoutCards(CPoint origin, CSize page, int rows, int tabsPerRow, bool tabs) {
    CardGeometry g;
    g.page = page;
    if (tabs && rows > 0 && tabsPerRow > 0) {
        g.stripHeight = rows * kTabHeight;
        g.totalShift = rows * kRowShift - kRowShift;
        // Rounding up makes the tab width exact: 301 at 4 per row becomes 304, or 76 per tab.
        const int w = (page.cx + tabsPerRow - 1) / tabsPerRow * tabsPerRow;
        g.page.cx = w;
        for (int r = 0; r < rows; ++r) {
            // Row 0 lies lowest, against the page frame: with 2 rows at origin (0, 0) its top is
            // 20, while row 1 has top 0 and starts at x = 10.
            const int top = origin.y + g.stripHeight - kTabHeight * (r + 1);
            const int shift = origin.x + kRowShift * r;
            for (int c = 0; c < tabsPerRow; ++c)
                g.tabs.emplace_back(shift + c * w / tabsPerRow, top,
                                    shift + (c + 1) * w / tabsPerRow, top + kTabHeight);
        }
        g.strip = CRect(origin.x, origin.y, g.tabs.back().right + 1, origin.y + g.stripHeight);
    } else {
        g.strip = CRect(origin.x, origin.y, origin.x + page.cx + 1, origin.y);
    }
    g.frame = CRect(g.strip.left, g.strip.bottom, g.strip.right - g.totalShift - 1,
                    g.strip.bottom + page.cy);
    // Must come after the frame is computed, because the frame starts at the strip's bottom.
    if (g.stripHeight > 0) g.strip.bottom += kStripExtra;
    return g;
}

CPoint CardOrigin(const CardGeometry& g, CSize card) {
    return CPoint(g.frame.left + (g.frame.Width() - card.cx) / 2,
                  g.frame.top + (g.frame.Height() - card.cy) / 2);
}

int TabAt(const CardGeometry& g, CPoint point) {
    for (size_t i = 0; i < g.tabs.size(); ++i)
        if (g.tabs[i].PtInRect(point)) return static_cast<int>(i);
    return -1;
}

CSize ControlShift(const CRect& control, const CRect& oldArea, CSize growth) {
    CSize shift(0, 0);
    if (control.left >= oldArea.right) shift.cx = growth.cx;
    // Independent of the test above, so a control beyond the lower right corner moves both ways.
    if (control.top >= oldArea.bottom) shift.cy = growth.cy;
    return shift;
}

CRect FitOnScreen(CRect window, CSize screen) {
    if (window.right > screen.cx) window.OffsetRect(screen.cx - window.right, 0);
    // Runs after the right edge so that the left one wins: on a screen 800 wide, a window from 100
    // to 1000 moves to -100, then to 0.
    if (window.left < 0) window.OffsetRect(-window.left, 0);
    if (window.top < 0) window.OffsetRect(0, -window.top);
    if (window.bottom > screen.cy) window.OffsetRect(0, screen.cy - window.bottom);
    return window;
}

// The sum is taken in long long so that a large control count cannot overflow an int. With 5
// cards, up to 247 controls fit.
bool CanLoadAll(int cardCount, long long controlCount) {
    return static_cast<long long>(cardCount) + 3 + controlCount <= kMaxLoadAllWindows;
}

} // namespace ph
