/*
 * Checks the editing of a scale's six limits and its colour, from the plain number check up to the
 * modal dialog. The limits form three minimum and maximum pairs, indexed 0 to 5 as range, display
 * and zone, and the edit ids run in the same order from 21150. A typed number is checked when its
 * edit loses the focus and then enters the dialog's working values; the scale receives them with
 * IDOK. Message boxes and the colour chooser are scripted, and their answers have to be queued
 * before the step that needs them.
 */
#include "kernel/dialogs/PhSclpropsDlg.h"

#include "framework/core/RecordingDC.h"
#include "framework/gui/Controls.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/model/PhScale.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using fw::test::Click;

class SclpropsFixture : public testing::Test {
protected:
    SclpropsFixture() {
        (*module_).AddStrings(PhScaleStrings());
        AddPhSclpropsTemplate(*module_);
        scale_.InitNames("Voltage.L1", "U1", "V");
        // The range minimum is not set here; the tests rely on it being 0 in a new scale. The six
        // limits all differ, so a field bound to the wrong limit shows up.
        scale_.m_fRangeMax = 500;
        scale_.m_fDispMin = 100;
        scale_.m_fDispMax = 400;
        scale_.m_fZoneMin = 207;
        scale_.m_fZoneMax = 253;
        scale_.m_crColor = 0x0000FF;
    }

    CString Text(const CDialog& dlg, int id) const {
        CString text;
        dlg.GetDlgItemText(id, text);
        return text;
    }
    // Types into an edit and moves the focus away, as the user does.
    static void Enter(CDialog& dlg, int id, const char* text) {
        dlg.SetDlgItemText(id, text);
        // Setting the text moves no focus, so the notification that makes the dialog check the
        // entry is sent by hand.
        fw::NotifyParent(dlg.GetDlgItem(id), EN_KILLFOCUS);
    }
    // Expects exactly one message since the last call and clears the record at the end, so that
    // the next check counts from zero again.
    void ExpectWrongRange() {
        ASSERT_EQ(messages_.Count(), 1u);
        EXPECT_EQ(messages_.Last().CaptionUtf8(), "Scale properties");
        EXPECT_EQ(messages_.Last().TextUtf8(), "Wrong scale range entered");
        // The low four bits of a message box style hold the button set; icon and default button
        // flags lie above them.
        EXPECT_EQ(messages_.Last().style & 0xF, MB_OKCANCEL);
        messages_.Clear();
    }

    fw::test::TemplateModule module_{"PhSclpropsTest"};
    // Lets steps that are built before the dialog exists reach it later; it has to be set before
    // the modal loop starts.
    CPhSclpropsDlg* dlg_ = nullptr;
    fw::test::ScriptedMessages messages_;
    fw::test::ScriptedDialogs dialogs_;
    CPhScale scale_;
};

} // namespace

TEST(SclpropsCheck, EachNumberKeepsItsPairInOrder) {
    // The pairs are 0 and 500, 100 and 400, 207 and 253, and the minimum has to stay strictly
    // below its maximum. An entry is compared with its partner alone: 90 at index 3 fails against
    // the minimum 100, while 1000 at index 5 passes although the range ends at 500.
    const ph::SclWorkValues work = {0, 500, 100, 400, 207, 253};
    struct Case {
        int index;
        const char* text;
        bool accepted;
        float value;
    } const cases[] = {
        {0, "100", true, 100},
        {0, "500", false, 0}, // a minimum equal to its maximum
        {0, "600", false, 0},
        {1, "0", false, 0}, // a maximum at its minimum
        {1, "0.5", true, 0.5f},
        {2, "-10", true, -10}, // the pairs are checked apart
        {3, "150", true, 150},
        {3, "90", false, 0},
        {5, "207", false, 0},
        {5, " 260 V", true, 260}, // a leading number is read
        {5, "1e3", true, 1000},
        {0, "1,5", true, 1}, // as "%f" reads it
        {4, "abc", false, 0},
        {4, "", false, 0},
        {1, "inf", false, 0},
        {0, "nan", false, 0},
        {0, "                                 5", false, 0}, // past the first 32 characters
        {6, "1", false, 0},
        {-1, "1", false, 0},
    };
    for (const Case& c : cases) {
        const std::optional<float> v = ph::CheckSclEntry(work, c.index, c.text);
        EXPECT_EQ(v.has_value(), c.accepted) << c.index << " '" << c.text << "'";
        // A refused entry has no value to read, so the number is compared only when one was both
        // expected and returned.
        if (v && c.accepted) {
            EXPECT_FLOAT_EQ(*v, c.value) << c.text;
        }
    }
    // The text has two decimals and is rounded, so -1234.567 becomes -1234.57.
    EXPECT_EQ(ph::SclValueText(0.5f), "0.50");
    EXPECT_EQ(ph::SclValueText(-1234.567f), "-1234.57");
}

