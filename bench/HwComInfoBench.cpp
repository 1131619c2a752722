// Serial-link overhead of the communication object: a month of 1-min data is 5,400 memory reads
// of 5 request bytes (an 11-byte frame) and 117 answer bytes (a 121-byte frame). Over a
// pseudo-terminal pair, with a peer that answers at once, CHwComInfo::Rac is measured against a
// bare write and read of the same bytes on the same pair in the same run. Target: at most 1.5x
// the bare exchange and at most 0.2 ms per request.
// Paced: the peer gives each byte the line time of 10 bits at 9600, 19200 or 57600 Bd and waits
// a turnaround of 0, 5 or 20 ms before answering; against the computed line time (all frame
// bytes x 10 / rate + turnaround) the transport should add at most 2 %. BarePaced: the same
// frames written and read bare on the paced line, the floor the peer's pacing and the machine's
// wake-ups give (reported against the same line time).
#include "framework/core/RegistryStore.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwFrame.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kRequestData = 5;
constexpr size_t kAnswerData = 117;
constexpr size_t kRequestFrame = kRequestData + hw::kRequestOverhead;
constexpr size_t kAnswerFrame = kAnswerData + hw::kAnswerOverhead;

void MakeRaw(int fd) {
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
}

using Clock = std::chrono::steady_clock;
constexpr Clock::duration kWatchedLead = std::chrono::microseconds(200);

// The recorder side: every 11 bytes that come get one prepared 121-byte answer; with a rate,
// at the pace of the line and after the turnaround.
class Peer {
public:
    explicit Peer(int baud = 0, int turnaroundMs = 0) : baud_(baud), turnaroundMs_(turnaroundMs) {
        char name[256] = {};
        ::openpty(&master_, &slave_, name, nullptr, nullptr);
        MakeRaw(master_);
        MakeRaw(slave_);
        path_ = name;
        std::vector<uint8_t> data(kAnswerData);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
        answer_.resize(kAnswerFrame);
        hw::BuildAnswer(answer_, 1, 0, data);
        thread_ = std::thread([this] { Run(); });
    }
    ~Peer() {
        stop_ = true;
        thread_.join();
        ::close(master_);
        ::close(slave_);
    }
    const std::string& Path() const { return path_; }
    int Slave() const { return slave_; }

private:
    void Run() {
        // The line's pace is kept to the microsecond: no timer slack on the peer's sleeps.
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        size_t pending = 0;
        uint8_t buf[512];
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) continue;
            pending += static_cast<size_t>(n);
            for (; pending >= kRequestFrame; pending -= kRequestFrame) Answer();
        }
    }

    // Line time of `bytes` bytes at 10 bits each.
    Clock::duration LineTime(size_t bytes) const {
        return std::chrono::microseconds(bytes * 10'000'000 / static_cast<size_t>(baud_));
    }
    void Answer() {
        if (!baud_) {
            [[maybe_unused]] ssize_t w = ::write(master_, answer_.data(), answer_.size());
            return;
        }
        // The pseudo-terminal carried the request at once: its line time is waited here. The
        // answer goes out in chunks at the line's pace,
        // on absolute deadlines so that sleeping late does not add up.
        const Clock::time_point start =
            Clock::now() + LineTime(kRequestFrame) + std::chrono::milliseconds(turnaroundMs_);
        constexpr size_t kChunk = 8;
        for (size_t sent = 0; sent < answer_.size();) {
            const size_t n = std::min(kChunk, answer_.size() - sent);
            const Clock::time_point due = start + LineTime(sent + n);
            if (sent + n < answer_.size()) {
                std::this_thread::sleep_until(due);
            } else {
                // The exchange ends with the last chunk: a sleeping thread wakes some tens of
                // microseconds late, so the last stretch before it is spent watching the clock.
                std::this_thread::sleep_until(due - kWatchedLead);
                while (Clock::now() < due) {
                }
            }
            [[maybe_unused]] ssize_t w = ::write(master_, answer_.data() + sent, n);
            sent += n;
        }
    }

    int baud_;
    int turnaroundMs_;
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::vector<uint8_t> answer_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Settings in memory, so that the benchmark leaves the user's settings alone.
void UseMemorySettings() {
    for (fw::RegRoot root : {fw::RegRoot::CurrentUser, fw::RegRoot::LocalMachine}) {
        fw::RegistryStore::Replace(root, fw::RegistryStore::MakeInMemory(root));
    }
}

