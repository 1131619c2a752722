// The presentation view's printing steps: graph prints paged by the zoom (a PDF counted with
// pdfinfo), the print commands, "Displayed only", cancelling, the preview's one page, the
// header lines through SetTab/PrintText (laid out as report lines) and the legend on a recording
// device, the cursor lines on paper (a PDF looked at through pdftoppm), and the span restored
// afterwards.

#include "kernel/view/tests/PhPresViewTestSupport.h"

#include "framework/core/Numbers.h"
#include "framework/core/RecordingDC.h"
#include "framework/core/Resources.h"
#include "framework/gui/CommonDialog.h"
#include "framework/gui/Print.h"
#include "framework/gui/PrintDialog.h"
#include "framework/gui/StdIds.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/export/PhReportLine.h"
#include "kernel/look/PhFonts.h"
#include "kernel/look/PhPrintHeader.h"
#include "kernel/view/PhReportView.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ph::PosSpan;

// A presentation whose header prints "A@B@C" at tab stops 10 and 20, then a blank line (or the
// lines it is given); it notes each page and the span printed on it.
class HeaderPres final : public CPhPresentation {
public:
    // Called by the view for each printed page, with pages counted from 0. It reads the
    // presentation's span at that moment, so the tests can see which part of the record the view
    // had set for the page.
    void PrintHeader(CDC*, int page) override {
        pages.push_back(page);
        spans.push_back(ph::PosSpan{m_dwFirst, m_dwLast});
        if (!lines.empty()) {
            for (const auto& [tab, text] : lines) {
                // A tab of -1 leaves the stops as they are, which lets the first line be printed
                // before any stop has been set.
                if (tab >= 0) SetTab(0, tab);
                PrintText(text, 0);
            }
            return;
        }
        SetTab(0, 10);
        SetTab(1, 20);
        // '@' moves on to the next tab stop, and the number is the column the line starts in. The
        // expected places are therefore columns 2, 10 and 20: the stops count from the page's left
        // edge and not from the start column.
        PrintText("A@B@C", 2);
        PrintText(nullptr, 0);
        PrintText("next", 0);
    }
    std::vector<int> pages;
    std::vector<ph::PosSpan> spans;
    std::vector<std::pair<int, const char*>> lines; // a tab stop 0 to set first (or -1), a text
};

// The print dialog as the user answers it.
class PrintView final : public CPhPresView {
public:
    // The presentation is put straight into the view, without a document or a window, so the
    // printing steps run on the print device alone.
    explicit PrintView(CPhPresentation* pres) { m_pPres = pres; }
    // Answers in place of the dialog. The choice comes in filled with what the view offers, is
    // noted in `offered`, and is then overwritten with the answer. On cancel it goes back
    // unchanged.
    int RunPrintDialog(CPrintInfo*, PrintChoice& choice) override {
        ++dialogs;
        offered = choice;
        if (!ok) return IDCANCEL;
        // A page of 0 keeps the offered one, so a test that sets no answer prints the whole range
        // offered.
        if (answerFirst) choice.first = answerFirst;
        if (answerLast) choice.last = answerLast;
        choice.displayedPage = answerDisplayed;
        choice.copies = answerCopies;
        return IDOK;
    }
    // The print header is there while a print is running. The tests ask for it afterwards to see
    // that it was released, also when the print was cancelled.
    bool HasHeader() const { return m_pPrintHeader != nullptr; }
    const RECT& Page() const { return m_rcPrintPage; }
    int LineHeight() const { return m_nPrnLineHeight; }
    int CharWidth() const { return m_nPrnCharWidth; }
    const RECT& Plot() const { return m_lay.plot; }

    bool ok = true;
    int answerFirst = 0, answerLast = 0, answerDisplayed = 0, answerCopies = 1;
    int dialogs = 0;
    PrintChoice offered;
};

// Makes the info's own printer write a PDF and marks it as chosen. The tests that use this set the
// file name before the print starts, so that each print lands in a file of its own.
void PdfPrinter(CPrintInfo& info, const std::string& path) {
    QPrinter& printer = info.GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setPageSize(QPageSize(QPageSize::A4));
    info.m_bHavePrinter = TRUE;
}

// Gives -1 when pdfinfo fails or prints no page line, a number that no expected count can equal.
int PdfPages(const std::string& path) {
    QProcess process;
    process.start("pdfinfo", {QString::fromStdString(path)});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return -1;
    const std::string out = process.readAllStandardOutput().toStdString();
    const size_t at = out.find("Pages:");
    // The 6 skips "Pages:"; the conversion passes over the blanks and stops after the digits, so
    // "Pages:          10" gives 10.
    return at == std::string::npos ? -1 : fw::AtoiC(std::string_view(out).substr(at + 6));
}