TEST_F(SclpropsFixture, ShowsTheWorkingCopyAndRefusesAWrongPair) {
    CPhSclpropsDlg dlg(&scale_);
    ASSERT_TRUE(dlg.Create(IDD_PH_SCLPROPS));
    EXPECT_EQ(Text(dlg, IDC_PH_SCL_CLASS), "Voltage.L1");
    const char* const shown[] = {"0.00", "500.00", "100.00", "400.00", "207.00", "253.00"};
    // Works because the six edit ids are consecutive and in the order of the working values.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Text(dlg, IDC_PH_SCL_RANGEMIN + i), shown[i]) << i;

    // a range minimum equal to the maximum: the message, and the old minimum back
    messages_.Answer(IDOK);
    Enter(dlg, 21150, "500");
    ExpectWrongRange();
    EXPECT_EQ(Text(dlg, 21150), "0.00");
    EXPECT_EQ(dlg.m_work[0], 0.0f);
    // no number at all
    messages_.Answer(IDCANCEL);
    // This message is answered with Cancel and the one before with OK; the old number comes back
    // either way.
    Enter(dlg, 21155, "high");
    ExpectWrongRange();
    EXPECT_EQ(Text(dlg, 21155), "253.00");

    // an accepted number becomes the working value and is shown as such
    Enter(dlg, 21153, "450.126");
    EXPECT_EQ(messages_.Count(), 0u);
    EXPECT_EQ(Text(dlg, 21153), "450.13");
    // The edit shows the rounded 450.13 while the working value keeps 450.126, so showing a number
    // does not cost precision.
    EXPECT_FLOAT_EQ(dlg.m_work[3], 450.126f);
    // the next check uses the new working maximum
    Enter(dlg, 21152, "420");
    EXPECT_EQ(messages_.Count(), 0u);
    // 420 is above the 400 still held by the scale; it passes because the check compares it with
    // the working maximum 450.126.
    EXPECT_FLOAT_EQ(dlg.m_work[2], 420.0f);
    // nothing reached the scale yet
    EXPECT_EQ(scale_.m_fDispMax, 400.0f);

    // a wrong number left in an edit when the dialog is cancelled is not complained about
    dlg.SetDlgItemText(21150, "999");
    dlg.OnCancel();
    // A loss of focus can still arrive after the cancel. 999 is above the range maximum 500 and
    // would bring up the message if it were still checked.
    Enter(dlg, 21150, "999");
    EXPECT_EQ(messages_.Count(), 0u);
    EXPECT_EQ(scale_.m_fRangeMin, 0.0f);
    dlg.DestroyWindow();
}

TEST_F(SclpropsFixture, SetWritesTheWorkingValuesIntoTheScale) {
    dialogs_.AnswerColor(0x00FF00);
    CPhSclpropsDlg dlg(&scale_);
    // Each entry has to be valid at its turn: -500 is below 500, 1000 is above the new -500, and
    // 220 is below 253.
    std::deque<std::function<void()>> steps = {
        [&] { Enter(dlg, 21150, "-500"); }, [&] { Enter(dlg, 21151, "1000"); },
        [&] { Enter(dlg, 21154, "220"); },  [&] { Click(dlg, IDC_PH_SCL_COLOUR); },
        [&] { Click(dlg, IDOK); },
    };
    EXPECT_EQ(fw::test::RunModal([&] { return dlg.DoModal(); }, std::move(steps)), IDOK);
    EXPECT_EQ(scale_.m_fRangeMin, -500.0f);
    EXPECT_EQ(scale_.m_fRangeMax, 1000.0f);
    EXPECT_EQ(scale_.m_fDispMin, 100.0f);
    EXPECT_EQ(scale_.m_fDispMax, 400.0f);
    EXPECT_EQ(scale_.m_fZoneMin, 220.0f);
    EXPECT_EQ(scale_.m_fZoneMax, 253.0f);
    EXPECT_EQ(scale_.m_crColor, 0x00FF00u);
    ASSERT_EQ(dialogs_.ColorRequests().size(), 1u);
    // The chooser starts from the colour the scale had when the dialog opened.
    EXPECT_EQ(dialogs_.ColorRequests()[0].initial, 0x0000FFu);
    EXPECT_EQ(messages_.Count(), 0u);
}

