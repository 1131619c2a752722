// The recorder targets: answer frames as the line layer judges them, and the serial way taking
// whatever comes back on the line for its requests (identification, capture, reads, release).
#include "fuzz/FuzzTarget.h"

#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwFrame.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/testsupport/FakeSerialPort.h"

#include <algorithm>
#include <memory>

namespace kexfuzz {

namespace {

Bytes Answer(uint8_t status, const Bytes& data, uint8_t node = 1) {
    Bytes out(data.size() + hw::kAnswerOverhead);
    out.resize(hw::BuildAnswer(out, node, status, data));
    return out;
}

// --- Frames

void RunFrames(std::span<const uint8_t> in) {
    if (in.empty()) return;
    // Byte 0 is the answer size the request expects; the rest is what came.
    const size_t answerSize = in[0];
    const std::span<const uint8_t> frame = in.subspan(1);
    hw::CheckAnswer(frame, answerSize);
    if (frame.size() > 1) hw::IsPlausibleAnswerLength(frame[1]);
    if (frame.size() >= hw::kIdentifyAnswerSize)
        hw::DecodeIdentification(frame.first<hw::kIdentifyAnswerSize>());
    Bytes request(frame.size() + 6);
    hw::BuildRequest(request, 1, 0x14, frame);
}

std::vector<Bytes> FrameSeeds() {
    std::vector<Bytes> out;
    const Bytes ident = {0x34, 0x12, 0x05, 0x00, 0x30, 0x00, 0x07, 0x01, 0x02, 0x00, 0, 0, 0, 0};
    for (const auto& [status, data] :
         {std::pair<uint8_t, Bytes>{0, ident}, {0, Bytes(200, 7)}, {3, Bytes{}}}) {
        Bytes seed{static_cast<uint8_t>(data.size())};
        const Bytes frame = Answer(status, data);
        seed.insert(seed.end(), frame.begin(), frame.end());
        out.push_back(seed);
    }
    return out;
}

// --- The serial way

// The input is what the line answers to each request in turn: a length byte, then that many
// bytes (an answer, a fragment, noise or nothing).
void RunSerialAnswers(std::span<const uint8_t> in) {
    auto port = std::make_shared<hwtest::FakeSerialPort>();
    std::vector<Bytes> replies;
    for (size_t at = 0; at < in.size();) {
        const size_t n = std::min<size_t>(in[at], in.size() - at - 1);
        replies.emplace_back(in.begin() + static_cast<std::ptrdiff_t>(at + 1),
                             in.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
        at += 1 + n;
    }
    port->script = [replies](size_t n, const Bytes&) {
        return n < replies.size() ? replies[n] : Bytes{};
    };
    hw::SetSerialPortMaker([port] { return port; });
    // Time runs 50 ms per look at the clock: pauses and time-outs pass at once.
    uint64_t now = 0;
    hw::SetTimeoutClock([&now] { return now += 50; });
    {
        CHwComInfo com;
        com.m_nRepeat = 2;
        if (com.Open()) {
            WORD object = 0;
            TRACTYPE type{};
            com.AskForDevice(&object);
            com.AskForDeviceEx(&type);
            com.CaptureDevice(1);
            uint8_t buffer[300] = {0, 1, 2, 3};
            com.Rac(0x14, buffer, 4, 250);
            com.Rac(0x26, buffer, 0, 14);
            com.Rac(hw::kCmdIdentify, buffer, 0, 14);
            com.CaptureDevice(0);
            com.Close();
        }
    }
    hw::SetTimeoutClock({});
    hw::SetSerialPortMaker({});
}

std::vector<Bytes> SerialAnswerSeeds() {
    const Bytes ident = {0x34, 0x12, 0x05, 0x00, 0x30, 0x00, 0x07, 0x01, 0x02, 0x00, 0, 0, 0, 0};
    std::vector<Bytes> answers = {
        Answer(0, ident),        Answer(0, ident), Answer(0, {}), Answer(0, Bytes(250, 0x5A)),
        Answer(0, Bytes(14, 1)), Answer(0, ident), Answer(0, {})};
    Bytes seed;
    for (const Bytes& a : answers) {
        seed.push_back(static_cast<uint8_t>(a.size()));
        seed.insert(seed.end(), a.begin(), a.end());
    }
    Bytes refused;
    for (const Bytes& a : {Answer(5, {}), Answer(0, ident)}) {
        refused.push_back(static_cast<uint8_t>(a.size()));
        refused.insert(refused.end(), a.begin(), a.end());
    }
    return {seed, refused};
}

} // namespace

std::vector<Target> CommTargets() {
    return {
        {"frames", RunFrames, FrameSeeds},
        {"serial_answers", RunSerialAnswers, SerialAnswerSeeds},
    };
}

} // namespace kexfuzz
