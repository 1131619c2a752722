#include "plugins/kvt/KvtLib.h"

void LoadKvtLib() {}