TEST_F(SclpropsFixture, SetChecksATypedNumberFirstAndCancelChangesNothing) {
    CPhScale before;
    // Kept as the reference for the comparisons after the dialog has ended.
    before.Create(&scale_);
    messages_.Answer(IDOK);
    std::deque<std::function<void()>> steps = {
        // typed, then Enter while the edit still has the focus: refused, the dialog stays
        [&] {
            // 50 is below the display minimum 100. No focus notification is sent here, so the
            // refusal has to come from the handling of IDOK itself.
            dlg_->SetDlgItemText(21153, "50");
            Click(*dlg_, IDOK);
        },
        [&] {
            ExpectWrongRange();
            EXPECT_EQ(Text(*dlg_, 21153), "400.00");
            // 900 is a valid range maximum and enters the working values, which gives the
            // following cancel something to discard.
            Enter(*dlg_, 21151, "900");
        },
        [&] { Click(*dlg_, IDCANCEL); },
    };
    CPhSclpropsDlg dlg(&scale_);
    // The steps above hold no dialog of their own and go through this pointer, so it is set before
    // RunModal starts them.
    dlg_ = &dlg;
    EXPECT_EQ(fw::test::RunModal([&] { return dlg.DoModal(); }, std::move(steps)), IDCANCEL);
    EXPECT_EQ(scale_.m_fRangeMax, before.m_fRangeMax);
    EXPECT_EQ(scale_.m_fDispMax, before.m_fDispMax);
    EXPECT_EQ(scale_.m_crColor, before.m_crColor);
}

TEST_F(SclpropsFixture, SetPropertiesTellsHowTheDialogEnded) {
    // SetProperties creates its own dialog, so the step finds it as the active modal widget and
    // sends it the command of the Cancel button. A cancelled dialog is reported as 0.
    std::deque<std::function<void()>> steps = {[] {
        if (CWnd* w = CWnd::FromHandle(QApplication::activeModalWidget()))
            w->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    }};
    EXPECT_EQ(fw::test::RunModal([&] { return scale_.SetProperties(); }, std::move(steps)), 0);
}

TEST(SclpropsColourButton, FrameAndCircleOfTheWorkingColour) {
    // The frame swaps its light and dark edges when pressed, while the circle stays in place.
    struct Case {
        bool pressed;
        const char* frame;
    } const cases[] = {{false, "Draw3dRect(0,0,48,24,0xFFFFFF,0x808080)"},
                       {true, "Draw3dRect(0,0,48,24,0x808080,0xFFFFFF)"}};
    for (const Case& c : cases) {
        fw::RecordingDC dc;
        PaintColourButton(dc, RECT{0, 0, 48, 24}, 0x00FF00, c.pressed);
        // The circle is 3 short of the top and bottom edge, so it is 24 - 6 = 18 across. Centred
        // on 48 / 2 = 24 it runs from 15 to 33, and vertically from 3 to 21.
        const std::vector<std::string> expected = {c.frame, "SelectObject(brush 0,0x00FF00,0)",
                                                   "SelectObject(pen 0,1,0x00FF00)",
                                                   "Ellipse(15,3,33,21)"};
        ASSERT_GE(dc.Calls().size(), expected.size());
        // Only the first four calls are compared, so further drawing calls after the circle may
        // follow.
        EXPECT_EQ(std::vector<std::string>(dc.Calls().begin(), dc.Calls().begin() + 4), expected);
    }
}
