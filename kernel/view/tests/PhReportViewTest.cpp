// The report's window and print: the print dialog's range and checks, painting of lines at their
// columns, and printed pages (a PDF, counted with pdfinfo, read back with pdftotext): title and
// page number on each page, every page repeated for the copies.

#include "kernel/view/PhReportView.h"

#include "framework/core/File.h"
#include "framework/core/Numbers.h"
#include "framework/core/RecordingDC.h"
#include "framework/core/Resources.h"
#include "framework/gui/Controls.h"
#include "framework/gui/Print.h"
#include "framework/gui/PrintDialog.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/dialogs/PhPrintDlg.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/look/PhFonts.h"

#include "framework/gui/Wnd.h"

#include <QPrinter>
#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kModule = "PhReportViewTest";

// The dialog template and the texts are looked up in a registered resource module. The constructor
// adds both for each test, the destructor takes them away under the same name; without them
// Create(IDD_PH_PRINT) would have no template to build from.
class ReportViewTest : public ::testing::Test {
protected:
    ReportViewTest() {
        auto& m = fw::RegisterResourceModule(kModule);
        m.AddStrings(PhReportStrings());
        AddPhPrintTemplate(m);
        InitPhFonts();
    }
    ~ReportViewTest() override { fw::UnregisterResourceModule(kModule); }
};

// The print dialog as the user answers it.
class ScriptedReportView final : public CPhReportView {
public:
    bool ok = true;
    CString answerTitle = "Edited title";
    int answerFrom = 0, answerTo = 0; // 0: as offered
    int answerCopies = 1;
    int dialogs = 0;
    CString offeredTitle;
    int offeredFrom = 0, offeredTo = 0, offeredCopies = 0;

    // The arguments carry the offer in and the answer out, so the offer is copied before anything
    // is written over it. Cancel leaves them as offered, and so does a zero answerFrom or
    // answerTo: with 1 to 3 offered, answerFrom 2 alone gives 2 to 3.
    int RunPrintDialog(CPrintInfo*, CString& title, int& from, int& to, int& copies) override {
        ++dialogs;
        offeredTitle = title;
        offeredFrom = from;
        offeredTo = to;
        offeredCopies = copies;
        if (!ok) return IDCANCEL;
        title = answerTitle;
        if (answerFrom) from = answerFrom;
        if (answerTo) to = answerTo;
        copies = answerCopies;
        return IDOK;
    }
};

// Makes the print info's own printer write a PDF file and marks it as present. The paper is fixed
// at A4 so that the lines counted by LinesPerPage hold for the later prints too.
void PdfPrinter(CPrintInfo& info, const std::string& path) {
    QPrinter& printer = info.GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setPageSize(QPageSize(QPageSize::A4));
    info.m_bHavePrinter = TRUE;
}

// Gives the program's standard output, or an empty string if it does not start, runs longer than
// 30 seconds or ends with a nonzero code. A missing pdfinfo therefore shows up as a failed page
// count, not as an error of its own.
std::string Run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return process.readAllStandardOutput().toStdString();
}

// Reads the number behind "Pages:", whose six characters are skipped. Without that label, as after
// a failed run, the result is -1, which no expected count equals.
int PdfPages(const std::string& path) {
    const std::string out = Run("pdfinfo", {QString::fromStdString(path)});
    const size_t at = out.find("Pages:");
    return at == std::string::npos ? -1 : fw::AtoiC(std::string_view(out).substr(at + 6));
}

// The page is counted from 1 in the PDF, not in the report: with two copies of each page, PDF page
// 3 holds report page 2. The final "-" sends the text to standard output.
std::string PdfPageText(const std::string& path, int page) {
    const QString n = QString::number(page);
    return Run("pdftotext", {"-f", n, "-l", n, "-layout", QString::fromStdString(path), "-"});
}

