// The three presentation view classes: their run-time classes, plot submenus and the time
// view's cut commands driven by command id.

#include "kernel/view/tests/PhPresViewTestSupport.h"

#include "framework/core/RecordingDC.h"
#include "framework/tests/CmdUIProbe.h"
#include "kernel/view/PhSigPresView.h"
#include "kernel/view/PhTimePresView.h"
#include "kernel/view/PhValuePresView.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ph::PosSpan;

// The constructor puts the presentation straight into m_pPres and LayOutOn sets the client size by
// hand, so the cut commands and scroll calls run on a laid-out view without any window being
// created.
class TimeView final : public CPhTimePresView {
public:
    explicit TimeView(CPhPresentation* pres) { m_pPres = pres; }
    void LayOutOn(CDC& dc, int w, int h) {
        m_nClientWidth = w;
        m_nClientHeight = h;
        LayOut(&dc, true);
    }
};

TEST(PhPresViewSubclasses, RunTimeClassesAndPlotSubmenus) {
    struct Case {
        const CRuntimeClass* cls;
        const char* name;
        int subMenu;
    };
    const Case cases[] = {
        {RUNTIME_CLASS(CPhTimePresView), "CPhTimePresView", 3},
        {RUNTIME_CLASS(CPhValuePresView), "CPhValuePresView", 2},
        {RUNTIME_CLASS(CPhSigPresView), "CPhSigPresView", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.cls->m_lpszClassName, c.name);
        // Creation goes through the run-time class, so a class that lost its dynamic creation
        // yields null and stops at the assertion below.
        std::unique_ptr<CObject> object(c.cls->CreateObject());
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CPhPresView)));
        auto* view = dynamic_cast<CPhPresView*>(object.get());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetGraphSubMenuNo(), c.subMenu);
        // A hit on the plot has to pass the view's own submenu number through unchanged.
        EXPECT_EQ(ph::ContextSubMenu(ph::kHitPlot, view->GetGraphSubMenuNo()), c.subMenu);
    }
    // These fail once a subclass grows past the base, as it would with a pointer member of its
    // own.
    EXPECT_EQ(sizeof(CPhTimePresView), sizeof(CPhPresView));
    EXPECT_EQ(sizeof(CPhValuePresView), sizeof(CPhPresView));
    EXPECT_EQ(sizeof(CPhSigPresView), sizeof(CPhPresView));
}

class PhTimePresViewCuts : public ::testing::Test {
protected:
    void Make(DWORD minutes) {
        graph = phtest::MakeWeekTimeGraph(3, minutes);
        view = std::make_unique<TimeView>(graph.get());
        view->LayOutOn(dc, 800, 600);
    }
    bool Enabled(UINT id) {
        fw::test::CmdUIProbe ui;
        ui.m_nID = id;
        ui.DoUpdate(view.get(), TRUE);
        return ui.enabled;
    }
    PosSpan Span() const { return {graph->m_dwFirst, graph->m_dwLast}; }

    // Declared before the view so that it is destroyed after it; the view is handed only the bare
    // pointer.
    std::unique_ptr<CPhTimeGraph> graph;
    std::unique_ptr<TimeView> view;
    fw::RecordingDC dc;
};

// 20 * 60 = 1200 one-minute positions are less than the 1440 of a day, so even the shortest cut
// has nothing to divide.
TEST_F(PhTimePresViewCuts, ShortRecordCannotBeCut) {
    Make(20 * 60);
    for (UINT id : {48116u, 48117u, 48118u}) EXPECT_FALSE(Enabled(id)) << id;
    // The command itself leaves a record that cannot be cut as it is.
    EXPECT_TRUE(view->OnCmdMsg(48118, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(graph->m_dwZoomMode, PH_ZOOM_NONE);
    EXPECT_EQ(Span(), (PosSpan{0, 20 * 60 - 1}));
}

TEST_F(PhTimePresViewCuts, DayCutPagesDayByDayToTheRecordsEnd) {
    const DWORD count = 3 * 1440 + 720; // three and a half days at one minute
    Make(count);
    EXPECT_TRUE(Enabled(48118));
    // 3 * 1440 + 720 = 5040 positions stay below the 10080 of a week.
    EXPECT_FALSE(Enabled(48117));
    EXPECT_FALSE(Enabled(48116));
    EXPECT_TRUE(view->OnCmdMsg(48118, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(graph->m_dwZoomMode, PH_ZOOM_MARKS);
    const auto marks = graph->GetZoomMarks();
    ASSERT_GE(marks.size(), 4u);
    EXPECT_EQ(marks[0], 0u);
    // Starting at 2 leaves the first interval, marks[1] - marks[0], unchecked; from there on
    // neighbouring marks lie exactly one day apart.
    for (size_t k = 2; k < marks.size(); ++k) EXPECT_EQ(marks[k] - marks[k - 1], 1440u) << k;
    EXPECT_EQ(Span(), (PosSpan{0, marks[1]}));
    view->OnHScroll(SB_PAGERIGHT, 0, nullptr);
    // A page starts on the mark where the one before it ended, so both show that position.
    EXPECT_EQ(Span(), (PosSpan{marks[1], marks[2]}));
    // More page steps than there are pages: the surplus ones must stay on the last page, from the
    // last mark to position 5039.
    for (size_t k = 0; k < marks.size(); ++k) view->OnHScroll(SB_PAGERIGHT, 0, nullptr);
    EXPECT_EQ(Span(), (PosSpan{marks.back(), count - 1}));
}

TEST_F(PhTimePresViewCuts, WeekCutOnAWeekAndAHalf) {
    Make(10 * 1440 + 720);
    EXPECT_TRUE(Enabled(48117));
    EXPECT_FALSE(Enabled(48116));
    EXPECT_TRUE(view->OnCmdMsg(48117, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(graph->m_dwZoomMode, PH_ZOOM_MARKS);
    const auto marks = graph->GetZoomMarks();
    ASSERT_GE(marks.size(), 2u);
    EXPECT_EQ(Span(), (PosSpan{0, marks[1]}));
    // Only an upper bound: the first cut may come before a full week of 10080 positions has
    // passed.
    EXPECT_LE(marks[1], 7u * 1440);
}

TEST(PhTimePresViewStrings, PromptsOfTheCuts) {
    const auto strings = ph::TimePresViewStrings();
    ASSERT_EQ(strings.size(), 3u);
    // Index 2 holds the prompt of the day cut, so the order of the table matters here.
    EXPECT_STREQ(strings[2].utf8, "Set zoom to day cut");
}

} // namespace
