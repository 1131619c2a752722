/*
 * Drives the record comment dialog the way the record window does, by sending the document its
 * command, and checks what reaches memory and the object file. The fixture saves a record, drops
 * its in-memory document, opens it again from the file and keeps the file's bytes for comparison.
 * Each dialog runs inside RunModal: the first function opens it and blocks, while the listed steps
 * edit and click in it. The last tests send commands to documents that belong to no object, so
 * they look at the routing alone.
 */
#include "kernel/records/TradaPoznDlg.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/gui/Controls.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/records/TradaDoc.h"
#include "kernel/records/tests/ZuviTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The comment dialog that is up.
CWnd& ActiveDialog() {
    // Qt reports a modal widget only while a modal dialog is up, so this is called from the steps
    // of RunModal.
    CWnd* wnd = CWnd::FromHandle(QApplication::activeModalWidget());
    EXPECT_NE(wnd, nullptr);
    return *wnd;
}

// A record with the comment "old" stored in an object file, opened from there.
class TradaPoznDlgTest : public zuvitest::ZuviTest {
protected:
    // The order counts: the record is saved and its document deleted before it is opened again, so
    // doc_ holds what was read from the file. The bytes are taken last, when the file already
    // contains "old".
    void SetUp() override {
        ZuviTest::SetUp();
        AddTradaPoznTemplate(*module_);
        CZuviDoc& object = NewObject();
        CEmeItem* item = testdev::NewRecord("A", 1000, 16);
        static_cast<CTradaDoc*>(item->m_pDoc)->SetPozn("old");
        ASSERT_EQ(object.SaveNewTracData(item), 1);
        object.DeleteSlaveDoc(item);
        ASSERT_EQ(object.OpenTracData(2, 0), 1);
        doc_ = static_cast<CTradaDoc*>(object.GetEme(2)->m_pDoc);
        block_ = object.GetEme(2)->m_dwOffset;
        before_ = zuvitest::ReadBytes(Path());
    }
    // The comment command, as the record window sends it.
    void OpenPozn() { doc_->OnCmdMsg(ID_TRADA_OPEN_POZN, CN_COMMAND, nullptr, nullptr); }

    fw::test::TemplateModule module_{"TradaPoznTest"};
    CTradaDoc* doc_ = nullptr;
    uint32_t block_ = 0;
    Bytes before_;
};

TEST_F(TradaPoznDlgTest, SaveWritesTheEditedCommentIntoTheObjectFile) {
    fw::test::RunModal(
        [&] {
            // OnCmdMsg does not hand back the dialog's result, so a fixed value is returned once
            // the dialog has closed.
            OpenPozn();
            return INT_PTR{IDOK};
        },
        {[&] {
             CWnd& dlg = ActiveDialog();
             CString shown;
             dlg.GetDlgItemText(IDC_TRADA_POZN_EDIT, shown);
             EXPECT_STREQ(shown, "old");
             dlg.SetDlgItemText(IDC_TRADA_POZN_EDIT, "line one\r\nline two");
         },
         [&] { fw::test::Click(ActiveDialog(), IDOK); }});
    EXPECT_STREQ(doc_->GetPozn(), "line one\r\nline two");

    // Starting from the earlier bytes means the comparison also catches a change of length or a
    // write outside the comment field.
    Bytes expected = before_;
    const auto at = static_cast<size_t>(doc_->GetDataOffset());
    ASSERT_EQ(at, block_ + 280u + 1 + 2); // after the empty object name and the title "A"
    // The whole field is cleared first, so no remains of a longer earlier comment may follow the
    // new text.
    std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(at), TRADA_POZN_SIZE, 0);
    // 18 bytes: 8 for the first line, 2 for the line break and 8 for the second line.
    std::memcpy(expected.data() + at, "line one\r\nline two", 18);
    EXPECT_EQ(zuvitest::ReadBytes(Path()), expected);
}

TEST_F(TradaPoznDlgTest, CancelLeavesCommentAndFile) {
    fw::test::RunModal(
        [&] {
            OpenPozn();
            return INT_PTR{IDCANCEL};
        },
        {[&] { ActiveDialog().SetDlgItemText(IDC_TRADA_POZN_EDIT, "changed"); },
         [&] { fw::test::Click(ActiveDialog(), IDCANCEL); }});
    EXPECT_STREQ(doc_->GetPozn(), "old");
    EXPECT_EQ(zuvitest::ReadBytes(Path()), before_);
}

TEST_F(TradaPoznDlgTest, EditTakesAtMost511Characters) {
    fw::test::RunModal(
        [&] {
            OpenPozn();
            return INT_PTR{IDOK};
        },
        {[&] {
             auto* edit = ActiveDialog().GetDlgItem(IDC_TRADA_POZN_EDIT);
             // ASSERT in a lambda leaves this step only, not the test.
             ASSERT_NE(edit, nullptr);
             auto* dynEdit = dynamic_cast<CEdit*>(edit);
             ASSERT_NE(dynEdit, nullptr);
             EXPECT_EQ(dynEdit->GetLimitText(), static_cast<UINT>(TRADA_POZN_MAX_TEXT));
         },
         [&] { fw::test::Click(ActiveDialog(), IDOK); }});
}

TEST_F(TradaPoznDlgTest, FailedWriteKeepsTheCommentAndSaysSo) {
    fw::test::ScriptedMessages messages;
    // The answer is queued before the dialog opens, because the message box appears while the OK
    // click is being handled.
    messages.Answer(IDOK);
    ::unlink(Path().c_str());
    fw::test::RunModal(
        [&] {
            OpenPozn();
            return INT_PTR{IDOK};
        },
        {[&] { ActiveDialog().SetDlgItemText(IDC_TRADA_POZN_EDIT, "kept"); },
         [&] { fw::test::Click(ActiveDialog(), IDOK); }});
    // The document takes the new text although the file could not be written; the failed write
    // must not create the file again either.
    EXPECT_STREQ(doc_->GetPozn(), "kept");
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Record comment");
    EXPECT_EQ(messages.Last().TextUtf8(), "Cannot write the comment into the file " + Path());
    EXPECT_FALSE(zuvitest::Exists(Path()));
}

} // namespace

namespace {

// Counts the calls, so the routing of the command can be seen without any presentation.
class ImpliciteDoc : public CTradaDoc {
public:
    void SetImplicite() override { ++m_nImplicite; }
    int m_nImplicite = 0;
};

TEST(TradaDocCommands, ImplicitDisplayCommandResetsThePresentations) {
    ImpliciteDoc doc;
    EXPECT_TRUE(doc.OnCmdMsg(ID_TRADA_SET_IMPLICITE, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(doc.m_nImplicite, 1);
}

TEST(TradaDocCommands, CommentCommandOpensTheCommentDialog) {
    fw::test::TemplateModule module{"TradaPoznCommand"};
    AddTradaPoznTemplate(*module);
    CTradaDoc doc;
    // The document is in no object file; Cancel must leave this text alone.
    doc.SetPozn("before");
    fw::test::RunModal(
        [&] {
            doc.OnCmdMsg(ID_TRADA_OPEN_POZN, CN_COMMAND, nullptr, nullptr);
            return INT_PTR{IDCANCEL};
        },
        {[&] { fw::test::Click(ActiveDialog(), IDCANCEL); }});
    EXPECT_STREQ(doc.GetPozn(), "before");
}

} // namespace
