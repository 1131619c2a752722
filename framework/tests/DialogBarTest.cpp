// The dialog bar: the template's controls docked at a side of the frame, what they tell going to
// the frame, and the bar told the size of its client area to lay them out.

#include "framework/gui/DialogBar.h"

#include "framework/gui/DialogTemplates.h"
#include "framework/gui/FrameWnd.h"
#include "framework/gui/ListCtrl.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/tests/ListTestKit.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QMainWindow>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// SetUp registers a template under kBarTemplate only. kBarTemplate + 1 equals kButton, 31751, but
// that number is known as a control id, so the last test can use it as a template id with nothing
// behind it.
constexpr UINT kBarTemplate = 31750;
constexpr int kButton = 31751;
constexpr int kList = 31752;
constexpr UINT kBarId = 31760;

// One list shared by the frame's handlers and the test body. Being static it outlives each frame,
// so SetUp empties it, or entries from an earlier test would be compared too.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

class CBarFrame : public CFrameWnd {
protected:
    void OnButton() { Heard().push_back("button"); }
    // LVN_COLUMNCLICK comes with an NMLISTVIEW, which begins with the NMHDR, hence the cast.
    // iSubItem counts columns from 0, so the second heading is heard as "column 1".
    void OnColumn(NMHDR* pNMHDR, LRESULT* pResult) {
        Heard().push_back("column " +
                          std::to_string(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem));
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBarFrame, CFrameWnd)
ON_COMMAND(kButton, OnButton)
ON_NOTIFY(LVN_COLUMNCLICK, kList, OnColumn)
END_MESSAGE_MAP()

class CSizedBar : public CDialogBar {
public:
    void OnSize(UINT nType, int cx, int cy) override {
        CDialogBar::OnSize(nType, cx, cy);
        sizes.emplace_back(cx, cy);
    }
    std::vector<std::pair<int, int>> sizes;
};

// Events handled until the condition holds (or five seconds passed); whether it holds.
template <class Condition> bool WaitFor(Condition condition) {
    QDeadlineTimer deadline(5000);
    // The condition is tested before any event is handled, so one that already holds returns at
    // once.
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

class DialogBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Heard().clear();
        // The template has to be registered before a test calls Create, which finds it by its id.
        fw::AddDialogTemplate(*module_, kBarTemplate, "", [](fw::DialogBuilder& b) {
            auto* column = new QVBoxLayout;
            column->addWidget(b.Button(kButton, "Press"));
            column->addWidget(b.ListCtrl(kList, LVS_REPORT));
            b.SetLayout(column, true);
        });
        frame_ = new CBarFrame;
        ASSERT_TRUE(frame_->LoadFrame(31799));
        frame_->MoveWindow(0, 0, 700, 500);
        frame_->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        // The bar goes first, while the frame it is docked in still exists. After the last test
        // this call meets a bar that never got a window.
        bar_.DestroyWindow();
        frame_->DestroyWindow();
        fw::FlushDestroyedWindows();
    }
    fw::test::TemplateModule module_{"DialogBarTest"};
    CBarFrame* frame_ = nullptr;
    CSizedBar bar_;
};

TEST_F(DialogBarTest, TheControlsDockAtTheSideAndReportToTheFrame) {
    ASSERT_TRUE(bar_.Create(frame_, kBarTemplate, CBRS_LEFT | CBRS_BORDER_RIGHT, kBarId));
    auto* dock = qobject_cast<QDockWidget*>(bar_.GetSafeHwnd());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(frame_->MainWindow()->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_EQ(bar_.GetDlgCtrlID(), static_cast<int>(kBarId));
    EXPECT_EQ(bar_.GetOwner(), frame_);
    EXPECT_TRUE(dock->isVisible());

    fw::test::Click(bar_, kButton);
    auto* list = dynamic_cast<CListCtrl*>(bar_.GetDlgItem(kList));
    ASSERT_NE(list, nullptr);
    list->InsertColumn(0, "A", LVCFMT_LEFT, 60);
    list->InsertColumn(1, "B", LVCFMT_LEFT, 60);
    fw::test::HeadingClick(*list, 1);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"button", "column 1"}));

    // The bar learns the size of the area its controls lie in, at every change.
    RECT client;
    // Refreshes client on each call and leaves it filled, so the lines after a successful wait can
    // read it. The empty test comes first because back() needs an element.
    const auto told = [&] {
        bar_.GetClientRect(&client);
        return !bar_.sizes.empty() &&
               bar_.sizes.back() == std::make_pair(int(client.right), int(client.bottom));
    };
    ASSERT_TRUE(WaitFor(told));
    const LONG tall = client.bottom;
    frame_->MoveWindow(0, 0, 700, 300);
    // told() alone could still hold for the old size before the resize is handled, so the wait
    // also asks for a height below the earlier one.
    EXPECT_TRUE(WaitFor([&] { return told() && client.bottom < tall; }));
    EXPECT_LE(client.bottom, 300);
}

TEST_F(DialogBarTest, NoBarWithoutAFrameOrATemplate) {
    // A plain CWnd that is no frame and has no window of its own: the template is valid here, so
    // only the parent can make Create fail.
    CWnd plain;
    EXPECT_FALSE(bar_.Create(&plain, kBarTemplate, CBRS_LEFT, kBarId));
    EXPECT_FALSE(bar_.Create(frame_, kBarTemplate + 1, CBRS_LEFT, kBarId));
    EXPECT_EQ(bar_.GetSafeHwnd(), nullptr);
    EXPECT_EQ(bar_.GetDlgItem(kButton), nullptr);
}

} // namespace