// The standard print dialog as a user answers it who prints to a PDF file.
class PdfPrintDialogs final : public fw::ICommonDialogs {
public:
    // Puts itself in as the framework's dialogs and keeps the ones it replaced; the destructor
    // puts those back. It must therefore live as long as the commands run, and nested objects must
    // end in reverse order.
    explicit PdfPrintDialogs(std::string path)
        : m_path(std::move(path)), m_previous(fw::SetCommonDialogs(this)) {}
    ~PdfPrintDialogs() override { fw::SetCommonDialogs(m_previous); }
    void NextFile(std::string path) { m_path = std::move(path); }

    // A dialog that should not appear marks the test as failed and returns an empty answer, so the
    // command still comes to its end instead of waiting for a user. The font and colour dialogs do
    // the same.
    fw::FileDialogAnswer RunFileDialog(const fw::FileDialogRequest&, CWnd*) override {
        ADD_FAILURE() << "no file dialog expected";
        return {};
    }
    fw::FontDialogAnswer RunFontDialog(const fw::FontDialogRequest&, CWnd*) override {
        ADD_FAILURE() << "no font dialog expected";
        return {};
    }
    fw::ColorDialogAnswer RunColorDialog(const fw::ColorDialogRequest&, CWnd*) override {
        ADD_FAILURE() << "no colour dialog expected";
        return {};
    }
    // Sets up the printer handed over in the request, which is the one the print then uses, and
    // answers OK. The counter tells a test how often the framework had to ask for a printer.
    fw::PrintDialogAnswer RunPrintDialog(const fw::PrintDialogRequest& request, CWnd*) override {
        ++asked;
        request.printer->setOutputFormat(QPrinter::PdfFormat);
        request.printer->setOutputFileName(QString::fromStdString(m_path));
        request.printer->setPageSize(QPageSize(QPageSize::A4));
        fw::PrintDialogAnswer answer;
        answer.result = IDOK;
        return answer;
    }
    int asked = 0;

private:
    std::string m_path;
    fw::ICommonDialogs* m_previous;
};

// The grey levels of page 1 of a PDF at `dpi` (pdftoppm); empty when it cannot be rendered.
struct GreyPage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    // Pixels are stored row by row from the top. There is no range check, so the caller compares
    // its column with the width first.
    int At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
// Renders the page into a file next to the PDF and reads that back. Each failure returns a page of
// width 0, which is what the caller checks.
GreyPage RenderPage(const std::string& pdf, int dpi) {
    const std::string stem = pdf + ".page";
    QProcess process;
    // -singlefile makes the tool write exactly <stem>.pgm without a page number in the name, so
    // the file can be opened without knowing how many digits it would have used.
    process.start("pdftoppm",
                  {"-gray", "-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile",
                   QString::fromStdString(pdf), QString::fromStdString(stem)});
    GreyPage page;
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return page;
    QFile file(QString::fromStdString(stem + ".pgm"));
    if (!file.open(QIODevice::ReadOnly)) return page;
    const QByteArray data = file.readAll();
    // "P5\n<width> <height>\n255\n" and the bytes.
    const QList<QByteArray> head = data.left(64).split('\n');
    if (head.size() < 3 || head[0] != "P5") return page;
    const QList<QByteArray> size = head[1].split(' ');
    page.width = size.value(0).toInt();
    page.height = size.value(1).toInt();
    // The pixels start after the three header lines and their three line ends. For an A4 page at
    // 150 dpi the header is "P5", "1240 1754" and "255", so the offset is 2 + 9 + 3 + 3 = 14 + 3 =
    // 17.
    const qsizetype offset = head[0].size() + head[1].size() + head[2].size() + 3;
    // Width and height are already filled in at this point, so a file that is too short must
    // return a new empty page; returning `page` would give a size without pixels behind it.
    if (data.size() - offset < qsizetype(page.width) * page.height) return GreyPage{};
    page.pixels.assign(data.begin() + offset, data.begin() + offset + page.width * page.height);
    return page;
}

