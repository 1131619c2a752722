/*
 * Runs the card dialog with real widgets built from templates registered for this suite, and
 * checks the tab painting against recorded drawing calls. A test opens a derived dialog, drives it
 * by clicks, card numbers or order indexes, and compares the visible page, the control lookup and
 * the log of notifications. A card has a number, its place in the list handed over, and a
 * position, which shifts when a row of tabs comes to the front; the helpers convert between the
 * two.
 */
#include "kernel/records/CardDlg.h"

#include "framework/core/RecordingDC.h"
#include "framework/core/Resources.h"
#include "framework/gui/DialogTemplates.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

constexpr UINT kMainId = 30100;
constexpr UINT kCardBase = 30110; // cards 30110 … 30114: edit 30120 + i, button 30130 + i
constexpr UINT kMissingCard = 30199;
constexpr int kPageArea = 21015;
constexpr int kSideButton = 30150;
constexpr UINT kSharedCardA = 30116;
constexpr UINT kSharedCardB = 30117;
constexpr int kSharedEdit = 30160;

// The templates are registered once for the whole suite, so a test must leave them as they are.
// kMissingCard gets no template, which one test depends on.
class CardTemplates : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto& module = fw::RegisterResourceModule("CardDlgTest");
        fw::AddDialogTemplate(module, kMainId, "Cards", [](fw::DialogBuilder& b) {
            auto* row = new QHBoxLayout;
            row->addWidget(b.Static(kPageArea, ""));
            row->addWidget(b.Button(kSideButton, "Side"));
            b.SetLayout(row, true);
        });
        // Two cards whose edits share one id.
        for (UINT id : {kSharedCardA, kSharedCardB}) {
            module.AddString(id, "Shared");
            fw::AddDialogTemplate(module, id, "Shared", [](fw::DialogBuilder& b) {
                auto* col = new QVBoxLayout;
                col->addWidget(b.Edit(kSharedEdit));
                b.SetLayout(col, false);
            });
        }
        // A card's string and template share one id. Card 3 has id 30113, edit 30123 and button
        // 30133, so a control id tells its page.
        for (int i = 0; i < 5; ++i) {
            const std::string caption = "Card " + std::to_string(i);
            module.AddString(kCardBase + i, caption);
            fw::AddDialogTemplate(module, kCardBase + i, caption.c_str(),
                                  [i](fw::DialogBuilder& b) {
                                      // The index is captured by value because the builder can run
                                      // when a dialog is created, after the loop variable is gone.
                                      auto* col = new QVBoxLayout;
                                      col->addWidget(b.Edit(30120 + i));
                                      col->addWidget(b.Button(30130 + i, "Go"));
                                      b.SetLayout(col, false);
                                  });
        }
    }
    static void TearDownTestSuite() { fw::UnregisterResourceModule("CardDlgTest"); }
};

std::vector<std::unique_ptr<CCardDlgClass>> MakeCardList(std::vector<UINT> ids) {
    std::vector<std::unique_ptr<CCardDlgClass>> cards;
    for (UINT id : ids) cards.push_back(std::make_unique<CCardDlgClass>(id));
    return cards;
}

// The real dialog with its hooks recorded: notifications go to log, command ids to commands, and
// allowLeave is the answer when a card is about to be left.
class TestCardDlg final : public CCardDlg {
public:
    explicit TestCardDlg(std::vector<UINT> ids, int tabsPerRow = 3, bool tabs = true)
        : CCardDlg(kMainId) {
        m_nPageAreaId = kPageArea;
        m_bTabs = tabs ? 1 : 0;
        SetArr(MakeCardList(std::move(ids)), tabsPerRow, 0);
    }
    BOOL OnInitDialog() override {
        CCardDlg::OnInitDialog();
        initResult = InitCardDialog();
        // A card is shown only after the result 1. The tests expect -1 when there is nothing to
        // lay out and 0 when a template is missing.
        if (initResult == 1) ChangeID();
        return TRUE;
    }
    BOOL NotifyPreChange(int nOrder) override {
        log.push_back("pre " + std::to_string(nOrder));
        return allowLeave;
    }
    void NotifyPostChange(int nOrder) override { log.push_back("post " + std::to_string(nOrder)); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(LOWORD(wParam));
        return CCardDlg::OnCommand(wParam, lParam);
    }

