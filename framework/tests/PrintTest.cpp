// The print loop on a PDF printer: the steps a view takes part in, the pages that come out
// (counted with pdfinfo), the printer's device capabilities and print preview.

#include "framework/gui/Print.h"
#include "framework/core/Numbers.h"
#include "framework/gui/PainterDC.h"
#include "framework/gui/PrintDialog.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "framework/testsupport/TempDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A view that prints `pages` pages (0: it does not say) and logs every step.
class TestView final : public fw::PrintSteps {
public:
    UINT pages = 2;
    // FALSE makes OnPreparePrinting return before fw::DoPreparePrinting is reached, which is how a
    // test plays a cancelled job.
    BOOL prepare = TRUE;
    UINT stopBefore = 0; // OnPrepareDC ends the job before this page
    std::vector<std::string> steps;
    // Gets one entry per OnPrint call, so index 0 belongs to the first page printed, not
    // necessarily to page 1.
    std::vector<CRect> drawRects;
    // Copied from the DC in OnBeginPrinting; it stays FALSE when the job ends before that step.
    BOOL printing = FALSE;

    // The highest page has to be set before fw::DoPreparePrinting, which derives the from/to range
    // from it. The step is logged first, so a refused preparation still shows up in `steps`.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
        steps.push_back(pInfo->m_bPreview ? "prepare preview" : "prepare");
        if (pages) pInfo->SetMaxPage(pages);
        pInfo->m_bHavePrinter = TRUE;
        return prepare && fw::DoPreparePrinting(pInfo);
    }
    void OnBeginPrinting(CDC* pDC, CPrintInfo*) override {
        printing = pDC->IsPrinting();
        steps.push_back("begin");
    }
    void OnPrepareDC(CDC*, CPrintInfo* pInfo) override {
        // Logged before the stop check, so with stopBefore 3 the log ends in "dc 3", "end" and has
        // no "print 3".
        steps.push_back(fw::FormatC("dc %u", pInfo->m_nCurPage));
        if (stopBefore && pInfo->m_nCurPage == stopBefore) pInfo->m_bContinuePrinting = FALSE;
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
        steps.push_back(fw::FormatC("print %u", pInfo->m_nCurPage));
        drawRects.push_back(pInfo->m_rectDraw);
        // Something on every page, so that the page is not empty.
        CBrush black(RGB(0, 0, 0));
        // Sized as a fraction of the drawing area, so the mark scales with the page at any printer
        // resolution.
        const CRect r(0, 0, pInfo->m_rectDraw.Width() / 4, pInfo->m_rectDraw.Height() / 8);
        pDC->FillRect(&r, &black);
        pDC->TextOut(r.left, r.bottom, "Page");
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { steps.push_back("end"); }
};

// Sets A4 explicitly because the default page size can differ between systems, and
// DeviceCapsOfAPdfPrinter computes its numbers from 210 x 297 mm.
void PdfPrinter(QPrinter& printer, const std::string& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setPageSize(QPageSize(QPageSize::A4));
}

// The page count pdfinfo reads from a PDF file; -1 when it cannot.
int PdfPages(const std::string& path) {
    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", {QString::fromStdString(path)});
    // waitForFinished also gives false when the program could not be started, so a machine without
    // pdfinfo yields -1, which matches no expected page count.
    if (!pdfinfo.waitForFinished(30000) || pdfinfo.exitCode() != 0) return -1;
    const std::string out = pdfinfo.readAllStandardOutput().toStdString();
    const size_t at = out.find("Pages:");
    if (at == std::string::npos) return -1;
    // 6 is the length of "Pages:". What follows is padding, the number and the rest of the report,
    // so the conversion has to skip leading blanks and stop at the first character that is no
    // digit.
    return fw::AtoiC(std::string_view(out).substr(at + 6));
}

// Tests by opening for reading, so a file that exists but cannot be read counts as absent.
bool Exists(const std::string& path) {
    return std::ifstream(path).good();
}

