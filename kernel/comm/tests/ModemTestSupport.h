#pragma once
// What the modem tests share: the modem way registered, a time-out clock that runs fast, a
// status bar that keeps every message-pane text, and a recorder that answers the frames written
// to a scripted port.

#include "HwTestSupport.h"

#include "framework/gui/ControlBar.h"
#include "kernel/base/PhFunimSay.h"
#include "kernel/comm/HwFrame.h"
#include "kernel/comm/HwLayer.h"
#include "kernel/comm/HwModemInfo.h"
#include "kernel/comm/HwModemMsg.h"
#include "kernel/comm/LineBinding.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace hwtest {

using Bytes = std::vector<uint8_t>;

// The time-out clock at `factor` times the real pace: the modem's fixed waits (700 ms, 2 s,
// 200 ms) and its reply deadlines pass that much sooner; the port's own deadlines do not.
inline void UseFastClock(unsigned factor = 20) {
    const auto start = std::chrono::steady_clock::now();
    hw::SetTimeoutClock([start, factor] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        return static_cast<uint64_t>(ms) * factor;
    });
}

// A status bar that keeps the texts written into its message pane.
class MessageBar final : public CControlBar {
public:
    MessageBar() { Create(nullptr, "", 0, RECT{0, 0, 10, 10}, nullptr, 1); }
    ~MessageBar() override { DestroyWindow(); }
    void SetWindowText(const char* text) override { said.emplace_back(text ? text : ""); }
    bool Said(const std::string& text) const {
        for (const std::string& s : said)
            if (s == text) return true;
        return false;
    }
    std::vector<std::string> said;
};

// The answer frame for m data bytes with a status.
inline Bytes AnswerFrame(uint8_t status, const Bytes& data, uint8_t node = 1) {
    Bytes out(data.size() + hw::kAnswerOverhead);
    out.resize(hw::BuildAnswer(out, node, status, data));
    return out;
}

// A recorder behind a scripted port: identification, capture and release, memory reads from
// its image and block transfers of them; every request frame is answered at once.
struct ScriptedRecorder {
    Bytes memory;
    Bytes ident = Bytes{0x34, 0x12, 0x05, 0x00, 0x30, 0x00, 0x07, 0x01, 0x02, 0x00, 0, 0, 0, 0};
    // Block transfers: packets sent of each (all when larger), and a packet with a wrong sum.
    std::vector<size_t> blockCuts; // one entry per block transfer, used in order
    std::vector<int> badPackets;   // likewise; -1 none
    size_t blocks = 0;             // block transfers answered

    Bytes Memory(uint32_t address, size_t count) const {
        Bytes out;
        for (size_t i = 0; i < count; ++i) {
            const uint64_t at = uint64_t{address} + i;
            out.push_back(at < memory.size() ? memory[at] : 0);
        }
        return out;
    }

    // The bytes that come back for a frame written (nothing for a frame that is none).
    Bytes Reply(const Bytes& frame) {
        if (frame.size() < hw::kRequestOverhead || frame[1] + 1u != frame.size()) return {};
        const uint8_t command = frame[2];
        const Bytes data(frame.begin() + 3, frame.end() - 3);
        if (command == hw::kCmdIdentify) return AnswerFrame(0, ident);
        if (command == hw::kCmdCapture) return AnswerFrame(0, {});
        if (command == hw::kCmdMemoryRead && data.size() >= 5) {
            Bytes answer(data.begin(), data.begin() + 5);
            const Bytes bytes = Memory(hw::BlockAddress(data), data[4]);
            answer.insert(answer.end(), bytes.begin(), bytes.end());
            return AnswerFrame(0, answer);
        }
        if (command == hw::kCmdBlockTransfer && data.size() >= 7) {
            const size_t n = data.size() - 2;
            const size_t packets = size_t{data[n]} + 1;
            const uint32_t step = data[n + 1];
            const size_t block = blocks++;
            const size_t send =
                block < blockCuts.size() ? std::min(blockCuts[block], packets) : packets;
            const int bad = block < badPackets.size() ? badPackets[block] : -1;
            Bytes out;
            for (size_t i = 0; i < send; ++i) {
                const uint32_t at = hw::BlockAddress(data) + static_cast<uint32_t>(i) * step;
                Bytes answer = {uint8_t(at >> 24), uint8_t(at >> 16), uint8_t(at >> 8), uint8_t(at),
                                data[4]};
                const Bytes bytes = Memory(at, data[4]);
                answer.insert(answer.end(), bytes.begin(), bytes.end());
                Bytes packet = AnswerFrame(0, answer);
                if (static_cast<int>(i) == bad) packet.back() ^= 0x5A;
                out.insert(out.end(), packet.begin(), packet.end());
            }
            return out;
        }
        return AnswerFrame(3, {});
    }
};

// A memory image whose bytes differ from address to address.
inline Bytes MemoryImage(size_t size) {
    Bytes image(size);
    for (size_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    return image;
}

class ModemTest : public CommTest {
protected:
    ModemTest() {
        fw::RegisterClasses({RUNTIME_CLASS(CHwModemInfo)});
        auto& module = fw::RegisterResourceModule(kModule);
        module.AddStrings(HwModemInfoStrings());
        hw::RegisterHwModemDialogs(module);
        SearchForCan();
    }
    ~ModemTest() override {
        // A call a test left kept goes without hanging up.
        hw::LayerState& layer = hw::Layer();
        delete layer.pKeptConnection;
        layer.pKeptConnection = nullptr;
        layer.nKeep = 0;
        layer.nDialState = 0;
        hw::SetModemReplyWaits({});
        hw::SetLineLoader(nullptr);
        SetStatusBarPtr(nullptr);
    }
};

} // namespace hwtest
