// Builds the main window as the program does (MDI frame with menu, toolbar and status bar from
// resource tables), opens a test view in an MDI child, lets it paint on a real display and saves
// a screenshot of the main window to the PNG file named on the command line.
// Exit code 0 when the PNG was written and shows the view's painting.

#include "framework/core/DC.h"
#include "framework/core/Resources.h"
#include "framework/gui/DocTemplate.h"
#include "framework/gui/IconResources.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/MenuResources.h"
#include "framework/gui/StatusBar.h"
#include "framework/gui/ToolBar.h"
#include "framework/gui/View.h"
#include "framework/gui/WinApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cstdio>

// Allocations that the display's libraries keep until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libQt6Widgets\n"
           "leak:libQt6XcbQpa\nleak:libdbus\nleak:libX11\nleak:libxcb\nleak:libglib\n";
}

namespace {

constexpr UINT IDR_MAINFRAME = 101;
constexpr UINT IDR_SHOTDOC = 102;
constexpr COLORREF kMarkColour = RGB(200, 40, 40);

class CShotDoc : public CDocument {
    DECLARE_DYNCREATE(CShotDoc)
};
IMPLEMENT_DYNCREATE(CShotDoc, CDocument)

// Paints a frame, a red mark and a text; records that it painted on the screen.
class CShotView : public CView {
    DECLARE_DYNCREATE(CShotView)
public:
    static int s_paints;
    void OnDraw(CDC* pDC) override {
        CRect client;
        GetClientRect(&client);
        pDC->FillSolidRect(&client, RGB(255, 255, 255));
        CRect mark(20, 20, 120, 80);
        pDC->FillSolidRect(&mark, kMarkColour);
        pDC->TextOut(20, 100, "Test view");
        ++s_paints;
    }
};
IMPLEMENT_DYNCREATE(CShotView, CView)
int CShotView::s_paints = 0;

class CShotMainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CShotMainFrame)
public:
    int OnCreate(LPCREATESTRUCT lpcs) override {
        if (CMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
        if (!m_wndToolBar.Create(this) || !m_wndToolBar.LoadToolBar(IDR_MAINFRAME)) return -1;
        if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 3)) return -1;
        m_wndStatusBar.SetPaneText(0, "Ready");
        return 0;
    }
    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
};
IMPLEMENT_DYNCREATE(CShotMainFrame, CMDIFrameWnd)

void RegisterResources() {
    auto& m = fw::RegisterResourceModule("MainWindowShot", fw::ModuleRole::Program);
    m.AddStrings({{IDR_MAINFRAME, "Kexal32"},
                  {IDR_SHOTDOC, "\nRecord\nRecord"},
                  {ID_INDICATOR_CAPS, "CAP"},
                  {ID_INDICATOR_NUM, "NUM"},
                  {ID_FILE_NEW, "New object\nNew"},
                  {ID_FILE_OPEN, "Open object\nOpen"}});
    const auto file = fw::Popup("&Soubor", {fw::Item("&Nový\tCtrl+N", ID_FILE_NEW),
                                            fw::Item("&Otevřít...\tCtrl+O", ID_FILE_OPEN),
                                            fw::Separator(), fw::Item("&Konec", ID_APP_EXIT)});
    fw::AddMenu(m, IDR_MAINFRAME, {file});
    fw::AddMenu(m, IDR_SHOTDOC,
                {file, fw::Popup("&Okno", {fw::Item("&Kaskáda", ID_WINDOW_CASCADE)})});
    fw::AddToolBar(m, IDR_MAINFRAME, {ID_FILE_NEW, ID_FILE_OPEN});
    fw::AddIconDrawing(m, ID_FILE_NEW, [](QPainter& p, const QRect& r) {
        p.fillRect(r.adjusted(3, 2, -3, -2), Qt::white);
        p.drawRect(r.adjusted(3, 2, -4, -3));
    });
    fw::AddIconDrawing(m, ID_FILE_OPEN, [](QPainter& p, const QRect& r) {
        p.fillRect(r.adjusted(2, 5, -2, -3), QColor(230, 190, 80));
    });
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <screenshot.png>\n", argv[0]);
        return 2;
    }
    QApplication qapp(argc, argv);
    int result = 1;
    {
        CWinApp app("Kexal32");
        RegisterResources();
        app.AddDocTemplate(new CMultiDocTemplate(IDR_SHOTDOC, RUNTIME_CLASS(CShotDoc),
                                                 RUNTIME_CLASS(CMDIChildWnd),
                                                 RUNTIME_CLASS(CShotView)));
        auto* main = new CShotMainFrame;
        if (!main->LoadFrame(IDR_MAINFRAME)) return 1;
        app.m_pMainWnd = main;
        main->MoveWindow(0, 0, 800, 560);
        main->ShowWindow(SW_SHOW);
        app.OnFileNew();
        if (CMDIChildWnd* child = main->MDIGetActive()) child->MoveWindow(10, 10, 400, 260);

        // Wait (with a deadline) until the view has painted on the display.
        QElapsedTimer timer;
        timer.start();
        while (CShotView::s_paints == 0 && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

        const QImage shot = main->m_hWnd->grab().toImage();
        const bool saved = shot.save(QString::fromLocal8Bit(argv[1]), "PNG");
        // The red mark of the view must be in the picture.
        bool markSeen = false;
        const QColor mark(GetRValue(kMarkColour), GetGValue(kMarkColour), GetBValue(kMarkColour));
        for (int y = 0; y < shot.height() && !markSeen; y += 2)
            for (int x = 0; x < shot.width() && !markSeen; x += 2)
                markSeen = shot.pixelColor(x, y) == mark;
        std::printf("painted %d times, saved %s: %s, mark %s\n", CShotView::s_paints, argv[1],
                    saved ? "yes" : "no", markSeen ? "seen" : "missing");
        result = saved && markSeen && CShotView::s_paints > 0 ? 0 : 1;
        app.CloseAllDocuments(TRUE);
    }
    fw::FlushDestroyedWindows();
    fw::UnregisterResourceModule("MainWindowShot");
    return result;
}
