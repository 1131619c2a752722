/*
 * Exercises the comments dialog, in which each line of one edit is the comment of the label on the
 * same line of another. The fixture opens it modelessly on three buffers, so tests can type, click
 * and then look at the buffers directly. Further tests check which values are offered for
 * commenting and run the whole path modally, from a value array through the dialog back to the
 * values. The pairing by line number is what most checks protect: no break may be added, lost or
 * scrolled out of step.
 */
#include "kernel/dialogs/PhCmtsDlg.h"

#include "framework/core/ObArray.h"
#include "framework/tests/DialogTestKit.h"
#include "kernel/testsupport/PhPresentationTestSupport.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using fw::test::Click;
using fw::test::PressKey;

// Owns the template, the three comment buffers and the dialog. The dialog gets pointers to the
// buffers, so what it saves shows up in them at once; the middle comment is empty on purpose, to
// show that it still takes a line.
class CommentsFixture : public testing::Test {
protected:
    CommentsFixture() {
        AddPhCommentsTemplate(*module_);
        for (int i = 0; i < 3; ++i) std::memset(buffers_[i], 0, kPhCommentSize);
        std::strcpy(buffers_[0], "first");
        std::strcpy(buffers_[2], "third");
    }
    ~CommentsFixture() override {
        // The dialog is null in a test that never opened one. The window goes here, while the
        // buffers and the template module still exist.
        if (dlg_) dlg_->DestroyWindow();
        fw::FlushDestroyedWindows();
    }
    CPhCommentsDlg& Open() {
        dlg_ = std::make_unique<CPhCommentsDlg>(
            std::vector<CString>{"U1", "U2", "I1"},
            std::vector<char*>{buffers_[0], buffers_[1], buffers_[2]});
        EXPECT_TRUE(dlg_->Create(IDD_PH_COMMENTS));
        return *dlg_;
    }
    // The lines of a multi-line edit, joined by "|".
    static std::string Lines(const CWnd& dlg, int id) {
        auto* edit = dynamic_cast<CEdit*>(dlg.GetDlgItem(id));
        if (!edit) return "no edit";
        std::string out;
        for (int i = 0; i < edit->GetLineCount(); ++i) {
            char line[64];
            const int n = edit->GetLine(i, line, 63);
            if (i) out += "|";
            // The text is appended by the returned count, so the line needs no terminating zero.
            out.append(line, size_t(n));
        }
        return out;
    }
    // Types a character into the comment edit as the user does.
    static void Type(CPhCommentsDlg& dlg, char c) {
        // Only lower-case letters get their own key code; any other character is sent as the space
        // key with its own text.
        const int key = c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : Qt::Key_Space;
        PressKey(dlg.GetCommentEdit().GetSafeHwnd(), key, QString(QChar(c)));
    }

    fw::test::TemplateModule module_{"PhCmtsDlgTest"};
    char buffers_[3][kPhCommentSize];
    std::unique_ptr<CPhCommentsDlg> dlg_;
};

} // namespace

TEST_F(CommentsFixture, ShowsLabelsAndCommentsOneALine) {
    CPhCommentsDlg& dlg = Open();
    EXPECT_EQ(Lines(dlg, IDC_PH_CMT_LABELS), "U1|U2|I1");
    // The empty second comment gives an empty line, which keeps "third" beside I1.
    EXPECT_EQ(Lines(dlg, IDC_PH_CMT_EDIT), "first||third");
    EXPECT_EQ(dlg.GetDlgItem(IDC_PH_CMT_EDIT), &dlg.GetCommentEdit());
    EXPECT_TRUE(dlg.GetDlgItem(IDC_PH_CMT_PLACE)->GetSafeHwnd()->isHidden());
    auto* labels = dynamic_cast<CEdit*>(dlg.GetDlgItem(IDC_PH_CMT_LABELS));
    ASSERT_NE(labels, nullptr);
    EXPECT_TRUE(labels->GetStyle() & ES_READONLY);
}

TEST_F(CommentsFixture, SaveCopiesEachLineCutTo31Characters) {
    CPhCommentsDlg& dlg = Open();
    // Forty characters exceed the limit of 31, so nine must be dropped. The third buffer held
    // "third" before, which shows that a missing line clears it and does not merely skip it.
    const std::string longLine(40, 'x');
    dlg.GetCommentEdit().SetWindowText(("one\r\n" + longLine).c_str()); // no third line
    Click(dlg, IDOK);
    EXPECT_EQ(dlg.GetEndCode(), IDOK);
    EXPECT_STREQ(buffers_[0], "one");
    EXPECT_EQ(std::string(buffers_[1]), std::string(31, 'x'));
    EXPECT_STREQ(buffers_[2], ""); // a missing line is an empty comment
}