    // Clicks the tab of the card with that number.
    void ClickCard(int number) {
        // Tabs are indexed by position, so the number is converted first: after a rotation by 3
        // among 6 tabs, card 4 is at position 1.
        const CRect& tab = Geometry().tabs.at(Cards().PositionOf(number));
        OnLButtonDown(0, tab.CenterPoint());
    }
    // The number of the card whose page is shown; -1 for none, -2 for more than one.
    int ShownCard() const {
        int shown = -1;
        // Children are indexed by position as well, and adding the rotation gives the number:
        // position 1 with rotation 3 is (1 + 3) % 6 = 4. A second visible page makes the result -2
        // for good. Qt reports a page visible only while its parent window is, so the dialog must
        // be open.
        for (int i = 0; i < Cards().Count(); ++i) {
            CDialogChild* child = Child(i);
            if (child && child->GetSafeHwnd() && child->GetSafeHwnd()->isVisible())
                shown = shown == -1 ? (i + Cards().Rotation()) % Cards().Count() : -2;
        }
        return shown;
    }

    int initResult = 99;
    BOOL allowLeave = TRUE;
    std::vector<std::string> log;
    std::vector<UINT> commands;
};

std::unique_ptr<TestCardDlg> Open(std::vector<UINT> ids, int tabsPerRow = 3, bool tabs = true) {
    auto dlg = std::make_unique<TestCardDlg>(std::move(ids), tabsPerRow, tabs);
    dlg->Create(kMainId);
    return dlg;
}

// At the default three tabs per row these make two rows: cards 0 to 2 in front, cards 3 and 4
// above them with a filler at position 5.
const std::vector<UINT> kFive = {kCardBase, kCardBase + 1, kCardBase + 2, kCardBase + 3,
                                 kCardBase + 4};

TEST_F(CardTemplates, OpensOnTheFirstCardWithEveryControlReachable) {
    auto dlg = Open(kFive);
    ASSERT_EQ(dlg->initResult, 1);
    EXPECT_EQ(dlg->GetCurrent(), 0);
    EXPECT_EQ(dlg->ShownCard(), 0);
    EXPECT_FALSE(dlg->InStart());
    // The dialog's own controls and the current card's are found; the parked cards' only while
    // all are loaded.
    EXPECT_NE(dlg->GetDlgItem(kSideButton), nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(dlg->GetDlgItem(30120 + i) != nullptr, i == 0) << i;
        EXPECT_EQ(dlg->GetDlgItem(30130 + i) != nullptr, i == 0) << i;
    }
    ASSERT_TRUE(dlg->LoadContAll());
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(dlg->GetDlgItem(30120 + i), nullptr) << i;
        EXPECT_NE(dlg->GetDlgItem(30130 + i), nullptr) << i;
    }
    dlg->UnLoadContAll();
    EXPECT_EQ(dlg->GetDlgItem(30121), nullptr);
    // The first card is shown without asking to leave another, and loading and unloading all pages
    // has added nothing to the log.
    EXPECT_EQ(dlg->log, std::vector<std::string>({"post 0"}));
    EXPECT_EQ(dlg->Cards().Card(0).m_strCaption, CString("Card 0"));

    // The page area holds tabs and the largest page; it is hidden but keeps its place.
    QWidget* area = dlg->GetDlgItem(kPageArea)->GetSafeHwnd();
    const auto& g = dlg->Geometry();
    EXPECT_GE(area->minimumWidth(), g.page.cx + g.totalShift);
    EXPECT_EQ(area->minimumHeight(), g.page.cy + g.stripHeight);
    EXPECT_FALSE(area->isVisible());
    EXPECT_EQ(g.stripHeight, 40);
    // Controls right of the area make room; the pages lie in the frame below the tabs.
    EXPECT_GE(dlg->GetDlgItem(kSideButton)->GetSafeHwnd()->x(), area->geometry().right());
    const QRect page = dlg->Child(0)->GetSafeHwnd()->geometry();
    EXPECT_GE(page.top(), g.frame.top);
    // QRect's bottom is the last row inside, while the frame's bottom lies just past it, so a page
    // as high as the frame still passes.
    EXPECT_LE(page.bottom(), g.frame.bottom);
    EXPECT_GE(page.left(), g.frame.left);
    dlg->DestroyWindow();
}

