// The busy state of a long operation: user input to every window but the one it names is
// discarded and never replayed, no user command runs, and a modal dialog opened meanwhile is
// answered as usual.

#include "FrameFixture.h"

#include "framework/gui/BusyState.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace fwtest;

namespace {

class BusyStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(program.NewDocument(), nullptr);
        main = program.Main()->m_hWnd;
        QApplication::setActiveWindow(main);
        CToolBar& bar = program.Main()->m_wndToolBar;
        button = qobject_cast<QToolButton*>(bar.ButtonWidget(bar.CommandToIndex(ID_ALL_FIVE)));
        ASSERT_NE(button, nullptr);
        Log().clear();
    }

    // A click on the toolbar button and the accelerator key, as the window system delivers them.
    void PostClickAndAccelerator() {
        const QPointF at(button->width() / 2.0, button->height() / 2.0);
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at,
                                                            button->mapToGlobal(at), Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at,
                                                            button->mapToGlobal(at), Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
        QCoreApplication::postEvent(
            main, new QKeyEvent(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier));
        QCoreApplication::postEvent(
            main, new QKeyEvent(QEvent::KeyRelease, Qt::Key_T, Qt::ControlModifier));
    }

    TestProgram program;
    QWidget* main = nullptr;
    QToolButton* button = nullptr;
};

// Handles events until the condition holds or the deadline passes.
bool WaitFor(const std::function<bool()>& condition, int ms = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

TEST_F(BusyStateTest, WithoutItClickAndAcceleratorRunTheirCommands) {
    PostClickAndAccelerator();
    EXPECT_TRUE(WaitFor([] { return Log().size() >= 2; }));
    EXPECT_EQ(Log(), (std::vector<std::string>{"view 33001", "view 33001"}));
}

TEST_F(BusyStateTest, InputWhileBusyRunsNoCommandThenOrLater) {
    {
        fw::BusyState busy;
        EXPECT_TRUE(fw::BusyState::IsOn());
        PostClickAndAccelerator();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(Log().empty());
        // A command from a menu or toolbar action is refused as well.
        CToolBar& bar = program.Main()->m_wndToolBar;
        bar.ButtonAction(bar.CommandToIndex(ID_ALL_FIVE))->trigger();
        EXPECT_TRUE(Log().empty());
    }
    EXPECT_FALSE(fw::BusyState::IsOn());
    // Nothing was kept to be replayed: a later event round runs nothing.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(Log().empty());
    // And input works again.
    PostClickAndAccelerator();
    EXPECT_TRUE(WaitFor([] { return Log().size() >= 2; }));
}

TEST_F(BusyStateTest, ModalDialogOpenedMeanwhileIsAnsweredByAClick) {
    fw::BusyState busy;
    QDialog dialog(main);
    auto* ok = new QPushButton("OK", &dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    int clicksTried = 0;
    // Once the dialog runs, click its button as the window system would.
    QTimer::singleShot(0, &dialog, [&] {
        ++clicksTried;
        const QPointF at(ok->width() / 2.0, ok->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, ok->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, ok->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(ok, &press);
        QApplication::sendEvent(ok, &release);
    });
    // A guard against a hang: the dialog is rejected if the click did not answer it.
    QTimer::singleShot(3000, &dialog, &QDialog::reject);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(clicksTried, 1);
    EXPECT_TRUE(Log().empty());
}

TEST_F(BusyStateTest, NamedWindowKeepsItsInput) {
    QWidget progress;
    auto* cancel = new QPushButton("Cancel", &progress);
    bool cancelled = false;
    QObject::connect(cancel, &QPushButton::clicked, [&] { cancelled = true; });
    progress.show();
    fw::BusyState busy(&progress);
    const QPointF at(cancel->width() / 2.0, cancel->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, cancel->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, cancel->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(cancel, &press);
    QApplication::sendEvent(cancel, &release);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(fw::BusyState::AcceptsInput(cancel));
    EXPECT_FALSE(fw::BusyState::AcceptsInput(main));
}

TEST(BusyStateNesting, InnerStateEndingKeepsTheOuterOn) {
    {
        fw::BusyState outer;
        {
            fw::BusyState inner;
            EXPECT_TRUE(fw::BusyState::IsOn());
        }
        EXPECT_TRUE(fw::BusyState::IsOn());
    }
    EXPECT_FALSE(fw::BusyState::IsOn());
}
