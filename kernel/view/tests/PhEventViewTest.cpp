// The event list view on a real list widget, headless: filled with event indexes in array order,
// the document's selected event chosen at each update, the user's choice reported, and every item
// measured and painted by its own event.

#include "kernel/view/PhEventView.h"

#include "framework/core/DC.h"
#include "framework/core/ObArray.h"
#include "kernel/model/PhEvent.h"
#include "kernel/model/PhPwoffEvent.h"

#include <QImage>
#include <QListWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An event that tells how it was painted.
class PaintLog : public CPhEvent {
public:
    struct Call {
        CRect rect;
        COLORREF text;
        COLORREF bk;
    };
    explicit PaintLog(std::vector<Call>* calls, int height) : m_calls(calls), m_height(height) {}
    int GetSize(CDC&, int) const override { return m_height; }
    int Paint(CDC&, const CRect& rect, COLORREF text, COLORREF bk) const override {
        m_calls->push_back({rect, text, bk});
        return rect.Height();
    }

private:
    std::vector<Call>* m_calls;
    int m_height;
};

class TestEventView final : public CPhEventView {
public:
    explicit TestEventView(CObArray* events) : m_source(events) {}
    void OnSetEventsPtr() override { m_pEvents = m_source; }
    void OnSelectEvent(int nIndex) override { chosen.push_back(nIndex); }

    std::vector<int> chosen;

private:
    CObArray* m_source;
};

class EventView : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(frame.Create(nullptr, "events", 0, CRect(0, 0, 420, 300), nullptr, 0));
    }
    void TearDown() override {
        frame.DestroyWindow(); // the view deletes itself with its window
        fw::FlushDestroyedWindows();
        fw::DeleteElements(events);
    }
    // A view made as its frame makes it, then its initial update.
    TestEventView* MakeView() {
        auto* view = new TestEventView(&events);
        if (!view->Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 420, 300), &frame, 59648)) {
            return nullptr;
        }
        view->OnInitialUpdate();
        return view;
    }
    static QListWidget* ListWidget(TestEventView* view) {
        return qobject_cast<QListWidget*>(view->GetList().GetSafeHwnd());
    }
    CPhEvent* AddEvent(CPhEvent* event) {
        events.Add(event);
        return event;
    }

    CWnd frame;
    CObArray events;
    std::vector<PaintLog::Call> paints;
};

} // namespace

TEST_F(EventView, ListHoldsTheEventIndexesInOrder) {
    for (int i = 0; i < 3; ++i) AddEvent(new CPhPwoffEvent);
    TestEventView* view = MakeView();
    ASSERT_NE(view, nullptr);
    CListBox& list = view->GetList();
    ASSERT_EQ(list.GetDlgCtrlID(), static_cast<int>(IDC_PH_EVENTLIST));
    ASSERT_EQ(list.GetCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.GetItemData(i), static_cast<DWORD_PTR>(i));
    EXPECT_EQ(list.GetCurSel(), LB_ERR); // no event is selected
    CRect area;
    list.GetClientRect(&area);
    EXPECT_GT(area.Width(), 0);

    // made anew, the view does not add the items twice
    view->OnInitialUpdate();
    EXPECT_EQ(list.GetCount(), 3);
}

TEST_F(EventView, EmptyArrayGivesAnEmptyList) {
    TestEventView* view = MakeView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetList().GetCount(), 0);
    view->UpdateSelection();
    EXPECT_EQ(view->GetList().GetCurSel(), LB_ERR);
}

TEST_F(EventView, UpdateSelectsTheFirstSelectedEvent) {
    for (int i = 0; i < 4; ++i) AddEvent(new CPhEvent);
    TestEventView* view = MakeView();
    ASSERT_NE(view, nullptr);
    static_cast<CPhEvent*>(events[2])->m_dwFlags = PH_EVENT_SELECTED;
    static_cast<CPhEvent*>(events[3])->m_dwFlags = PH_EVENT_SELECTED;
    static_cast<CPhEvent*>(events[1])->m_dwFlags = 0x7FFF; // other bits do not select
    view->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(view->GetList().GetCurSel(), 2);
    EXPECT_TRUE(view->chosen.empty()) << "the view's own choice is no user choice";
}

TEST_F(EventView, UserChoiceReachesOnSelectEvent) {
    for (int i = 0; i < 3; ++i) AddEvent(new CPhEvent);
    TestEventView* view = MakeView();
    ASSERT_NE(view, nullptr);
    ListWidget(view)->setCurrentRow(1);
    EXPECT_EQ(view->chosen, std::vector<int>{1});
    ListWidget(view)->setCurrentRow(0);
    EXPECT_EQ(view->chosen, (std::vector<int>{1, 0}));
}

TEST_F(EventView, EventsMeasureAndPaintTheirItems) {
    AddEvent(new PaintLog(&paints, 23));
    AddEvent(new PaintLog(&paints, 41));
    TestEventView* view = MakeView();
    ASSERT_NE(view, nullptr);
    QListWidget* list = ListWidget(view);
    EXPECT_EQ(list->sizeHintForRow(0), 23);
    EXPECT_EQ(list->sizeHintForRow(1), 41);

    static_cast<CPhEvent*>(events[1])->m_dwFlags = PH_EVENT_SELECTED;
    view->UpdateSelection();
    list->resize(420, 300);
    QImage image(list->size(), QImage::Format_RGB32);
    list->render(&image);
    ASSERT_GE(paints.size(), 2u);
    const PaintLog::Call& first = paints[paints.size() - 2];
    const PaintLog::Call& second = paints.back();
    EXPECT_EQ(first.rect.Height(), 23);
    EXPECT_EQ(second.rect.Height(), 41);
    EXPECT_EQ(second.rect.top, first.rect.bottom);
    // the chosen item in the highlight colours, the other in the window colours
    EXPECT_NE(first.bk, second.bk);
    EXPECT_NE(second.text, second.bk);
    EXPECT_NE(first.text, first.bk);
}

TEST_F(EventView, BaseViewAddsNoTitle) {
    TestEventView* view = MakeView();
    ASSERT_NE(view, nullptr);
    CString title("x");
    EXPECT_EQ(view->OnGetAdditionalTitle(title), 0);
}

TEST_F(EventView, ListFollowsTheViewSize) {
    TestEventView* view = MakeView();
    ASSERT_NE(view, nullptr);
    view->OnSize(SIZE_RESTORED, 310, 190);
    CRect r;
    view->GetList().GetWindowRect(&r);
    EXPECT_EQ(r.Size(), CSize(310, 190));
    view->OnSize(SIZE_MINIMIZED, 0, 0); // a minimised view keeps its list as it was
    view->GetList().GetWindowRect(&r);
    EXPECT_EQ(r.Size(), CSize(310, 190));
}