// One request written and its answer read bare on the peer's line; false when no answer came.
bool BareExchange(int fd, const std::vector<uint8_t>& request, std::vector<uint8_t>& answer) {
    [[maybe_unused]] ssize_t w = ::write(fd, request.data(), request.size());
    size_t got = 0;
    while (got < answer.size()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) return false;
        const ssize_t n = ::read(fd, answer.data() + got, answer.size() - got);
        if (n > 0) got += static_cast<size_t>(n);
    }
    return true;
}

std::vector<uint8_t> BareRequest() {
    std::vector<uint8_t> request(kRequestFrame, 0x16);
    request[1] = static_cast<uint8_t>(kRequestFrame - 1);
    return request;
}

void BM_BareExchange(benchmark::State& state) {
    Peer peer;
    const std::vector<uint8_t> request = BareRequest();
    std::vector<uint8_t> answer(kAnswerFrame);
    for (auto _ : state) {
        if (!BareExchange(peer.Slave(), request, answer)) {
            state.SkipWithError("no answer");
            return;
        }
        benchmark::DoNotOptimize(answer.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareExchange)->Unit(benchmark::kMicrosecond);

// The same frames bare on the paced line: the floor the peer's pacing gives on the machine, for
// the paced rows' overhead to be read against.
void BM_BarePaced(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    const int turnaround = static_cast<int>(state.range(1));
    Peer peer(baud, turnaround);
    const std::vector<uint8_t> request = BareRequest();
    std::vector<uint8_t> answer(kAnswerFrame);
    for (auto _ : state) {
        if (!BareExchange(peer.Slave(), request, answer)) {
            state.SkipWithError("no answer");
            return;
        }
    }
    state.counters["computed_us"] =
        static_cast<double>(kRequestFrame + kAnswerFrame) * 10e6 / baud + turnaround * 1000.0;
}
BENCHMARK(BM_BarePaced)
    ->Args({9600, 0})
    ->Args({57600, 0})
    ->Args({57600, 5})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_RacMemoryRead(benchmark::State& state) {
    UseMemorySettings();
    Peer peer;
    PhWriteProfileString("Communication\\Ports", "COM1", peer.Path().c_str());
    CHwComInfo com;
    com.m_nPort = 0;
    if (!com.Open()) {
        state.SkipWithError("the port does not open");
        return;
    }
    std::vector<uint8_t> buffer(kAnswerData);
    for (auto _ : state) {
        buffer[0] = 0;
        buffer[4] = 112;
        if (!com.Rac(22, buffer.data(), static_cast<int>(kRequestData),
                     static_cast<int>(kAnswerData))) {
            state.SkipWithError("request failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations());
    com.Close();
}
BENCHMARK(BM_RacMemoryRead)->Unit(benchmark::kMicrosecond);

void BM_RacPaced(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    const int turnaround = static_cast<int>(state.range(1));
    UseMemorySettings();
    Peer peer(baud, turnaround);
    PhWriteProfileString("Communication\\Ports", "COM1", peer.Path().c_str());
    CHwComInfo com;
    com.m_nPort = 0;
    com.m_nBaudRate = baud;
    if (!com.Open()) {
        state.SkipWithError("the port does not open");
        return;
    }
    std::vector<uint8_t> buffer(kAnswerData);
    for (auto _ : state) {
        buffer[4] = 112;
        if (!com.Rac(22, buffer.data(), static_cast<int>(kRequestData),
                     static_cast<int>(kAnswerData))) {
            state.SkipWithError("request failed");
            break;
        }
    }
    // The computed line time of one request in microseconds, to compare with the time above.
    state.counters["computed_us"] =
        static_cast<double>(kRequestFrame + kAnswerFrame) * 10e6 / baud + turnaround * 1000.0;
    com.Close();
}
BENCHMARK(BM_RacPaced)
    ->ArgsProduct({{9600, 19200, 57600}, {0, 5, 20}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace
