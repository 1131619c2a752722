#pragma once
// Icons by id in the resource chain: a module registers a function that makes the icon (our own
// drawings); a look-up searches the chain like every other resource.
//
//     fw::AddIconDrawing(module, 101, [](QPainter& p, const QRect& r) { ... });
//     QIcon icon = fw::LoadIconResource(101);

#include "framework/core/Resources.h"

#include <QIcon>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class QPainter;
class QRect;

namespace fw {

// One icon entry of a module's table.
struct IconResource {
    std::function<QIcon()> make;
};

// Draws the icon into the square given (transparent background); called once per size.
using IconDrawing = std::function<void(QPainter& painter, const QRect& square)>;

// A drawing's image made ahead of time at one size: side x side premultiplied ARGB words, row by
// row, as DrawIconPixels gives them.
struct IconImage {
    int side = 0;
    const std::uint32_t* pixels = nullptr;
};

void AddIcon(ResourceModule& module, unsigned id, std::function<QIcon()> make);
// An icon drawn at the size asked for (16, 24, 32 and 48 pixels are offered), when it is first
// shown at that size. At the sides of `made` its images are shown instead of drawing again.
void AddIconDrawing(ResourceModule& module, unsigned id, IconDrawing draw,
                    std::span<const IconImage> made = {});
// The drawing's pixels at that side as the icon shows them: premultiplied ARGB words, row by row.
std::vector<std::uint32_t> DrawIconPixels(const IconDrawing& draw, int side);
// The icon of that id along the chain; a null QIcon when no module has it.
QIcon LoadIconResource(unsigned id);

} // namespace fw
