// The recorder simulator itself: its framing on bad input, and the program run as a child
// process that the serial way talks to over its pseudo-terminal.

#include "HwTestSupport.h"

#include "framework/core/SerialPort.h"
#include "kernel/base/PhProfile.h"
#include "tools/recsim/RecorderSim.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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
    ~RecsimProgramTest() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0) ::close(out);
    }

    bool Spawn(std::vector<std::string> args) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        args.insert(args.begin(), KEX_RECSIM_PROGRAM);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc =
            posix_spawn(&pid, KEX_RECSIM_PROGRAM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        out = pipeFds[0];
        return rc == 0;
    }

    // The first line the child prints, waited for up to 10 s.
    std::string FirstLine() {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char c;
            if (::read(out, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return {};
    }

    // The child's exit status, waited for up to 10 s; -1 when it did not end.
    int WaitForExit() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    pid_t pid = -1;
    int out = -1;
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

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(), 0);
}

} // namespace
