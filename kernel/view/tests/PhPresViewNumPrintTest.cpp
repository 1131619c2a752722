// The numerical print of a presentation view whose text window is open: the print preview's
// single page printed to a PDF with the column titles and the first rows.

#include "kernel/view/tests/PhPresViewTestSupport.h"

#include "framework/core/Numbers.h"
#include "framework/core/Resources.h"
#include "framework/gui/FrameWnd.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/Print.h"
#include "framework/gui/StdIds.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/look/PhPrintHeader.h"
#include "kernel/export/PhReportDoc.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using phtest::TestPresView;

bool WaitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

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
    auto* main = new CMDIFrameWnd;
    ASSERT_TRUE(main->LoadFrame(0));
    main->MoveWindow(0, 0, 1024, 700);
    main->ShowWindow(SW_SHOW);
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(TestPresView);
    TestPresView::NextPresentation() = graph.get();
    auto* child = new CMDIChildWnd;
    ASSERT_TRUE(child->LoadFrame(0, WS_OVERLAPPEDWINDOW, main, &context));
    TestPresView::NextPresentation() = nullptr;
    child->ShowWindow(SW_SHOW);
    auto* view = dynamic_cast<TestPresView*>(child->GetDlgItem(AFX_IDW_PANE_FIRST));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([&] { return view->GetLayout().plot.right > 0; }));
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
    info.m_bPreview = TRUE;
    ASSERT_TRUE(view->OnPreparePrinting(&info));
    EXPECT_EQ(info.GetMaxPage(), 1u);
    info.m_bPreview = FALSE;
    fw::PrintStepsOf<CPhPresView> steps(*view);
    ASSERT_EQ(fw::PrintPages(steps, info, printer, "table"), fw::PrintResult::Printed);

    const std::string pages = RunTool("pdfinfo", {QString::fromStdString(pdf)});
    EXPECT_NE(pages.find("Pages:           1"), std::string::npos) << pages;
    const std::string text = RunTool("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
    EXPECT_NE(text.find("U1"), std::string::npos) << text;
    EXPECT_NE(text.find("I3"), std::string::npos) << text;

    main->DestroyWindow();
    fw::FlushDestroyedWindows();
    fw::UnregisterResourceModule(kModule);
}

} // namespace
