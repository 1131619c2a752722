#pragma once
// The KVT library's resources: its texts, dialogs, record window's menu and icons.

namespace fw {
class ResourceModule;
}

void AddKvtResources(fw::ResourceModule& module);
