/*
 * Windows-style list box and combo box calls are carried out on Qt widgets. Create builds the
 * widget, connects its signals and attaches it; the other methods find it again by casting m_hWnd,
 * and without a widget of the right kind they have nothing to act on. Items, texts, data and
 * selection live in the widget, not in these classes. What the user does goes to the parent as
 * notification codes, while methods that add, remove or select items block the widget's signals,
 * so a program's own changes are not reported back to it.
 */
#include "framework/gui/ListBox.h"

#include "framework/gui/ControlWidgets.h"
#include "framework/gui/QtText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace fw {
namespace {

// The control is looked up when the signal arrives, not when it is connected, so a widget with no
// CWnd attached at that moment notifies nobody.
void NotifyFor(QWidget* widget, WORD code) {
    if (CWnd* control = CWnd::FromHandle(widget)) NotifyParent(control, code);
}

// The texts of a list as the platform compares them for sorting and finding.
int CompareItem(const QString& a, const CString& b) {
    return FromQString(a).CompareNoCase(b);
}

// Where a sorted list takes a new text: after the items that do not compare above it (the
// list is in order, so a binary search finds the place).
template <class Texts> int SortedPlace(int count, const CString& text, Texts textAt) {
    // Items before lo compare equal to or below the text, and items from hi on compare above it.
    // Adding "B" to a, b, c: mid 1 is equal, so lo becomes 2; mid 2 is above, so hi becomes 2, and
    // the new text goes in at 2, after its equal.
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (CompareItem(textAt(mid), text) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// From after `start`, wrapping round: the first item whose text begins with (or equals) `find`.
template <class Texts>
int FindItem(int count, int start, const char* find, bool exact, Texts textAt) {
    if (!find || count <= 0) return -1;
    const CString wanted(find);
    // The item at `start` is looked at last. With 5 items and start 4, first is 5 and the
    // remainder brings it back to 0; -1 also begins at 0, as does a start out of range.
    const int first = (start < -1 || start >= count) ? 0 : start + 1;
    for (int n = 0; n < count; ++n) {
        const int i = (first + n) % count;
        const CString text = FromQString(textAt(i));
        // Both ways ignore case. In the prefix search an empty text matches the first item looked
        // at, as Left(0) is empty too.
        const bool hit = exact ? text.CompareNoCase(wanted) == 0
                               : text.Left(wanted.GetLength()).CompareNoCase(wanted) == 0;
        if (hit) return i;
    }
    return -1;
}

// Only an owner-drawn control can be without strings; the has-strings style makes no difference to
// the others.
bool HasStrings(DWORD style, DWORD ownerDrawBits, DWORD hasStrings) {
    return !(style & ownerDrawBits) || (style & hasStrings);
}

} // namespace
} // namespace fw

// --- CListBox ---

namespace {
// The cast gives null for a null pointer as well as for another kind of widget, so one test in
// each caller covers both.
QListWidget* ListOf(QWidget* w) {
    return qobject_cast<QListWidget*>(w);
}
} // namespace

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    auto* list = new QListWidget(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr);
    // The extended style wins when both multiple-selection styles are set. The mode chosen here
    // also decides later what GetCurSel returns.
    list->setSelectionMode((dwStyle & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                           : (dwStyle & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                         : QAbstractItemView::SingleSelection);
    if (dwStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
        const bool variable = (dwStyle & LBS_OWNERDRAWVARIABLE) != 0;
        list->setItemDelegate(new fw::OwnerDrawDelegate(list, ODT_LISTBOX, variable));
        // With uniform sizes Qt may measure one row and use it for all, which would be wrong for
        // rows of differing heights.
        list->setUniformItemSizes(!variable);
    }
    // Without LBS_NOTIFY nothing is connected and the parent hears of no selection or double
    // click. The list is also the context object of the connections, so they end with it.
    if (dwStyle & LBS_NOTIFY) {
        QObject::connect(list, &QListWidget::itemSelectionChanged, list,
                         [list] { fw::NotifyFor(list, LBN_SELCHANGE); });
        QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                         [list] { fw::NotifyFor(list, LBN_DBLCLK); });
    }
    m_dwStyle = dwStyle;
    return fw::AttachControl(*this, list, dwStyle, rect, nID);
}

int CListBox::AddString(const char* lpszItem) {
    QListWidget* list = ListOf(m_hWnd);
    if (!list) return LB_ERR;
    const DWORD style = fw::ControlStyle(list);
    const bool strings =
        fw::HasStrings(style, LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE, LBS_HASSTRINGS);
    // The end of the list is the place unless the list sorts. A list without strings has no text
    // to compare, so there the sort style has no effect.
    int place = list->count();
    if (strings && (style & LBS_SORT))
        place = fw::SortedPlace(list->count(), CString(lpszItem),
                                [list](int i) { return list->item(i)->text(); });
    // Only the list's own signals are held back. Its model is a separate object and still tells
    // the view about the new row.
    const QSignalBlocker quiet(list);
    auto* item = new QListWidgetItem(strings ? fw::ToQString(lpszItem) : QString());
    // An owner-drawn list without strings keeps the argument as the item's data.
    item->setData(fw::kItemDataRole, QVariant::fromValue<qulonglong>(
                                         strings ? 0 : reinterpret_cast<DWORD_PTR>(lpszItem)));
    list->insertItem(place, item);
    return place;
}

int CListBox::InsertString(int nIndex, const char* lpszItem) {
    QListWidget* list = ListOf(m_hWnd);
    // An index equal to the count appends, as does a negative one; only a larger one fails. The
    // sort style is not looked at, so an insertion can break the order that AddString's binary
    // search relies on.
    if (!list || nIndex > list->count()) return LB_ERR;
    const bool strings = fw::HasStrings(fw::ControlStyle(list),
                                        LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE, LBS_HASSTRINGS);
    const int place = nIndex < 0 ? list->count() : nIndex;
    const QSignalBlocker quiet(list);
    auto* item = new QListWidgetItem(strings ? fw::ToQString(lpszItem) : QString());
    item->setData(fw::kItemDataRole, QVariant::fromValue<qulonglong>(
                                         strings ? 0 : reinterpret_cast<DWORD_PTR>(lpszItem)));
    list->insertItem(place, item);
    return place;
}

int CListBox::DeleteString(UINT nIndex) {
    QListWidget* list = ListOf(m_hWnd);
    // As the index is unsigned, a -1 from the caller arrives as a very large number and is refused
    // here.
    if (!list || nIndex >= static_cast<UINT>(list->count())) return LB_ERR;
    const QSignalBlocker quiet(list);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list->takeItem(static_cast<int>(nIndex));
    return list->count();
}

void CListBox::ResetContent() {
    if (QListWidget* list = ListOf(m_hWnd)) {
        const QSignalBlocker quiet(list);
        list->clear();
    }
}

int CListBox::GetCount() const {
    const QListWidget* list = ListOf(m_hWnd);
    return list ? list->count() : LB_ERR;
}

int CListBox::GetCurSel() const {
    const QListWidget* list = ListOf(m_hWnd);
    if (!list) return LB_ERR;
    if (list->selectionMode() != QAbstractItemView::SingleSelection)
        return list->currentRow(); // the caret item, as the platform gives for these lists
    // The selection is asked rather than the current row, because a row can stay current in Qt
    // after its selection has been cleared.
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? LB_ERR : list->row(selected.front());
}

int CListBox::SetCurSel(int nSelect) {
    QListWidget* list = ListOf(m_hWnd);
    if (!list) return LB_ERR;
    const QSignalBlocker quiet(list);
    // Every index out of range clears the selection, but only -1 counts as a request to do so and
    // returns LB_OKAY; with 3 items, 3 clears it too and returns LB_ERR.
    if (nSelect < 0 || nSelect >= list->count()) {
        list->clearSelection();
        list->setCurrentRow(-1);
        return nSelect == -1 ? LB_OKAY : LB_ERR;
    }
    list->setCurrentRow(nSelect, QItemSelectionModel::ClearAndSelect);
    list->scrollToItem(list->item(nSelect));
    return nSelect;
}

int CListBox::GetSel(int nIndex) const {
    const QListWidget* list = ListOf(m_hWnd);
    if (!list || nIndex < 0 || nIndex >= list->count()) return LB_ERR;
    return list->item(nIndex)->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int nIndex, BOOL bSelect) {
    QListWidget* list = ListOf(m_hWnd);
    if (!list || nIndex >= list->count()) return LB_ERR;
    const QSignalBlocker quiet(list);
    // A negative index stands for the whole list, so unlike in GetSel it is not an error.
    if (nIndex < 0) { // every item
        if (bSelect)
            list->selectAll();
        else
            list->clearSelection();
        return LB_OKAY;
    }
    list->item(nIndex)->setSelected(bSelect != FALSE);
    return LB_OKAY;
}

int CListBox::GetSelCount() const {
    const QListWidget* list = ListOf(m_hWnd);
    return list ? static_cast<int>(list->selectedItems().size()) : LB_ERR;
}

int CListBox::GetSelItems(int nMaxItems, int* rgIndex) const {
    const QListWidget* list = ListOf(m_hWnd);
    if (!list || !rgIndex) return LB_ERR;
    int n = 0;
    // Indexes come out in ascending order and stop at nMaxItems, so the result can be less than
    // GetSelCount.
    for (int i = 0; i < list->count() && n < nMaxItems; ++i)
        if (list->item(i)->isSelected()) rgIndex[n++] = i;
    return n;
}

int CListBox::GetText(int nIndex, char* lpszBuffer) const {
    CString text;
    GetText(nIndex, text);
    // A bad index and an empty item both leave `text` empty; GetTextLen tells them apart. The
    // buffer needs room for the returned length plus the ending zero.
    if (GetTextLen(nIndex) == LB_ERR || !lpszBuffer) return LB_ERR;
    std::memcpy(lpszBuffer, text.c_str(), static_cast<size_t>(text.GetLength()) + 1);
    return text.GetLength();
}

void CListBox::GetText(int nIndex, CString& rString) const {
    const QListWidget* list = ListOf(m_hWnd);
    rString.Empty();
    if (list && nIndex >= 0 && nIndex < list->count())
        rString = fw::FromQString(list->item(nIndex)->text());
}

int CListBox::GetTextLen(int nIndex) const {
    const QListWidget* list = ListOf(m_hWnd);
    if (!list || nIndex < 0 || nIndex >= list->count()) return LB_ERR;
    // The length is taken after conversion from QString, so it counts the chars that GetText
    // copies, which may differ from the QString's own length.
    return fw::FromQString(list->item(nIndex)->text()).GetLength();
}

DWORD_PTR CListBox::GetItemData(int nIndex) const {
    const QListWidget* list = ListOf(m_hWnd);
    // The error value is returned as data, so an item that really holds this value cannot be told
    // from a bad index. GetItemDataPtr turns it into null.
    if (!list || nIndex < 0 || nIndex >= list->count()) return static_cast<DWORD_PTR>(LB_ERR);
    return static_cast<DWORD_PTR>(list->item(nIndex)->data(fw::kItemDataRole).toULongLong());
}

int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    QListWidget* list = ListOf(m_hWnd);
    if (!list || nIndex < 0 || nIndex >= list->count()) return LB_ERR;
    list->item(nIndex)->setData(fw::kItemDataRole, QVariant::fromValue<qulonglong>(dwItemData));
    return LB_OKAY;
}

