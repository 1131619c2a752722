#pragma once
// Owner draw: list boxes, combo boxes and buttons whose items their owner paints. The owner
// (the dialog) gets WM_MEASUREITEM for an item's height and WM_DRAWITEM for each paint, with a
// CDC over the widget's painter; the dialog's defaults hand both to the control's own
// MeasureItem/DrawItem (fw::OwnerDrawn).

#include "framework/core/WinTypes.h"

class CDC;
class CWnd;
class QPainter;
class QWidget;
class QStyleOptionViewItem;

// Control types.
inline constexpr UINT ODT_MENU = 1;
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
// Why an item is drawn.
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
// The item's state.
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;

struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0; // the item's index; (UINT)-1 for an empty list
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    CWnd* hwndItem = nullptr; // the control
    CDC* hDC = nullptr;       // draws into the control, valid during the call
    RECT rcItem{};            // the item's rectangle in the control's coordinates
    DWORD_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0; // filled by the owner
    DWORD_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

namespace fw {

// A control whose items can be owner-drawn. The defaults draw nothing and keep the height.
class OwnerDrawn {
public:
    virtual ~OwnerDrawn() = default;
    virtual void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct);
    virtual void MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct);
};

// Asks the control's owner to paint one item through a CDC over `painter` (WM_DRAWITEM).
void OwnerDrawItem(CWnd* control, QPainter& painter, DRAWITEMSTRUCT& dis);
// Asks the control's owner for one item's height (WM_MEASUREITEM); `fallback` when it says 0.
int OwnerMeasureItem(CWnd* control, MEASUREITEMSTRUCT& mis, int fallback);

} // namespace fw
