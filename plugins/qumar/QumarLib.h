#pragma once

// Called by the program once at start, in the device-type table's order; registers the plug-in.
void LoadQumarLib();
