#pragma once
// The drawings of the main toolbar's buttons, by command id, and the images made of them when the
// program is built (ToolbarIconImages.cpp, written by the toolbar bake tool).

#include "framework/core/Resources.h"
#include "framework/gui/IconResources.h"

#include <span>
#include <vector>

struct ToolbarDrawing {
    unsigned id = 0;
    fw::IconDrawing draw;
    // Writes text: its pixels depend on the fonts at hand, so it is drawn where it is shown.
    bool text = false;
};

// The sides the toolbar's images are made at: the toolbar's own and the classic button's.
inline constexpr int kToolbarImageSides[] = {16, 24};

struct ToolbarImage {
    unsigned id = 0;
    fw::IconImage image;
};

std::vector<ToolbarDrawing> ToolbarDrawings();
std::span<const ToolbarImage> ToolbarImages();

// Each drawing as the icon of its command, with its images made ahead.
void AddToolbarIcons(fw::ResourceModule& module);
