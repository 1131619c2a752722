#pragma once
// Helpers of the dialog tests: a resource module of test templates for one test, the user's
// clicks and keys by control id, and a modal run driven by steps from the event loop with a
// deadline (a stuck dialog fails the test and is closed, never waited on).

#include "framework/core/Resources.h"
#include "framework/gui/Wnd.h"
#include "framework/testsupport/TemplateModule.h" // the module of the test templates

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace fw::test {

// The control's widget; fails the test when the window has none of that id.
inline QWidget* Widget(const CWnd& parent, int id) {
    CWnd* control = parent.GetDlgItem(id);
    EXPECT_NE(control, nullptr) << "no control " << id;
    return control ? control->GetSafeHwnd() : nullptr;
}

// A click as the user gives it (the button's own signal, so the notification is the real one).
inline void Click(const CWnd& parent, int id) {
    if (auto* button = qobject_cast<QAbstractButton*>(Widget(parent, id)))
        button->click();
    else
        ADD_FAILURE() << "control " << id << " is not a button";
}

// A key pressed in a widget; unhandled keys travel up to the dialog, as typed keys do.
inline void PressKey(QWidget* widget, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Runs `modal` (a DoModal) while the steps run one by one from the event loop once the dialog
// is up. When the dialog is still open after the last step, or after the deadline, the test
// fails and the active modal window is closed.
inline INT_PTR RunModal(const std::function<INT_PTR()>& modal,
                        std::deque<std::function<void()>> steps, int deadlineMs = 10000) {
    bool finished = false;
    auto pending = std::make_shared<std::deque<std::function<void()>>>(std::move(steps));
    QTimer stepper;
    stepper.setInterval(0);
    QObject::connect(&stepper, &QTimer::timeout, [&stepper, pending] {
        // Wait until the modal window is up, then one step per turn of the loop.
        if (!QApplication::activeModalWidget()) return;
        if (pending->empty()) {
            stepper.stop();
            ADD_FAILURE() << "the dialog stayed open after the last step";
            QApplication::activeModalWidget()->hide();
            return;
        }
        auto step = std::move(pending->front());
        pending->pop_front();
        step();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&finished] {
        if (finished) return;
        ADD_FAILURE() << "the dialog did not end before the deadline";
        if (QWidget* modal = QApplication::activeModalWidget()) modal->hide();
    });
    stepper.start();
    deadline.start(deadlineMs);
    const INT_PTR result = modal();
    finished = true;
    stepper.stop();
    EXPECT_TRUE(pending->empty()) << pending->size() << " step(s) did not run";
    return result;
}

} // namespace fw::test
