#include "kernel/present/KexbaseLib.h"

#include "framework/core/Object.h"
#include "framework/core/Resources.h"
#include "kernel/present/PhDayNames.h"
#include "kernel/present/PhTime.h"
#include "kernel/present/PhValClass.h"

namespace {

// The kernel's module in the resource chain, with the string tables of its parts.
void RegisterKexbaseResources() {
    fw::ResourceModule& module = fw::RegisterResourceModule(kKexbaseModule);
    module.AddStrings(PhDayNameStrings());
    module.AddStrings(PhValClassStrings());
}

// The kernel's run-time classes whose names reach object files.
void RegisterKexbaseClasses() {
    fw::RegisterFrameworkClasses();
    fw::RegisterClasses({RUNTIME_CLASS(CPhTime)});
}

} // namespace

void KexbaseStart() {
    RegisterKexbaseResources();
    RegisterKexbaseClasses();
    InitDayNames();
}

void KexbaseEnd() {
    fw::UnregisterResourceModule(kKexbaseModule);
}
