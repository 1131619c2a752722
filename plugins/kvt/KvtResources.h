#pragma once
// The KVT library's resources: its record window's menu and its icons.

namespace fw {
class ResourceModule;
}

void AddKvtResources(fw::ResourceModule& module);
