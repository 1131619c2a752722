#pragma once
// What every test program sets up before its tests, with windows or without: the locale that
// KEX_TEST_LOCALE names, else Czech (decimal comma), in LC_ALL, so that our number texts are
// seen not to depend on it; and the user's folders in a fresh folder of the run's own, so that
// no test reads or leaves files there. It lasts for the run.

#include "framework/testsupport/TempDir.h"

namespace fw::test {

class TestProcess final {
public:
    TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

private:
    TempDir home_;
};

} // namespace fw::test