// A report of `lines` numbered lines in two columns.
void FillReport(CPhReportDoc& doc, int lines) {
    doc.Title(PH_REPORT_PRINT_TITLE) = "Station report";
    doc.SetTab(0, 12);
    // Three digits keep the names of rows below 1000 from being part of one another: Row005 is not
    // found inside Row050.
    for (int i = 0; i < lines; ++i) doc.PrintText(fw::FormatC("Row%03d@value", i).c_str(), 1);
}

// The lines a printed page holds on A4 in the current print font.
int LinesPerPage() {
    fw::test::TempDir dir;
    CPhReportDoc doc;
    FillReport(doc, 1);
    ScriptedReportView view;
    view.SetDocument(&doc);
    // Cancel ends the run at the dialog, with no page printed; the view has its lines per page by
    // then and keeps the number. The report needs its one line of text, since an empty one ends
    // before the dialog.
    view.ok = false;
    CPrintInfo info;
    PdfPrinter(info, dir.File("probe.pdf"));
    fw::PrintStepsOf<CPhReportView> steps(view);
    EXPECT_EQ(fw::PrintDocument(steps, info, "probe"), fw::PrintResult::Cancelled);
    view.SetDocument(nullptr);
    return view.GetLinesPerPage();
}

} // namespace

TEST_F(ReportViewTest, PrintDialogOpensOnTheRangeItIsGiven) {
    struct Case {
        const char* what;
        int from, to, displayed;
        int checked;
        bool displayedEnabled, pagesEnabled, editsEnabled;
    };
    // A displayed page of 0 stands for none. With one, that choice is preset although all four
    // pages could be printed; without one, several pages preset the page range and open its edits,
    // and a single page leaves only "all".
    const Case cases[] = {
        {"a displayed page", 1, 4, 2, IDC_PH_PRN_DISPLAYED, true, true, false},
        {"several pages", 1, 4, 0, IDC_PH_PRN_PAGES, false, true, true},
        {"one page", 1, 1, 0, IDC_PH_PRN_ALL, false, false, false},
    };
    for (const Case& c : cases) {
        CPhPrintDlg dlg(nullptr);
        dlg.m_strTitle = "Title";
        dlg.m_nFromPage = c.from;
        dlg.m_nToPage = c.to;
        dlg.m_nDisplayedPage = c.displayed;
        ASSERT_TRUE(dlg.Create(IDD_PH_PRINT)) << c.what;
        EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_PH_PRN_ALL, IDC_PH_PRN_PAGES), c.checked) << c.what;
        EXPECT_EQ(!!dlg.GetDlgItem(IDC_PH_PRN_DISPLAYED)->IsWindowEnabled(), c.displayedEnabled)
            << c.what;
        EXPECT_EQ(!!dlg.GetDlgItem(IDC_PH_PRN_PAGES)->IsWindowEnabled(), c.pagesEnabled) << c.what;
        EXPECT_EQ(!!dlg.GetDlgItem(IDC_PH_PRN_FROM)->IsWindowEnabled(), c.editsEnabled) << c.what;
        EXPECT_EQ(!!dlg.GetDlgItem(IDC_PH_PRN_TO)->IsWindowEnabled(), c.editsEnabled) << c.what;
        CString title;
        dlg.GetDlgItemText(IDC_PH_PRN_TITLE, title);
        EXPECT_EQ(title, "Title");
        EXPECT_EQ(dlg.GetDlgItemInt(IDC_PH_PRN_TO), static_cast<UINT>(c.to));
        EXPECT_EQ(dlg.GetDlgItemInt(IDC_PH_PRN_COPIES), 1u);
        dlg.DestroyWindow();
    }
}

