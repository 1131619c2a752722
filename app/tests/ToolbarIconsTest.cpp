// The toolbar's icons: the images made when the program is built against their drawings.

#include "app/ToolbarIcons.h"
#include "app/ProgramMenus.h"
#include "framework/gui/IconResources.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace {

std::vector<std::uint32_t> ShownPixels(const QIcon& icon, int side) {
    const QImage image =
        icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        pixels.insert(pixels.end(), line, line + image.width());
    }
    return pixels;
}

TEST(ToolbarIcons, EveryButtonShowsExactlyItsDrawingWhetherMadeAheadOrDrawn) {
    const std::vector<ToolbarDrawing> drawings = ToolbarDrawings();
    std::set<unsigned> drawn;
    for (const ToolbarDrawing& drawing : drawings) drawn.insert(drawing.id);
    for (UINT id : MainToolBarButtons()) {
        if (id == 0) continue;
        EXPECT_TRUE(drawn.count(id)) << id;
    }

    // Each drawing without text has its image at each of the sides, and no other.
    for (const ToolbarDrawing& drawing : drawings) {
        std::vector<int> sides;
        for (const ToolbarImage& image : ToolbarImages()) {
            if (image.id != drawing.id) continue;
            sides.push_back(image.image.side);
            EXPECT_NE(image.image.pixels, nullptr) << drawing.id;
        }
        std::sort(sides.begin(), sides.end());
        const std::vector<int> all(std::begin(kToolbarImageSides), std::end(kToolbarImageSides));
        EXPECT_EQ(sides, drawing.text ? std::vector<int>{} : all) << drawing.id;
    }

    // The icons show the drawings' own pixels at the made sides and at a side drawn when shown.
    fw::ResourceModule& module = fw::RegisterResourceModule("TestToolbarIcons");
    AddToolbarIcons(module);
    for (const ToolbarDrawing& drawing : drawings) {
        const QIcon icon = fw::LoadIconResource(drawing.id);
        for (int side : {16, 24, 32}) {
            const std::vector<std::uint32_t> want = fw::DrawIconPixels(drawing.draw, side);
            EXPECT_TRUE(ShownPixels(icon, side) == want) << drawing.id << " at " << side;
            EXPECT_TRUE(std::any_of(want.begin(), want.end(),
                                    [](std::uint32_t pixel) { return pixel != 0; }))
                << drawing.id << " at " << side;
        }
    }
    fw::UnregisterResourceModule("TestToolbarIcons");
}

} // namespace
