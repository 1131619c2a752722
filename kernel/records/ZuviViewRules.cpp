/*
 * Turns the flat entry list, whose only structure is a depth per entry, into tree parents, and
 * works out what a click selects. Both functions work on list indexes and keep no state, so depths
 * and selection flags must come in the same order.
 */
#include "kernel/records/ZuviViewRules.h"

#include <algorithm>

namespace kex {

namespace {
int Shown(int depth) {
    return std::clamp(depth, 0, ZUVI_MAX_SHOWN_DEPTH);
}
} // namespace

std::vector<int> TreeParents(std::span<const int> depths) {
    std::vector<int> parents(depths.size(), -1);
    // The entries that may still take children: their depths rise strictly.
    std::vector<int> open;
    for (size_t i = 0; i < depths.size(); ++i) {
        const int depth = Shown(depths[i]);
        // An entry at the same depth or deeper can take no more children. With depths 0, 2, 1 the
        // third entry drops the second and hangs below the first.
        while (!open.empty() && Shown(depths[static_cast<size_t>(open.back())]) >= depth)
            open.pop_back();
        if (depth > 0 && !open.empty()) parents[i] = open.back();
        open.push_back(static_cast<int>(i));
    }
    return parents;
}

void SelectOnClick(std::span<const int> depths, std::vector<char>& selected, int previous,
                   int clicked, bool ctrl, bool shift) {
    const int count = static_cast<int>(std::min(depths.size(), selected.size()));
    if (clicked < 0 || clicked >= count) return;
    // Ctrl is tested before Shift, so it wins when both are held.
    if (ctrl) {
        selected[static_cast<size_t>(clicked)] = 1;
        for (int i = clicked + 1;
             i < count && depths[static_cast<size_t>(i)] > depths[static_cast<size_t>(clicked)];
             ++i) {
            selected[static_cast<size_t>(i)] = 1;
        }
        return;
    }
    if (shift && previous >= 0 && previous < count) {
        const int from = std::min(previous, clicked);
        const int to = std::max(previous, clicked);
        for (int i = from; i <= to; ++i) selected[static_cast<size_t>(i)] = 1;
        return;
    }
    std::fill(selected.begin(), selected.end(), 0);
    selected[static_cast<size_t>(clicked)] = 1;
}

} // namespace kex