// The "all" and "displayed" buttons overwrite the edits: the 2 typed under the pages button gives
// way to 1 and 5, then to 3 and 3. OnOK leaves the last choice in the members.
TEST_F(ReportViewTest, PrintDialogRangeButtonsSetThePages) {
    CPhPrintDlg dlg(nullptr);
    dlg.m_nFromPage = 1;
    dlg.m_nToPage = 5;
    dlg.m_nDisplayedPage = 3;
    ASSERT_TRUE(dlg.Create(IDD_PH_PRINT));
    fw::test::Click(dlg, IDC_PH_PRN_PAGES);
    EXPECT_TRUE(dlg.GetDlgItem(IDC_PH_PRN_FROM)->IsWindowEnabled());
    dlg.SetDlgItemInt(IDC_PH_PRN_FROM, 2);
    fw::test::Click(dlg, IDC_PH_PRN_ALL);
    EXPECT_EQ(dlg.GetDlgItemInt(IDC_PH_PRN_FROM), 1u);
    EXPECT_EQ(dlg.GetDlgItemInt(IDC_PH_PRN_TO), 5u);
    EXPECT_FALSE(dlg.GetDlgItem(IDC_PH_PRN_FROM)->IsWindowEnabled());
    fw::test::Click(dlg, IDC_PH_PRN_DISPLAYED);
    EXPECT_EQ(dlg.GetDlgItemInt(IDC_PH_PRN_FROM), 3u);
    EXPECT_EQ(dlg.GetDlgItemInt(IDC_PH_PRN_TO), 3u);
    dlg.OnOK();
    EXPECT_EQ(dlg.GetEndCode(), IDOK);
    EXPECT_EQ(dlg.m_nFromPage, 3);
    EXPECT_EQ(dlg.m_nDisplayedPage, 3); // "Displayed only" chosen
    dlg.DestroyWindow();
}

// A refusal shows exactly one message, keeps the end code at 0, so the dialog is still open, and
// leaves the first page as it was. OnOK is called directly on a modeless dialog, so either outcome
// can be read right after it.
TEST_F(ReportViewTest, PrintDialogRefusesWrongPageNumbersAndStaysOpen) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        const char* copies;
        bool accepted;
    };
    // The cases are measured against the range 1 to 4 set below. 3 pages x 30000 copies are 90000,
    // past 65535; 3 x 1000000000 is 3000000000, more than a signed 32-bit int can hold, so a
    // product taken in int could not be compared with the limit.
    const Case cases[] = {
        {"from above to", "3", "2", "1", false},
        {"from below the range", "0", "2", "1", false},
        {"to above the range", "1", "5", "1", false},
        {"no copies", "1", "4", "0", false},
        {"not a number", "x", "4", "1", false},
        {"empty", "1", "", "1", false},
        // The print loop numbers the printed pages in 16 bits: to x copies at most 65535.
        {"to x copies past 65535", "1", "3", "30000", false},
        {"a billion copies", "1", "3", "1000000000", false},
        {"a good range", "2", "3", "2", true},
    };
    for (const Case& c : cases) {
        fw::test::ScriptedMessages messages;
        if (!c.accepted) messages.Answer(IDOK);
        CPhPrintDlg dlg(nullptr);
        dlg.m_nFromPage = 1;
        dlg.m_nToPage = 4;
        ASSERT_TRUE(dlg.Create(IDD_PH_PRINT));
        dlg.SetDlgItemText(IDC_PH_PRN_FROM, c.from);
        dlg.SetDlgItemText(IDC_PH_PRN_TO, c.to);
        dlg.SetDlgItemText(IDC_PH_PRN_COPIES, c.copies);
        // An overlong title is no reason to refuse: the accepted case finds the 300 characters cut
        // to PH_PRINT_DLG_TITLE_MAX.
        dlg.SetDlgItemText(IDC_PH_PRN_TITLE, std::string(300, 't').c_str());
        dlg.OnOK();
        if (c.accepted) {
            EXPECT_EQ(dlg.GetEndCode(), IDOK) << c.what;
            EXPECT_EQ(messages.Count(), 0u) << c.what;
            EXPECT_EQ(dlg.m_nFromPage, 2);
            EXPECT_EQ(dlg.m_nToPage, 3);
            EXPECT_EQ(dlg.m_nCopies, 2);
            EXPECT_EQ(dlg.m_nDisplayedPage, 0);
            EXPECT_EQ(dlg.m_strTitle.GetLength(), PH_PRINT_DLG_TITLE_MAX);
        } else {
            EXPECT_EQ(dlg.GetEndCode(), 0) << c.what;
            ASSERT_EQ(messages.Count(), 1u) << c.what;
            EXPECT_EQ(messages.Last().CaptionUtf8(), "Print");
            EXPECT_EQ(messages.Last().TextUtf8(), "Wrong page numbers entered");
            // The low four bits of the style hold the set of buttons; the mask leaves out the icon
            // flags.
            EXPECT_EQ(messages.Last().style & 0xF, MB_OKCANCEL);
            EXPECT_EQ(dlg.m_nFromPage, 1) << c.what; // nothing taken
        }
        dlg.DestroyWindow();
    }
}

