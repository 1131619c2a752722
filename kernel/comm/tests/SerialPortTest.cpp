/*
 * Checks the serial port class against a pseudo-terminal instead of real hardware. The port under
 * test opens the slave by its path, while the peer writes to and reads from the master, so both
 * directions can be compared byte by byte. Time-outs are checked against a steady clock, with wide
 * upper bounds that a slow machine still meets. Further tests cover purging, exclusive opening,
 * refused rates and the results of a closed port.
 */
#include "framework/core/SerialPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// A pseudo-terminal: the port opens the slave, the test talks on the raw master.
class PtyPeer {
public:
    // If no terminal can be made, the path stays empty and the descriptors stay -1, which the
    // destructor then skips.
    PtyPeer() {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        termios t{};
        ::tcgetattr(master_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(master_, TCSANOW, &t);
        path_ = name;
    }
    ~PtyPeer() {
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    const std::string& Path() const { return path_; }
    void Send(const Bytes& b) const {
        // A failed assertion leaves only this function; the calling test runs on, already marked
        // as failed.
        ASSERT_EQ(::write(master_, b.data(), b.size()), long(b.size()));
    }
    // Reads until `count` bytes came or 5 s passed.
    Bytes Receive(size_t count) const {
        Bytes got;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (got.size() < count && Clock::now() < deadline) {
            pollfd p{master_, POLLIN, 0};
            // Waiting in slices of 100 ms lets the loop check its deadline even when nothing
            // comes.
            if (::poll(&p, 1, 100) <= 0) continue;
            uint8_t buf[512];
            // Asks for no more than is still missing, so further bytes stay queued for the next
            // call. For 600 bytes the first read takes at most 512; if it gets them, the next asks
            // for 88.
            const ssize_t n = ::read(master_, buf, std::min(sizeof buf, count - got.size()));
            if (n > 0) got.insert(got.end(), buf, buf + n);
        }
        return got;
    }

private:
    int master_ = -1;
    // Stays open for the peer's whole life, so the master sees no hang-up when the port closes its
    // own descriptor.
    int slave_ = -1;
    std::string path_;
};

Bytes AllByteValues() {
    Bytes b(256);
    // The counter is an int because a uint8_t would wrap to 0 and never reach 256.
    for (int i = 0; i < 256; ++i) b[size_t(i)] = static_cast<uint8_t>(i);
    return b;
}

// All times are in milliseconds. A read may take 1 ms for each byte asked for plus `constant`, and
// ends earlier once `interval` passes after a byte with no other following.
fw::SerialTimeouts Timeouts(unsigned interval, unsigned constant) {
    fw::SerialTimeouts t;
    t.readInterval = interval;
    t.readTotalMultiplier = 1;
    t.readTotalConstant = constant;
    t.writeTotalMultiplier = 10;
    t.writeTotalConstant = 100;
    return t;
}

TEST(SerialPortTest, EveryByteValueCrossesUnchangedBothWays) {
    // CR, LF, XON/XOFF, ^C, 0x7F and the rest: a port left in cooked mode would alter some.
    PtyPeer peer;
    ASSERT_FALSE(peer.Path().empty());
    fw::SerialPort port;
    ASSERT_TRUE(port.Open(peer.Path())) << port.LastError();
    ASSERT_TRUE(port.SetState(9600));
    port.SetTimeouts(Timeouts(100, 2000));

    const Bytes all = AllByteValues();
    size_t written = 0;
    ASSERT_TRUE(port.Write(all.data(), all.size(), &written));
    EXPECT_EQ(written, all.size());
    EXPECT_EQ(peer.Receive(all.size()), all);

    peer.Send(all);
    Bytes got(all.size());
    ASSERT_EQ(port.Read(got.data(), got.size()), long(all.size()));
    EXPECT_EQ(got, all);
}

TEST(SerialPortTest, ReadWaitsForTheTotalTimeoutWhenNothingComes) {
    PtyPeer peer;
    fw::SerialPort port;
    ASSERT_TRUE(port.Open(peer.Path()));
    ASSERT_TRUE(port.SetState(9600));
    port.SetTimeouts(Timeouts(100, 300));
    uint8_t buf[2];
    const auto start = Clock::now();
    // The interval of 100 ms must not count before the first byte; if it did, the read would end
    // too early for the lower bound below.
    EXPECT_EQ(port.Read(buf, 2), 0);
    const auto waited = Clock::now() - start;
    // 2 bytes x 1 ms + 300 ms; the upper bound only catches a wait without end.
    EXPECT_GE(waited, std::chrono::milliseconds(302));
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST(SerialPortTest, ReadEndsAtTheIntervalOnceBytesCame) {
    PtyPeer peer;
    fw::SerialPort port;
    ASSERT_TRUE(port.Open(peer.Path()));
    ASSERT_TRUE(port.SetState(9600));
    port.SetTimeouts(Timeouts(100, 20000));
    // The total time-out would be 10 x 1 + 20000 = 20010 ms, so a return within 10 s shows that
    // the interval ended the read.
    peer.Send({1, 2, 3});
    uint8_t buf[10];
    const auto start = Clock::now();
    EXPECT_EQ(port.Read(buf, 10), 3);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(Bytes(buf, buf + 3), (Bytes{1, 2, 3}));
}

TEST(SerialPortTest, PurgeDropsWaitingInput) {
    PtyPeer peer;
    fw::SerialPort port;
    ASSERT_TRUE(port.Open(peer.Path()));
    ASSERT_TRUE(port.SetState(9600));
    port.SetTimeouts(Timeouts(50, 200));
    peer.Send({9, 9, 9});
    // Wait until the bytes are there, then drop them.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // Polls the port's own descriptor until input is waiting or the deadline passes. Purging
    // before the bytes arrive would drop nothing, and the read below would then deliver them.
    for (pollfd p{port.Descriptor(), POLLIN, 0};
         ::poll(&p, 1, 10) == 0 && Clock::now() < deadline;) {
    }
    ASSERT_TRUE(port.Purge());
    uint8_t buf[3];
    EXPECT_EQ(port.Read(buf, 3), 0);
}

TEST(SerialPortTest, OpenIsExclusiveAndNeedsAnExistingTerminal) {
    PtyPeer peer;
    fw::SerialPort first;
    ASSERT_TRUE(first.Open(peer.Path()));
    fw::SerialPort second;
    EXPECT_FALSE(second.Open(peer.Path()));
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    // The same object opens after its earlier refusal, so a failed Open must leave it reusable.
    EXPECT_TRUE(second.Open(peer.Path()));

    fw::SerialPort missing;
    EXPECT_FALSE(missing.Open("/dev/no-such-serial-port"));
    fw::SerialPort notTerminal;
    // This path exists and can be opened, so the refusal has to come from its not being a
    // terminal.
    EXPECT_FALSE(notTerminal.Open("/dev/null"));
}

TEST(SerialPortTest, RatesWithoutSpeedCodeAreRefused) {
    PtyPeer peer;
    fw::SerialPort port;
    ASSERT_TRUE(port.Open(peer.Path()));
    EXPECT_TRUE(port.SetState(19200));
    EXPECT_EQ(port.GetBaudRate(), 19200);
    // A refused rate must leave the last accepted one in force, as the check for 19200 below
    // shows.
    EXPECT_FALSE(port.SetState(12345));
    EXPECT_FALSE(port.SetState(0));
    EXPECT_EQ(port.GetBaudRate(), 19200);
    port.Close();
    EXPECT_EQ(port.GetBaudRate(), -1);
    uint8_t b = 0;
    // A closed port gives -1, distinct from the 0 of a read that timed out.
    EXPECT_EQ(port.Read(&b, 1), -1);
    EXPECT_FALSE(port.Write(&b, 1, nullptr));
}

} // namespace