TEST_F(CardTemplates, ClickingAnUpperTabBringsItsRowDown) {
    auto dlg = Open(kFive);
    // Card 4 is in the upper row, which starts at position 3. Rotating by 3 brings it to position
    // 1 in front. Card 0 is asked whether it may be left before card 4 is reported as shown.
    dlg->ClickCard(4);
    EXPECT_EQ(dlg->GetCurrent(), 4);
    EXPECT_EQ(dlg->ShownCard(), 4);
    EXPECT_EQ(dlg->Cards().Rotation(), 3);
    EXPECT_EQ(dlg->Cards().Current(), 1);
    EXPECT_EQ(dlg->log, std::vector<std::string>({"post 0", "pre 0", "post 4"}));

    // Card numbers still name the cards as handed over.
    ASSERT_TRUE(dlg->EnableCard(4, FALSE));
    // The display order is now 3, 4, filler, 0, 1, 2, so disabling card 4 leads to card 3, not to
    // card 0.
    EXPECT_EQ(dlg->ShownCard(), 3) << "the first enabled card of the front row";
    EXPECT_FALSE(dlg->Cards().Card(dlg->Cards().PositionOf(4)).m_bEnabled);
    dlg->ClickCard(4);
    EXPECT_EQ(dlg->ShownCard(), 3) << "a disabled tab does nothing";
    // Card 1 now stands at position 4, in the upper row. Another rotation by 3 makes 6, which
    // wraps to 0.
    dlg->ClickCard(1);
    EXPECT_EQ(dlg->ShownCard(), 1);
    EXPECT_EQ(dlg->Cards().Rotation(), 0);
    dlg->DestroyWindow();
}

TEST_F(CardTemplates, RefusedLeaveKeepsTheCard) {
    auto dlg = Open(kFive);
    dlg->allowLeave = FALSE;
    dlg->ClickCard(2);
    EXPECT_EQ(dlg->ShownCard(), 0);
    EXPECT_EQ(dlg->GetCurrent(), 0);
    EXPECT_FALSE(dlg->SaveNotify());
    dlg->allowLeave = TRUE;
    ASSERT_TRUE(dlg->SetCardID(2));
    dlg->ChangeID();
    EXPECT_EQ(dlg->ShownCard(), 2);
    dlg->DestroyWindow();
}

TEST_F(CardTemplates, DisablingStopsAtTheLastEnabledCard) {
    auto dlg = Open(kFive);
    // Each round disables the card shown at that moment, so the page moves on from 0 to 4, the
    // last enabled card, which then cannot be disabled.
    for (int n = 0; n < 4; ++n) EXPECT_TRUE(dlg->EnableCard(n, FALSE)) << n;
    EXPECT_EQ(dlg->ShownCard(), 4);
    EXPECT_FALSE(dlg->EnableCard(4, FALSE));
    EXPECT_FALSE(dlg->EnableCard(5, TRUE)) << "the filler";
    EXPECT_FALSE(dlg->EnableCard(9, TRUE));
    EXPECT_FALSE(dlg->SetCardID(0));
    dlg->DestroyWindow();
}

