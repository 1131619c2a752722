/*
 * Checks the editing of a value's pen width and colour, which the dialog holds as working copies
 * until IDOK writes them to the value. The width check is tested alone, accepting and cancelling
 * run through SetProperties in a modal loop, and the shown fields and the button face use a dialog
 * that is created without one. For a value flagged as a bit set the pen width member carries the
 * bit count, so the dialog neither shows nor changes it. Colour answers have to be queued before
 * the step that opens the chooser.
 */
#include "kernel/dialogs/PhValpropsDlg.h"

#include "framework/core/RecordingDC.h"
#include "framework/gui/OwnerDraw.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "kernel/model/PhValue.h"
#include "kernel/testsupport/PhValuePaintTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using fw::test::Click;

class ValpropsFixture : public testing::Test {
protected:
    ValpropsFixture() {
        AddPhValpropsTemplate(*module_);
        std::strcpy(value_.m_szClass, "Voltage.L1");
        // Width 3 and this colour differ from whatever the tests type or choose, so an unwanted
        // store is noticed.
        value_.m_nPenWidth = 3;
        value_.m_crColor = 0x0000FF;
    }

    static CString Text(const CDialog& dlg, int id) {
        CString text;
        dlg.GetDlgItemText(id, text);
        return text;
    }
    // Runs SetProperties with the user's steps; its result.
    int Run(std::deque<std::function<void()>> steps) {
        // SetProperties creates its own dialog, which is why the steps fetch it through Active()
        // instead of holding it.
        return static_cast<int>(fw::test::RunModal(
            [&] { return static_cast<INT_PTR>(value_.SetProperties()); }, std::move(steps)));
    }
    static CDialog& Active() {
        // Returned when no dialog is open, so the step still gets a valid reference while the
        // failed expectation reports the problem.
        static CDialog none;
        CWnd* w = CWnd::FromHandle(QApplication::activeModalWidget());
        auto* dlg = dynamic_cast<CDialog*>(w);
        EXPECT_NE(dlg, nullptr);
        return dlg ? *dlg : none;
    }

    fw::test::TemplateModule module_{"PhValpropsTest"};
    fw::test::ScriptedDialogs dialogs_;
    CPhValue value_;
};

} // namespace

