#pragma once
// The main program's menus (101 with no document window open, 103 of the object windows, 104 of
// the report windows, 105 of the common graph's window), accelerator table 101 and toolbar 101.

#include "framework/core/Resources.h"
#include "framework/core/WinTypes.h"

#include <span>

void AddProgramMenus(fw::ResourceModule& module);

// The toolbar's buttons in order, 0 for a gap.
std::span<const UINT> MainToolBarButtons();
