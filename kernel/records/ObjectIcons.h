#pragma once
// The kernel's icons of object entries, of the network register's tree and of the object
// manager (our own drawings):
//   135 the "Records" group    136 the "Devices" group    137 a device    138 a record
//   20058 the register's headquarters   20059 a regional unit   20060 a village
//   20061 a station   20062 a network   20063 a station with an object file
//   20064 a network with an object file   20065 a heading, an object folder or file

#include "framework/core/Resources.h"

inline constexpr unsigned IDI_KORVU_ROOT = 20058; // followed by the other register icons
inline constexpr int KORVU_ICON_COUNT = 7;

void AddObjectIcons(fw::ResourceModule& module);
