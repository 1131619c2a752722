#pragma once
// The program's own resources: the first module of the resource chain.

#include "framework/core/String.h"

// Main frame resource: window title string and icon.
inline constexpr unsigned kIdrMainFrame = 101;
// The application's title (the class framework's string for it).
inline constexpr unsigned kIdsAppTitle = 57344;

void RegisterProgramResources();
void UnregisterProgramResources();

// The program's name (string 101), the caption of its message boxes.
CString ProgramName();
// The application's title (string 57344), which names its profile key.
CString ProgramTitle();
