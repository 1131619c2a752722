// The presentation view's printing steps: graph prints paged by the zoom (a PDF counted with
// pdfinfo), "Displayed only", cancelling, the header lines through SetTab/PrintText and the
// legend on a recording device, and the span restored afterwards.

#include "kernel/view/tests/PhPresViewTestSupport.h"

#include "framework/core/Numbers.h"
#include "framework/core/RecordingDC.h"
#include "framework/core/Resources.h"
#include "framework/gui/Print.h"
#include "framework/gui/PrintDialog.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/look/PhFonts.h"
#include "kernel/look/PhPrintHeader.h"

#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ph::PosSpan;

// A presentation whose header prints "A@B@C" at tab stops 10 and 20, then a blank line.
class HeaderPres final : public CPhPresentation {
public:
    void PrintHeader(CDC*, int page) override {
        pages.push_back(page);
        SetTab(0, 10);
        SetTab(1, 20);
        PrintText("A@B@C", 2);
        PrintText(nullptr, 0);
        PrintText("next", 0);
    }
    std::vector<int> pages;
};

// The print dialog as the user answers it.
class PrintView final : public CPhPresView {
public:
    explicit PrintView(CPhPresentation* pres) { m_pPres = pres; }
    int RunPrintDialog(CPrintInfo*, PrintChoice& choice) override {
        ++dialogs;
        offered = choice;
        if (!ok) return IDCANCEL;
        if (answerFirst) choice.first = answerFirst;
        if (answerLast) choice.last = answerLast;
        choice.displayedPage = answerDisplayed;
        choice.copies = answerCopies;
        return IDOK;
    }
    bool HasHeader() const { return m_pPrintHeader != nullptr; }
    const RECT& Page() const { return m_rcPrintPage; }
    int LineHeight() const { return m_nPrnLineHeight; }
    int CharWidth() const { return m_nPrnCharWidth; }

    bool ok = true;
    int answerFirst = 0, answerLast = 0, answerDisplayed = 0, answerCopies = 1;
    int dialogs = 0;
    PrintChoice offered;
};

void PdfPrinter(CPrintInfo& info, const std::string& path) {
    QPrinter& printer = info.GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setPageSize(QPageSize(QPageSize::A4));
    info.m_bHavePrinter = TRUE;
}

int PdfPages(const std::string& path) {
    QProcess process;
    process.start("pdfinfo", {QString::fromStdString(path)});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return -1;
    const std::string out = process.readAllStandardOutput().toStdString();
    const size_t at = out.find("Pages:");
    return at == std::string::npos ? -1 : fw::AtoiC(std::string_view(out).substr(at + 6));
}

class PhPresViewPrint : public ::testing::Test {
protected:
    static constexpr const char* kModule = "PresViewPrintTest";
    void SetUp() override {
        phtest::ResetPhLook();
        auto& m = fw::RegisterResourceModule(kModule, fw::ModuleRole::Library);
        m.AddStrings({{IDS_PH_PAGE_NUMBER, "Page %d"}});
        m.AddStrings(PhPrintHeaderStrings());
        InitPhFonts();
        pres.AllocEmpty();
        phtest::AddScale(pres, "Voltage", "U", "V", 0.0f, 10.0f, 0x0000FF);
        for (const char* name : {"U1", "U2", "U3", "U4", "U5", "U6"})
            phtest::AddValue(pres, name, 0, 1000, 0x0000FF, [](DWORD p) { return p % 10; });
        phtest::AddShownPanel(pres, "Voltages", {0, 1, 2});
        phtest::SetAxis(pres, 1000);
    }
    void TearDown() override { fw::UnregisterResourceModule(kModule); }

    // Zoom mode 1 on 100 of the 1000 positions, shown from 300.
    void ZoomTo100() {
        pres.m_dwFirst = 300;
        pres.m_dwLast = 400;
        pres.m_dwZoomMode = PH_ZOOM_INTERVAL;
    }

    HeaderPres pres;
    PrintView view{&pres};
    fw::test::TempDir dir;
};

