#pragma once
// Icons by id in the resource chain: a module registers a function that makes the icon (our own
// drawings); a look-up searches the chain like every other resource.
//
//     fw::AddIconDrawing(module, 101, [](QPainter& p, const QRect& r) { ... });
//     QIcon icon = fw::LoadIconResource(101);

#include "framework/core/Resources.h"

#include <QIcon>
#include <functional>

class QPainter;
class QRect;

namespace fw {

// One icon entry of a module's table.
struct IconResource {
    std::function<QIcon()> make;
};

// Draws the icon into the square given (transparent background); called once per size.
using IconDrawing = std::function<void(QPainter& painter, const QRect& square)>;

void AddIcon(ResourceModule& module, unsigned id, std::function<QIcon()> make);
// An icon drawn at the size asked for (16, 24, 32 and 48 pixels are offered), when it is first
// shown at that size.
void AddIconDrawing(ResourceModule& module, unsigned id, IconDrawing draw);
// The icon of that id along the chain; a null QIcon when no module has it.
QIcon LoadIconResource(unsigned id);

} // namespace fw
