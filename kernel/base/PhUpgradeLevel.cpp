/*
 * Stores one plain integer; a new level replaces the last without nesting.
 */
#include "kernel/base/PhUpgradeLevel.h"

namespace {

int g_upgradeLevel = 0;

} // namespace

void SetUpgradeFlag(int level) {
    g_upgradeLevel = level;
}

int IsUpgrade() {
    return g_upgradeLevel;
}