TEST_F(ReportViewTest, PrintDialogTakesUpTo65535PrintedPagesAndShowsThePrinter) {
    CPrintInfo info;
    info.m_pPD->SetPrinterName("Office");
    CPhPrintDlg dlg(&info);
    dlg.m_nFromPage = 1;
    dlg.m_nToPage = 3;
    ASSERT_TRUE(dlg.Create(IDD_PH_PRINT));
    CString printer;
    dlg.GetDlgItemText(IDC_PH_PRN_PRINTER, printer);
    EXPECT_EQ(printer, "Office -> "); // the name and the location (none known for it)
    // 3 pages x 21845 copies are exactly 65535, the largest product accepted; 21846 copies would
    // make 65538.
    dlg.SetDlgItemText(IDC_PH_PRN_COPIES, "21845");
    dlg.OnOK();
    EXPECT_EQ(dlg.GetEndCode(), IDOK);
    EXPECT_EQ(dlg.m_nCopies, 21845);
    dlg.DestroyWindow();
}

TEST_F(ReportViewTest, PrintDialogRunsModallyUntilPrint) {
    CPhPrintDlg dlg(nullptr);
    dlg.m_nFromPage = 1;
    dlg.m_nToPage = 3;
    // DoModal does not return until the dialog ends, so typing the copies and clicking OK are
    // passed as a step to run while it is open.
    const INT_PTR result = fw::test::RunModal([&dlg] { return dlg.DoModal(); }, {[&dlg] {
                                                  dlg.SetDlgItemText(IDC_PH_PRN_COPIES, "2");
                                                  fw::test::Click(dlg, IDOK);
                                              }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_nCopies, 2);
    EXPECT_EQ(dlg.m_nToPage, 3);
}

TEST_F(ReportViewTest, LinesArePaintedAtTheirColumnsWithTheStopsInForce) {
    CPhReportDoc doc;
    doc.PrintText("head@line", 1); // no stops yet: one text at the indent
    // Stops count only for lines added after them: the line above keeps its "@" as plain text,
    // while "a@b@c" is split over stops 10 and 20.
    doc.SetTab(0, 10);
    doc.SetTab(1, 20);
    doc.PrintText("a@b@c", 2);
    for (int i = 2; i < 20; ++i) doc.PrintText(fw::FormatC("L%02d@x", i).c_str(), 0);
    doc.SetTab(0, 4);
    for (int i = 20; i < 60; ++i) doc.PrintText(fw::FormatC("L%02d@x", i).c_str(), 0);

    CWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "report", 0, CRect(0, 0, 420, 300), nullptr, 0));
    auto* view = new CPhReportView; // deletes itself with its window
    view->SetDocument(&doc);
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 420, 300), &frame, 59648));
    view->OnInitialUpdate();
    const int c = view->GetCharSize().cx;
    const int h = view->GetCharSize().cy;
    ASSERT_GT(c, 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(view->GetTotalSize().cy, 60 * h);
    EXPECT_GT(view->GetTotalSize().cx, 21 * c); // "c" at stop 20, after the left margin c
    CRect client;
    view->GetClientRect(&client);
    // A paint covers the whole lines that fit plus two more, so that lines cut by the window's
    // edge are drawn too. With a client height of 290 and h 16 that is 18 + 2 = 20 lines.
    const int shown = client.Height() / h + 2;

    const auto texts = [view] {
        fw::RecordingDC dc;
        view->OnDraw(&dc);
        std::vector<std::string> out;
        for (const std::string& call : dc.Calls()) {
            if (call.rfind("TextOut", 0) == 0) out.push_back(call);
        }
        return out;
    };
    const auto at = [](int x, int y, const char* text) {
        return fw::FormatC("TextOut(%d,%d,\"%s\")", x, y, text);
    };

    std::vector<std::string> top = texts();
    ASSERT_GE(top.size(), 6u);
    // The first text of a line stands at the left margin c plus its indent, later ones at the
    // margin plus their stop: with c 8, "a" of indent 2 is at 24 and "b" of stop 10 at 88.
    EXPECT_THAT(std::vector<std::string>(top.begin(), top.begin() + 6),
                testing::ElementsAre(at(c + 1 * c, 0, "head@line"), at(c + 2 * c, h, "a"),
                                     at(c + 10 * c, h, "b"), at(c + 20 * c, h, "c"),
                                     at(c, 2 * h, "L02"), at(c + 10 * c, 2 * h, "x")));
    EXPECT_EQ(top.size(), 4u + 2u * static_cast<size_t>(std::min(shown, 60) - 2));

    // Scrolled to line 25: the stops come from line 20, above the window.
    view->ScrollToPosition(CPoint(0, 25 * h));
    ASSERT_EQ(view->GetScrollPosition().y, 25 * h);
    std::vector<std::string> scrolled = texts();
    ASSERT_GE(scrolled.size(), 2u);
    // The y is counted from the top of the report, not of the window, so the first line shown is
    // at 25 * h and not at 0.
    EXPECT_EQ(scrolled[0], at(c, 25 * h, "L25"));
    EXPECT_EQ(scrolled[1], at(c + 4 * c, 25 * h, "x"));
    EXPECT_EQ(scrolled.size(), 2u * static_cast<size_t>(std::min(25 + shown, 60) - 25));

    // The view goes with its parent window and deletes itself, so the pointer must not be used
    // from here on.
    frame.DestroyWindow();
    fw::FlushDestroyedWindows();
}

