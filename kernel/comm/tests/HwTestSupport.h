#pragma once
// What the communication tests share: the run-time classes and strings the library start would
// register, settings in memory, and a scripted message answerer.

#include "framework/core/Object.h"
#include "framework/core/Resources.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/HwRemoteInfo.h"
#include "kernel/comm/HwStatusMsg.h"

#include <gtest/gtest.h>

namespace hwtest {

inline constexpr const char* kModule = "HwCommTest";

class CommTest : public ::testing::Test {
protected:
    CommTest() {
        fw::RegisterFrameworkClasses();
        fw::RegisterClasses(
            {RUNTIME_CLASS(CHwInfo), RUNTIME_CLASS(CHwRemoteInfo), RUNTIME_CLASS(CHwComInfo)});
        auto& module = fw::RegisterResourceModule(kModule);
        module.AddStrings(HwInfoStrings());
        hw::RegisterHwStatusDialogs(module);
    }
    ~CommTest() override {
        hw::SetTimeoutClock({});
        hw::SetSerialPortMaker({});
        fw::UnregisterResourceModule(kModule);
    }

    fw::test::MemorySettings settings;
    fw::test::ScriptedMessages messages;
};

} // namespace hwtest
