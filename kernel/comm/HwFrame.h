#pragma once
// The recorder line frames, as pure functions on byte spans.
//
// Request frame (n data bytes, n <= kMaxRequestData):
//   0        node number (low 8 bits)
//   1        length byte n + 5 (the index of the sum byte)
//   2        command code
//   3..n+2   request data
//   n+3,n+4  CRC-16/XMODEM of bytes 0..n+2, high byte first
//   n+5      8-bit sum of bytes 0..n+4
// Answer frame (m data bytes):
//   0        node number (not checked)
//   1        length byte L = m + 3 (the index of the sum byte)
//   2        status byte, 0 = executed
//   3..L-1   answer data
//   L        8-bit sum of bytes 0..L-1

#include <cstddef>
#include <cstdint>
#include <span>

namespace hw {

inline constexpr size_t kFrameBufferSize = 280;
// The length byte has 8 bits: n + 5 <= 255 and L = m + 3 <= 255.
inline constexpr size_t kMaxRequestData = 250;
inline constexpr size_t kMaxAnswerData = 252;

inline constexpr size_t kReqNode = 0;
inline constexpr size_t kReqLength = 1;
inline constexpr size_t kReqCommand = 2;
inline constexpr size_t kReqData = 3;
inline constexpr size_t kRequestOverhead = 6;

inline constexpr size_t kAnsNode = 0;
inline constexpr size_t kAnsLength = 1;
inline constexpr size_t kAnsStatus = 2;
inline constexpr size_t kAnsData = 3;
inline constexpr size_t kAnswerOverhead = 4;

// Commands the communication layer itself sends.
inline constexpr uint8_t kCmdIdentify = 1;
inline constexpr uint8_t kCmdCapture = 28;
inline constexpr size_t kIdentifyAnswerSize = 14;

// CRC-16/XMODEM: polynomial 0x1021, initial 0, not reflected, no final XOR.
uint16_t Crc16Xmodem(std::span<const uint8_t> bytes);
// The 8-bit sum of the bytes, modulo 256.
uint8_t Sum8(std::span<const uint8_t> bytes);

// Builds a request frame into `out` (at least data.size() + 6 bytes); gives its length, or 0 when
// the data is longer than kMaxRequestData or `out` is too small.
size_t BuildRequest(std::span<uint8_t> out, uint8_t node, uint8_t command,
                    std::span<const uint8_t> data);

// What a received answer frame holds, judged from its first L + 1 bytes.
enum class AnswerCheck {
    Ok,        // sum right, status 0
    Refused,   // sum right, status not 0
    WrongSum,  // sum byte wrong
    Malformed, // length byte out of range or below m + 3
};
// Checks a whole answer (`frame` holds exactly L + 1 bytes) for `answerSize` data bytes; an
// answer may carry more data than asked.
AnswerCheck CheckAnswer(std::span<const uint8_t> frame, size_t answerSize);
// True when the length byte L can belong to an answer held in the frame buffer.
bool IsPlausibleAnswerLength(uint8_t lengthByte);

// Builds an answer frame (as a recorder sends it); gives its length or 0 when it does not fit.
size_t BuildAnswer(std::span<uint8_t> out, uint8_t node, uint8_t status,
                   std::span<const uint8_t> data);

// The identification answer of command 1 (14 bytes, each value little-endian 16 bit):
//   0-1 object number, 2-3 type word, 4-5 device type, 6-7 firmware word, 8-9 further word.
struct Identification {
    uint16_t objectNumber = 0;
    uint16_t typeWord = 0;
    uint32_t deviceType = 0;
    uint16_t firmwareWord = 0;
    uint32_t furtherWord = 0;
};
Identification DecodeIdentification(std::span<const uint8_t, kIdentifyAnswerSize> answer);

} // namespace hw
