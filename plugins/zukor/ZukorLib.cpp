#include "plugins/zukor/ZukorLib.h"

void LoadZukorLib() {}
