#pragma once
// What the object view does with the entry list, as functions of the entries' depths and
// selection: where each entry hangs in the tree, and what a click selects.

#include <span>
#include <vector>

namespace kex {

// Deeper entries are shown at this depth.
inline constexpr int ZUVI_MAX_SHOWN_DEPTH = 63;

// The parent of each entry in the tree: the nearest earlier entry of a smaller depth (depths
// above 63 count as 63, below 0 as 0), or -1 for an entry at the root. A gap in the depths hangs
// an entry below the entry it follows, never below an older subtree.
std::vector<int> TreeParents(std::span<const int> depths);

// The selection after a click on entry `clicked` (previous: the entry selected in the tree
// before it, -1 for none):
//   Ctrl   the clicked entry and its subtree (the entries after it that are deeper) join the
//          selection;
//   Shift  the entries from the previous to the clicked one, both included, join it; without a
//          previous entry, as a plain click;
//   plain  only the clicked entry is selected.
// A click on no entry (outside the list) changes nothing.
void SelectOnClick(std::span<const int> depths, std::vector<char>& selected, int previous,
                   int clicked, bool ctrl, bool shift);

} // namespace kex
