#include "framework/gui/IconResources.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

TEST(IconResources, DrawnIconsAreFoundAlongTheChainUntilTheirModuleEnds) {
    fw::ResourceModule& kernel = fw::RegisterResourceModule("TestIconKernel");
    fw::ResourceModule& plugin = fw::RegisterResourceModule("TestIconPlugin");
    fw::AddIconDrawing(kernel, 900137, [](QPainter& p, const QRect& r) { p.fillRect(r, Qt::red); });
    fw::AddIconDrawing(plugin, 900137,
                       [](QPainter& p, const QRect& r) { p.fillRect(r, Qt::blue); });
    fw::AddIconDrawing(plugin, 900138, [](QPainter& p, const QRect& r) {
        p.fillRect(r.adjusted(0, 0, -r.width() / 2, 0), Qt::green); // left half only
    });

    // The earlier module wins; the drawing fills the square of each size.
    const QIcon device = fw::LoadIconResource(900137);
    ASSERT_FALSE(device.isNull());
    for (int size : {16, 32}) {
        const QImage image = device.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(image.pixelColor(size - 1, size - 1), QColor(Qt::red));
    }
    // The background stays transparent where nothing is drawn.
    const QImage half = fw::LoadIconResource(900138).pixmap(16, 16).toImage();
    EXPECT_EQ(half.pixelColor(2, 8), QColor(Qt::green));
    EXPECT_EQ(half.pixelColor(13, 8).alpha(), 0);

    EXPECT_TRUE(fw::LoadIconResource(900139).isNull());
    fw::UnregisterResourceModule("TestIconKernel");
    EXPECT_EQ(fw::LoadIconResource(900137).pixmap(16, 16).toImage().pixelColor(8, 8),
              QColor(Qt::blue));
    fw::UnregisterResourceModule("TestIconPlugin");
    EXPECT_TRUE(fw::LoadIconResource(900137).isNull());
}

TEST(IconResources, ADrawingRunsOncePerSizeAndOnlyWhenThatSizeIsShown) {
    fw::ResourceModule& module = fw::RegisterResourceModule("TestIconLazy");
    int drawn = 0;
    fw::AddIconDrawing(module, 900140, [&drawn](QPainter& p, const QRect& r) {
        ++drawn;
        p.fillRect(r, Qt::red);
    });
    const QIcon icon = fw::LoadIconResource(900140);
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(icon.availableSizes().size(), 4);
    EXPECT_EQ(icon.pixmap(16, 16).size(), QSize(16, 16));
    EXPECT_EQ(icon.pixmap(16, 16).size(), QSize(16, 16));
    EXPECT_EQ(drawn, 1);
    // The disabled look comes from the same drawing.
    const QImage disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    EXPECT_EQ(disabled.size(), QSize(16, 16));
    EXPECT_NE(disabled.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(icon.pixmap(48, 48).toImage().pixelColor(40, 40), QColor(Qt::red));
    EXPECT_EQ(drawn, 2);
    fw::UnregisterResourceModule("TestIconLazy");
}

} // namespace
