#pragma once
// The Wolby library's resources: its record window's menu and its icons.

namespace fw {
class ResourceModule;
}

void AddWolbyResources(fw::ResourceModule& module);