void* CListBox::GetItemDataPtr(int nIndex) const {
    const DWORD_PTR data = GetItemData(nIndex);
    return data == static_cast<DWORD_PTR>(LB_ERR) ? nullptr : reinterpret_cast<void*>(data);
}

int CListBox::SetItemDataPtr(int nIndex, void* pData) {
    return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
}

int CListBox::FindString(int nStartAfter, const char* lpszItem) const {
    const QListWidget* list = ListOf(m_hWnd);
    if (!list) return LB_ERR;
    return fw::FindItem(list->count(), nStartAfter, lpszItem, false,
                        [list](int i) { return list->item(i)->text(); });
}

int CListBox::FindStringExact(int nIndexStart, const char* lpszFind) const {
    const QListWidget* list = ListOf(m_hWnd);
    if (!list) return LB_ERR;
    return fw::FindItem(list->count(), nIndexStart, lpszFind, true,
                        [list](int i) { return list->item(i)->text(); });
}

int CListBox::SelectString(int nStartAfter, const char* lpszItem) {
    const int found = FindString(nStartAfter, lpszItem);
    // When nothing matches, the present selection stays. A match goes through SetCurSel, which
    // also scrolls it into view and sends no notification.
    return found == LB_ERR ? LB_ERR : SetCurSel(found);
}

