/*
 * Lets the owner of a control paint and measure its items. OwnerDrawDelegate turns Qt's paint and
 * sizeHint calls into the two item structures; OwnerDrawItem and OwnerMeasureItem send them to the
 * owner and turn to the control's own OwnerDrawn methods when the answer is 0. Measured heights
 * are kept in the model or on the list widget, so later size queries can reuse them.
 */
#include "framework/gui/OwnerDraw.h"

#include "framework/gui/ControlWidgets.h"
#include "framework/gui/Controls.h"
#include "framework/gui/Dialog.h"
#include "framework/gui/PainterDC.h"

#include <QComboBox>
#include <QPainter>

namespace fw {

void OwnerDrawItem(CWnd* control, QPainter& painter, DRAWITEMSTRUCT& dis) {
    if (!control) return;
    // Whatever pen, font or clipping the drawing code sets is undone before the caller uses the
    // painter again.
    painter.save();
    {
        PainterDC dc(&painter);
        dis.hDC = &dc;
        dis.hwndItem = control;
        CWnd* owner = ControlOwner(control);
        const LRESULT done =
            owner ? owner->SendMessage(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis)) : 0;
        if (!done)
            if (auto* drawn = dynamic_cast<OwnerDrawn*>(control)) drawn->DrawItem(&dis);
        // The DC ends with this scope while the structure belongs to the caller, so the pointer
        // must not outlive it.
        dis.hDC = nullptr;
    }
    painter.restore();
}

int OwnerMeasureItem(CWnd* control, MEASUREITEMSTRUCT& mis, int fallback) {
    if (!control) return fallback;
    // Zero marks an unanswered request; if it is still 0 at the end, the fallback is used, even
    // when the owner claimed to have handled the message.
    mis.itemHeight = 0;
    CWnd* owner = ControlOwner(control);
    const LRESULT done =
        owner ? owner->SendMessage(WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis)) : 0;
    if (!done)
        if (auto* drawn = dynamic_cast<OwnerDrawn*>(control)) drawn->MeasureItem(&mis);
    return mis.itemHeight > 0 ? static_cast<int>(mis.itemHeight) : fallback;
}

OwnerDrawDelegate::OwnerDrawDelegate(QWidget* list, UINT ctlType, bool variable)
    : QStyledItemDelegate(list), list_(list), ctlType_(ctlType), variable_(variable) {}

void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    CWnd* control = CWnd::FromHandle(list_);
    if (!control) return;
    DRAWITEMSTRUCT dis;
    dis.CtlType = ctlType_;
    dis.CtlID = static_cast<UINT>(control->GetDlgCtrlID());
    dis.itemID = static_cast<UINT>(index.row());
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ((option.state & QStyle::State_Selected) ? ODS_SELECTED : 0) |
                    ((option.state & QStyle::State_HasFocus) ? ODS_FOCUS : 0) |
                    ((option.state & QStyle::State_Enabled) ? 0 : ODS_DISABLED);
    const QRect r = option.rect;
    // RECT excludes its right and bottom edges, while QRect::right() is one less: left 10 and
    // width 50 must give 60, not 59.
    dis.rcItem = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    dis.itemData = static_cast<DWORD_PTR>(index.data(kItemDataRole).toULongLong());
    // A combo box keeps its item data under Qt::UserRole, so the value read above is replaced.
    if (ctlType_ == ODT_COMBOBOX)
        dis.itemData = static_cast<DWORD_PTR>(index.data(Qt::UserRole).toULongLong());
    OwnerDrawItem(control, *painter, dis);
}

QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const int width = option.rect.width() > 0 ? option.rect.width() : list_->width();
    CWnd* control = CWnd::FromHandle(list_);
    // A height set for the item or the list (SetItemHeight) holds; else the owner says it,
    // once for a fixed list, per item for a variable one.
    const int own = index.data(kItemHeightRole).toInt();
    if (own > 0) return QSize(width, own);
    const int fixed = list_->property("fwItemHeight").toInt();
    if (!variable_ && fixed > 0) return QSize(width, fixed);
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ctlType_;
    mis.CtlID = control ? static_cast<UINT>(control->GetDlgCtrlID()) : 0;
    // A fixed list is measured once, as item 0, and that height then serves every row.
    mis.itemID = variable_ ? static_cast<UINT>(index.row()) : 0;
    mis.itemWidth = static_cast<UINT>(width);
    mis.itemData = static_cast<DWORD_PTR>(index.data(kItemDataRole).toULongLong());
    const int height = OwnerMeasureItem(control, mis, list_->fontMetrics().height());
    if (variable_)
        const_cast<QAbstractItemModel*>(index.model())->setData(index, height, kItemHeightRole);
    else
        list_->setProperty("fwItemHeight", height);
    return QSize(width, height);
}

} // namespace fw
