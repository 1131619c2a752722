#include "kernel/present/KexbaseLib.h"

#include "framework/core/Resources.h"
#include "kernel/present/PhDayNames.h"

namespace {

// The kernel's module in the resource chain, with the string tables of its parts.
void RegisterKexbaseResources() {
    fw::ResourceModule& module = fw::RegisterResourceModule(kKexbaseModule);
    module.AddStrings(PhDayNameStrings());
}

} // namespace

void KexbaseStart() {
    RegisterKexbaseResources();
}

void KexbaseEnd() {
    fw::UnregisterResourceModule(kKexbaseModule);
}
