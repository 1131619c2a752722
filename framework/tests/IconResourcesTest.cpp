/*
 * Checks icons that are registered as drawing functions in named resource modules: how an id is
 * looked up, when a drawing runs and which pixels come out. Each test registers modules of its
 * own, adds drawings, loads icons by id and reads their pixels, then ends its modules by name so
 * that its ids do not stay behind for other tests. Run counters and half-filled squares let a test
 * tell a new drawing from a kept or ready-made image.
 */
#include "framework/gui/IconResources.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Both modules hold id 900137, in red and in blue, so the colour tells which one answered. Only
// the second holds 900138, so finding it shows that the search goes on past a module without the
// id.
TEST(IconResources, DrawnIconsAreFoundAlongTheChainUntilTheirModuleEnds) {
    fw::ResourceModule& kernel = fw::RegisterResourceModule("TestIconKernel");
    fw::ResourceModule& plugin = fw::RegisterResourceModule("TestIconPlugin");
    fw::AddIconDrawing(kernel, 900137, [](QPainter& p, const QRect& r) { p.fillRect(r, Qt::red); });
    fw::AddIconDrawing(plugin, 900137,
                       [](QPainter& p, const QRect& r) { p.fillRect(r, Qt::blue); });
    // At side 16 the right edge moves in by 8, which leaves columns 0 to 7 green; the test reads
    // column 2 inside and column 13 outside.
    fw::AddIconDrawing(plugin, 900138, [](QPainter& p, const QRect& r) {
        p.fillRect(r.adjusted(0, 0, -r.width() / 2, 0), Qt::green); // left half only
    });

    // The earlier module wins; the drawing fills the square of each size.
    const QIcon device = fw::LoadIconResource(900137);
    ASSERT_FALSE(device.isNull());
    for (int size : {16, 32}) {
        const QImage image = device.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        // The last pixel of the square is read, so a drawing made for a smaller size would not
        // pass.
        EXPECT_EQ(image.pixelColor(size - 1, size - 1), QColor(Qt::red));
    }
    // The background stays transparent where nothing is drawn.
    const QImage half = fw::LoadIconResource(900138).pixmap(16, 16).toImage();
    EXPECT_EQ(half.pixelColor(2, 8), QColor(Qt::green));
    EXPECT_EQ(half.pixelColor(13, 8).alpha(), 0);

    // An id that no module holds gives a null icon.
    EXPECT_TRUE(fw::LoadIconResource(900139).isNull());
    fw::UnregisterResourceModule("TestIconKernel");
    // The icon is loaded anew, since the lookup is what has changed: with the first module gone
    // the blue drawing is found.
    EXPECT_EQ(fw::LoadIconResource(900137).pixmap(16, 16).toImage().pixelColor(8, 8),
              QColor(Qt::blue));
    fw::UnregisterResourceModule("TestIconPlugin");
    EXPECT_TRUE(fw::LoadIconResource(900137).isNull());
}

