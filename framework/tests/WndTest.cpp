// Windows on widgets: control ids, texts, messages by number (sent, posted, to a message map),
// and the end of a window with its children, whether by DestroyWindow or by Qt.

#include "framework/gui/Wnd.h"
#include "framework/gui/BusyState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Message numbers from WM_USER up are free for an application's own use, so WM_TEST cannot collide
// with a system message.
constexpr UINT WM_TEST = WM_USER + 7;
constexpr UINT ID_CHILD = 1001;
constexpr UINT ID_GRANDCHILD = 1002;
constexpr UINT ID_PRESS = 2001;
// Negative, while NMHDR::code is unsigned: the code is cast to UINT for sending and back to int in
// OnTreeNotify, which gives -402 again.
constexpr int TVN_TEST = -402;

// One log for all windows, so that the order of events across different windows can be compared.
// SetUp empties it before each test.
std::vector<std::string> g_log;

// Writes its end and its test messages to g_log under its own name, and keeps timer ids, commands
// and notifications in members for the tests to check.
class CLogWnd : public CWnd {
public:
    explicit CLogWnd(std::string name) : m_name(std::move(name)) {}
    void OnDestroy() override { g_log.push_back(m_name + " destroy"); }
    void PostNcDestroy() override { g_log.push_back(m_name + " gone"); }
    void OnTimer(UINT_PTR nIDEvent) override { m_timerIds.push_back(nIDEvent); }
    std::vector<UINT_PTR> m_timerIds;
    std::string m_name;
    LRESULT m_lastResult = 0;
    UINT m_pressed = 0;
    int m_notified = 0;

protected:
    // The sum shows that both parameters arrive and that the result travels back: 2 and 3 give 5.
    LRESULT OnTest(WPARAM wParam, LPARAM lParam) {
        g_log.push_back(m_name + " test");
        return static_cast<LRESULT>(wParam) + lParam;
    }
    void OnPress() { m_pressed = ID_PRESS; }
    void OnTreeNotify(NMHDR* pNMHDR, LRESULT* pResult) {
        m_notified = static_cast<int>(pNMHDR->code);
        *pResult = 5;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLogWnd, CWnd)
ON_WM_DESTROY() // documents only: OnDestroy is virtual
ON_MESSAGE(WM_TEST, OnTest)
ON_CONTROL(0 /* BN_CLICKED */, ID_PRESS, OnPress)
ON_NOTIFY(TVN_TEST, ID_CHILD, OnTreeNotify)
END_MESSAGE_MAP()

bool WaitFor(const std::function<bool()>& condition, int ms = 3000) {
    // The condition is tested before any event runs, so one that already holds returns at once.
    // After ms milliseconds the loop gives up, so a missing event fails the test instead of
    // hanging it.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        // Parents come first, as each child is created inside a window that must already exist.
        ASSERT_TRUE(
            top.Create(nullptr, "Top", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60),
                                 &top, ID_CHILD));
        ASSERT_TRUE(grandchild.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(1, 2, 21, 12),
                                      &child, ID_GRANDCHILD));
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the windows end while their CLogWnd
        // objects still live. The result is ignored because a test may have destroyed top already.
        top.DestroyWindow();
        fw::FlushDestroyedWindows();
    }
    CLogWnd top{"top"};
    CLogWnd child{"child"};
    CLogWnd grandchild{"grandchild"};
};

} // namespace

TEST_F(Windows, ChildrenAreFoundByIdAtAnyDepth) {
    EXPECT_EQ(top.GetDlgItem(ID_CHILD), &child);
    EXPECT_EQ(top.GetDlgItem(ID_GRANDCHILD), &grandchild);
    EXPECT_EQ(top.GetDlgItem(4711), nullptr);
    EXPECT_EQ(grandchild.GetParent(), &child);
    EXPECT_EQ(grandchild.GetTopLevelParent(), &top);
    EXPECT_EQ(CWnd::FromHandle(child.m_hWnd), &child);
    // The return value is the former id; from then on the lookup finds the child under 1500.
    EXPECT_EQ(child.SetDlgCtrlID(1500), static_cast<int>(ID_CHILD));
    EXPECT_EQ(top.GetDlgItem(1500), &child);
}

