#pragma once
// The Zukor library's resources: its record window's menu and its icons.

namespace fw {
class ResourceModule;
}

void AddZukorResources(fw::ResourceModule& module);
