#pragma once
// Helpers of the tests of trees: the user's clicks on a tree control's items (with buttons and
// modifiers, as mouse events of its viewport), at a point the hit test places on the item's
// check box, icon or label.

#include "framework/gui/TreeCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace fw::test {

inline QTreeWidget* TreeWidgetOf(CTreeCtrl& tree) {
    return static_cast<QTreeWidget*>(tree.GetSafeHwnd());
}

// A point of the item (tree coordinates) where the hit test finds `where`
// (TVHT_ONITEMSTATEICON, TVHT_ONITEMICON, TVHT_ONITEMLABEL, TVHT_ONITEMRIGHT).
inline CPoint PointOn(CTreeCtrl& tree, HTREEITEM item, UINT where) {
    QTreeWidget* widget = TreeWidgetOf(tree);
    widget->scrollToItem(reinterpret_cast<QTreeWidgetItem*>(item));
    const QRect rect = widget->visualItemRect(reinterpret_cast<QTreeWidgetItem*>(item));
    for (int x = rect.left(); x < widget->viewport()->width(); ++x) {
        const QPoint at = widget->viewport()->mapTo(widget, QPoint(x, rect.center().y()));
        UINT flags = 0;
        if (tree.HitTest(CPoint(at.x(), at.y()), &flags) == item && flags == where)
            return CPoint(at.x(), at.y());
    }
    ADD_FAILURE() << "no point of kind " << where << " on the item";
    return CPoint();
}

// A mouse event on the tree at a point of the tree's coordinates, as the user's.
inline void TreeMouse(CTreeCtrl& tree, QEvent::Type type, CPoint at, Qt::MouseButton button,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTreeWidget* widget = TreeWidgetOf(tree);
    const QPoint local = widget->viewport()->mapFrom(widget, QPoint(at.x, at.y));
    const QPoint global = widget->viewport()->mapToGlobal(local);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, local, global, button, held, mods);
    QApplication::sendEvent(widget->viewport(), &event);
}

inline void TreeClick(CTreeCtrl& tree, CPoint at, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
    TreeMouse(tree, QEvent::MouseButtonPress, at, button, mods);
    TreeMouse(tree, QEvent::MouseButtonRelease, at, button, mods);
}

inline void TreeDoubleClick(CTreeCtrl& tree, CPoint at) {
    TreeClick(tree, at);
    TreeMouse(tree, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    TreeMouse(tree, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

} // namespace fw::test
