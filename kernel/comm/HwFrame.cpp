/*
 * Builds and checks the byte frames exchanged with a recorder, keeping no state. BuildRequest and
 * CheckAnswer serve the sending side, BuildAnswer the recorder's side, and DecodeIdentification
 * reads the data of a checked answer. Builders report a frame that does not fit by length 0.
 */
#include "kernel/comm/HwFrame.h"

#include "framework/core/ByteFields.h"

namespace hw {

uint16_t Crc16Xmodem(std::span<const uint8_t> bytes) {
    uint16_t crc = 0;
    for (uint8_t b : bytes) {
        // The byte enters at the high end, as the bits are shifted out from the top.
        crc ^= static_cast<uint16_t>(b << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<uint16_t>(crc << 1);
        }
    }
    return crc;
}

uint8_t Sum8(std::span<const uint8_t> bytes) {
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    return static_cast<uint8_t>(sum);
}

size_t BuildRequest(std::span<uint8_t> out, uint8_t node, uint8_t command,
                    std::span<const uint8_t> data) {
    const size_t n = data.size();
    if (n > kMaxRequestData || out.size() < n + kRequestOverhead) return 0;
    out[kReqNode] = node;
    out[kReqLength] = static_cast<uint8_t>(n + 5);
    out[kReqCommand] = command;
    for (size_t i = 0; i < n; ++i) out[kReqData + i] = data[i];
    // The order matters: the CRC covers head and data, and the sum then covers the CRC bytes too.
    // Without data the CRC lies at 3 and 4 and the sum at 5.
    const uint16_t crc = Crc16Xmodem(out.first(n + 3));
    out[n + 3] = static_cast<uint8_t>(crc >> 8);
    out[n + 4] = static_cast<uint8_t>(crc);
    out[n + 5] = Sum8(out.first(n + 5));
    return n + kRequestOverhead;
}

bool IsPlausibleAnswerLength(uint8_t lengthByte) {
    // An answer without data has L = 3; the largest, 255, makes 256 bytes.
    return lengthByte >= kAnsData && lengthByte + 1u <= kFrameBufferSize;
}

AnswerCheck CheckAnswer(std::span<const uint8_t> frame, size_t answerSize) {
    // The size test comes first because the next ones read the length byte.
    if (frame.size() < kAnswerOverhead - 1 || !IsPlausibleAnswerLength(frame[kAnsLength]) ||
        frame.size() != frame[kAnsLength] + 1u) {
        return AnswerCheck::Malformed;
    }
    const size_t l = frame[kAnsLength];
    // The sum is tested before the status, so a damaged status byte is not taken for a refusal.
    if (Sum8(frame.first(l)) != frame[l]) return AnswerCheck::WrongSum;
    if (frame[kAnsStatus] != 0) return AnswerCheck::Refused;
    // A well-formed answer shorter than asked would hand over stale bytes; of a longer one the
    // caller takes the first bytes.
    if (l < answerSize + 3) return AnswerCheck::Malformed;
    return AnswerCheck::Ok;
}

size_t BuildAnswer(std::span<uint8_t> out, uint8_t node, uint8_t status,
                   std::span<const uint8_t> data) {
    const size_t m = data.size();
    if (m > kMaxAnswerData || out.size() < m + kAnswerOverhead) return 0;
    out[kAnsNode] = node;
    out[kAnsLength] = static_cast<uint8_t>(m + 3);
    out[kAnsStatus] = status;
    for (size_t i = 0; i < m; ++i) out[kAnsData + i] = data[i];
    out[m + 3] = Sum8(out.first(m + 3));
    return m + kAnswerOverhead;
}

Identification DecodeIdentification(std::span<const uint8_t, kIdentifyAnswerSize> answer) {
    Identification id;
    // Bytes 10 to 13 of the answer are not used.
    id.objectNumber = fw::le::GetU16(answer.data() + 0);
    id.typeWord = fw::le::GetU16(answer.data() + 2);
    id.deviceType = fw::le::GetU16(answer.data() + 4);
    id.firmwareWord = fw::le::GetU16(answer.data() + 6);
    id.furtherWord = fw::le::GetU16(answer.data() + 8);
    return id;
}

} // namespace hw