int CListBox::GetTopIndex() const {
    const QListWidget* list = ListOf(m_hWnd);
    if (!list) return LB_ERR;
    // The item under a point just inside the top left corner is the top one. An empty list has
    // none there and gives 0.
    const QListWidgetItem* top = list->itemAt(1, 1);
    return top ? list->row(top) : 0;
}

int CListBox::SetTopIndex(int nIndex) {
    QListWidget* list = ListOf(m_hWnd);
    if (!list || nIndex < 0 || nIndex >= list->count()) return LB_ERR;
    list->scrollToItem(list->item(nIndex), QAbstractItemView::PositionAtTop);
    return LB_OKAY;
}

int CListBox::GetItemHeight(int nIndex) const {
    const QListWidget* list = ListOf(m_hWnd);
    if (!list) return LB_ERR;
    // SetItemHeight leaves this property on lists without variable heights; until then it reads as
    // 0 and the height is measured.
    const int fixed = list->property("fwItemHeight").toInt();
    if (fixed > 0 && !(fw::ControlStyle(list) & LBS_OWNERDRAWVARIABLE)) return fixed;
    // An index of -1 reads the first item. In an empty list, or when the item has no height yet,
    // the font's height stands in.
    const QListWidgetItem* item = list->item(std::max(0, nIndex));
    const int height = item ? list->visualItemRect(item).height() : 0;
    return height > 0 ? height : list->fontMetrics().height();
}

int CListBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
    QListWidget* list = ListOf(m_hWnd);
    // Heights over 255 are refused, which also catches a negative number turned unsigned.
    if (!list || cyItemHeight > 255) return LB_ERR;
    // Variable lists keep a height with each item, so the index must be valid. Other lists have
    // one height for all items and the index is ignored.
    if (fw::ControlStyle(list) & LBS_OWNERDRAWVARIABLE) {
        if (nIndex < 0 || nIndex >= list->count()) return LB_ERR;
        list->item(nIndex)->setData(fw::kItemHeightRole, static_cast<int>(cyItemHeight));
    } else {
        list->setProperty("fwItemHeight", static_cast<int>(cyItemHeight));
    }
    // Rows already laid out keep their old places until the layout is done again.
    list->doItemsLayout();
    return LB_OKAY;
}

int CListBox::GetItemRect(int nIndex, RECT* lpRect) const {
    const QListWidget* list = ListOf(m_hWnd);
    if (!list || !lpRect || nIndex < 0 || nIndex >= list->count()) return LB_ERR;
    // RECT's right and bottom lie just past the area, while QRect::right() is the last column
    // inside it. Left 0 and width 100 must give 100, not 99, hence the sums with width and height.
    const QRect r = list->visualItemRect(list->item(nIndex));
    *lpRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return LB_OKAY;
}

// --- CComboBox ---