TEST(IconResources, ADrawingRunsOncePerSizeAndOnlyWhenThatSizeIsShown) {
    fw::ResourceModule& module = fw::RegisterResourceModule("TestIconLazy");
    int drawn = 0;
    // The drawing keeps a reference to the local counter, so the module must end before the test
    // returns.
    fw::AddIconDrawing(module, 900140, [&drawn](QPainter& p, const QRect& r) {
        ++drawn;
        p.fillRect(r, Qt::red);
    });
    const QIcon icon = fw::LoadIconResource(900140);
    EXPECT_EQ(drawn, 0);
    // Listing the sizes must not draw either; the count of 1 below covers this call too.
    EXPECT_EQ(icon.availableSizes().size(), 4);
    EXPECT_EQ(icon.pixmap(16, 16).size(), QSize(16, 16));
    EXPECT_EQ(icon.pixmap(16, 16).size(), QSize(16, 16));
    // Two requests for side 16 cost one run, as the second gets the kept image.
    EXPECT_EQ(drawn, 1);
    // The disabled look comes from the same drawing.
    const QImage disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    EXPECT_EQ(disabled.size(), QSize(16, 16));
    EXPECT_NE(disabled.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(icon.pixmap(48, 48).toImage().pixelColor(40, 40), QColor(Qt::red));
    // One run for side 16 and one for side 48.
    EXPECT_EQ(drawn, 2);
    fw::UnregisterResourceModule("TestIconLazy");
}

TEST(IconResources, AnImageMadeAheadIsShownAtItsSideAndOtherSidesAreDrawn) {
    // Left half red, the rest transparent: a drawing whose made image the test can tell apart.
    int drawn = 0;
    const fw::IconDrawing draw = [&drawn](QPainter& p, const QRect& r) {
        ++drawn;
        p.fillRect(r.adjusted(0, 0, -r.width() / 2, 0), Qt::red);
    };
    const std::vector<std::uint32_t> pixels = fw::DrawIconPixels(draw, 24);
    // The fixed indexes below, up to 12 * 24 + 20 = 308, are valid only if this holds, hence
    // ASSERT.
    ASSERT_EQ(pixels.size(), 24u * 24u);
    // A word holds alpha, red, green and blue from the high byte down. Columns 0 to 11 are red, so
    // index 23, the end of the first row, is transparent.
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[23], 0u);
    // The made image differs from the drawing in one pixel, so its use shows.
    std::vector<std::uint32_t> made = pixels;
    made[12 * 24 + 20] = 0xFF0000FFu;
    // The entry gets the address of made's own pixels, so the vector must not be resized while the
    // entry is in use.
    const fw::IconImage images[] = {{24, made.data()}};

    fw::ResourceModule& module = fw::RegisterResourceModule("TestIconMade");
    // DrawIconPixels has already run the drawing; from here on the counter shows only runs caused
    // by the icon.
    drawn = 0;
    fw::AddIconDrawing(module, 900141, draw, images);
    const QIcon icon = fw::LoadIconResource(900141);
    const QImage at24 = icon.pixmap(24, 24).toImage();
    EXPECT_EQ(drawn, 0);
    ASSERT_EQ(at24.size(), QSize(24, 24));
    EXPECT_TRUE(at24.hasAlphaChannel());
    EXPECT_EQ(at24.pixelColor(2, 2), QColor(Qt::red));
    // pixelColor takes x before y, so this is the word changed at row 12, column 20.
    EXPECT_EQ(at24.pixelColor(20, 12), QColor(Qt::blue));
    EXPECT_EQ(at24.pixelColor(20, 2).alpha(), 0);
    // The disabled look is made of the same image, not of a new drawing.
    const QImage disabled = icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage();
    // A new drawing would leave (20, 12) transparent and differ here as well; the count below
    // rules it out.
    EXPECT_NE(disabled.pixelColor(20, 12), disabled.pixelColor(2, 2));
    EXPECT_EQ(drawn, 0);
    // A side without an image is drawn, as before.
    const QImage at16 = icon.pixmap(16, 16).toImage();
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(at16.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(at16.pixelColor(12, 8).alpha(), 0);
    fw::UnregisterResourceModule("TestIconMade");
}

TEST(IconResources, DrawnPixelsAreThePixelsTheIconShows) {
    fw::ResourceModule& module = fw::RegisterResourceModule("TestIconPixels");
    // Antialiased edges give partly covered pixels, whose premultiplied words must match too.
    const fw::IconDrawing draw = [](QPainter& p, const QRect& r) {
        p.setPen(QPen(Qt::darkGreen, 1.3));
        p.setBrush(QColor(0x80, 0x40, 0xC0, 0xA0));
        p.drawEllipse(QRectF(r).adjusted(1.5, 2.5, -2, -1));
    };
    fw::AddIconDrawing(module, 900142, draw);
    for (int side : {16, 24}) {
        // The pixmap is brought to premultiplied 32-bit words, the form DrawIconPixels returns, so
        // that whole words can be compared.
        const QImage shown = fw::LoadIconResource(900142)
                                 .pixmap(side, side)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const std::vector<std::uint32_t> pixels = fw::DrawIconPixels(draw, side);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(side * side));
        int partial = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const auto word = reinterpret_cast<const std::uint32_t*>(shown.constScanLine(y))[x];
                ASSERT_EQ(pixels[static_cast<std::size_t>(y * side + x)], word) << side << x << y;
                // Only partly transparent pixels have premultiplied words that differ from plain
                // ones. Counting them makes sure that the comparison has met some.
                if (qAlpha(word) != 0 && qAlpha(word) != 255) ++partial;
            }
        EXPECT_GT(partial, 0) << side;
    }
    fw::UnregisterResourceModule("TestIconPixels");
}

} // namespace