TEST_F(CommentsFixture, CancelChangesNothing) {
    CPhCommentsDlg& dlg = Open();
    dlg.GetCommentEdit().SetWindowText("a\r\nb\r\nc");
    Click(dlg, IDCANCEL);
    EXPECT_EQ(dlg.GetEndCode(), IDCANCEL);
    EXPECT_STREQ(buffers_[0], "first");
    EXPECT_STREQ(buffers_[1], "");
    EXPECT_STREQ(buffers_[2], "third");
}

TEST_F(CommentsFixture, AFullLineTakesNoMoreButBackspace) {
    CPhCommentsDlg& dlg = Open();
    CPhCommentEdit& edit = dlg.GetCommentEdit();
    // Thirty characters are one below the limit, so exactly one more may be typed.
    edit.SetWindowText((std::string(30, 'a') + "\r\nshort").c_str());
    edit.SetSel(30, 30);
    Type(dlg, 'b'); // the 31st character
    EXPECT_EQ(edit.LineLength(0), 31);
    Type(dlg, 'c'); // refused
    EXPECT_EQ(edit.LineLength(0), 31);
    // A full line must still accept Backspace, or the user could not shorten it.
    PressKey(edit.GetSafeHwnd(), Qt::Key_Backspace);
    EXPECT_EQ(edit.LineLength(0), 30);
    Type(dlg, 'd');
    CString line(31, ' ');
    EXPECT_EQ(edit.GetLine(0, line.GetBuffer(31), 31), 31);
    line.ReleaseBuffer(31);
    // Backspace removed the b and the refused c never got in, so the d follows the last a.
    EXPECT_EQ(line.Right(2), "ad");
    // the other line is not full
    edit.SetSel(edit.LineIndex(1) + 5, edit.LineIndex(1) + 5);
    Type(dlg, 'e');
    EXPECT_EQ(edit.LineLength(1), 6);
}

TEST_F(CommentsFixture, EnterMovesToTheNextLineWithoutABreak) {
    CPhCommentsDlg& dlg = Open();
    CPhCommentEdit& edit = dlg.GetCommentEdit();
    edit.SetSel(2, 2); // inside "first"
    PressKey(edit.GetSafeHwnd(), Qt::Key_Return, "\r");
    EXPECT_EQ(edit.GetLineCount(), 3);
    // An argument of -1 asks for the line that holds the caret.
    EXPECT_EQ(edit.LineFromChar(-1), 1);
    int start = 0, end = 0;
    edit.GetSel(start, end);
    // The caret goes to the start of the next line, not to the column it had.
    EXPECT_EQ(start, edit.LineIndex(1));
    PressKey(edit.GetSafeHwnd(), Qt::Key_Return, "\r");
    EXPECT_EQ(edit.LineFromChar(-1), 2);
    edit.SetSel(edit.LineIndex(2) + 3, edit.LineIndex(2) + 3);
    PressKey(edit.GetSafeHwnd(), Qt::Key_Return, "\r"); // the last line: the caret stays
    edit.GetSel(start, end);
    EXPECT_EQ(start, edit.LineIndex(2) + 3);
    // Three presses of Enter have changed no text, so the comments still match their labels.
    EXPECT_EQ(Lines(dlg, IDC_PH_CMT_EDIT), "first||third");
    EXPECT_TRUE(dlg.GetSafeHwnd()->isVisible()); // Enter did not close the dialog
}

TEST_F(CommentsFixture, LabelsScrollWithTheComments) {
    std::vector<CString> labels;
    // The store has its full size from the start, because the pointers taken below would dangle if
    // it grew. Its arrays begin zeroed, so all sixty comments are empty strings.
    std::vector<std::array<char, kPhCommentSize>> store(60);
    std::vector<char*> buffers;
    for (int i = 0; i < 60; ++i) {
        CString label;
        label.Format("L%d", i);
        labels.push_back(label);
        buffers.push_back(store[size_t(i)].data());
    }
    dlg_ = std::make_unique<CPhCommentsDlg>(labels, buffers);
    ASSERT_TRUE(dlg_->Create(IDD_PH_COMMENTS));
    // The window is made too small for sixty lines so that there is something to scroll; the
    // events are processed to let the new size take effect first.
    dlg_->GetSafeHwnd()->resize(300, 200);
    QApplication::processEvents();
    CPhCommentEdit& edit = dlg_->GetCommentEdit();
    auto* labelEdit = dynamic_cast<CEdit*>(dlg_->GetDlgItem(IDC_PH_CMT_LABELS));
    ASSERT_NE(labelEdit, nullptr);
    edit.LineScroll(20);
    // Without this check the comparison below would also pass if neither edit had scrolled.
    ASSERT_GT(edit.GetFirstVisibleLine(), 0);
    EXPECT_EQ(labelEdit->GetFirstVisibleLine(), edit.GetFirstVisibleLine());
}