TEST_F(ReportViewTest, PrintsEveryPageForEachCopyWithTitleAndPageNumber) {
    const int perPage = LinesPerPage();
    // The last page gets three rows, so it is a short one only if a page holds more than three.
    ASSERT_GT(perPage, 3);
    fw::test::TempDir dir;
    const std::string pdf = dir.File("report.pdf");
    CPhReportDoc doc;
    FillReport(doc, 2 * perPage + 3); // three pages, the last one short
    ScriptedReportView view;
    view.SetDocument(&doc);
    view.answerCopies = 2;
    CPrintInfo info;
    PdfPrinter(info, pdf);
    fw::PrintStepsOf<CPhReportView> steps(view);
    ASSERT_EQ(fw::PrintDocument(steps, info, "report"), fw::PrintResult::Printed);

    // The dialog was offered the document's title, all three pages and one copy.
    EXPECT_EQ(view.dialogs, 1);
    EXPECT_EQ(view.offeredTitle, "Station report");
    EXPECT_EQ(view.offeredFrom, 1);
    EXPECT_EQ(view.offeredTo, 3);
    EXPECT_EQ(view.offeredCopies, 1);

    ASSERT_EQ(PdfPages(pdf), 6);
    // The copies follow page by page, not as whole reports one after the other.
    const int reportPage[] = {1, 1, 2, 2, 3, 3};
    for (int p = 1; p <= 6; ++p) {
        const std::string text = PdfPageText(pdf, p);
        const int page = reportPage[p - 1];
        EXPECT_NE(text.find("Edited title"), std::string::npos) << p;
        EXPECT_NE(text.find(fw::FormatC("Page %d", page)), std::string::npos) << p;
        // Rows count from 0: at 50 lines per page, page 2 starts with Row050, and Row049 must be
        // missing from it. On page 1 the second check looks for "Row-01", which no row is called,
        // so it holds there by itself.
        const int first = (page - 1) * perPage;
        EXPECT_NE(text.find(fw::FormatC("Row%03d", first)), std::string::npos) << p;
        EXPECT_EQ(text.find(fw::FormatC("Row%03d", first - 1)), std::string::npos) << p;
        EXPECT_NE(text.find("value"), std::string::npos) << p;
    }
    view.SetDocument(nullptr);
}