TEST(ValpropsCheck, PenWidthIsAnUnsignedNumberUpToThirty) {
    // Blanks around the number are accepted but anything else after it is not, so "5 px" and "2.5"
    // are refused instead of being read as 5 and 2. Both ends of 0 to 30 are valid. A number too
    // long for an integer and a null text also give no width.
    struct Case {
        const char* text;
        std::optional<int> width;
    } const cases[] = {
        {"0", 0},
        {"1", 1},
        {"30", 30},
        {" 12 ", 12},
        {"31", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"5 px", std::nullopt},
        {"2.5", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {nullptr, std::nullopt},
    };
    // A null pointer must not be streamed as text, so the message names that case in words.
    for (const Case& c : cases)
        EXPECT_EQ(ph::CheckPenWidth(c.text), c.width) << (c.text ? c.text : "(null)");
}

TEST_F(ValpropsFixture, ShowsClassAndWidthButNoWidthForABitSet) {
    {
        // This dialog has a block of its own, so it is gone before the value is turned into a bit
        // set for the second one.
        CPhValpropsDlg dlg(&value_);
        ASSERT_TRUE(dlg.Create(IDD_PH_VALPROPS));
        EXPECT_EQ(Text(dlg, IDC_PH_VAL_CLASS), "Voltage.L1");
        EXPECT_EQ(Text(dlg, IDC_PH_VAL_WIDTH), "3");
        EXPECT_TRUE(dlg.GetDlgItem(IDC_PH_VAL_WIDTH)->IsWindowEnabled());
        dlg.DestroyWindow();
    }
    value_.m_dwFlags = PH_VAL_BITS;
    value_.m_nPenWidth = 16; // the bit count
    CPhValpropsDlg dlg(&value_);
    ASSERT_TRUE(dlg.Create(IDD_PH_VALPROPS));
    EXPECT_EQ(Text(dlg, IDC_PH_VAL_WIDTH), "");
    // Disabled as well as empty, so no typed width can replace the bit count.
    EXPECT_FALSE(dlg.GetDlgItem(IDC_PH_VAL_WIDTH)->IsWindowEnabled());
    // accepting keeps the bit count
    Click(dlg, IDOK);
    // An empty text fails CheckPenWidth, so OK can close here only because the width is not
    // checked for a bit set.
    EXPECT_EQ(dlg.GetEndCode(), IDOK);
    EXPECT_EQ(value_.m_nPenWidth, 16);
    dlg.DestroyWindow();
}

TEST_F(ValpropsFixture, AWidthOverThirtyKeepsTheDialogOpenAndZeroPaintsAsOne) {
    dialogs_.AnswerColor(0x00FF00);
    const int result = Run({
        [&] { Click(Active(), IDC_PH_VAL_COLOUR); },
        [&] {
            Active().SetDlgItemText(IDC_PH_VAL_WIDTH, "31");
            Click(Active(), IDOK);
        },
        [&] {
            // still open, nothing stored yet
            EXPECT_EQ(value_.m_nPenWidth, 3);
            // The colour was already chosen in the first step. The refused width holds it back
            // too, so the value never has a new colour with an old width.
            EXPECT_EQ(value_.m_crColor, 0x0000FFu);
            Active().SetDlgItemText(IDC_PH_VAL_WIDTH, "0");
            Click(Active(), IDOK);
        },
    });
    EXPECT_EQ(result, 1);
    // The 0 is stored as typed; raising it to 1 is left to the painting.
    EXPECT_EQ(value_.m_nPenWidth, 0);
    EXPECT_EQ(value_.m_crColor, 0x00FF00u);
    ASSERT_EQ(dialogs_.ColorRequests().size(), 1u);
    EXPECT_EQ(dialogs_.ColorRequests()[0].initial, 0x0000FFu);

    // the accepted 0 is painted with a pen of 1
    ASSERT_EQ(value_.AllocMem(2, 0, 0, 0, 0), 1);
    fw::RecordingDC dc;
    // Clears the record so that the first call looked at below comes from Paint.
    dc.ClearCalls();
    PHPAINTVAL paint = ph::test::Record({0, 0, 30, 100}, 0, 10, 0, 1);
    value_.Paint(&dc, &paint, 0);
    ASSERT_FALSE(dc.Calls().empty());
    EXPECT_EQ(dc.Calls().front(), "SelectObject(pen 0,1,0x00FF00)");
}

TEST_F(ValpropsFixture, CancelStoresNothing) {
    dialogs_.AnswerColor(0x00FF00);
    // A new colour and the valid width 7 are both pending when Cancel is clicked, so there is
    // something to discard in each.
    const int result = Run({
        [&] { Click(Active(), IDC_PH_VAL_COLOUR); },
        [&] { Active().SetDlgItemText(IDC_PH_VAL_WIDTH, "7"); },
        [&] { Click(Active(), IDCANCEL); },
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(value_.m_nPenWidth, 3);
    EXPECT_EQ(value_.m_crColor, 0x0000FFu);
}

TEST_F(ValpropsFixture, ColourChoiceCancelledKeepsTheWorkingColour) {
    dialogs_.CancelColor();
    CPhValpropsDlg dlg(&value_);
    ASSERT_TRUE(dlg.Create(IDD_PH_VALPROPS));
    Click(dlg, IDC_PH_VAL_COLOUR);
    // Checks the dialog's working colour and not the value's, since that is what an accepted
    // choice would change.
    EXPECT_EQ(dlg.m_crColor, 0x0000FFu);

    // the button face shows the working colour, pressed or not
    for (const bool pressed : {false, true}) {
        fw::RecordingDC dc;
        dc.ClearCalls();
        DRAWITEMSTRUCT item;
        item.CtlID = IDC_PH_VAL_COLOUR;
        item.hDC = &dc;
        item.rcItem = RECT{0, 0, 48, 24};
        // The selected state is how an owner-drawn button learns that it is pressed; it swaps the
        // two frame colours and leaves the brush as it is.
        item.itemState = pressed ? ODS_SELECTED : 0;
        dlg.OnDrawItem(IDC_PH_VAL_COLOUR, &item);
        const std::vector<std::string> face = {pressed ? "Draw3dRect(0,0,48,24,0x808080,0xFFFFFF)"
                                                       : "Draw3dRect(0,0,48,24,0xFFFFFF,0x808080)",
                                               "SelectObject(brush 0,0x0000FF,0)"};
        // Has to hold before the next line, which copies the first two calls by iterator. Later
        // calls are not compared.
        ASSERT_GE(dc.Calls().size(), 2u);
        EXPECT_EQ(std::vector<std::string>(dc.Calls().begin(), dc.Calls().begin() + 2), face);
    }
    dlg.DestroyWindow();
}
