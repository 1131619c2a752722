// The presentation view in an MDI child of a main window on the screen: a week's time graph, a
// telegram and an event signal painted with the cursor shown and saved as PNG images under the
// build folder (screenshots/), and a cursor move that repaints only its columns and the texts.

#include "kernel/view/tests/PhPresViewWindowSupport.h"

#include "framework/gui/FrameWnd.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/ScrollBar.h"
#include "framework/gui/StdIds.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

using phtest::TestPresView;

// The window at 1280 x 800, once its view has painted at that size.
class ShownView : public phtest::PresViewWindow {
public:
    explicit ShownView(CPhPresentation* pres) : PresViewWindow(pres, 1280, 800) {
        view_ = PresViewWindow::View();
        EXPECT_TRUE(phtest::WaitFor([&] {
            QWidget* w = view_ ? view_->GetClientWidget() : nullptr;
            return w && w->isVisible() && w->width() > 600 && w->height() > 400 &&
                   view_->GetLayout().plot.right > view_->GetLayout().plot.left &&
                   view_->GetGraphRenderCount() > 0;
        }));
    }

    TestPresView& View() { return *view_; }
    QImage ViewImage() {
        return view_->GetClientWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The view as the screen holds it now (no new paint).
    QImage ScreenImage() {
        QWidget* w = view_->GetClientWidget();
        const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
        const QImage window = w->screen()->grabWindow(w->window()->winId()).toImage();
        return window.copy(QRect(at, w->size())).convertToFormat(QImage::Format_RGB32);
    }
    // The main window with its MDI child, saved under the build folder.
    QString Save(const char* name) {
        const QString dir = QStringLiteral(KEX_TEST_BINARY_DIR) + "/screenshots";
        QDir().mkpath(dir);
        const QString path = dir + "/" + name;
        EXPECT_TRUE(Main()->m_hWnd->grab().save(path, "PNG")) << path.toStdString();
        return path;
    }

private:
    TestPresView* view_ = nullptr;
};

QRgb Rgb(COLORREF c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// How many pixels of the plot show one of the colours.
int CountColour(const QImage& image, const RECT& plot, QRgb colour) {
    int n = 0;
    for (int y = plot.top; y < plot.bottom; ++y)
        for (int x = plot.left; x < plot.right; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    return n;
}

class PhPresViewScreenshot : public ::testing::Test {
protected:
    void SetUp() override { phtest::ResetPhLook(); }
};

TEST_F(PhPresViewScreenshot, WeekOfVoltagesAndCurrentsWithTheCursor) {
    auto graph = phtest::MakeWeekTimeGraph();
    ShownView shown(graph.get());
    TestPresView& view = shown.View();
    view.ShowCursor(0);
    view.MoveCursor(0, PHCURPOS{3 * 1440 + 600, 0.0f});
    const QImage image = shown.ViewImage();
    shown.Save("presview_timegraph.png");

    const RECT plot = view.GetLayout().plot;
    // Every curve is on the screen in its colour, and the cursor column is inverted.
    for (int k = 0; k < graph->GetValueCount(); ++k)
        EXPECT_GT(CountColour(image, plot, Rgb(graph->GetValue(k)->m_crColor)), 50) << k;
    const int x = view.CursorToScreen(view.GetCursor(0));
    // On the background the inverted line shows the cursor colour.
    const QRgb inv = Rgb(GetPhColor(PH_COLOR_CURSOR));
    int cursorPixels = 0;
    for (int y = plot.top; y < plot.bottom; ++y)
        if ((image.pixel(x, y) & 0xFFFFFF) == (inv & 0xFFFFFF)) ++cursorPixels;
    EXPECT_GT(cursorPixels, (plot.bottom - plot.top) / 3);
    EXPECT_EQ(view.GetGraphRenderCount(), 1);
}

TEST_F(PhPresViewScreenshot, CursorMoveRepaintsItsColumnsAndTextsOnly) {
    auto graph = phtest::MakeWeekTimeGraph();
    ShownView shown(graph.get());
    TestPresView& view = shown.View();
    view.ShowCursor(0);
    view.MoveCursor(0, PHCURPOS{5000, 0.0f});
    const QImage before = shown.ScreenImage();
    const long curves = view.GetCurvePaintCount();
    const int oldX = view.CursorToScreen(view.GetCursor(0));

    // What the move repaints at once is on the screen: the same as a whole new paint.
    view.MoveCursor(0, PHCURPOS{5200, 0.0f});
    EXPECT_EQ(view.GetCurvePaintCount(), curves) << "the move painted a curve";
    const QImage after = shown.ScreenImage();
    EXPECT_EQ(after, shown.ViewImage());
    EXPECT_EQ(view.GetCurvePaintCount(), curves) << "a whole repaint painted a curve";
    EXPECT_EQ(view.GetGraphRenderCount(), 1);
    const int newX = view.CursorToScreen(view.GetCursor(0));
    ASSERT_NE(oldX, newX);

    // Above the information strip only the two cursor columns changed; the old one is clear.
    const ph::PresViewLayout& L = view.GetLayout();
    for (int y = 0; y < L.graphArea.bottom; ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                ASSERT_TRUE(x == oldX || x == newX) << x << "," << y;
            }
        }
    }
    const QRgb cursor = Rgb(GetPhColor(PH_COLOR_CURSOR)) & 0xFFFFFF;
    int cursorOld = 0;
    int cursorNew = 0;
    for (int y = L.plot.top; y < L.plot.bottom; ++y) {
        cursorOld += (after.pixel(oldX, y) & 0xFFFFFF) == cursor;
        cursorNew += (after.pixel(newX, y) & 0xFFFFFF) == cursor;
    }
    EXPECT_GT(cursorNew, (L.plot.bottom - L.plot.top) / 3);
    EXPECT_LT(cursorOld, (L.plot.bottom - L.plot.top) / 10);
}

TEST_F(PhPresViewScreenshot, TelegramAndEventSignalWithTheCursor) {
    {
        auto telegram = phtest::MakeTelegram();
        ShownView shown(telegram.get());
        shown.View().ShowCursor(0);
        shown.View().MoveCursor(0, PHCURPOS{700, 0.0f});
        shown.Save("presview_telegram.png");
        EXPECT_GT(CountColour(shown.ViewImage(), shown.View().GetLayout().plot,
                              Rgb(GetPhColor(PH_COLOR_VALUE))),
                  50);
    }
    {
        auto event = phtest::MakeEventSignal();
        ShownView shown(event.get());
        shown.View().m_nGridScale = 0;
        shown.View().InvalidateGraph();
        shown.View().ShowCursor(0);
        shown.View().MoveCursor(0, PHCURPOS{230, 0.0f});
        shown.Save("presview_eventsignal.png");
        const ph::PresViewLayout& L = shown.View().GetLayout();
        EXPECT_EQ(L.stripCount, 5);
        EXPECT_GT(CountColour(shown.ViewImage(), L.plot, Rgb(GetPhColor(PH_COLOR_VALUE))), 50);
    }
}

TEST_F(PhPresViewScreenshot, ZoomedViewShowsItsZoomBarBesideTheCursorTexts) {
    auto graph = phtest::MakeWeekTimeGraph();
    graph->m_dwFirst = 1440;
    graph->m_dwLast = 2880;
    graph->m_dwZoomMode = PH_ZOOM_INTERVAL;
    ShownView shown(graph.get());
    TestPresView& view = shown.View();
    auto* bar = dynamic_cast<CScrollBar*>(view.ZoomBar());
    ASSERT_NE(bar, nullptr);
    const ph::PresViewLayout& L = view.GetLayout();
    RECT r{};
    bar->GetWindowRect(&r);
    view.ScreenToClient(&r);
    EXPECT_EQ(r.left, L.zoomBar.left);
    EXPECT_EQ(r.top, L.zoomBar.top);
    EXPECT_EQ(r.right, L.zoomBar.right);
    EXPECT_EQ(L.infoStrip.right, L.zoomBar.left);
    SCROLLINFO info;
    ASSERT_TRUE(bar->GetScrollInfo(&info));
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 7 * 1440 - 2);
    EXPECT_EQ(info.nPage, 1440u);
    EXPECT_EQ(info.nPos, 1440);
    shown.Save("presview_zoomed.png");
}

} // namespace

// The graph's cached image takes the format of the image it is copied to, so that the copy is a
// plain one; in every 32-bit format the view shows the same pixels, cursor and texts included.
TEST_F(PhPresViewScreenshot, TheCacheInTheTargetsFormatGivesTheSamePixels) {
    auto graph = phtest::MakeWeekTimeGraph();
    ShownView shown(graph.get());
    TestPresView& view = shown.View();
    view.ShowCursor(0);
    view.MoveCursor(0, PHCURPOS{4321, 0.0f});
    QWidget* widget = view.GetClientWidget();
    auto render = [&](QImage::Format format) {
        QImage image(widget->size(), format);
        image.fill(Qt::black);
        widget->render(&image);
        return image.convertToFormat(QImage::Format_RGB32);
    };
    const QImage rgb32 = render(QImage::Format_RGB32);
    const long renders = view.GetGraphRenderCount();
    for (const QImage::Format format :
         {QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32, QImage::Format_RGB32}) {
        EXPECT_EQ(render(format), rgb32) << format;
    }
    // Each other format renders the graph once more; back in the first, once again.
    EXPECT_EQ(view.GetGraphRenderCount(), renders + 3);
    EXPECT_EQ(rgb32, shown.ViewImage());
}
