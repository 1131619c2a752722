#include "plugins/wolby/WolbyLib.h"

void LoadWolbyLib() {}
