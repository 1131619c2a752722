// The recorder simulator itself: its framing on bad input, and the program run as a child
// process that the serial way talks to over its pseudo-terminal.

#include "ChildProcess.h"
#include "HwTestSupport.h"

#include "framework/core/SerialPort.h"
#include "kernel/base/PhProfile.h"
#include "tools/recsim/RecorderSim.h"

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using hwtest::CommTest;

// A length byte below 5 cannot start a frame: the simulator skips a byte and finds the frame
// behind it.
TEST(RecorderSimTest, ShortLengthBytesAreSkipped) {
    recsim::RecorderSim sim;
    sim.SetIdentification(Bytes(14, 0x11));
    sim.Start();
    fw::SerialPort port;
    ASSERT_TRUE(port.Open(sim.SlavePath()));
    ASSERT_TRUE(port.SetState(9600));
    fw::SerialTimeouts t;
    t.readInterval = 100;
    t.readTotalConstant = 2000;
    port.SetTimeouts(t);
    // Two bytes that cannot start a frame, then the identification request.
    const Bytes bytes = {0x07, 0x00, 0x03, 0x01, 0x05, 0x01, 0xD8, 0xE4, 0xC3};
    size_t written = 0;
    ASSERT_TRUE(port.Write(bytes.data(), bytes.size(), &written));
    Bytes answer(18);
    ASSERT_EQ(port.Read(answer.data(), answer.size()), 18);
    EXPECT_EQ(answer[1], 17);
    EXPECT_EQ(answer[3], 0x11);
    EXPECT_EQ(sim.RequestCount(), 1u);
    port.Close();
    sim.Stop();
}

// The simulator program: started as a child process, it prints its device, serves the serial
// way until it is signalled (its input ended at once) and then ends cleanly.
class RecsimProgramTest : public CommTest {
protected:
    bool Spawn(std::vector<std::string> args) {
        return child.Spawn(KEX_RECSIM_PROGRAM, std::move(args));
    }
    std::string FirstLine() { return child.FirstLine(); }
    int WaitForExit() { return child.WaitForExit(); }

    hwtest::ChildProcess child;
};

TEST_F(RecsimProgramTest, ServesTheSerialWayUntilSignalled) {
    ASSERT_TRUE(Spawn({"--pace", "19200", "--answer", "20:0102=aabbcc"}));
    const std::string device = FirstLine();
    ASSERT_EQ(device.rfind("/dev/", 0), 0u) << device;
    PhWriteProfileString("Communication\\Ports", "COM1", device.c_str());

    CHwComInfo com;
    ASSERT_EQ(com.Open(), 1);
    TRACTYPE type;
    ASSERT_EQ(com.AskForDeviceEx(&type), 1);
    EXPECT_EQ(type.dwDevType, 48u);
    EXPECT_EQ(type.wObjNumber, 0x1234);
    Bytes buffer = {0x01, 0x02, 0x00};
    ASSERT_EQ(com.Rac(20, buffer.data(), 2, 3), 1);
    EXPECT_EQ(buffer, (Bytes{0xAA, 0xBB, 0xCC}));
    buffer = {0x09, 0x09, 0x00};
    messages.Answer(IDOK);
    com.m_nRepeat = 1;
    EXPECT_EQ(com.Rac(20, buffer.data(), 2, 3), 0); // other request bytes: refused
    EXPECT_EQ(com.GetStatus(), hw::kStatusRefused);
    com.Close();

    ASSERT_EQ(::kill(child.pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(), 0);
}

} // namespace
