#include "framework/testsupport/TestProcess.h"

#include <cstdlib>

// Sanitizer settings compiled into every test program (each one's main makes a TestProcess), so
// that a run outside ctest gets them too.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1";
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
// Allocations that the platform's libraries keep until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libQt6Widgets\n"
           "leak:libdbus\nleak:libX11\nleak:libxcb\n";
}

namespace fw::test {

TestProcess::TestProcess() {
    const char* locale = std::getenv("KEX_TEST_LOCALE");
    setenv("LC_ALL", locale && *locale ? locale : "cs_CZ.UTF-8", 1);
    setenv("XDG_CONFIG_HOME", home_.File("config").c_str(), 1);
    setenv("XDG_DATA_HOME", home_.File("data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home_.Path().c_str(), 1);
}

} // namespace fw::test