class PhPresViewPrint : public ::testing::Test {
protected:
    static constexpr const char* kModule = "PresViewPrintTest";
    void SetUp() override {
        phtest::ResetPhLook();
        // The page number and header strings have to be registered before a test prints, because
        // the header is put together from them. TearDown takes the module away again under the
        // same name.
        auto& m = fw::RegisterResourceModule(kModule, fw::ModuleRole::Library);
        m.AddStrings({{IDS_PH_PAGE_NUMBER, "Page %d"}});
        m.AddStrings(PhPrintHeaderStrings());
        InitPhFonts();
        pres.AllocEmpty();
        phtest::AddScale(pres, "Voltage", "U", "V", 0.0f, 10.0f, 0x0000FF);
        // Six values are shown but three are on the panel. The legend on paper lists all six,
        // which is what the monochrome test counts.
        for (const char* name : {"U1", "U2", "U3", "U4", "U5", "U6"})
            phtest::AddValue(pres, name, 0, 1000, 0x0000FF, [](DWORD p) { return p % 10; });
        phtest::AddShownPanel(pres, "Voltages", {0, 1, 2});
        phtest::SetAxis(pres, 1000);
    }
    void TearDown() override { fw::UnregisterResourceModule(kModule); }

    // Zoom mode 1 on 100 of the 1000 positions, shown from 300.
    void ZoomTo100() {
        // A page takes the width of the displayed interval, so 1000 positions at 100 a page make
        // 10 pages. The span starts at 300 and not at 0, so that a print which forgets to put it
        // back is noticed.
        pres.m_dwFirst = 300;
        pres.m_dwLast = 400;
        pres.m_dwZoomMode = PH_ZOOM_INTERVAL;
    }

    HeaderPres pres;
    // Takes the address of `pres`, which is therefore declared before it and outlives it.
    PrintView view{&pres};
    fw::test::TempDir dir;
};

// Runs the whole chain through PrintDocument: preparation with the dialog, begin, one OnPrint a
// page, end. The view moves the presentation's span from page to page, so the state afterwards is
// checked as well as the pages.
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
    // On the way into the dialog this field says whether "Displayed only" can be chosen, which
    // makes sense when there is more than one page; on the way out it says whether it was chosen.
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
        // Copies are made by printing the logical page again, not by the printer, so two copies of
        // the displayed page give a PDF of 2 pages and the header call {0, 0}.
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
        // The dialog counts from 1, so 2 to 3 are the logical pages 1 and 2. Both copies of a page
        // come before the next page, and 2 pages in 2 copies give the 4 in the PDF. The zoom still
        // holds, as the print before it restored the span.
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
        // Cancelling ends the print in the preparation, before any page. What the preparation may
        // have set up must be gone by then too, hence the check for the header.
        view.ok = false;
        CPrintInfo info;
        PdfPrinter(info, dir.File("cancelled.pdf"));
        fw::PrintStepsOf<CPhPresView> steps(view);
        EXPECT_EQ(fw::PrintDocument(steps, info, "cancelled"), fw::PrintResult::Cancelled);
        EXPECT_FALSE(view.HasHeader());
    }
}

// Without zoom the whole axis is one page. There is nothing to choose between, so the dialog gets
// 1 as last page and "Displayed only" is not offered.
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

TEST_F(PhPresViewPrint, PreviewShowsTheDisplayedSpanOnOnePage) {
    ZoomTo100();
    CPrintInfo info;
    PdfPrinter(info, dir.File("preview.pdf"));
    info.m_bPreview = TRUE;
    // Both fields are filled with values the preparation has to replace; without them a
    // preparation that leaves them alone could pass unnoticed.
    info.m_nNumPreviewPages = 7;
    info.m_strPageDesc = "stale";
    ASSERT_TRUE(view.OnPreparePrinting(&info));
    EXPECT_EQ(view.dialogs, 0);
    EXPECT_EQ(info.GetMaxPage(), 1u);
    EXPECT_EQ(info.GetToPage(), 1u);
    EXPECT_EQ(info.m_nNumPreviewPages, 0u); // the application's choice (no application here)
    EXPECT_EQ(info.m_strPageDesc, kPrintPageDesc);

    fw::RecordingDC::Device device;
    device.printing = TRUE;
    device.size = CSize(2000, 2800);
    fw::RecordingDC dc(device);
    // From here the test takes the part of the print loop: begin, set the page, print, end. The
    // order matters, because OnBeginPrinting measures the page on this context and OnPrint relies
    // on it.
    view.OnBeginPrinting(&dc, &info);
    info.m_nCurPage = 1;
    view.OnPrint(&dc, &info);
    // Checked before OnEndPrinting: the single page shows the displayed interval 300 to 400 and
    // not the first interval of the record, although its logical number is 0.
    EXPECT_EQ((PosSpan{pres.m_dwFirst, pres.m_dwLast}), (PosSpan{300, 400}));
    EXPECT_EQ(pres.pages, std::vector<int>{0});
    view.OnEndPrinting(&dc, &info);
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
    // Two colours make the device black and white. The view takes this over in OnBeginPrinting and
    // must drop it in OnEndPrinting, or it would go on painting the screen without colours.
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
    // The header's own lines start two line heights below the top of the page.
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
        // A legend name ends a call with five characters, such as "U1" in its quotes followed by
        // the bracket. Comparing the tail accepts U1 to U6 as whole texts and passes over longer
        // texts that contain them.
        const std::string tail = call.substr(call.size() - 5);
        if (tail.substr(0, 2) != "\"U" || tail[2] < '1' || tail[2] > '6') continue;
        // The number after the first comma is the y of the text, which is all that is needed to
        // see the rows of the legend.
        rows.push_back(fw::AtoiC(std::string_view(call).substr(call.find(',') + 1)));
    }
    // The names go down the first column and then down the second, so the three heights come
    // twice. They begin at the height of the first header line, beside it and not below.
    EXPECT_EQ(rows, (std::vector<int>{y, y + lh, y + 2 * lh, y, y + lh, y + 2 * lh}));
    view.OnEndPrinting(&dc, &info);
    EXPECT_FALSE(view.m_bMonochrome);
}