TEST(PrintTest, TwoPagesThroughTheLoopMakeATwoPagePdf) {
    fw::test::TempDir dir;
    const std::string pdf = dir.File("two.pdf");
    TestView view;
    CPrintInfo info;
    PdfPrinter(info.GetPrinter(), pdf);
    EXPECT_EQ(fw::PrintDocument(view, info, "Two pages"), fw::PrintResult::Printed);
    // The full order of one job: one preparation, one begin, then a dc/print pair for each page,
    // and one end.
    EXPECT_THAT(view.steps, testing::ElementsAre("prepare", "begin", "dc 1", "print 1", "dc 2",
                                                 "print 2", "end"));
    EXPECT_TRUE(view.printing);
    EXPECT_EQ(PdfPages(pdf), 2);
    // The drawing area is the printable area of the page.
    QPrinter& printer = info.GetPrinter();
    ASSERT_EQ(view.drawRects.size(), 2u);
    EXPECT_EQ(view.drawRects[0], CRect(0, 0, printer.width(), printer.height()));
}

// PdfPrinter is not called here: the output file comes from the scripted dialog answer alone, so
// the page count at the end shows that the answer reached the printer held by `info`.
TEST(PrintTest, APrintDialogAnswerNamingAFilePrintsIntoThatPdf) {
    fw::test::TempDir dir;
    fw::test::ScriptedDialogs dialogs;
    fw::PrintDialogAnswer answer;
    answer.result = IDOK;
    answer.outputFile = CString::FromUtf8(dir.File("chosen.pdf"));
    answer.flags = PD_PAGENUMS;
    answer.fromPage = 1;
    answer.toPage = 2;
    dialogs.AnswerPrint(answer);
    TestView view;
    CPrintInfo info;
    // Nothing calls OnPreparePrinting in this test, so the page limit is set by hand before the
    // dialog opens.
    info.SetMaxPage(view.pages);
    ASSERT_EQ(info.m_pPD->DoModal(), IDOK);
    // PrintPages starts after the preparation, unlike PrintDocument, so the range chosen in the
    // dialog is not prepared over again.
    EXPECT_EQ(fw::PrintPages(view, info, info.GetPrinter(), "Chosen"), fw::PrintResult::Printed);
    EXPECT_EQ(PdfPages(dir.File("chosen.pdf")), 2);
}

TEST(PrintTest, PagesFollowTheRangeAndTheView) {
    struct Case {
        const char* what;
        UINT pages;
        UINT from, to; // set after the preparation (0: as prepared)
        UINT stopBefore;
        std::vector<UINT> printed;
    };
    const Case cases[] = {
        {"all", 3, 0, 0, 0, {1, 2, 3}},
        {"a range", 5, 2, 3, 0, {2, 3}},
        {"a range beyond the end is cut", 3, 2, 9, 0, {2, 3}},
        {"unknown length prints one page", 0, 0, 0, 0, {1}},
        {"the view stops", 5, 0, 0, 3, {1, 2}},
    };
    // Each case prepares by hand, adjusts the range and then calls PrintPages, since PrintDocument
    // would leave no gap between preparation and printing in which to set a range.
    for (const Case& c : cases) {
        fw::test::TempDir dir;
        TestView view;
        view.pages = c.pages;
        view.stopBefore = c.stopBefore;
        CPrintInfo info;
        PdfPrinter(info.GetPrinter(), dir.File("range.pdf"));
        ASSERT_TRUE(view.OnPreparePrinting(&info)) << c.what;
        // The range is written after the preparation because that step resets it to the whole
        // document. For "a range beyond the end is cut", 2 to 9 of 3 pages must print 2 and 3.
        if (c.from) {
            info.m_pPD->m_pd.nFromPage = WORD(c.from);
            info.m_pPD->m_pd.nToPage = WORD(c.to);
        }
        // Drops the "prepare" entry of the call above, leaving just the steps PrintPages causes.
        view.steps.clear();
        EXPECT_EQ(fw::PrintPages(view, info, info.GetPrinter(), "Range"), fw::PrintResult::Printed);
        std::vector<UINT> printed;
        for (const std::string& s : view.steps) {
            // rfind with position 0 is a prefix test: "print 2" passes and gives 2 from index 6,
            // while "dc 2" and "end" do not match.
            if (s.rfind("print ", 0) == 0) printed.push_back(UINT(fw::AtoiC(s.substr(6))));
        }
        EXPECT_EQ(printed, c.printed) << c.what;
        EXPECT_EQ(view.steps.back(), "end") << c.what;
        EXPECT_EQ(PdfPages(dir.File("range.pdf")), int(c.printed.size())) << c.what;
    }
}

