#include "plugins/brixo/BrixoLib.h"

void LoadBrixoLib() {}
