#include "kernel/present/KexbaseLib.h"

#include "framework/core/Object.h"
#include "framework/core/Resources.h"
#include "kernel/present/PhDayNames.h"
#include "kernel/present/PhTime.h"
#include "kernel/present/PhTimeGraph.h"
#include "kernel/present/PhTimeZoomDlg.h"
#include "kernel/present/PhEvent.h"
#include "kernel/present/PhPanel.h"
#include "kernel/present/PhPresentation.h"
#include "kernel/present/PhPwoffEvent.h"
#include "kernel/present/PhScale.h"
#include "kernel/present/PhSclpropsDlg.h"
#include "kernel/present/PhTlgEvent.h"
#include "kernel/present/PhValClass.h"
#include "kernel/present/PhValue.h"

namespace {

// The kernel's module in the resource chain, with the string tables of its parts.
void RegisterKexbaseResources() {
    fw::ResourceModule& module = fw::RegisterResourceModule(kKexbaseModule);
    module.AddStrings(PhDayNameStrings());
    module.AddStrings(PhValClassStrings());
    module.AddStrings(PhScaleStrings());
    AddPhSclpropsTemplate(module);
    AddPhTimeZoomTemplate(module);
}

// The kernel's run-time classes whose names reach object files.
void RegisterKexbaseClasses() {
    fw::RegisterFrameworkClasses();
    fw::RegisterClasses({
        RUNTIME_CLASS(CPhTime), RUNTIME_CLASS(CPhValue), RUNTIME_CLASS(CPhScale),
        RUNTIME_CLASS(CPhPanel), RUNTIME_CLASS(CPhEvent), RUNTIME_CLASS(CPhTlgEvent),
        RUNTIME_CLASS(CPhPwoffEvent), RUNTIME_CLASS(CPhPresentation), RUNTIME_CLASS(CPhTimeGraph),
    });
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
