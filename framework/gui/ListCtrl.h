#pragma once
// CListCtrl (a QTreeWidget without tree lines) in the report view: one line per item, one text
// per column, the item's image from the small image list before its first text (with LVS_ICON,
// from the normal list at its size). The columns have headings and widths; LVS_SINGLESEL keeps
// the selection to one line, else several lines may be selected. A click on a column's heading
// sends LVN_COLUMNCLICK (NMLISTVIEW, the column in iSubItem), a double click on a line NM_DBLCLK
// and a right click NM_RCLICK (NMITEMACTIVATE, the line in iItem, -1 off the lines); while such a
// notification is handled, fw::MessagePoint gives the click's place.

#include "framework/gui/Controls.h"
#include "framework/gui/ImageList.h"

#include <vector>

inline constexpr DWORD LVS_ICON = 0x0000;
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_TYPEMASK = 0x0003;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;

inline constexpr int LVSIL_NORMAL = 0;
inline constexpr int LVSIL_SMALL = 1;

inline constexpr int LVCFMT_LEFT = 0x0000;
inline constexpr int LVCFMT_RIGHT = 0x0001;
inline constexpr int LVCFMT_CENTER = 0x0002;

inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction{};
    LPARAM lParam = 0;
};
using LPNMLISTVIEW = NMLISTVIEW*;

struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction{};
    LPARAM lParam = 0;
    UINT uKeyFlags = 0;
};

// The order of two lines by their item data (negative, zero, positive).
using PFNLVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
inline constexpr int LVNI_ALL = 0x0000;
inline constexpr int LVNI_SELECTED = 0x0002;

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The image lists are not owned; each gives the previous one. The report view shows the
    // small list's images.
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CImageList* GetImageList(int nImageListType) const;

    // Inserts a column before column nCol (at the end when nCol is the count); its index, or -1.
    // A width of -1 leaves the column as wide as the view makes it.
    int InsertColumn(int nCol, const char* lpszColumnHeading, int nFormat = LVCFMT_LEFT,
                     int nWidth = -1);
    int GetColumnCount() const;
    int GetColumnWidth(int nCol) const;
    CString GetColumnHeading(int nCol) const;

    // Inserts a line before line nItem (at the end past the last); its index, or -1.
    int InsertItem(int nItem, const char* lpszItem, int nImage = -1);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    // Orders the lines by the function on their item data (a stable sort); texts, images, data
    // and selection move with their lines.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
    // The line at a point of the control (client coordinates), or -1.
    int HitTest(CPoint pt) const;
    BOOL SetItemText(int nItem, int nSubItem, const char* lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    // The line's image index, -1 for none.
    int GetItemImage(int nItem) const;

    // The next line after nItem (-1: from the start) with the state: LVNI_SELECTED or any
    // (LVNI_ALL); -1 when there is none.
    int GetNextItem(int nItem, int nFlags) const;
    // LVIS_SELECTED only.
    BOOL SetItemState(int nItem, UINT nState, UINT nStateMask);
    UINT GetItemState(int nItem, UINT nStateMask) const;

private:
    struct Column {
        int format = LVCFMT_LEFT;
    };
    void ApplyImage(int nItem) const;

    CImageList* m_pNormalImages = nullptr;
    CImageList* m_pSmallImages = nullptr;
    std::vector<Column> m_columns;
};
