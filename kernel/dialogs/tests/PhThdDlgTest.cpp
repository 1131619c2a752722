// The THD dialog of a spectrum graph: the layout of its lines, the amplitudes it lists and draws,
// and ShowFourierThd running it.

#include "kernel/dialogs/PhThdDlg.h"

#include "framework/core/RecordingDC.h"
#include "framework/gui/ListBox.h"
#include "framework/tests/DialogTestKit.h"
#include "kernel/analysis/tests/PhFourierTestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The harmonics' fixture with the dialog's template.
class FourierFixture : public fouriertest::FourierFixture {
protected:
    // The base fixture is constructed first, so its module exists by the time the template is
    // added.
    FourierFixture() { AddPhThdTemplate(*module_); }
};

using fouriertest::kHiddenWave;
using fouriertest::kWave;
using fouriertest::MakeSignal;
using fouriertest::Sine;

} // namespace

// --- The THD dialog

TEST(ThdItemLayout, PlacesTheTextsByTheCharacterWidths) {
    // The shift follows the value and not the rounded text: 9.96 prints as "10.0%" but is still
    // placed at 78, and 99.99 prints as "100.0%" at 72. A negative THD prints as a question mark.
    struct Case {
        float thd;
        int thdX;
        const char* text;
    };
    // left 10, "C" 8 wide, "0" 6 wide: the THD column at 66, + 6 below 100, + 12 below 10.
    const Case cases[] = {
        {5.0f, 78, "5.0%"},     {0.0f, 78, "0.0%"},     {9.96f, 78, "10.0%"}, {50.0f, 72, "50.0%"},
        {99.99f, 72, "100.0%"}, {150.0f, 66, "150.0%"}, {-1.0f, 78, "?"},
    };
    for (const Case& c : cases) {
        // The columns start 1, 7 and 15 widths of "C" from the left edge: 10 + 8 = 18 for the
        // name, 10 + 56 = 66 for the THD and 10 + 120 = 130 for the comment. The "0" width is used
        // just for the shift that lines up the decimals.
        const ph::ThdItemLayout at = ph::LayoutThdItem(10, 8, 6, c.thd);
        EXPECT_EQ(at.nameX, 18);
        EXPECT_EQ(at.thdX, c.thdX) << c.thd;
        EXPECT_EQ(std::string(at.thdText), c.text) << c.thd;
        EXPECT_EQ(at.commentX, 130);
    }
}

TEST_F(FourierFixture, ThdDialogListsShownAmplitudesAndDrawsTheirLines) {
    const auto sine = Sine(100, 1, 64);
    // A fifth harmonic of amplitude 5 on a fundamental of 100 gives a THD of 5 percent. The plain
    // sine has no harmonics and gives 0.
    const auto fifth = [&](DWORD j) { return sine(j) + Sine(5, 5, 64)(j); };
    const auto signal = MakeSignal(
        {{"U1", kWave, fifth, "L1 voltage"}, {"U2", kHiddenWave, sine}, {"I1", kWave, sine}}, 128);
    const auto graph = Spectrum(*signal, 0, 64, 2);

    CPhThdDlg dlg(graph.get());
    ASSERT_TRUE(dlg.Create(IDD_PH_THD));
    auto* list = dynamic_cast<CListBox*>(dlg.GetDlgItem(IDC_PH_THD_LIST));
    ASSERT_NE(list, nullptr);
    // The amplitudes cover all three signals, the hidden U2 included, while the list gets a line
    // for the two shown ones.
    ASSERT_EQ(dlg.GetThd().size(), 3u);
    EXPECT_NEAR(dlg.GetThd()[0], 5.0, 1e-4);
    EXPECT_NEAR(dlg.GetThd()[2], 0.0, 1e-4);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetItemData(0), 0u);
    EXPECT_EQ(list->GetItemData(1), 2u);

    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = IDC_PH_THD_LIST;
    dlg.OnMeasureItem(IDC_PH_THD_LIST, &mis);
    EXPECT_GT(mis.itemHeight, 0u);

    // The recording context's characters are 8 wide: "C" and "0" alike.
    fw::RecordingDC dc;
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = IDC_PH_THD_LIST;
    dis.itemID = 0;
    dis.itemData = 0;
    dis.hDC = &dc;
    dis.rcItem = RECT{4, 30, 300, 46};
    dlg.OnDrawItem(IDC_PH_THD_LIST, &dis);
    // From the left edge 4 and widths of 8, the name is at 4 + 8 = 12 and the comment at 4 + 120 =
    // 124. The THD is at 4 + 56 = 60, plus two zero widths for a value below 10, which gives 76.
    const std::vector<std::string> drawn{"FillSolidRect(4,30,300,46,0xFFFFFF)",
                                         "SetTextColor(0x000000)",
                                         "SetBkMode(1)",
                                         "TextOut(12,30,\"THDU1\")",
                                         "TextOut(76,30,\"5.0%\")",
                                         "TextOut(124,30,\"L1 voltage\")"};
    EXPECT_EQ(dc.Calls(), drawn);
    dlg.DestroyWindow();
    fw::FlushDestroyedWindows();
}

TEST_F(FourierFixture, ShowFourierThdRunsTheDialogUntilOk) {
    const auto signal = MakeSignal({{"U1", kWave, Sine(100, 1, 16)}}, 32);
    const auto graph = Spectrum(*signal, 0, 16, 2);
    CPhValueGraph empty;
    for (CPhValueGraph* g : {graph.get(), &empty}) {
        // Stays -1 if the step never runs and becomes -2 if the list is not found, so neither
        // passes for an empty list.
        int listed = -1;
        std::deque<std::function<void()>> steps{[&] {
            // ShowFourierThd creates the dialog itself, so the step has to look it up as the
            // active modal widget.
            CWnd* dlg = CWnd::FromHandle(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            auto* list = dynamic_cast<CListBox*>(dlg->GetDlgItem(IDC_PH_THD_LIST));
            listed = list ? list->GetCount() : -2;
            fw::test::Click(*dlg, IDOK);
        }};
        fw::test::RunModal(
            [&] {
                ph::ShowFourierThd(*g);
                return INT_PTR(IDOK);
            },
            std::move(steps));
        // A graph without values still opens the dialog, with no lines in it.
        EXPECT_EQ(listed, g == &empty ? 0 : 1);
    }
}
