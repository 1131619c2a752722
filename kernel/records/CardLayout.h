#pragma once
// The card dialog's state and tab geometry, free of windows: which card is shown, which one is
// wanted next, the rotation of the card list that brings a tab row to the front, enabling and
// disabling cards, and where tabs, strip and page frame lie. CCardDlg moves the controls and
// paints; everything it decides comes from here.
//
// Tab layout (rows R, tabs per row T, page width W rounded up to a multiple of T, page area
// origin (x0, y0), strip height S = 20 R, total shift D = 10 (R - 1)):
//   tab c of row r: left  = x0 + 10 r + c W / T,  right = x0 + 10 r + (c + 1) W / T,
//                   top   = y0 + S - 20 (r + 1),  bottom = top + 20
//   strip:          x0, y0 .. last tab's right + 1, y0 + S (+ 3 for repainting)
//   page frame:     x0, y0 + S .. strip right - D - 1, y0 + S + page height

#include "framework/core/Object.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ph {

inline constexpr UINT kFillerCardId = 65535;
inline constexpr int kTabHeight = 20;
inline constexpr int kRowShift = 10;
inline constexpr int kStripExtra = 3;
// At most this many windows (cards + 3 + all their controls) may be on the dialog at once.
inline constexpr int kMaxLoadAllWindows = 255;

} // namespace ph

// One card: its caption string id (also its dialog template id; 65535 for a filler), the
// caption, whether it can be chosen, and the index notifications name it by.
class CCardDlgClass : public CObject {
public:
    // The caption is loaded from the string id; a negative order index is replaced by the
    // card's position when the list is prepared.
    CCardDlgClass(UINT nStringId, int nOrder = -1, BOOL bEnabled = TRUE);

    BOOL IsFiller() const { return m_nStringId == ph::kFillerCardId; }

    UINT m_nStringId;
    CString m_strCaption;
    BOOL m_bEnabled;
    int m_nOrder;
};

namespace ph {

// The card list and which card is shown. Positions are indexes into the list as it is now
// (rotated); card numbers are positions in the list as it was handed over.
class CardState {
public:
    // Prepares the list (owned from now on): clears the current card, fills up the rows with
    // filler cards and corrects the wanted card. `tabs` false lays the pages out without tabs.
    void Prepare(std::vector<std::unique_ptr<CCardDlgClass>> cards, int tabsPerRow, int wanted,
                 bool tabs);

    // Whether there is something to lay out: at least 2 cards, an enabled one and, with tabs,
    // tabs per row and rows.
    bool CanLayout() const;

    int Count() const { return static_cast<int>(m_cards.size()); }
    int EnabledCount() const { return m_enabled; }
    int Rows() const { return m_rows; }
    int TabsPerRow() const { return m_tabsPerRow; }
    bool Tabs() const { return m_tabs; }
    int Current() const { return m_current; }
    int Wanted() const { return m_wanted; }
    int Rotation() const { return m_rotation; }
    // The current card's number (its position as handed over), -1 when none.
    int CurrentNumber() const;
    const CCardDlgClass& Card(int position) const { return *m_cards.at(position); }

    // The position of a card number now, -1 when out of range.
    int PositionOf(int number) const;
    // The first enabled card in display order, -1 when none.
    int FirstEnabled() const;
    // Makes the enabled, non-filler card with that order index wanted; false when none.
    bool WantOrder(int order);
    // Makes the card at a position wanted when it can be chosen (a click on its tab).
    bool WantPosition(int position);
    bool NeedsChange() const { return m_wanted != m_current; }

    // How far the list must rotate left so that the wanted card's row comes to the front
    // (0 when it is there or without tabs).
    int RotationForWanted() const;
    // Rotates the list left by k positions; wanted, current and the rotation follow. Lists the
    // caller keeps per position are rotated with RotateLeft.
    void Rotate(int k);
    void MakeWantedCurrent() { m_current = m_wanted; }

    struct EnableResult {
        bool ok = false;
        bool repaintTabs = false; // the tab strip needs repainting
        bool showFirst = false;   // the current card was disabled: show the wanted (first) card
    };
    // Enables or disables card `number`. Refused for a bad number, a filler card or the only
    // enabled card.
    EnableResult Enable(int number, bool enable);

private:
    std::vector<std::unique_ptr<CCardDlgClass>> m_cards;
    int m_tabsPerRow = 0;
    int m_rows = 0;
    int m_enabled = 0;
    int m_current = -1;
    int m_wanted = 0;
    int m_rotation = 0;
    bool m_tabs = true;
};

// Rotates a per-position list left by k, as CardState::Rotate does with the cards.
template <class T> void RotateLeft(std::vector<T>& list, int k) {
    if (list.empty()) return;
    const auto n = static_cast<long long>(list.size());
    const auto shift = ((k % n) + n) % n;
    std::rotate(list.begin(), list.begin() + shift, list.end());
}

struct CardGeometry {
    std::vector<CRect> tabs; // per position
    CRect strip;             // all tabs, kStripExtra taller than the rows
    CRect frame;             // around the pages below the tabs
    int stripHeight = 0;
    int totalShift = 0;
    CSize page; // width rounded up to a multiple of the tabs per row
};
// The layout for a page area at `origin` and the largest card size `page`.
CardGeometry LayoutCards(CPoint origin, CSize page, int rows, int tabsPerRow, bool tabs);
// Where a card dialog of `card` size goes: centred in the page frame.
CPoint CardOrigin(const CardGeometry& g, CSize card);
// The tab under a point, -1 when none.
int TabAt(const CardGeometry& g, CPoint point);
// The offset of a dialog control after the page area grew from `oldArea` by `growth`: right
// when it lies right of the old area, down when it lies below it.
CSize ControlShift(const CRect& control, const CRect& oldArea, CSize growth);
// A window rectangle moved so that it lies within the screen (right, left, top, bottom).
CRect FitOnScreen(CRect window, CSize screen);
// Whether all cards' controls may be on the dialog at once.
bool CanLoadAll(int cardCount, long long controlCount);

} // namespace ph
