// The recorder simulator itself: its framing on bad input, and the program run as a child
// process that the serial way talks to over its pseudo-terminal.

#include "ChildProcess.h"
#include "HwTestSupport.h"

#include "framework/core/SerialPort.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwFrame.h"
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

// A port on the simulator's line, and one exchange of frames over it.
class SimLine {
public:
    explicit SimLine(recsim::RecorderSim& sim) : sim_(sim) {
        sim_.SetIdentification(Bytes(14, 0x11));
        Bytes image(600);
        for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13 + 5);
        sim_.SetMemory(image);
        sim_.Start();
        EXPECT_TRUE(port_.Open(sim_.SlavePath()));
        EXPECT_TRUE(port_.SetState(9600));
        Wait(2000);
    }
    ~SimLine() {
        port_.Close();
        sim_.Stop();
    }
    // Reads end after `ms`, or `gap` ms after a byte with no further byte.
    void Wait(unsigned ms, unsigned gap = 50) {
        fw::SerialTimeouts t;
        t.readInterval = gap;
        t.readTotalConstant = ms;
        port_.SetTimeouts(t);
    }
    // A memory read of `count` bytes at `address`.
    static Bytes Read22(uint32_t address, uint8_t count) {
        const uint8_t data[5] = {
            static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
            static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), count};
        Bytes frame(hw::kFrameSize);
        frame.resize(hw::BuildRequest(frame, 1, 22, data));
        return frame;
    }
    void Send(const Bytes& frame) {
        size_t written = 0;
        EXPECT_TRUE(port_.Write(frame.data(), frame.size(), &written));
    }
    // What comes back within the read time-out, at most `count` bytes.
    Bytes Receive(size_t count) {
        Bytes answer(count);
        const long n = port_.Read(answer.data(), answer.size());
        answer.resize(n > 0 ? size_t(n) : 0);
        return answer;
    }
    Bytes Exchange(const Bytes& frame, size_t count) {
        Send(frame);
        return Receive(count);
    }
    // Waits up to 2 s for the simulator to have logged `n` requests.
    bool Logged(size_t n) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (sim_.RequestCount() < n && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return sim_.RequestCount() >= n;
    }

private:
    recsim::RecorderSim& sim_;
    fw::SerialPort port_;
};

int BitsApart(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return -1;
    int bits = 0;
    for (size_t i = 0; i < a.size(); ++i) bits += __builtin_popcount(unsigned(a[i] ^ b[i]));
    return bits;
}

// With a line rate the answer comes no sooner than the line time of the request and the answer
// and the turnaround; the counts are the bytes that crossed.
TEST(RecorderSimTest, PacedLineTakesItsTimeAndCountsItsBytes) {
    recsim::RecorderSim sim;
    sim.SetPacing(19200);
    sim.SetTurnaround(5);
    SimLine line(sim);
    line.Wait(2000, 1000); // a busy machine may hold the simulator between two bytes
    const Bytes request = SimLine::Read22(0, 200); // 11 bytes out, 209 back
    const auto start = std::chrono::steady_clock::now();
    const Bytes answer = line.Exchange(request, 209);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(answer.size(), 209u);
    EXPECT_GE(took, std::chrono::microseconds((11 + 209) * 10'000'000LL / 19200 + 5000));
    // The simulator counts its bytes once its write returns, which may be after they are read.
    recsim::LineCounts counts = sim.Counts();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (counts.bytesOut < 209 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        counts = sim.Counts();
    }
    EXPECT_EQ(counts.bytesIn, 11u);
    EXPECT_EQ(counts.bytesOut, 209u);
    EXPECT_EQ(counts.answers, 1u);
}

// A stopped recorder logs the requests it does not answer, until it is told to go on.
TEST(RecorderSimTest, StopsAfterItsRequestsUntilItGoesOn) {
    recsim::RecorderSim sim;
    SimLine line(sim);
    sim.StopAfter(1);
    EXPECT_EQ(line.Exchange(SimLine::Read22(0, 4), 13).size(), 13u);
    line.Wait(150);
    EXPECT_EQ(line.Exchange(SimLine::Read22(4, 4), 13).size(), 0u);
    EXPECT_EQ(line.Exchange(SimLine::Read22(8, 4), 13).size(), 0u);
    sim.GoOn();
    line.Wait(2000);
    const Bytes answer = line.Exchange(SimLine::Read22(8, 4), 13);
    ASSERT_EQ(answer.size(), 13u);
    EXPECT_EQ(answer[3], 0); // the echo of address 8
    EXPECT_EQ(answer[6], 8);
    EXPECT_EQ(sim.RequestCount(), 4u);
}

// A late answer begins after its delay; a request that reaches the busy recorder meanwhile is
// dropped.
TEST(RecorderSimTest, ALateAnswerDropsWhatComesMeanwhile) {
    recsim::RecorderSim sim;
    SimLine line(sim);
    sim.LateAnswers(1, 300);
    const auto start = std::chrono::steady_clock::now();
    line.Send(SimLine::Read22(0, 4));
    ASSERT_TRUE(line.Logged(1));
    line.Send(SimLine::Read22(4, 4));
    const Bytes answer = line.Receive(13);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    ASSERT_EQ(answer.size(), 13u);
    EXPECT_EQ(answer[6], 0); // the first request's
    line.Wait(150);
    EXPECT_EQ(line.Receive(13).size(), 0u);
    EXPECT_EQ(sim.RequestCount(), 1u);
    EXPECT_EQ(sim.Counts().bytesIn, 2 * SimLine::Read22(0, 4).size());
}

// Noise flips one bit of the request (left unanswered) or of the answer, as its seed draws; the
// same seed draws the same.
TEST(RecorderSimTest, NoiseFlipsOneSeededBit) {
    recsim::RecorderSim sim;
    SimLine line(sim);
    const Bytes request = SimLine::Read22(16, 20);
    const Bytes clean = line.Exchange(request, 29);
    ASSERT_EQ(clean.size(), 29u);
    line.Wait(150);
    int requestsHit = 0, answersHit = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::vector<Bytes> seen;
        for (int twice = 0; twice < 2; ++twice) {
            sim.ClearLog();
            sim.Noise(1, seed);
            const Bytes answer = line.Exchange(request, 29);
            const std::vector<Bytes> frames = sim.RawFrames();
            ASSERT_EQ(frames.size(), 1u);
            if (answer.empty()) {
                EXPECT_EQ(BitsApart(frames[0], request), 1) << seed;
                EXPECT_EQ(frames[0][1], request[1]);
                seen.push_back(frames[0]);
            } else {
                EXPECT_EQ(BitsApart(answer, clean), 1) << seed;
                seen.push_back(answer);
            }
        }
        EXPECT_EQ(seen[0], seen[1]) << seed;
        (seen[0].size() == request.size() && BitsApart(seen[0], request) == 1 ? requestsHit
                                                                              : answersHit)++;
    }
    EXPECT_GT(requestsHit, 0);
    EXPECT_GT(answersHit, 0);
}

// Dropped bytes leave a gap in the answer.
TEST(RecorderSimTest, DroppedBytesLeaveAGap) {
    recsim::RecorderSim sim;
    SimLine line(sim);
    const Bytes clean = line.Exchange(SimLine::Read22(0, 10), 19);
    ASSERT_EQ(clean.size(), 19u);
    sim.DropBytes(1, 4, 3);
    line.Wait(150);
    Bytes expected = clean;
    expected.erase(expected.begin() + 4, expected.begin() + 7);
    EXPECT_EQ(line.Exchange(SimLine::Read22(0, 10), 19), expected);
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
