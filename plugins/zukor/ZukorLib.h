#pragma once
// The Zukor plug-in library (Kexzukor): its load function, which the program calls once at
// start in the device-type table's order, and its end, which the program calls after the
// application's exit step.

#include "plugins/timeseries/StoredClasses.h"

#include <span>

void LoadZukorLib();
void EndZukorLib();

// The classes whose names the library's records carry in object files.
std::span<const ts::StoredClass> ZukorStoredClasses();
