/*
 * Puts the kernel's and the recorder libraries' lifetime around the application's run.
 */
#include "app/LibraryBinding.h"

#include "app/Kexal32App.h"
#include "kernel/KexbaseLib.h"
#include "plugins/brixo/BrixoLib.h"
#include "plugins/kvt/KvtLib.h"
#include "plugins/qumar/QumarLib.h"
#include "plugins/wolby/WolbyLib.h"
#include "plugins/zukor/ZukorLib.h"

#include <memory>
#include <ranges>

namespace {

constexpr BoundLibrary kLibraries[] = {
    {LoadBrixoLib, EndBrixoLib}, {LoadKvtLib, EndKvtLib},     {LoadZukorLib, EndZukorLib},
    {LoadQumarLib, EndQumarLib}, {LoadWolbyLib, EndWolbyLib},
};

} // namespace

std::span<const BoundLibrary> Kexal32Libraries() {
    return kLibraries;
}

// The span refers to the caller's table, which must outlive the binding because Unbind walks it
// again.
LibraryBinding::LibraryBinding(std::span<const BoundLibrary> libraries) : libraries_(libraries) {
    KexbaseStart();
    bound_ = true;
    for (const BoundLibrary& library : libraries_) library.load();
}

LibraryBinding::~LibraryBinding() {
    Unbind();
}

void LibraryBinding::Unbind() {
    if (!bound_) return;
    // Cleared before the end functions run, so the destructor's later call returns at once.
    bound_ = false;
    for (const BoundLibrary& library : std::views::reverse(libraries_)) library.end();
    KexbaseEnd();
}

int RunKexal32App(std::span<const BoundLibrary> libraries, const std::vector<CString>* arguments) {
    auto app = std::make_unique<CKexal32App>();
    // Null keeps the application's own arguments; an empty vector replaces them with none.
    if (arguments) app->m_arguments = *arguments;
    // Binding comes before Run, whose start step makes templates from the device types entered by
    // the libraries.
    LibraryBinding binding(libraries);
    const int code = app->Run();
    // The application object goes before the libraries end.
    app.reset();
    binding.Unbind();
    return code;
}
