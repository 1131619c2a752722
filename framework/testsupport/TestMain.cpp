// The main of every test program: a headless application object (so that windows, fonts and
// painting work), then GoogleTest. The tests run under a Czech locale (decimal comma), which the
// application object adopts as the program's would: our number texts must not depend on it.
// KEX_TEST_LOCALE names another locale for a run. A message box that a test did not script fails
// that test instead of waiting for a click nobody gives.
// Both settings roots are kept in memory, and the user's folders are the run's own.
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TempDir.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// Sanitizer settings compiled into every test program, so that a run outside ctest gets them too.
extern "C" const char* __asan_default_options() { return "detect_leaks=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// Allocations that the platform's libraries keep until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libQt6Widgets\n"
           "leak:libdbus\nleak:libX11\nleak:libxcb\n";
}

int main(int argc, char** argv) {
    const char* locale = std::getenv("KEX_TEST_LOCALE");
    setenv("LC_ALL", locale && *locale ? locale : "cs_CZ.UTF-8", 1);
    // The user's folders are a fresh one of the run's, so no test reads or leaves files there.
    const fw::test::TempDir home;
    setenv("XDG_CONFIG_HOME", home.File("config").c_str(), 1);
    setenv("XDG_DATA_HOME", home.File("data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    fw::test::ScriptedMessages unexpected;
    fw::test::ScriptedDialogs unexpectedDialogs; // likewise a file, font, colour or print dialog
    fw::test::MemorySettings settings; // no test reads or writes the user's own settings
    return RUN_ALL_TESTS();
}
