// The numerical print of a presentation view whose text window is open: the print preview's
// single page printed to a PDF with the column titles and the first rows, and every position
// printed once over the pages of a small page.

#include "kernel/view/tests/PhPresViewWindowSupport.h"

#include "framework/core/Numbers.h"
#include "framework/core/RecordingDC.h"
#include "framework/core/Resources.h"
#include "framework/gui/FrameWnd.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/Print.h"
#include "framework/gui/StdIds.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/look/PhPrintHeader.h"
#include "kernel/view/PhPresPrintPages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using phtest::TestPresView;

// Waits for the tool up to 30 seconds. A tool that is not installed, runs too long or returns a
// non-zero exit code gives an empty string, so the searches in the output then fail instead of the
// test hanging.
std::string RunTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return process.readAllStandardOutput().toStdString();
}

TEST(PhPresViewNumPrint, PreviewPagePrintsTheTable) {
    constexpr const char* kModule = "PresViewNumPrintTest";
    auto& m = fw::RegisterResourceModule(kModule, fw::ModuleRole::Library);
    m.AddStrings({{IDS_PH_PAGE_NUMBER, "Page %d"}});
    m.AddStrings(PhPrintHeaderStrings());
    phtest::ResetPhLook();
    auto graph = phtest::MakeWeekTimeGraph(3, 2000);
    auto window = std::make_unique<phtest::PresViewWindow>(graph.get(), 1024, 700, false);
    TestPresView* view = window->View();
    ASSERT_NE(view, nullptr);
    // The plot rectangle is empty until the window has been laid out, so the test waits for a
    // right edge above 0 before it sends the command that opens the text window.
    ASSERT_TRUE(phtest::WaitFor([&] { return view->GetLayout().plot.right > 0; }));
    view->OnCmdMsg(48109, CN_COMMAND, nullptr, nullptr);
    ASSERT_NE(view->GetTextWnd(), nullptr);

    fw::test::TempDir dir;
    const std::string pdf = dir.File("table.pdf");
    CPrintInfo info;
    QPrinter& printer = info.GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPageSize(QPageSize(QPageSize::A4));
    info.m_bHavePrinter = TRUE;
    // With the preview flag set, the preparation settles on a single page. The flag is cleared
    // again before the page loop, because these pages go to the PDF printer. The preparation is
    // therefore called by hand here and not left to the loop.
    info.m_bPreview = TRUE;
    ASSERT_TRUE(view->OnPreparePrinting(&info));
    EXPECT_EQ(info.GetMaxPage(), 1u);
    info.m_bPreview = FALSE;
    fw::PrintStepsOf<CPhPresView> steps(*view);
    ASSERT_EQ(fw::PrintPages(steps, info, printer, "table"), fw::PrintResult::Printed);

    const std::string pages = RunTool("pdfinfo", {QString::fromStdString(pdf)});
    EXPECT_NE(pages.find("Pages:           1"), std::string::npos) << pages;
    // -layout keeps the columns side by side as on the page, and "-" sends the text to standard
    // output, which is what RunTool returns.
    const std::string text = RunTool("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
    EXPECT_NE(text.find("U1"), std::string::npos) << text;
    EXPECT_NE(text.find("I3"), std::string::npos) << text;

    // The window goes first, while the strings it was opened with are still registered and the
    // graph it points to still exists.
    window.reset();
    fw::UnregisterResourceModule(kModule);
}

TEST(PhPresViewNumPrint, EveryPositionPrintsOnceOnSmallPages) {
    constexpr const char* kModule = "PresViewNumPrintSmallTest";
    auto& m = fw::RegisterResourceModule(kModule, fw::ModuleRole::Library);
    m.AddStrings({{IDS_PH_PAGE_NUMBER, "Page %d"}});
    m.AddStrings(PhPrintHeaderStrings());
    phtest::ResetPhLook();
    auto graph = phtest::MakeWeekTimeGraph(3, 200);
    // The span is half open: positions 10 to 149 are rows, 150 is not. That gives 150 - 10 = 140
    // rows, and the last check of the test holds the end position to zero prints.
    graph->m_dwFirst = 10;
    graph->m_dwLast = 150;
    graph->m_dwZoomMode = PH_ZOOM_INTERVAL;
    auto window = std::make_unique<phtest::PresViewWindow>(graph.get(), 1024, 700, false);
    TestPresView* view = window->View();
    ASSERT_NE(view, nullptr);
    view->OnCmdMsg(48109, CN_COMMAND, nullptr, nullptr);
    ASSERT_NE(view->GetTextWnd(), nullptr);

    fw::test::TempDir dir;
    CPrintInfo info;
    QPrinter& printer = info.GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.File("unused.pdf")));
    info.m_bHavePrinter = TRUE;
    ASSERT_TRUE(view->OnPreparePrinting(&info));
    EXPECT_EQ(view->printDialogs, 1);

    // A page of 17 lines: nothing fits under page 0's header, 12 rows on each later page.
    fw::RecordingDC::Device device;
    device.printing = TRUE;
    device.size = CSize(3000, 3000);
    fw::RecordingDC dc(device);
    view->OnBeginPrinting(&dc, &info);
    // The line height has to be measured in the print font, since the page below is built as 17 of
    // these lines. The old font is put back so that the printing starts with the context as it
    // was.
    CFont* old = dc.SelectObject(GetPhFont(PH_FONT_PRINT));
    const int lh = dc.GetTextExtent("C", 1).cy;
    dc.SelectObject(old);
    const RECT page{50, 40, 2900, 40 + 17 * lh};
    // Takes the place of the page area of the 3000 x 3000 device. It has to come after
    // OnBeginPrinting and before the first OnPrint, so that all the pages are divided by the same
    // 17 lines that NumericPageCount is given.
    view->SetNumericalPage(page);
    const DWORD rows = graph->m_dwLast - graph->m_dwFirst;
    const int pages = ph::NumericPageCount(rows, 17 * lh, lh);
    // 140 / 12 is 11 with 8 left over, so 12 pages carry rows, the last one 8 of them, and the
    // empty page 0 makes 13.
    EXPECT_EQ(pages, 1 + 12); // 140 rows: page 0 empty, then 11 full pages and a part
    dc.ClearCalls();
    for (int p = 0; p < pages; ++p) {
        // The print info counts pages from 1, the loop from 0.
        info.m_nCurPage = UINT(p + 1);
        view->OnPrint(&dc, &info);
    }
    std::map<std::string, int> printed;
    // A row's position text starts exactly at the page's left edge, so this prefix, "TextOut(50,"
    // here, picks the position column and passes over the value columns further right.
    const std::string prefix = fw::FormatC("TextOut(%d,", int(page.left));
    for (const std::string& call : dc.Calls()) {
        if (call.rfind(prefix, 0) != 0) continue;
        const size_t quote = call.find('"');
        // Cuts out the text between the quotes; the 3 stands for the opening quote, the closing
        // quote and the bracket. In TextOut(50,99,"ab") the quote is at 14 and the length is 19,
        // so 19 - 14 - 3 = 2 characters are taken.
        if (quote != std::string::npos) ++printed[call.substr(quote + 1, call.size() - quote - 3)];
    }
    for (DWORD pos = graph->m_dwFirst; pos < graph->m_dwLast; ++pos) {
        CString text;
        graph->GetCoordStr(text, PHCURPOS{pos, 0.0f});
        // A text that was not printed is created by the map with count 0, so a missing row fails
        // here just as a row repeated at a page break does with 2.
        EXPECT_EQ(printed[text.str()], 1) << pos << " " << text.str();
    }
    CString last;
    graph->GetCoordStr(last, PHCURPOS{graph->m_dwLast, 0.0f});
    EXPECT_EQ(printed[last.str()], 0);
    view->OnEndPrinting(&dc, &info);

    window.reset();
    fw::UnregisterResourceModule(kModule);
}

} // namespace