// Tries the flag combinations with and without the bit sets. Items 0 and 4 are expected for 0, and
// items 0, 1 and 4 for 1; the no-comment flag wins over both the bit set flag and the request for
// all.
TEST(CommentedValues, BitSetsOnlyWithAllAndNeverTheExcluded) {
    CObArray values;
    struct Item {
        DWORD flags;
        bool listed, listedWithAll;
    } const items[] = {
        {PH_VAL_SHOWN, true, true},
        {PH_VAL_BITS, false, true},
        {PH_VAL_NOCOMMENT, false, false},
        {PH_VAL_NOCOMMENT | PH_VAL_BITS, false, false},
        {0, true, true}, // hidden values take comments too
    };
    // The array holds plain pointers, so the values are owned here.
    std::vector<std::unique_ptr<CPhValue>> owned;
    for (const Item& item : items) {
        owned.push_back(std::make_unique<CPhValue>());
        owned.back()->m_dwFlags = item.flags;
        values.Add(owned.back().get());
    }
    for (int all : {0, 1}) {
        const std::vector<CPhValue*> got = ph::CommentedValues(&values, all);
        std::vector<CPhValue*> want;
        for (size_t i = 0; i < std::size(items); ++i)
            if (all ? items[i].listedWithAll : items[i].listed) want.push_back(owned[i].get());
        // Comparing the vectors also fixes the order, which must be that of the array.
        EXPECT_EQ(got, want) << "all " << all;
    }
    EXPECT_TRUE(ph::CommentedValues(nullptr, 1).empty());
    // The carriage return and the line feed each become a space, hence two of them.
    EXPECT_EQ(ph::CommentLine("a\r\nb", 31), "a  b"); // a break would shift the later lines
    EXPECT_EQ(ph::CommentLine(std::string(40, 'z').c_str(), 31).GetLength(), 31);
    values.RemoveAll();
}

TEST_F(CommentsFixture, EditGraphPoznWritesTheValuesComments) {
    CObArray values;
    CPhValue u, bits;
    std::strcpy(u.m_szName, "U1");
    std::strcpy(u.m_szComment, "old");
    bits.m_dwFlags = PH_VAL_BITS;
    std::strcpy(bits.m_szName, "DI");
    values.Add(&u);
    values.Add(&bits);
    std::deque<std::function<void()>> steps;
    steps.push_back([] {
        // The dialog is created inside EditGraphPozn, so the step finds it as the active modal
        // widget.
        CWnd* dlg = CWnd::FromHandle(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(Lines(*dlg, IDC_PH_CMT_LABELS), "U1|DI");
        dlg->SetDlgItemText(IDC_PH_CMT_EDIT, "new\r\ninputs");
        Click(*dlg, IDOK);
    });
    // The result is 1 when the comments were saved; the cancelled run below gives 2.
    EXPECT_EQ(
        fw::test::RunModal([&] { return INT_PTR(EditGraphPozn(&values, 1)); }, std::move(steps)),
        1);
    EXPECT_STREQ(u.m_szComment, "new");
    EXPECT_STREQ(bits.m_szComment, "inputs");

    // The second run starts from the comments saved by the first, and its cancelled edit must
    // leave "new" in place.
    std::deque<std::function<void()>> cancel;
    cancel.push_back([] {
        CWnd* dlg = CWnd::FromHandle(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(Lines(*dlg, IDC_PH_CMT_LABELS), "U1"); // the bit set left out
        dlg->SetDlgItemText(IDC_PH_CMT_EDIT, "changed");
        Click(*dlg, IDCANCEL);
    });
    EXPECT_EQ(
        fw::test::RunModal([&] { return INT_PTR(EditGraphPozn(&values, 0)); }, std::move(cancel)),
        2);
    EXPECT_STREQ(u.m_szComment, "new");
    values.RemoveAll();
}
