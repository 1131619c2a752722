/*
 * Creates the print titles dialog without a modal loop and checks it through its two plain text
 * edits. One edit shows a read-only label for each print kind, the other holds one title template
 * per line. The first test follows the templates from the caller's vector into the edit and,
 * through OnOK, back into that same vector; the second checks that both edits scroll together.
 * Each test adds the dialog template to a module of its own before it creates the dialog.
 */
#include "kernel/dialogs/PhPrintTitlesDlg.h"

#include "framework/gui/Controls.h"
#include "framework/tests/DialogTestKit.h"
#include "kernel/look/PhPrintHeader.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

QPlainTextEdit* Edit(const CDialog& dlg, int id) {
    // The cast gives null for a missing widget or one of another class, so the callers assert both
    // pointers before using them.
    return qobject_cast<QPlainTextEdit*>(fw::test::Widget(dlg, id));
}

} // namespace

TEST(PhPrintTitlesDlg, ShowsLabelsAndTemplatesAndReadsLinesBack) {
    fw::test::TemplateModule module("PhPrintTitlesTest");
    AddPhPrintTitlesTemplate(*module);
    std::vector<CString> titles(PH_PRINT_KINDS);
    titles[0] = "#F title";
    titles[1] = "cut";
    CPhPrintTitlesDlg dlg(titles);
    ASSERT_TRUE(dlg.Create(IDD_PH_PRINTTITLES));

    QPlainTextEdit* labels = Edit(dlg, IDC_PH_PT_LABELS);
    QPlainTextEdit* templates = Edit(dlg, IDC_PH_PT_TEMPLATES);
    ASSERT_TRUE(labels && templates);
    EXPECT_TRUE(labels->isReadOnly());
    EXPECT_EQ(labels->document()->blockCount(), PH_PRINT_KINDS);
    EXPECT_EQ(labels->document()->findBlockByNumber(8).text(), "Maximum profile");
    EXPECT_EQ(templates->document()->findBlockByNumber(0).text(), "#F title");

    // Enter moves to the start of the next line and breaks nothing.
    QTextCursor cursor = templates->textCursor();
    // Position 3 lies inside "#F title", so an ordinary Return would split that line and raise the
    // block count.
    cursor.setPosition(3);
    templates->setTextCursor(cursor);
    const int lines = templates->document()->blockCount();
    fw::test::PressKey(templates, Qt::Key_Return, "\r");
    EXPECT_EQ(templates->document()->blockCount(), lines);
    EXPECT_EQ(templates->textCursor().blockNumber(), 1);
    EXPECT_EQ(templates->textCursor().positionInBlock(), 0);
    EXPECT_EQ(dlg.GetEndCode(), 0); // not the default button either

    // Three lines only, the second longer than a template may be.
    const std::string longLine(300, 'x');
    // The lines replace the titles by index: "A" for 0, the 300 characters for 1 and "C" for 2.
    // The long one is cut to PH_PRINT_TITLE_MAX rather than refused.
    dlg.SetDlgItemText(IDC_PH_PT_TEMPLATES, CString("A\r\n") + longLine.c_str() + "\r\nC");
    dlg.OnOK();
    EXPECT_EQ(dlg.GetEndCode(), IDOK);
    EXPECT_EQ(titles[0], "A");
    EXPECT_EQ(titles[1].GetLength(), PH_PRINT_TITLE_MAX);
    EXPECT_EQ(titles[2], "C");
    // Kinds without a line in the edit end up with an empty title.
    for (int i = 3; i < PH_PRINT_KINDS; ++i) EXPECT_EQ(titles[i], "") << i;
    dlg.DestroyWindow();
}

TEST(PhPrintTitlesDlg, LabelEditScrollsWithTheTemplates) {
    fw::test::TemplateModule module("PhPrintTitlesScrollTest");
    AddPhPrintTitlesTemplate(*module);
    std::vector<CString> titles(PH_PRINT_KINDS, CString("t"));
    CPhPrintTitlesDlg dlg(titles);
    ASSERT_TRUE(dlg.Create(IDD_PH_PRINTTITLES));
    QPlainTextEdit* labels = Edit(dlg, IDC_PH_PT_LABELS);
    QPlainTextEdit* templates = Edit(dlg, IDC_PH_PT_TEMPLATES);
    ASSERT_TRUE(labels && templates);
    // The small height leaves more lines than fit, so the scroll bars get a range to move in.
    labels->setFixedHeight(40);
    templates->setFixedHeight(40);
    dlg.GetSafeHwnd()->adjustSize();
    // Pending layout events have to run before maximum() is read, as the range follows from the
    // new height.
    QApplication::processEvents();
    templates->verticalScrollBar()->setValue(templates->verticalScrollBar()->maximum());
    // With both bars still at 0 the comparison below would hold without any scrolling.
    EXPECT_GT(templates->verticalScrollBar()->value(), 0);
    EXPECT_EQ(labels->verticalScrollBar()->value(), templates->verticalScrollBar()->value());
    dlg.DestroyWindow();
}
