// The modem way's overhead over a dial-up line: 1,000 memory reads of 121-byte answers through
// the modem simulator and the recorder simulator behind it, both answering at once, plain (1,000
// requests) and by block transfer (50 packets a request: 20 requests). Each is measured against
// a bare write and read loop moving the same bytes through the same relay in the same run.
// Target: at most 1.5x the bare loop.
#include "framework/core/SerialPort.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwBlockStore.h"
#include "kernel/comm/HwFrame.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/HwModemInfo.h"
#include "tools/modemsim/ModemSim.h"
#include "tools/recsim/RecorderSim.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kReads = 1000;
constexpr size_t kPackets = 50;
constexpr uint8_t kCount = 112;
constexpr size_t kRequestData = 5;
constexpr size_t kAnswerData = kRequestData + kCount; // the request's echo, then the bytes
constexpr size_t kAnswerFrame = kAnswerData + hw::kAnswerOverhead;
constexpr size_t kMemorySize = kReads * kCount;

// The recorder and the modem, with the modem way dialled into data mode.
class DialledLine {
public:
    explicit DialledLine(bool blocks) : modem_(recorder_.SlavePath()) {
        std::vector<uint8_t> image(kMemorySize);
        for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13);
        recorder_.SetMemory(std::move(image));
        recorder_.Start();
        modem_.SetGuardTime(0);
        modem_.Start();
        // The connect's and the hang-up's waits pass at once; no request waits.
        hw::SetTimeoutClock([] {
            static uint64_t now = 0;
            return now += 100;
        });
        PhWriteProfileString("Communication\\Ports", "COM1", modem_.SlavePath().c_str());
        way_.m_bOldModem = 1;
        way_.m_nPort = 0;
        way_.m_nBaudRate = 19200;
        way_.m_strInitText = "ATE0V0";
        way_.m_strTelNumber = "0123";
        way_.m_bTransferPackets = blocks ? 1 : 0;
        opened_ = way_.Open() == 1;
    }
    ~DialledLine() {
        if (opened_) way_.Close();
        hw::SetTimeoutClock({});
        modem_.Stop();
        recorder_.Stop();
    }
    bool Opened() const { return opened_; }
    CHwModemInfo& Way() { return way_; }
    int Descriptor() const { return way_.GetPort()->Descriptor(); }

private:
    recsim::RecorderSim recorder_;
    modemsim::ModemSim modem_;
    CHwModemInfo way_;
    bool opened_ = false;
};

// The caller's buffer of read i: address, count, and for blocks packets - 1 and the step.
void FillRead(std::vector<uint8_t>& buffer, int i) {
    const uint32_t address = static_cast<uint32_t>(i) * kCount;
    buffer[0] = uint8_t(address >> 24);
    buffer[1] = uint8_t(address >> 16);
    buffer[2] = uint8_t(address >> 8);
    buffer[3] = uint8_t(address);
    buffer[4] = kCount;
    buffer[5] = static_cast<uint8_t>(kPackets - 1);
    buffer[6] = kCount;
}

void ModemReads(benchmark::State& state, bool blocks) {
    DialledLine line(blocks);
    if (!line.Opened()) {
        state.SkipWithError("the modem does not connect");
        return;
    }
    std::vector<uint8_t> buffer(kAnswerData);
    for (auto _ : state) {
        for (int i = 0; i < kReads; ++i) {
            FillRead(buffer, i);
            if (!line.Way().Rac(hw::kCmdMemoryRead, buffer.data(), kRequestData, kAnswerData)) {
                state.SkipWithError("request failed");
                return;
            }
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}

// Writes a whole frame, then reads `count` bytes; false when they do not come within a second.
bool WriteRead(int fd, const uint8_t* frame, size_t frameLen, uint8_t* answer, size_t count) {
    if (::write(fd, frame, frameLen) != static_cast<ssize_t>(frameLen)) return false;
    size_t got = 0;
    while (got < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) return false;
        const ssize_t n = ::read(fd, answer + got, count - got);
        if (n > 0) got += static_cast<size_t>(n);
    }
    return true;
}

void BareReads(benchmark::State& state, bool blocks) {
    DialledLine line(blocks);
    if (!line.Opened()) {
        state.SkipWithError("the modem does not connect");
        return;
    }
    const int fd = line.Descriptor();
    std::vector<uint8_t> buffer(kAnswerData);
    uint8_t frame[hw::kFrameBufferSize];
    std::vector<uint8_t> answer(kAnswerFrame * kPackets);
    const int requests = blocks ? kReads / static_cast<int>(kPackets) : kReads;
    const size_t perRequest = blocks ? kAnswerFrame * kPackets : kAnswerFrame;
    for (auto _ : state) {
        for (int r = 0; r < requests; ++r) {
            FillRead(buffer, blocks ? r * static_cast<int>(kPackets) : r);
            const size_t length =
                blocks ? hw::BuildRequest(frame, 1, hw::kCmdBlockTransfer, {buffer.data(), 7})
                       : hw::BuildRequest(frame, 1, hw::kCmdMemoryRead, {buffer.data(), 5});
            if (!WriteRead(fd, frame, length, answer.data(), perRequest)) {
                state.SkipWithError("no answer");
                return;
            }
        }
        benchmark::DoNotOptimize(answer.data());
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}

void BM_ModemReadsPlain(benchmark::State& state) {
    ModemReads(state, false);
}
void BM_ModemReadsBlocks(benchmark::State& state) {
    ModemReads(state, true);
}
void BM_ModemBarePlain(benchmark::State& state) {
    BareReads(state, false);
}
void BM_ModemBareBlocks(benchmark::State& state) {
    BareReads(state, true);
}
BENCHMARK(BM_ModemBarePlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModemReadsPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModemBareBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModemReadsBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
