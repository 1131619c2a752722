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

} // namespace
