#pragma once
// The Brixo library's resources: its record window's menu and its icons.

namespace fw {
class ResourceModule;
}

void AddBrixoResources(fw::ResourceModule& module);
