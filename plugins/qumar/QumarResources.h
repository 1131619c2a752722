#pragma once
// The Qumar library's resources: its record window's menu and its icons.

namespace fw {
class ResourceModule;
}

void AddQumarResources(fw::ResourceModule& module);