namespace {
QComboBox* ComboOf(QWidget* w) {
    return qobject_cast<QComboBox*>(w);
}
} // namespace

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    auto* combo = new QComboBox(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr);
    // The low two bits hold the kind of combo box as a number, not as separate flags, so they are
    // compared whole. A drop-down list is the kind left without an edit field.
    const DWORD kind = dwStyle & 0x3;
    combo->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    // By default Qt adds typed text to the list when Enter is pressed; here items come only from
    // the program.
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (dwStyle & CBS_OWNERDRAWFIXED)
        combo->setItemDelegate(new fw::OwnerDrawDelegate(combo, ODT_COMBOBOX, false));
    // Qt emits `activated` when the user picks an item, even the one already current, and not when
    // code changes the index. The parent gets the selection change first, then the end of the
    // selection.
    QObject::connect(combo, &QComboBox::activated, combo, [combo] {
        fw::NotifyFor(combo, CBN_SELCHANGE);
        fw::NotifyFor(combo, CBN_SELENDOK);
    });
    // There is a line edit only when the combo box is editable. textEdited follows the user's
    // typing and stays silent when the text is set by code.
    if (QLineEdit* edit = combo->lineEdit())
        QObject::connect(edit, &QLineEdit::textEdited, combo,
                         [combo] { fw::NotifyFor(combo, CBN_EDITCHANGE); });
    m_dwStyle = dwStyle;
    return fw::AttachControl(*this, combo, dwStyle, rect, nID);
}

int CComboBox::AddString(const char* lpszString) {
    QComboBox* combo = ComboOf(m_hWnd);
    if (!combo) return CB_ERR;
    int place = combo->count();
    if (fw::ControlStyle(combo) & CBS_SORT)
        place = fw::SortedPlace(combo->count(), CString(lpszString),
                                [combo](int i) { return combo->itemText(i); });
    // InsertString does the rest, so sorted and plain additions keep the selection and the edit
    // text in the same way.
    return InsertString(place, lpszString);
}

int CComboBox::InsertString(int nIndex, const char* lpszString) {
    QComboBox* combo = ComboOf(m_hWnd);
    if (!combo || nIndex > combo->count()) return CB_ERR;
    const int place = nIndex < 0 ? combo->count() : nIndex;
    const QSignalBlocker quiet(combo);
    // Qt selects the first item put into an empty combo box, and setting the index replaces the
    // edit text, so both are noted before the insertion and put back after it. With item 2
    // current, an insertion at 1 moves the selection to 3, and one at 5 leaves it at 2.
    const int current = combo->currentIndex();
    const QString editText = combo->isEditable() ? combo->currentText() : QString();
    combo->insertItem(place, fw::ToQString(lpszString), QVariant::fromValue<qulonglong>(0));
    // The platform's combo box selects nothing until told to.
    combo->setCurrentIndex(current < 0 ? -1 : (current >= place ? current + 1 : current));
    if (combo->isEditable()) combo->setEditText(editText);
    return place;
}

int CComboBox::DeleteString(UINT nIndex) {
    QComboBox* combo = ComboOf(m_hWnd);
    if (!combo || nIndex >= static_cast<UINT>(combo->count())) return CB_ERR;
    const QSignalBlocker quiet(combo);
    combo->removeItem(static_cast<int>(nIndex));
    return combo->count();
}

void CComboBox::ResetContent() {
    if (QComboBox* combo = ComboOf(m_hWnd)) {
        const QSignalBlocker quiet(combo);
        combo->clear();
        if (combo->isEditable()) combo->clearEditText();
    }
}

int CComboBox::GetCount() const {
    const QComboBox* combo = ComboOf(m_hWnd);
    return combo ? combo->count() : CB_ERR;
}

int CComboBox::GetCurSel() const {
    const QComboBox* combo = ComboOf(m_hWnd);
    if (!combo || combo->currentIndex() < 0) return CB_ERR;
    // Typing in the edit field leaves no item selected unless the text is the item's.
    if (combo->isEditable() && combo->currentText() != combo->itemText(combo->currentIndex()))
        return CB_ERR;
    return combo->currentIndex();
}