// Cards may use the same control ids: the lookup gives the current card's control.
TEST_F(CardTemplates, SharedIdsFindTheCurrentCardsControl) {
    auto dlg = Open({kSharedCardA, kSharedCardB}, 2);
    ASSERT_EQ(dlg->initResult, 1);
    // Gives the position of the page that contains the control, or -1. The two cards fill one row,
    // so position and number agree here.
    auto holder = [&](CWnd* control) {
        for (int i = 0; i < 2; ++i) {
            if (control && dlg->Child(i) &&
                dlg->Child(i)->GetSafeHwnd()->isAncestorOf(control->GetSafeHwnd()))
                return i;
        }
        return -1;
    };
    EXPECT_EQ(holder(dlg->GetDlgItem(kSharedEdit)), 0);
    dlg->ClickCard(1);
    ASSERT_EQ(dlg->GetCurrent(), 1);
    EXPECT_EQ(holder(dlg->GetDlgItem(kSharedEdit)), 1);
    dlg->SetDlgItemText(kSharedEdit, "second");
    ASSERT_TRUE(dlg->LoadContAll()); // all loaded: still the current card's first
    EXPECT_EQ(holder(dlg->GetDlgItem(kSharedEdit)), 1);
    // Reading by the same id must reach the edit written above. With both pages loaded, a plain
    // search in card order would end at card 0.
    CString text;
    dlg->GetDlgItemText(kSharedEdit, text);
    EXPECT_EQ(text, "second");
    dlg->DestroyWindow();
}

TEST_F(CardTemplates, ChildCommandsReachTheCardDialog) {
    auto dlg = Open(kFive);
    // Card 3 is not the current card, so its button can be found only while all pages are loaded.
    dlg->LoadContAll();
    CWnd* go = dlg->GetDlgItem(30133);
    ASSERT_NE(go, nullptr);
    CWnd* child = go->GetParent();
    ASSERT_NE(child, dlg.get());
    child->SendMessage(WM_COMMAND, MAKEWPARAM(30133, BN_CLICKED), 0);
    EXPECT_NE(std::find(dlg->commands.begin(), dlg->commands.end(), 30133u), dlg->commands.end());
    dlg->DestroyWindow();
}

TEST_F(CardTemplates, EndDialogCardHidesTheCardAndEnds) {
    auto dlg = Open(kFive);
    dlg->EndDialogCard(IDOK);
    EXPECT_EQ(dlg->ShownCard(), -1);
    EXPECT_EQ(dlg->GetEndCode(), IDOK);
    dlg->DestroyWindow();
}

TEST_F(CardTemplates, NothingToLayOutOrAMissingTemplate) {
    auto single = Open({kCardBase});
    EXPECT_EQ(single->initResult, -1);
    single->DestroyWindow();

    // The first and last cards have templates, yet the missing one between them fails the whole
    // dialog and ends it as cancelled.
    auto missing = Open({kCardBase, kMissingCard, kCardBase + 1});
    EXPECT_EQ(missing->initResult, 0);
    EXPECT_EQ(missing->GetEndCode(), IDCANCEL);
    missing->DestroyWindow();
}

TEST_F(CardTemplates, WithoutTabsCardsAreChosenByOrderIndex) {
    auto dlg = Open(kFive, 0, false);
    ASSERT_EQ(dlg->initResult, 1);
    EXPECT_EQ(dlg->Geometry().stripHeight, 0);
    EXPECT_TRUE(dlg->Geometry().tabs.empty());
    EXPECT_EQ(dlg->ShownCard(), 0);
    dlg->OnLButtonDown(0, CPoint(5, 5));
    EXPECT_EQ(dlg->ShownCard(), 0);
    ASSERT_TRUE(dlg->SetCardID(4));
    dlg->ChangeID();
    EXPECT_EQ(dlg->ShownCard(), 4);
    EXPECT_EQ(dlg->Cards().Rotation(), 0);
    dlg->DestroyWindow();
}

TEST_F(CardTemplates, DeletedWhileOpen) {
    auto dlg = Open(kFive);
    dlg->ClickCard(3);
    // No DestroyWindow comes first, so the destructor meets a window still open. Getting past this
    // line is the whole check.
    dlg.reset(); // the children go with the window; nothing is touched twice
    SUCCEED();
}

TEST_F(CardTemplates, LoadAllKeepsItsFlag) {
    auto dlg = Open(kFive);
    EXPECT_TRUE(dlg->CanLoadAll());
    EXPECT_TRUE(dlg->LoadContAll());
    EXPECT_TRUE(dlg->IsAll());
    EXPECT_TRUE(dlg->UnLoadContAll());
    EXPECT_FALSE(dlg->IsAll());
    EXPECT_FALSE(dlg->LoadCont(6));
    EXPECT_FALSE(dlg->UnLoadCont(-1));
    dlg->DestroyWindow();
}