TEST_F(ReportViewTest, PrintsTheChosenPagesOrNothing) {
    const int perPage = LinesPerPage();
    fw::test::TempDir dir;
    CPhReportDoc doc;
    FillReport(doc, 3 * perPage);
    ScriptedReportView view;
    view.SetDocument(&doc);
    fw::PrintStepsOf<CPhReportView> steps(view);
    {
        const std::string pdf = dir.File("range.pdf");
        view.answerFrom = 2;
        view.answerTo = 3;
        CPrintInfo info;
        PdfPrinter(info, pdf);
        ASSERT_EQ(fw::PrintDocument(steps, info, "range"), fw::PrintResult::Printed);
        ASSERT_EQ(PdfPages(pdf), 2);
        // PDF page 1 carries "Page 2": the printed number is the page's place in the report, not a
        // count of sheets.
        EXPECT_NE(PdfPageText(pdf, 1).find("Page 2"), std::string::npos);
        EXPECT_NE(PdfPageText(pdf, 2).find("Page 3"), std::string::npos);
    }
    {
        const std::string pdf = dir.File("cancelled.pdf");
        view.ok = false;
        CPrintInfo info;
        PdfPrinter(info, pdf);
        EXPECT_EQ(fw::PrintDocument(steps, info, "cancelled"), fw::PrintResult::Cancelled);
        EXPECT_FALSE(CFile::Exists(pdf.c_str()));
    }
    {
        // An output file that cannot be made: the user is told, nothing is left.
        const std::string pdf = dir.File("no-such-folder/failed.pdf");
        // The block above left the shared view answering Cancel, which would end this run before
        // the output file is tried.
        view.ok = true;
        fw::test::ScriptedMessages messages;
        messages.Answer(IDOK);
        CPrintInfo info;
        PdfPrinter(info, pdf);
        EXPECT_EQ(view.PrintView(info), fw::PrintResult::Failed);
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_NE(messages.Last().TextUtf8().find("Cannot print"), std::string::npos);
    }
    {
        // An empty report asks nothing and prints nothing.
        const std::string pdf = dir.File("empty.pdf");
        CPhReportDoc empty;
        // A view of its own starts with a dialog count of 0, so the 0 expected below speaks for
        // this run alone.
        ScriptedReportView emptyView;
        emptyView.SetDocument(&empty);
        fw::PrintStepsOf<CPhReportView> emptySteps(emptyView);
        CPrintInfo info;
        PdfPrinter(info, pdf);
        EXPECT_EQ(fw::PrintDocument(emptySteps, info, "empty"), fw::PrintResult::Cancelled);
        EXPECT_EQ(emptyView.dialogs, 0);
        EXPECT_FALSE(CFile::Exists(pdf.c_str()));
        emptyView.SetDocument(nullptr);
    }
    view.SetDocument(nullptr);
}