// A refused preparation must leave no trace: neither begin nor end is called, and the output file
// is not even created.
TEST(PrintTest, CancelledPreparationPrintsNothing) {
    fw::test::TempDir dir;
    TestView view;
    view.prepare = FALSE;
    CPrintInfo info;
    PdfPrinter(info.GetPrinter(), dir.File("none.pdf"));
    EXPECT_EQ(fw::PrintDocument(view, info, "None"), fw::PrintResult::Cancelled);
    EXPECT_THAT(view.steps, testing::ElementsAre("prepare"));
    EXPECT_FALSE(Exists(dir.File("none.pdf")));
}

// The missing folder makes the document fail to start, which happens after OnBeginPrinting.
// OnEndPrinting must still follow, so that a view can release what it set up in begin, and no page
// step may run.
TEST(PrintTest, AnOutputThatCannotBeWrittenFailsAndStillEnds) {
    fw::test::TempDir dir;
    TestView view;
    CPrintInfo info;
    PdfPrinter(info.GetPrinter(), dir.File("no/such/folder/out.pdf"));
    EXPECT_EQ(fw::PrintDocument(view, info, "Fails"), fw::PrintResult::Failed);
    EXPECT_THAT(view.steps, testing::ElementsAre("prepare", "begin", "end"));
}

TEST(PrintTest, PreparationRaisesTheHighestPageAndTakesTheWholeRange) {
    CPrintInfo info;
    info.m_bHavePrinter = TRUE;
    // The minimum of 4 lies above the maximum of 2, so the maximum is raised to 4 and the range
    // becomes the single page 4.
    info.SetMinPage(4);
    info.SetMaxPage(2);
    ASSERT_TRUE(fw::DoPreparePrinting(&info));
    EXPECT_EQ(info.GetMaxPage(), 4u);
    EXPECT_EQ(info.GetFromPage(), 4u);
    EXPECT_EQ(info.GetToPage(), 4u);

    CPrintInfo preview;
    preview.m_bPreview = TRUE; // preview needs no printer of its own
    preview.SetMaxPage(7);
    ASSERT_TRUE(fw::DoPreparePrinting(&preview));
    EXPECT_EQ(preview.GetFromPage(), 1u);
    EXPECT_EQ(preview.GetToPage(), 7u);
    EXPECT_FALSE(fw::DoPreparePrinting(nullptr));
}

