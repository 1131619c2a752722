// The main of the test programs with windows: a headless application object (so that windows,
// fonts and painting work), then GoogleTest. The application object adopts the test locale
// (TestProcess.h) as the program's would. A message box or a common dialog that a test did not
// script fails that test instead of waiting for a click nobody gives. Both settings roots are
// kept in memory.
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TestProcess.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const fw::test::TestProcess process;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    fw::test::ScriptedMessages unexpected;
    fw::test::ScriptedDialogs unexpectedDialogs; // likewise a file, font, colour or print dialog
    fw::test::MemorySettings settings;           // no test reads or writes the user's own settings
    return RUN_ALL_TESTS();
}
