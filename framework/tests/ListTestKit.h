#pragma once
// Helpers of the tests of lists: the user's clicks on a list control's lines and column
// headings, as mouse events of its viewport and its header.

#include "framework/gui/ListCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace fw::test {

inline QTreeWidget* ListWidgetOf(CListCtrl& list) {
    return static_cast<QTreeWidget*>(list.GetSafeHwnd());
}

// A point in the middle of the line's first text (viewport coordinates).
inline QPoint ListPoint(CListCtrl& list, int line) {
    QTreeWidget* widget = ListWidgetOf(list);
    QTreeWidgetItem* item = widget->topLevelItem(line);
    EXPECT_NE(item, nullptr) << "no line " << line;
    if (!item) return {};
    widget->scrollToItem(item);
    return widget->visualItemRect(item).center();
}

// A mouse event on the list's viewport, as the user's.
inline void ListMouse(CListCtrl& list, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* viewport = ListWidgetOf(list)->viewport();
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, mods);
    QApplication::sendEvent(viewport, &event);
}

inline void ListClick(CListCtrl& list, int line, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPoint at = ListPoint(list, line);
    ListMouse(list, QEvent::MouseButtonPress, at, button, mods);
    ListMouse(list, QEvent::MouseButtonRelease, at, button, mods);
}

inline void ListDoubleClick(CListCtrl& list, int line) {
    const QPoint at = ListPoint(list, line);
    ListMouse(list, QEvent::MouseButtonPress, at, Qt::LeftButton);
    ListMouse(list, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    ListMouse(list, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    ListMouse(list, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

// A click on a column's heading.
inline void HeadingClick(CListCtrl& list, int column) {
    QHeaderView* header = ListWidgetOf(list)->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    }
}

} // namespace fw::test