TEST_F(Windows, GeometryIsInClientAndScreenCoordinates) {
    CRect client;
    child.GetClientRect(&client);
    // The client area starts at 0,0 whatever the position in the parent: 110 - 10 = 100 wide, 60 -
    // 10 = 50 high.
    EXPECT_EQ(client, CRect(0, 0, 100, 50));
    CRect inParent;
    grandchild.GetWindowRect(&inParent);
    // GetWindowRect answers in screen coordinates; converting with the parent's origin must give
    // back the rectangle used in Create.
    child.ScreenToClient(&inParent);
    EXPECT_EQ(inParent, CRect(1, 2, 21, 12));
    child.MoveWindow(5, 6, 40, 30);
    child.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 40, 30));
}

TEST_F(Windows, TextsKeepTheirCodePageBytes) {
    // The literal is split because a hex escape takes in every hex digit that follows: "\xC8as"
    // would read the a as part of the number.
    const char* czech = "\xC8"
                        "as a \xF8"
                        "e\x9A"
                        "en\xED"; // "Čas a řešení" in Windows-1250
    top.SetWindowText(czech);
    CString text;
    top.GetWindowText(text);
    EXPECT_EQ(text, czech);
    // The length counts code page bytes, one per letter here; in UTF-8 the accented letters would
    // take two each.
    EXPECT_EQ(top.GetWindowTextLength(), 12);
    char small[5];
    // Five bytes hold four characters and the terminating null, so the text is cut after the first
    // space.
    EXPECT_EQ(top.GetWindowText(small, sizeof small), 4);
    EXPECT_STREQ(small, "\xC8"
                        "as ");
    // A label attached as a child shows its text.
    CWnd label;
    ASSERT_TRUE(label.AttachOwned(new QLabel(top.m_hWnd)));
    // The attached label needs an id before SetDlgItemText can find it through top.
    label.SetDlgCtrlID(3000);
    top.SetDlgItemText(3000, czech);
    EXPECT_EQ(static_cast<QLabel*>(label.m_hWnd)->text(), QString::fromUtf8("Čas a řešení"));
    // The CWnd is local to this test, so its window is ended here, before the object goes out of
    // scope.
    label.DestroyWindow();
}

TEST_F(Windows, MessagesReachTheMessageMap) {
    // SendMessage runs the handler before it returns, so both result and log can be checked
    // without running events.
    EXPECT_EQ(top.SendMessage(WM_TEST, 2, 3), 5);
    EXPECT_EQ(g_log, (std::vector<std::string>{"top test"}));
    // A control's notification comes as WM_COMMAND with its code and id.
    EXPECT_TRUE(top.SendMessage(WM_COMMAND, MAKEWPARAM(ID_PRESS, 0), 0));
    EXPECT_EQ(top.m_pressed, ID_PRESS);
    // The high word is the notification code. The map has ID_PRESS with code 0 only, so 0x300
    // finds no handler.
    EXPECT_FALSE(top.SendMessage(WM_COMMAND, MAKEWPARAM(ID_PRESS, 0x300), 0)); // another code
    NMHDR hdr;
    hdr.idFrom = ID_CHILD;
    hdr.code = static_cast<UINT>(TVN_TEST);
    // The 5 is what OnTreeNotify stored through pResult, not a plain "handled" flag.
    EXPECT_EQ(top.SendMessage(WM_NOTIFY, ID_CHILD, reinterpret_cast<LPARAM>(&hdr)), 5);
    EXPECT_EQ(top.m_notified, TVN_TEST);
}