int CComboBox::SetCurSel(int nSelect) {
    QComboBox* combo = ComboOf(m_hWnd);
    if (!combo) return CB_ERR;
    const QSignalBlocker quiet(combo);
    // The selection and edit text are cleared for any index out of range. Unlike the list box, -1
    // returns the error value here as well.
    if (nSelect < 0 || nSelect >= combo->count()) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) combo->clearEditText();
        return CB_ERR;
    }
    combo->setCurrentIndex(nSelect);
    return nSelect;
}

int CComboBox::GetLBText(int nIndex, char* lpszText) const {
    // Taking the length first catches a bad index, which would otherwise look like an empty text.
    // The caller's buffer must hold len + 1 chars.
    const int len = GetLBTextLen(nIndex);
    if (len == CB_ERR || !lpszText) return CB_ERR;
    CString text;
    GetLBText(nIndex, text);
    std::memcpy(lpszText, text.c_str(), static_cast<size_t>(len) + 1);
    return len;
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
    const QComboBox* combo = ComboOf(m_hWnd);
    rString.Empty();
    if (combo && nIndex >= 0 && nIndex < combo->count())
        rString = fw::FromQString(combo->itemText(nIndex));
}

int CComboBox::GetLBTextLen(int nIndex) const {
    const QComboBox* combo = ComboOf(m_hWnd);
    if (!combo || nIndex < 0 || nIndex >= combo->count()) return CB_ERR;
    return fw::FromQString(combo->itemText(nIndex)).GetLength();
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const {
    const QComboBox* combo = ComboOf(m_hWnd);
    if (!combo || nIndex < 0 || nIndex >= combo->count()) return static_cast<DWORD_PTR>(CB_ERR);
    return static_cast<DWORD_PTR>(combo->itemData(nIndex).toULongLong());
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    QComboBox* combo = ComboOf(m_hWnd);
    if (!combo || nIndex < 0 || nIndex >= combo->count()) return CB_ERR;
    // With no role given, the data goes where InsertString put its 0 and where GetItemData reads
    // it.
    combo->setItemData(nIndex, QVariant::fromValue<qulonglong>(dwItemData));
    return CB_OKAY;
}

int CComboBox::FindString(int nStartAfter, const char* lpszString) const {
    const QComboBox* combo = ComboOf(m_hWnd);
    if (!combo) return CB_ERR;
    return fw::FindItem(combo->count(), nStartAfter, lpszString, false,
                        [combo](int i) { return combo->itemText(i); });
}

int CComboBox::FindStringExact(int nIndexStart, const char* lpszFind) const {
    const QComboBox* combo = ComboOf(m_hWnd);
    if (!combo) return CB_ERR;
    return fw::FindItem(combo->count(), nIndexStart, lpszFind, true,
                        [combo](int i) { return combo->itemText(i); });
}

int CComboBox::SelectString(int nStartAfter, const char* lpszString) {
    const int found = FindString(nStartAfter, lpszString);
    // A failed search leaves both the selection and the edit text as they were.
    return found == CB_ERR ? CB_ERR : SetCurSel(found);
}

BOOL CComboBox::LimitText(int nMaxChars) {
    QComboBox* combo = ComboOf(m_hWnd);
    if (!combo || !combo->lineEdit()) return FALSE;
    // Zero or less lifts the limit to 32767, which is QLineEdit's own default.
    combo->lineEdit()->setMaxLength(nMaxChars > 0 ? nMaxChars : 32767);
    return TRUE;
}

int CComboBox::GetDroppedState() const {
    const QComboBox* combo = ComboOf(m_hWnd);
    // The && binds before the ?:, so a missing combo box reads as closed and gives 0, not CB_ERR.
    return combo && combo->view()->isVisible() ? 1 : 0;
}

void CComboBox::ShowDropDown(BOOL bShowIt) {
    if (QComboBox* combo = ComboOf(m_hWnd)) {
        if (bShowIt)
            combo->showPopup();
        else
            combo->hidePopup();
    }
}