TEST(PrintTest, DeviceCapsOfAPdfPrinter) {
    fw::test::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(printer, dir.File("caps.pdf"));
    printer.setPageMargins(QMarginsF(10, 15, 10, 15), QPageLayout::Millimeter);
    fw::PrinterDC dc(printer);
    const int dpi = printer.resolution();
    EXPECT_TRUE(dc.IsPrinting());
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), dpi);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), dpi);
    // A4 is 210 x 297 mm; the printable area is the page less the margins (which the
    // printer keeps in whole points).
    const int point = dpi / 72 + 2;
    // Millimetres to pixels is mm * dpi / 25.4, scaled by ten to stay in integers: at 1200 dpi,
    // 210 * 12000 / 254 gives 9921.
    EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALWIDTH), MulDiv(210, dpi * 10, 254), point);
    EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALHEIGHT), MulDiv(297, dpi * 10, 254), point);
    // 190 is 210 less two side margins of 10, and 267 below is 297 less 15 at top and bottom.
    EXPECT_NEAR(dc.GetDeviceCaps(HORZRES), MulDiv(190, dpi * 10, 254), point);
    EXPECT_NEAR(dc.GetDeviceCaps(VERTRES), MulDiv(267, dpi * 10, 254), point);
    EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALOFFSETX), MulDiv(10, dpi * 10, 254), point);
    EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALOFFSETY), MulDiv(15, dpi * 10, 254), point);
    EXPECT_NEAR(dc.GetDeviceCaps(HORZSIZE), 190, 1);
    EXPECT_NEAR(dc.GetDeviceCaps(VERTSIZE), 267, 1);
    // Colour printing shows as 8 colours or more, black and white as fewer.
    EXPECT_GE(dc.GetDeviceCaps(NUMCOLORS), 8);
    // Changed after the DC was built, so the DC has to ask the printer at each call instead of
    // remembering the colour mode.
    printer.setColorMode(QPrinter::GrayScale);
    EXPECT_LT(dc.GetDeviceCaps(NUMCOLORS), 8);
}

TEST(PrintTest, PrinterPagesOnlyBetweenStartAndEnd) {
    fw::test::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(printer, dir.File("doc.pdf"));
    fw::PrinterDC dc(printer);
    EXPECT_LE(dc.StartPage(), 0); // no document yet
    ASSERT_GT(dc.StartDoc("Doc"), 0);
    // The refused second StartDoc must not disturb the open document: the loop below goes on in
    // it, and the file ends with exactly three pages.
    EXPECT_LE(dc.StartDoc("Again"), 0);
    for (int page = 0; page < 3; ++page) {
        ASSERT_GT(dc.StartPage(), 0);
        dc.TextOut(100, 100, "x");
        ASSERT_GT(dc.EndPage(), 0);
    }
    // The last page is already closed, so there is none to end.
    EXPECT_LE(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    EXPECT_EQ(PdfPages(dir.File("doc.pdf")), 3);
}

TEST(PrintTest, PreviewRunsTheStepsOnceAndShowsThePages) {
    TestView view;
    view.pages = 3;
    CPrintInfo info;
    // Close the preview once its pages were painted (or after a deadline).
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    // PreviewDocument blocks in a modal dialog, so the checks run from a timer inside that
    // dialog's event loop. After 20 seconds the dialog is closed even if page 3 was not painted;
    // the test then fails at its last expectations instead of hanging.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool painted =
            std::count(view.steps.begin(), view.steps.end(), std::string("print 3")) > 0;
        if (!painted && clock.elapsed() < 20000) return;
        // The active modal widget may not be the preview yet; in that case the next tick tries
        // again.
        if (auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    poll.start(10);
    EXPECT_EQ(fw::PreviewDocument(view, info, nullptr), fw::PrintResult::Printed);
    poll.stop();
    // Prepare, begin, three prints and end make 6. The assertion also keeps the indexing below
    // within bounds.
    ASSERT_GE(view.steps.size(), 6u);
    EXPECT_EQ(view.steps[0], "prepare preview");
    EXPECT_EQ(view.steps[1], "begin");
    // Begin and end are counted exactly, the page steps are not: the preview dialog may ask for
    // its pages to be painted again.
    EXPECT_EQ(std::count(view.steps.begin(), view.steps.end(), std::string("begin")), 1);
    EXPECT_EQ(std::count(view.steps.begin(), view.steps.end(), std::string("end")), 1);
    EXPECT_EQ(view.steps.back(), "end");
    EXPECT_THAT(view.steps, testing::Contains("print 3"));
    EXPECT_TRUE(view.printing);
}

} // namespace
