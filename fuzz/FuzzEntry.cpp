// The libFuzzer entry of one target, named by KEX_FUZZ_TARGET.
#include "fuzz/FuzzTarget.h"

#include "framework/gui/Wnd.h"

#include <cstdio>
#include <cstdlib>

#ifndef KEX_FUZZ_TARGET
#error KEX_FUZZ_TARGET names the target
#endif

// Leak detection on; allocations that Qt and the system libraries keep until the process ends
// are not ours.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1";
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libQt6Widgets\n"
           "leak:libdbus\nleak:libX11\nleak:libxcb\nleak:libglib\n";
}

namespace {
const kexfuzz::Target* g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kexfuzz::StartFuzzing();
    g_target = kexfuzz::FindTarget(KEX_FUZZ_TARGET);
    if (!g_target) {
        std::fprintf(stderr, "no fuzz target %s\n", KEX_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_target->run(std::span<const uint8_t>(data, size));
    // Windows closed during the run go now, as the program's event loop lets them go: so that
    // each run ends with what it made freed, and leak detection sees a run's own leaks.
    fw::FlushDestroyedWindows();
    return 0;
}