TEST_F(PhPresViewPrint, PrintCommandsRunThePrintLoop) {
    // The direct command takes a default printer without asking, and the output would then go
    // there and not into the PDF. On such a machine the test is skipped.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a default printer would take the print";
    ZoomTo100();
    PdfPrintDialogs dialogs(dir.File("command.pdf"));
    EXPECT_TRUE(view.OnCmdMsg(ID_FILE_PRINT, CN_COMMAND, nullptr, nullptr));
    // Two different dialogs are counted: the framework's, which chooses the printer, and the
    // view's own, which chooses the pages. Each has to appear once for one print command.
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_EQ(view.dialogs, 1);
    EXPECT_EQ(PdfPages(dir.File("command.pdf")), 10);

    // The second print gets a new file, so the page count cannot come from the file the first
    // command left behind.
    dialogs.NextFile(dir.File("direct.pdf"));
    pres.pages.clear();
    EXPECT_TRUE(view.OnCmdMsg(ID_FILE_PRINT_DIRECT, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(PdfPages(dir.File("direct.pdf")), 10);
    EXPECT_EQ(pres.pages.size(), 10u);

    // The preview shows the displayed span once, until it is closed.
    pres.pages.clear();
    pres.spans.clear();
    std::deque<std::function<void()>> close;
    // The preview runs in a modal loop, and the command does not return until it is closed. This
    // step is run inside that loop and closes it; without it the test would stand still here.
    close.push_back([] { QApplication::activeModalWidget()->close(); });
    fw::test::RunModal(
        [&] { return INT_PTR(view.OnCmdMsg(ID_FILE_PRINT_PREVIEW, CN_COMMAND, nullptr, nullptr)); },
        std::move(close));
    ASSERT_FALSE(pres.spans.empty());
    // The preview may paint its page more than once, so the number of calls is left open. Instead
    // each painting must have had the displayed span, and each must have been logical page 0.
    for (const PosSpan& span : pres.spans) EXPECT_EQ(span, (PosSpan{300, 400}));
    EXPECT_EQ(std::count(pres.pages.begin(), pres.pages.end(), 0), int(pres.pages.size()));
    EXPECT_EQ((PosSpan{pres.m_dwFirst, pres.m_dwLast}), (PosSpan{300, 400}));
}

TEST_F(PhPresViewPrint, IntervalOfNoWidthPrintsTheDisplayedSpan) {
    // An interval with first equal to last has no width by which the record could be divided into
    // pages. The print then falls back to one page with the span as it is, 300 to 300, and
    // "Displayed only" is not offered.
    pres.m_dwFirst = pres.m_dwLast = 300;
    pres.m_dwZoomMode = PH_ZOOM_INTERVAL;
    const std::string pdf = dir.File("narrow.pdf");
    CPrintInfo info;
    PdfPrinter(info, pdf);
    fw::PrintStepsOf<CPhPresView> steps(view);
    ASSERT_EQ(fw::PrintDocument(steps, info, "narrow"), fw::PrintResult::Printed);
    EXPECT_EQ(view.offered.last, 1);
    EXPECT_EQ(view.offered.displayedPage, 0);
    EXPECT_EQ(pres.spans, (std::vector<PosSpan>{{300, 300}}));
}

TEST_F(PhPresViewPrint, CursorLinesOnPaperInTheCursorColour) {
    // A colour that occurs nowhere else in the test, so that finding it in a pen means the pen was
    // made from the cursor's scheme entry.
    GetPhColorSettings().scheme[PH_SCHEME_GRAPH][5] = 0x123456; // "Cursor"
    view.ShowCursor(0);
    view.ShowCursor(1);
    CPrintInfo info;
    PdfPrinter(info, dir.File("unused.pdf"));
    info.m_bPreview = TRUE;
    ASSERT_TRUE(view.OnPreparePrinting(&info));
    fw::RecordingDC::Device device;
    device.printing = TRUE;
    device.size = CSize(2000, 2800);
    fw::RecordingDC dc(device);
    view.OnBeginPrinting(&dc, &info);
    dc.ClearCalls();
    view.OnPrint(&dc, &info);
    const std::vector<std::string>& calls = dc.Calls();
    auto has = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    EXPECT_TRUE(has("SelectObject(pen 1,1,0x123456)")); // the cursor, dashed
    EXPECT_TRUE(has("SelectObject(pen 2,1,0x123456)")); // the memory cursor, dotted
    // On paper the line is drawn in the cursor colour itself. The pen shows 0x123456 without the
    // XOR with the background that is used on the screen, and the XOR mode must not be set either.
    EXPECT_FALSE(has(fw::FormatC("SetROP2(%d)", R2_XORPEN)));
    view.OnEndPrinting(&dc, &info);
}

TEST_F(PhPresViewPrint, CursorLineIsDarkInThePrintedPdf) {
    // The cursor at position 500 of the whole axis (one page), printed with and without it.
    view.ShowCursor(0);
    // Each press of the right arrow moves the cursor on by one position from 0, so 500 presses put
    // it in the middle of the axis, away from the frame of the plot.
    for (int i = 0; i < 500; ++i) view.OnKeyDown(VK_RIGHT, 1, 0);
    ASSERT_EQ(view.GetCursor(0).dwPos, 500u);
    constexpr int kDpi = 150;
    auto print = [&](const std::string& pdf) {
        CPrintInfo info;
        PdfPrinter(info, pdf);
        fw::PrintStepsOf<CPhPresView> steps(view);
        EXPECT_EQ(fw::PrintDocument(steps, info, "cursor"), fw::PrintResult::Printed);
        // The cursor's x on the page (the view keeps the printed layout without a window).
        QPrinter& printer = info.GetPrinter();
        // The view counts x from the printable area, while the rendered picture shows the whole
        // sheet, so the left margin has to be added before the conversion.
        const double offset = printer.pageRect(QPrinter::DevicePixel).left() -
                              printer.paperRect(QPrinter::DevicePixel).left();
        const int x = view.CursorToScreen(view.GetCursor(0));
        // Converts printer dots to pixels of the picture and rounds. At 1200 dots an inch, a
        // margin plus x of 4000 gives 4000 * 150 / 1200 = 500.
        return int((offset + x) * kDpi / printer.resolution() + 0.5);
    };
    const std::string with = dir.File("with.pdf"), without = dir.File("without.pdf");
    const int column = print(with);
    // ShowCursor switches: called for a cursor that is shown, it hides it. The second print then
    // differs from the first in this line alone.
    view.ShowCursor(0);
    ASSERT_FALSE(view.IsCursorShown(0));
    print(without);
    const GreyPage a = RenderPage(with, kDpi), b = RenderPage(without, kDpi);
    // A page that could not be rendered has width 0 and stops the test here, before the columns up
    // to column + 1 are read. The equal widths checked next make the same column valid in both
    // pictures.
    ASSERT_GT(a.width, column + 1) << "pdftoppm rendered nothing";
    ASSERT_EQ(a.width, b.width);
    // Dark pixels down the cursor's column (a pixel either side for rounding).
    auto dark = [&](const GreyPage& page) {
        // Takes the darkest of the three columns and not their sum, so a line that rounding has
        // put one pixel to the side counts the same as one in its place.
        int most = 0;
        for (int x = column - 1; x <= column + 1; ++x) {
            int n = 0;
            for (int y = 0; y < page.height; ++y) n += page.At(x, y) < 100;
            most = std::max(most, n);
        }
        return most;
    };
    EXPECT_GT(dark(a), 100) << "column " << column;
    // Text, frame and curves may also be dark in this column, so the print without the cursor is
    // not expected to be empty, but it must have less than a quarter of the dark pixels.
    EXPECT_LT(dark(b) * 4, dark(a)) << "column " << column;
}

TEST_F(PhPresViewPrint, HeaderLinesAreLaidOutAsReportLines) {
    // "A@B" without stops, and "A@BB@C" with one stop: the same places on paper (the view's
    // header lines) as in a report.
    pres.lines = {{-1, "A@B"}, {4, "A@BB@C"}};
    // Prepared as a preview, so that no dialog is asked for and the one page can be printed by
    // hand on the recording context.
    CPrintInfo info;
    PdfPrinter(info, dir.File("unused.pdf"));
    info.m_bPreview = TRUE;
    ASSERT_TRUE(view.OnPreparePrinting(&info));
    fw::RecordingDC::Device device;
    device.printing = TRUE;
    device.size = CSize(2000, 2800);
    fw::RecordingDC paper(device);
    view.OnBeginPrinting(&paper, &info);
    paper.ClearCalls();
    view.OnPrint(&paper, &info);
    const int lh = view.LineHeight(), c = view.CharWidth();
    const int y = view.Page().top + 2 * lh;
    const int left = view.Page().left;
    std::vector<std::string> onPaper;
    for (const std::string& call : paper.Calls()) {
        for (int row = 0; row < 2; ++row) {
            // A call belongs to one of the two header lines when its y is that of the line. The
            // comma before and the comma and quote after the number keep it from matching part of
            // a longer number.
            const std::string at = fw::FormatC(",%d,\"", y + row * lh);
            const size_t pos = call.find(at);
            if (call.rfind("TextOut(", 0) != 0 || pos == std::string::npos) continue;
            // The 8 skips "TextOut(", so the conversion reads x. Taking off the page's left edge
            // makes it comparable with the report, which has a different margin.
            const int x = fw::AtoiC(std::string_view(call).substr(8)) - left;
            if (x > 20 * c) continue; // the legend, at the right
            // Notes row, x and the rest of the call from the text on, such as 0:0:A@B") for the
            // first line. The report's calls are brought into the same form below, so one list of
            // expected entries serves both.
            onPaper.push_back(fw::FormatC("%d:%d:", row, x) + call.substr(pos + at.size()));
        }
    }
    view.OnEndPrinting(&paper, &info);

    CPhReportDoc doc;
    doc.PrintText("A@B", 0);
    // Set between the two lines as in the header above, since the first line has to be laid out
    // while there are no stops.
    doc.SetTab(0, 4);
    doc.PrintText("A@BB@C", 0);
    CPhReportView report;
    report.SetDocument(&doc);
    fw::RecordingDC::Device screen = device;
    screen.printing = FALSE;
    fw::RecordingDC dc(screen);
    report.OnDraw(&dc);
    // The report view lets go of the document, which belongs to this test, before either of them
    // is destroyed.
    report.SetDocument(nullptr);
    const int rc = report.GetCharSize().cx, rh = report.GetCharSize().cy;
    // The columns can be compared only when both sides use the same character width, so the test
    // stops here if they do not.
    ASSERT_EQ(rc, c);
    std::vector<std::string> onScreen;
    for (const std::string& call : dc.Calls()) {
        if (call.rfind("TextOut(", 0) != 0) continue;
        // The report starts its text one character width from the left, which is taken off here.
        // Dividing y by the line height below gives the row, 0 for the first.
        const int x = fw::AtoiC(std::string_view(call).substr(8)) - rc;
        const size_t comma = call.find(',');
        const int row = fw::AtoiC(std::string_view(call).substr(comma + 1)) / rh;
        onScreen.push_back(fw::FormatC("%d:%d:", row, x) + call.substr(call.find('"', comma) + 1));
    }
    // C one character width after the measured end of BB.
    const int cx = 4 * c + 2 * c + c;
    // Without a stop '@' stays in the text and the line is printed in one piece. With one stop at
    // 4, BB starts at 4 * c; no stop is left for C, so it follows BB, two characters wide, after a
    // gap of one: 4 + 2 + 1 = 7 character widths.
    const std::vector<std::string> expected{
        "0:0:A@B\")", "1:0:A\")", fw::FormatC("1:%d:BB\")", 4 * c), fw::FormatC("1:%d:C\")", cx)};
    EXPECT_EQ(onPaper, expected);
    EXPECT_EQ(onScreen, expected);
}

} // namespace