TEST_F(PhPresViewPrint, ZoomedRecordPrintsPageByPageAndKeepsTheSpan) {
    ZoomTo100();
    const std::string pdf = dir.File("pages.pdf");
    CPrintInfo info;
    PdfPrinter(info, pdf);
    fw::PrintStepsOf<CPhPresView> steps(view);
    ASSERT_EQ(fw::PrintDocument(steps, info, "graphs"), fw::PrintResult::Printed);
    EXPECT_EQ(view.dialogs, 1);
    EXPECT_EQ(view.offered.first, 1);
    EXPECT_EQ(view.offered.last, 10);
    EXPECT_EQ(view.offered.displayedPage, 1);
    EXPECT_EQ(PdfPages(pdf), 10);
    EXPECT_EQ(pres.pages, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ((PosSpan{pres.m_dwFirst, pres.m_dwLast}), (PosSpan{300, 400}));
    EXPECT_FALSE(view.HasHeader());
    EXPECT_FALSE(view.m_bMonochrome);
}

TEST_F(PhPresViewPrint, DisplayedOnlyCopiesAndCancel) {
    ZoomTo100();
    {
        const std::string pdf = dir.File("displayed.pdf");
        view.answerDisplayed = 1;
        view.answerCopies = 2;
        CPrintInfo info;
        PdfPrinter(info, pdf);
        fw::PrintStepsOf<CPhPresView> steps(view);
        ASSERT_EQ(fw::PrintDocument(steps, info, "displayed"), fw::PrintResult::Printed);
        EXPECT_EQ(PdfPages(pdf), 2);
        EXPECT_EQ(pres.pages, (std::vector<int>{0, 0}));
    }
    {
        // Pages 2 to 3 in two copies: logical pages 1, 1, 2, 2.
        pres.pages.clear();
        const std::string pdf = dir.File("range.pdf");
        view.answerDisplayed = 0;
        view.answerFirst = 2;
        view.answerLast = 3;
        CPrintInfo info;
        PdfPrinter(info, pdf);
        fw::PrintStepsOf<CPhPresView> steps(view);
        ASSERT_EQ(fw::PrintDocument(steps, info, "range"), fw::PrintResult::Printed);
        EXPECT_EQ(PdfPages(pdf), 4);
        EXPECT_EQ(pres.pages, (std::vector<int>{1, 1, 2, 2}));
    }
    {
        view.ok = false;
        CPrintInfo info;
        PdfPrinter(info, dir.File("cancelled.pdf"));
        fw::PrintStepsOf<CPhPresView> steps(view);
        EXPECT_EQ(fw::PrintDocument(steps, info, "cancelled"), fw::PrintResult::Cancelled);
        EXPECT_FALSE(view.HasHeader());
    }
}

TEST_F(PhPresViewPrint, UnzoomedRecordIsOnePageWithoutDisplayedOnly) {
    const std::string pdf = dir.File("one.pdf");
    CPrintInfo info;
    PdfPrinter(info, pdf);
    fw::PrintStepsOf<CPhPresView> steps(view);
    ASSERT_EQ(fw::PrintDocument(steps, info, "one"), fw::PrintResult::Printed);
    EXPECT_EQ(view.offered.last, 1);
    EXPECT_EQ(view.offered.displayedPage, 0);
    EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(PhPresViewPrint, PreviewNeedsNoDialog) {
    ZoomTo100();
    CPrintInfo info;
    PdfPrinter(info, dir.File("preview.pdf"));
    info.m_bPreview = TRUE;
    ASSERT_TRUE(view.OnPreparePrinting(&info));
    EXPECT_EQ(view.dialogs, 0);
    EXPECT_EQ(info.GetMaxPage(), 10u);
    view.OnEndPrinting(nullptr, &info);
    EXPECT_FALSE(view.HasHeader());
}

TEST_F(PhPresViewPrint, HeaderLinesAndLegendOnAMonochromeDevice) {
    CPrintInfo info;
    PdfPrinter(info, dir.File("unused.pdf"));
    info.m_bPreview = TRUE;
    ASSERT_TRUE(view.OnPreparePrinting(&info));
    fw::RecordingDC::Device device;
    device.printing = TRUE;
    device.size = CSize(2000, 2800);
    device.numColors = 2;
    fw::RecordingDC dc(device);
    view.OnBeginPrinting(&dc, &info);
    EXPECT_TRUE(view.m_bMonochrome);
    info.m_nCurPage = 1;
    dc.ClearCalls();
    view.OnPrint(&dc, &info);
    const std::vector<std::string>& calls = dc.Calls();
    auto has = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    const RECT page = view.Page();
    const int c = view.CharWidth(), lh = view.LineHeight();
    const int y = page.top + 2 * lh;
    EXPECT_TRUE(has(fw::FormatC("TextOut(%d,%d,\"A\")", page.left + 2 * c, y))) << c;
    EXPECT_TRUE(has(fw::FormatC("TextOut(%d,%d,\"B\")", page.left + 10 * c, y)));
    EXPECT_TRUE(has(fw::FormatC("TextOut(%d,%d,\"C\")", page.left + 20 * c, y)));
    // The null line only moved the print line.
    EXPECT_TRUE(has(fw::FormatC("TextOut(%d,%d,\"next\")", page.left, y + 2 * lh)));
    // Six shown values, two columns of three, no value colours in black and white.
    std::vector<int> rows;
    for (const std::string& call : calls) {
        EXPECT_EQ(call.find("SetTextColor(0xFF0000)"), std::string::npos) << call;
        if (call.rfind("TextOut(", 0) != 0 || call.size() < 5) continue;
        const std::string tail = call.substr(call.size() - 5);
        if (tail.substr(0, 2) != "\"U" || tail[2] < '1' || tail[2] > '6') continue;
        rows.push_back(fw::AtoiC(std::string_view(call).substr(call.find(',') + 1)));
    }
    EXPECT_EQ(rows, (std::vector<int>{y, y + lh, y + 2 * lh, y, y + lh, y + 2 * lh}));
    view.OnEndPrinting(&dc, &info);
    EXPECT_FALSE(view.m_bMonochrome);
}

} // namespace
