/*
 * Swaps a run-time control for a template placeholder, searching nested layouts for the slot and
 * falling back to the placeholder's geometry.
 */
#include "framework/gui/ControlPlace.h"

#include "framework/gui/Wnd.h"

#include <QLayout>
#include <QWidget>

namespace fw {

namespace {

// The layout (at any depth) below `layout` that holds `widget`, or null.
QLayout* LayoutHolding(QLayout* layout, QWidget* widget) {
    // Layout items that are not layouts arrive here as null and end the recursion.
    if (!layout) return nullptr;
    if (layout->indexOf(widget) >= 0) return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* found = LayoutHolding(layout->itemAt(i)->layout(), widget)) return found;
    return nullptr;
}

} // namespace

BOOL PutInPlaceOf(CWnd& control, CWnd& placeholder) {
    QWidget* widget = control.GetSafeHwnd();
    QWidget* place = placeholder.GetSafeHwnd();
    if (!widget || !place || widget == place) return FALSE;
    QWidget* parent = place->parentWidget();
    QLayout* layout = parent ? LayoutHolding(parent->layout(), place) : nullptr;
    // Must precede the geometry, which is relative to the parent. Qt hides a reparented widget,
    // hence the show() below.
    if (widget->parentWidget() != parent) widget->setParent(parent);
    if (layout) {
        layout->replaceWidget(place, widget, Qt::FindDirectChildrenOnly);
    } else {
        widget->setGeometry(place->geometry());
    }
    place->hide();
    widget->show();
    return TRUE;
}

} // namespace fw
