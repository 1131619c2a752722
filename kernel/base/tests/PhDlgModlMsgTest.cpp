// The dialog sink: fields to the progress dialog's controls, the cancel latch, and what user
// input reaches while an operation runs: the progress dialog's Cancel during UserTrack, no
// toolbar or accelerator command then or later, and a modal dialog the operation opens between
// two UserTrack calls as usual.

#include "PhSinkTestFrame.h"

#include "framework/gui/Dialog.h"
#include "kernel/base/PhCenterDialog.h"
#include "kernel/base/PhDlgModlMsg.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace phtest;

namespace {

class PhDlgModlMsgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(program.Main(), nullptr);
        previous = PhSetModlMsg(&sink);
    }
    void TearDown() override {
        PhSetModlMsg(previous);
        sink.Destroy();
    }
    CString Field(UINT id) const {
        CString text;
        if (sink.GetDialog()) sink.GetDialog()->GetDlgItemText(static_cast<int>(id), text);
        return text;
    }
    QWidget* Control(UINT id) const {
        CWnd* control = sink.GetDialog()->GetDlgItem(static_cast<int>(id));
        return control ? control->GetSafeHwnd() : nullptr;
    }

    SinkTestProgram program;
    CSinkTestProgress sink;
    CPhModlMsg* previous = nullptr;
};

} // namespace

TEST_F(PhDlgModlMsgTest, FieldsSelectTheirControlsAndTheFirstOneOtherwise) {
    ASSERT_TRUE(sink.Create());
    struct Case {
        int field;
        UINT control;
    };
    const Case cases[] = {{-1, IDC_SINK_TEXT},  {0, IDC_SINK_TEXT},  {1, IDC_SINK_SERIAL},
                          {2, IDC_SINK_LENGTH}, {3, IDC_SINK_ITEMS}, {4, IDC_SINK_TEXT},
                          {5, IDC_SINK_TEXT}};
    for (const Case& c : cases) {
        EXPECT_EQ(sink.IndexID(c.field), c.control) << c.field;
        sink.SetText("x", c.field);
        EXPECT_EQ(Field(c.control), "x") << c.field;
        sink.SetText("", c.field);
    }
    sink.SetInt(1234, 3, 6);
    EXPECT_EQ(Field(IDC_SINK_ITEMS), "  1234");
    sink.Snif("Reading records");
    EXPECT_EQ(Field(IDC_SINK_TEXT), "Reading records");
    sink.Snif(nullptr);
    EXPECT_EQ(Field(IDC_SINK_TEXT), "");
}

TEST_F(PhDlgModlMsgTest, WithoutAnOpenDialogNothingIsShown) {
    // Before Create and after Destroy the texts go nowhere.
    sink.Snif("x");
    sink.SetText("x", 1);
    sink.SetInt(1, 2, 0);
    ASSERT_TRUE(sink.Create());
    CDialog* dialog = sink.GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    sink.Destroy();
    EXPECT_EQ(sink.GetDialog(), nullptr);
    EXPECT_EQ(sink.IndexID(1), 0u);
    sink.Snif("x");
    sink.SetText("x", 1);
    sink.SetInt(1, 2, 0);
    // A sink that names no dialog class opens nothing.
    CPhDlgModlMsg bare;
    EXPECT_FALSE(bare.Create());
    EXPECT_EQ(bare.GetDialog(), nullptr);
    EXPECT_EQ(bare.UserTrack(), 0);
}

TEST_F(PhDlgModlMsgTest, CancelLatchesAndLaterUserTrackCallsGiveOneWithoutRunningEvents) {
    ASSERT_TRUE(sink.Create());
    EXPECT_EQ(sink.UserTrack(), 0);
    QWidget* cancel = Control(IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    PostClick(cancel);
    EXPECT_EQ(PhGetModlMsg()->UserTrack(), 1);
    EXPECT_TRUE(sink.IsCancelled());
    // The dialog stays open until its owner destroys it.
    EXPECT_TRUE(sink.GetDialog()->IsWindowVisible());
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sink.UserTrack(), 1);
    EXPECT_FALSE(timerRan);
    // The latch outlives the dialog.
    sink.Destroy();
    EXPECT_EQ(sink.UserTrack(), 1);
    EXPECT_TRUE(WaitFor([&] { return timerRan; }));
}

TEST_F(PhDlgModlMsgTest, ToolbarClickAndAcceleratorDuringUserTrackRunNoCommandThenOrLater) {
    ASSERT_TRUE(sink.Create());
    program.PostClickAndAccelerator();
    EXPECT_EQ(sink.UserTrack(), 0);
    EXPECT_TRUE(CommandLog().empty());
    EXPECT_EQ(sink.UserTrack(), 0);
    sink.Destroy();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(CommandLog().empty());
    EXPECT_FALSE(sink.IsCancelled());
    // Once the operation is over the same input runs its command.
    QApplication::setActiveWindow(program.Main()->GetSafeHwnd());
    program.PostClickAndAccelerator();
    EXPECT_TRUE(WaitFor([] { return CommandLog().size() >= 2; }));
}

TEST_F(PhDlgModlMsgTest, ModalDialogOpenedBetweenTwoUserTrackCallsIsAnsweredByAClick) {
    ASSERT_TRUE(sink.Create());
    EXPECT_EQ(sink.UserTrack(), 0);

    // Once the question runs, its OK is clicked as the window system would; a guard ends it
    // if the click does not.
    bool clicked = false;
    QTimer clicker;
    clicker.setInterval(10);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        CWnd* dialog = modal ? CWnd::FromHandle(modal) : nullptr;
        CWnd* ok = dialog ? dialog->GetDlgItem(IDOK) : nullptr;
        if (!ok || clicked) return;
        clicked = true;
        PostClick(ok->GetSafeHwnd());
    });
    clicker.start();
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    guard.start(3000);

    CDialog question(IDD_SINK_QUESTION, program.Main());
    EXPECT_EQ(question.DoModal(), IDOK);
    EXPECT_TRUE(clicked);
    clicker.stop();
    guard.stop();

    EXPECT_EQ(sink.UserTrack(), 0);
    EXPECT_TRUE(CommandLog().empty());
}

TEST(PhCenterDialogTest, OriginCentresTheWindowOnTheScreenArea) {
    struct Case {
        RECT screen;
        int width, height;
        CPoint origin;
    };
    const Case cases[] = {
        {{0, 0, 800, 600}, 300, 200, CPoint(250, 200)},
        {{0, 0, 801, 601}, 300, 200, CPoint(250, 200)}, // integer halves
        {{0, 0, 800, 600}, 301, 201, CPoint(249, 199)},
        {{100, 50, 900, 650}, 200, 100, CPoint(400, 300)}, // an area away from 0
        {{0, 0, 800, 600}, 1000, 700, CPoint(-100, -50)},  // larger than the screen
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PhCenterOrigin(c.screen, c.width, c.height), c.origin)
            << c.width << "x" << c.height;
    }
}

TEST_F(PhDlgModlMsgTest, ProgressDialogOpensCentredOnTheScreen) {
    ASSERT_TRUE(sink.Create());
    QWidget* box = sink.GetDialog()->GetSafeHwnd();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->screen(), nullptr);
    const QRect area = box->screen()->availableGeometry();
    const QRect frame = box->frameGeometry();
    const RECT screen{area.left(), area.top(), area.left() + area.width(),
                      area.top() + area.height()};
    EXPECT_EQ(CPoint(frame.x(), frame.y()), PhCenterOrigin(screen, frame.width(), frame.height()));
}
