// The main of the test programs without windows: no application object, so it takes the test
// locale (TestProcess.h) itself, as the program does at its start. A message box that a test did
// not script fails that test. Both settings roots are kept in memory.
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TestProcess.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const fw::test::TestProcess process;
    if (!std::setlocale(LC_ALL, "")) {
        std::fprintf(stderr, "The locale %s is not installed; the tests run in the C locale.\n",
                     std::getenv("LC_ALL"));
    }
    testing::InitGoogleTest(&argc, argv);
    fw::test::ScriptedMessages unexpected;
    fw::test::MemorySettings settings; // no test reads or writes the user's own settings
    return RUN_ALL_TESTS();
}