TEST_F(Windows, PostedMessagesRunLaterAndNotAfterTheWindowWent) {
    EXPECT_TRUE(child.PostMessage(WM_TEST, 1, 1));
    EXPECT_TRUE(g_log.empty());
    EXPECT_TRUE(WaitFor([] { return !g_log.empty(); }));
    EXPECT_EQ(g_log, (std::vector<std::string>{"child test"}));

    g_log.clear();
    EXPECT_TRUE(grandchild.PostMessage(WM_TEST, 1, 1));
    // The message is still queued when its window ends. The log must then hold only the two lines
    // of the end, without "grandchild test".
    grandchild.DestroyWindow();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(g_log, (std::vector<std::string>{"grandchild destroy", "grandchild gone"}));
}

TEST_F(Windows, PostedCommandArrivingWhileBusyIsDropped) {
    {
        // Busy must last until the posted command is delivered, as the state at delivery decides.
        // The events run again after the block to show that the command was dropped, not put off.
        fw::BusyState busy;
        top.PostMessage(WM_COMMAND, MAKEWPARAM(ID_PRESS, 0), 0);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(top.m_pressed, 0u);
}

TEST_F(Windows, DestroyWindowEndsTheChildrenAtOnce) {
    top.DestroyWindow();
    // OnDestroy goes from the parent down, PostNcDestroy from the innermost child up, so a
    // parent's PostNcDestroy runs when its children are already gone.
    EXPECT_EQ(g_log, (std::vector<std::string>{"top destroy", "child destroy", "grandchild destroy",
                                               "grandchild gone", "child gone", "top gone"}));
    EXPECT_EQ(top.m_hWnd, nullptr);
    EXPECT_EQ(grandchild.m_hWnd, nullptr);
    EXPECT_EQ(top.GetDlgItem(ID_CHILD), nullptr);
}

TEST_F(Windows, WidgetDeletedByQtDetachesItsWindow) {
    delete child.m_hWnd; // as when Qt deletes a parent widget
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_EQ(grandchild.m_hWnd, nullptr);
    // Two lines each, "destroy" and "gone", for child and grandchild; top stays alive and logs
    // nothing.
    EXPECT_EQ(g_log.size(), 4u);
    EXPECT_FALSE(child.DestroyWindow()); // nothing left to destroy
    EXPECT_EQ(top.GetDlgItem(ID_CHILD), nullptr);
}

TEST_F(Windows, ScrollBarsOfAScrollWindowKeepThePositionTheWindowSets) {
    CLogWnd scroll("scroll");
    ASSERT_TRUE(scroll.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL,
                              CRect(0, 0, 100, 100), &top, 77));
    // With a scroll bar the content has a widget of its own, apart from the window's outer one.
    EXPECT_NE(scroll.GetClientWidget(), scroll.m_hWnd);
    scroll.SetScrollRange(SB_VERT, 0, 50);
    // SetScrollPos returns the position before the call: 0 at first, then 20 in the next call,
    // even though 90 is cut to 50.
    EXPECT_EQ(scroll.SetScrollPos(SB_VERT, 20), 0);
    EXPECT_EQ(scroll.GetScrollPos(SB_VERT), 20);
    EXPECT_EQ(scroll.SetScrollPos(SB_VERT, 90), 20);
    EXPECT_EQ(scroll.GetScrollPos(SB_VERT), 50); // kept inside the range
    // Start values other than 0 show that GetScrollRange really writes both ends when the bar is
    // missing.
    int lo = -1;
    int hi = -1;
    scroll.GetScrollRange(SB_HORZ, &lo, &hi); // no horizontal bar
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    scroll.DestroyWindow();
}

TEST_F(Windows, TimersTickWithTheirIdUntilKilled) {
    EXPECT_EQ(child.SetTimer(5, 1), 5u);
    // Two ticks show that the timer repeats and does not fire just once.
    EXPECT_TRUE(WaitFor([this] { return child.m_timerIds.size() >= 2; }));
    EXPECT_EQ(child.m_timerIds.front(), 5u);
    EXPECT_TRUE(child.KillTimer(5));
    EXPECT_FALSE(child.KillTimer(5));
    // Counted after KillTimer, so a tick still waiting in the queue would raise the number and
    // fail the test.
    const std::size_t ticks = child.m_timerIds.size();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(child.m_timerIds.size(), ticks);
}
