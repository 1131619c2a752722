// The recorder targets: answer frames as the line layer judges them, the serial way taking
// whatever comes back on the line for its requests (identification, capture, reads, release),
// the modem's replies to AT commands, and the modem way on a line that answers anything: its
// call set up by AT commands, reads plain and in block transfers, the call hung up.
#include "fuzz/FuzzTarget.h"

#include "kernel/comm/HwBlockStore.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwFrame.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/HwLayer.h"
#include "kernel/comm/HwModemAt.h"
#include "kernel/comm/HwModemInfo.h"
#include "kernel/testsupport/FakeSerialPort.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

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

// The serial ports made from now on answer the requests in turn from `in`: a length byte, then
// that many bytes (an answer, a fragment, noise or nothing).
void ScriptPortAnswers(std::span<const uint8_t> in) {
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
}

// The input is what the line answers to each request in turn (as ScriptPortAnswers reads it).
void RunSerialAnswers(std::span<const uint8_t> in) {
    ScriptPortAnswers(in);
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

// --- The modem's replies

// The command lines the AT way sends, each followed by its reply read byte by byte.
const char* const kAtCommands[] = {"ATZ\r", "AT&FE0V0\r", "ATH1\r", "ATDT0601234567\r",
                                   "+++",   "ATH0\r"};

// Byte 0 chooses the command sent; the rest is what came back. The reply is looked for after
// every byte, as the way reads, up to the reply buffer's size; a complete one is read as the
// way reads it: a result code or a leading number, its text and rate.
void RunModemReplies(std::span<const uint8_t> in) {
    if (in.empty()) return;
    const std::string sent = kAtCommands[in[0] % std::size(kAtCommands)];
    const std::span<const uint8_t> received = in.subspan(1);
    const size_t limit = std::min(received.size(), hw::kAtReplyBufferSize);
    for (size_t n = 1; n <= limit; ++n) {
        const hw::AtReply reply = hw::ParseAtReply(received.first(n), sent);
        if (!reply.complete) continue;
        const CString line(reply.line);
        const int code = hw::AtLeadingNumber(line);
        hw::AtResultText(code);
        hw::AtResultText(line.IsEmpty() ? -1 : static_cast<unsigned char>(line[0]) - '0');
        hw::AtConnectRate(code);
        hw::IsSafeModemText(line);
        break;
    }
}

Bytes Line(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::vector<Bytes> ModemReplySeeds() {
    std::vector<Bytes> out;
    const std::pair<int, std::string> replies[] = {
        {0, "ATZ\r\r\nOK\r\n"},      {1, "0\r"},        {2, "\r\n0\r"}, {3, "ATDT0601234567\r12\r"},
        {3, "\r\nCONNECT 9600\r\n"}, {4, "\r\nOK\r\n"}, {5, "3\r"}};
    for (const auto& [command, reply] : replies) {
        Bytes seed{static_cast<uint8_t>(command)};
        const Bytes line = Line(reply);
        seed.insert(seed.end(), line.begin(), line.end());
        out.push_back(seed);
    }
    return out;
}

// --- The modem way

// The buffer of a memory read of `count` bytes at `address` that asks for `packets` packets of a
// block, `step` bytes apart: address, count, then packets - 1 and the step.
void ReadRequest(uint8_t* buffer, uint32_t address, uint8_t count, uint8_t packets, uint8_t step) {
    for (int i = 0; i < 4; ++i) buffer[i] = static_cast<uint8_t>(address >> (24 - 8 * i));
    buffer[4] = count;
    buffer[5] = static_cast<uint8_t>(packets - 1);
    buffer[6] = step;
}

constexpr uint8_t kBlockCount = 16;
constexpr uint8_t kBlockPackets = 3;
constexpr size_t kBlockAnswer = 5 + kBlockCount;

// Byte 0: bit 0 block transfer, bit 1 the call kept (Connect) and dropped at the end; then what
// the line answers to each line written in turn, as for the serial way: a length byte, then that
// many bytes. The way dials, reads the identification, a block of three packets (the three
// reads of it), a plain read, and hangs up.
void RunModemAnswers(std::span<const uint8_t> in) {
    if (in.empty()) return;
    const uint8_t flags = in[0];
    ScriptPortAnswers(in.subspan(1));
    // A second per look at the clock: the modem's waits and deadlines pass at once.
    uint64_t now = 0;
    hw::SetTimeoutClock([&now] { return now += 1000; });
    {
        CHwModemInfo modem;
        modem.m_bOldModem = 1;
        modem.m_strInitText = "AT&FE0V0";
        modem.m_strTelNumber = "0601234567";
        modem.m_nRepeat = 2;
        modem.m_bTransferPackets = flags & 1;
        const bool keep = (flags & 2) != 0;
        if (keep ? modem.GlobalConnect() : modem.Open()) {
            uint8_t buffer[300] = {};
            modem.Rac(hw::kCmdIdentify, buffer, 0, 14);
            for (uint8_t i = 0; i < kBlockPackets; ++i) {
                ReadRequest(buffer, 0x0100 + i * 16u, kBlockCount, kBlockPackets - i, 16);
                modem.Rac(hw::kCmdMemoryRead, buffer, 5, kBlockAnswer);
            }
            ReadRequest(buffer, 0x2000, 200, 1, 0);
            modem.Rac(hw::kCmdMemoryRead, buffer, 5, 205);
            modem.Close();
        }
        if (keep) GlobalUnconnect();
    }
    hw::SetTimeoutClock({});
    hw::SetSerialPortMaker({});
}

std::vector<Bytes> ModemAnswerSeeds() {
    const Bytes ident = {0x34, 0x12, 0x05, 0x00, 0x30, 0x00, 0x07, 0x01, 0x02, 0x00, 0, 0, 0, 0};
    auto read = [](uint32_t address, uint8_t count) {
        Bytes data = {static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
                      static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), count};
        for (uint8_t i = 0; i < count; ++i) data.push_back(static_cast<uint8_t>(address + i));
        return Answer(0, data);
    };
    Bytes block;
    for (uint32_t i = 0; i < kBlockPackets; ++i) {
        const Bytes packet = read(0x0100 + 16 * i, kBlockCount);
        block.insert(block.end(), packet.begin(), packet.end());
    }
    const Bytes dial[] = {Line("ATZ\r\r\nOK\r\n"), Line("0\r"), Line("0\r"),
                          Line("ATDT0601234567\r12\r")};
    const Bytes hangUp[] = {Line("0\r"), Line("0\r")};
    std::vector<Bytes> out;
    for (const uint8_t flags : {0, 1, 3}) {
        std::vector<Bytes> lines(std::begin(dial), std::end(dial));
        lines.push_back(Answer(0, ident));
        if (flags & 1) {
            lines.push_back(block);
        } else {
            for (uint32_t i = 0; i < kBlockPackets; ++i) lines.push_back(read(0x0100 + 16 * i, 16));
        }
        lines.push_back(read(0x2000, 200));
        lines.insert(lines.end(), std::begin(hangUp), std::end(hangUp));
        Bytes seed{flags};
        for (const Bytes& l : lines) {
            seed.push_back(static_cast<uint8_t>(std::min<size_t>(l.size(), 255)));
            seed.insert(seed.end(), l.begin(), l.begin() + std::min<std::ptrdiff_t>(l.size(), 255));
        }
        out.push_back(seed);
    }
    return out;
}

} // namespace

std::vector<Target> CommTargets() {
    return {
        {"frames", RunFrames, FrameSeeds},
        {"serial_answers", RunSerialAnswers, SerialAnswerSeeds},
        {"modem_replies", RunModemReplies, ModemReplySeeds},
        {"modem_answers", RunModemAnswers, ModemAnswerSeeds},
    };
}

} // namespace kexfuzz
