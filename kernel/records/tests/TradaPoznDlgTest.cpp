#include "kernel/records/TradaPoznDlg.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/gui/Controls.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/records/TradaDoc.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Opens the command to the test.
class CommentDoc : public CTradaDoc {
public:
    using CTradaDoc::OnOpenPozn;
};

// The comment dialog that is up.
CWnd& ActiveDialog() {
    CWnd* wnd = CWnd::FromHandle(QApplication::activeModalWidget());
    EXPECT_NE(wnd, nullptr);
    return *wnd;
}

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TradaPoznDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddTradaPoznTemplate(*module_);
        path_ = dir_.File("4711_01.kme");
        // An object file with the record part stored 100 bytes in.
        CFile file(path_.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
        const Bytes head(100, 0x5A);
        file.Write(head.data(), static_cast<uint32_t>(head.size()));
        doc_.m_strObjName = "Obj";
        doc_.m_strDocTitle = "Rec";
        doc_.SetPozn("old");
        {
            CArchive ar(&file, CArchive::store);
            doc_.Serialize(ar);
            ar.Close();
        }
        const Bytes tail(64, 0xA5);
        file.Write(tail.data(), static_cast<uint32_t>(tail.size()));
        file.Close();
        doc_.m_strNodePath = path_.c_str();
        before_ = ReadAll(path_);
    }

    fw::test::TemplateModule module_{"TradaPoznTest"};
    fw::test::TempDir dir_;
    std::string path_;
    CommentDoc doc_;
    Bytes before_;
};

TEST_F(TradaPoznDlgTest, SaveWritesTheEditedCommentIntoTheObjectFile) {
    fw::test::RunModal(
        [&] {
            doc_.OnOpenPozn();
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
    EXPECT_STREQ(doc_.GetPozn(), "line one\r\nline two");

    Bytes expected = before_;
    const auto at = static_cast<size_t>(doc_.GetDataOffset());
    ASSERT_EQ(at, 100u + 4 + 4);
    std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(at), TRADA_POZN_SIZE, 0);
    std::memcpy(expected.data() + at, "line one\r\nline two", 18);
    EXPECT_EQ(ReadAll(path_), expected);
}

TEST_F(TradaPoznDlgTest, CancelLeavesCommentAndFile) {
    fw::test::RunModal(
        [&] {
            doc_.OnOpenPozn();
            return INT_PTR{IDCANCEL};
        },
        {[&] { ActiveDialog().SetDlgItemText(IDC_TRADA_POZN_EDIT, "changed"); },
         [&] { fw::test::Click(ActiveDialog(), IDCANCEL); }});
    EXPECT_STREQ(doc_.GetPozn(), "old");
    EXPECT_EQ(ReadAll(path_), before_);
}

TEST_F(TradaPoznDlgTest, EditTakesAtMost511Characters) {
    fw::test::RunModal(
        [&] {
            doc_.OnOpenPozn();
            return INT_PTR{IDOK};
        },
        {[&] {
             auto* edit = ActiveDialog().GetDlgItem(IDC_TRADA_POZN_EDIT);
             ASSERT_NE(edit, nullptr);
             auto* dynEdit = dynamic_cast<CEdit*>(edit);
             ASSERT_NE(dynEdit, nullptr);
             EXPECT_EQ(dynEdit->GetLimitText(), static_cast<UINT>(TRADA_POZN_MAX_TEXT));
         },
         [&] { fw::test::Click(ActiveDialog(), IDOK); }});
}

TEST_F(TradaPoznDlgTest, FailedWriteKeepsTheCommentAndSaysSo) {
    fw::test::ScriptedMessages messages;
    messages.Answer(IDOK);
    const std::string gone = dir_.File("gone.kme");
    doc_.m_strNodePath = gone.c_str();
    fw::test::RunModal(
        [&] {
            doc_.OnOpenPozn();
            return INT_PTR{IDOK};
        },
        {[&] { ActiveDialog().SetDlgItemText(IDC_TRADA_POZN_EDIT, "kept"); },
         [&] { fw::test::Click(ActiveDialog(), IDOK); }});
    EXPECT_STREQ(doc_.GetPozn(), "kept");
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Record comment");
    EXPECT_EQ(messages.Last().TextUtf8(), "Cannot write the comment into the file " + gone);
    EXPECT_EQ(ReadAll(path_), before_);
}

} // namespace

namespace {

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
