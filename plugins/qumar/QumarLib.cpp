#include "plugins/qumar/QumarLib.h"

void LoadQumarLib() {}
