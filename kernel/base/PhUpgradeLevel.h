#pragma once
// The upgrade level: a process-wide switch that the object-file readers set around the reading of
// older data. 0 normally, 1 while an object file of the previous generation is read, 3 while a
// record of the earliest generation is read. Readers test it for non-zero to read older layouts.

void SetUpgradeFlag(int level);
int IsUpgrade();