TEST_F(CardTemplates, TheWindowPaintsTabsAndTakesClicks) {
    auto dlg = Open(kFive);
    QWidget* w = dlg->GetClientWidget();
    ASSERT_NE(w, nullptr);
    const auto& g = dlg->Geometry();
    // A press on the tab of card 2, as the user gives it.
    const CPoint at = g.tabs.at(2).CenterPoint();
    const QPointF p(at.x, at.y);
    // The press goes through Qt to the client widget instead of straight to OnLButtonDown, so the
    // way from widget event to tab is covered too.
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    EXPECT_EQ(dlg->ShownCard(), 2);

    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const CRect& tab = g.tabs.at(0);
    // The black left edge of a tab and of the page frame.
    EXPECT_EQ(QColor(image.pixel(tab.left, tab.bottom - 2)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(g.frame.left, g.frame.top + 10)), QColor(Qt::black));
    dlg->DestroyWindow();
}

// ---- painting ----

std::vector<std::string> Paint(const ph::CardState& s) {
    // The width 99 is already a multiple of three, so it is not rounded up and a tab is 33 pixels
    // wide.
    const auto g = ph::LayoutCards(CPoint(10, 20), CSize(99, 80), s.Rows(), s.TabsPerRow(), true);
    fw::RecordingDC dc;
    ph::PaintCardTabs(dc, s, g);
    return dc.Calls();
}

size_t IndexOf(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) - calls.begin();
}

TEST_F(CardTemplates, TabsPaintCaptionsByState) {
    auto cards = MakeCardList(kFive);
    cards[2]->m_bEnabled = FALSE;
    ph::CardState s;
    s.Prepare(std::move(cards), 3, 1, true);
    s.MakeWantedCurrent();
    const auto calls = Paint(s);

    EXPECT_NE(IndexOf(calls, "SelectObject(font -11,400,0,MS Sans Serif)"), calls.size());
    EXPECT_NE(IndexOf(calls, "SetBkMode(1)"), calls.size());
    // Tabs of 33 pixels: card 1 spans 43 .. 76 at 40 .. 60; captions 2 pixels inside.
    struct Caption {
        const char* draw;
        const char* colour;
    };
    // Cards 0 and 3 are drawn in black, the current card 1 in its own colour, the disabled card 2
    // in grey. Card 3 lies in the upper row, whose tabs start 10 pixels further right.
    const Caption captions[] = {
        {"DrawText(\"Card 0\",12,42,41,58,0x839)", "SetTextColor(0x000000)"},
        {"DrawText(\"Card 1\",45,42,74,58,0x839)", "SetTextColor(0x0000FF)"},
        {"DrawText(\"Card 2\",78,42,107,58,0x839)", "SetTextColor(0x808080)"},
        {"DrawText(\"Card 3\",22,22,51,38,0x839)", "SetTextColor(0x000000)"},
    };
    for (const auto& c : captions) {
        const size_t at = IndexOf(calls, c.draw);
        ASSERT_LT(at, calls.size()) << c.draw;
        // The last colour set before the caption.
        std::string colour;
        // A text colour holds until the next one is set, so the last before the caption is the one
        // it is drawn in. rfind with position 0 matches only at the start.
        for (size_t i = 0; i < at; ++i)
            if (calls[i].rfind("SetTextColor", 0) == 0) colour = calls[i];
        EXPECT_EQ(colour, c.colour) << c.draw;
    }
    // The current tab joins its page: the frame line below it is covered.
    EXPECT_NE(IndexOf(calls, "FillRect(46,60,74,63 brush 0,0xC0C0C0,0)"), calls.size());
    const auto fills = std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
        return c.rfind("FillRect", 0) == 0;
    });
    // The one fill belongs to the current tab: its span from 43 to 76 gives a strip from 46 to 74
    // across the frame's top at 60.
    EXPECT_EQ(fills, 1);
    // The filler has no caption.
    const auto texts = std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
        return c.rfind("DrawText", 0) == 0;
    });
    EXPECT_EQ(texts, 5);
    // The state of the context is given back.
    EXPECT_EQ(calls.back().rfind("SelectObject(pen", 0), 0u);
}

} // namespace
