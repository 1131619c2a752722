/*
 * Checks the frame functions on plain byte buffers, with no device or open line involved. Fixed
 * sequences pin the checksums, the request and answer layouts and the decoding of an
 * identification. After that a thousand generated requests go as hex lines through a temporary
 * file to an outside checker, whose exit code decides. Each test builds its own buffers, so the
 * tests share no state and can run in any order.
 */
#include "kernel/comm/HwFrame.h"

#include "framework/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(HwFrameTest, CrcIsXmodem) {
    const char* check = "123456789";
    EXPECT_EQ(hw::Crc16Xmodem({reinterpret_cast<const uint8_t*>(check), 9}), 0x31C3);
    EXPECT_EQ(hw::Crc16Xmodem({}), 0x0000);
    // The sum is cut to one byte: 0xFF + 0x02 + 0x80 + 0x80 is 0x201, which leaves 0x01.
    EXPECT_EQ(hw::Sum8(Bytes{0xFF, 0x02, 0x80, 0x80}), 0x01);
}

TEST(HwFrameTest, RequestFramesForNodeOne) {
    struct Case {
        uint8_t command;
        Bytes data;
        Bytes frame;
    };
    // Layout: node, index of the sum byte, command, data, CRC high byte, CRC low byte, sum. In the
    // first frame the sum stands at index 5 and is 0x01 + 0x05 + 0x01 + 0xD8 + 0xE4 = 0x1C3, kept
    // as 0xC3.
    const Case cases[] = {
        {1, {}, {0x01, 0x05, 0x01, 0xD8, 0xE4, 0xC3}},            // identification
        {28, {0xFF}, {0x01, 0x06, 0x1C, 0xFF, 0x9C, 0xFA, 0xB8}}, // capture
        {28, {0x00}, {0x01, 0x06, 0x1C, 0x00, 0x82, 0x0A, 0xAF}}, // release
    };
    for (const Case& c : cases) {
        std::array<uint8_t, hw::kFrameBufferSize> out{};
        const size_t len = hw::BuildRequest(out, 1, c.command, c.data);
        // A refused request has length 0 and so compares as an empty frame. The command is cast to
        // int because a uint8_t would be printed as a character.
        EXPECT_EQ(Bytes(out.begin(), out.begin() + long(len)), c.frame) << int(c.command);
    }
}

TEST(HwFrameTest, LongestRequestFitsTheLengthByteAndLongerIsRefused) {
    std::array<uint8_t, hw::kFrameBufferSize> out{};
    Bytes data(250);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(hw::BuildRequest(out, 0x2A, 22, data), 256u);
    EXPECT_EQ(out[0], 0x2A);
    EXPECT_EQ(out[1], 255); // the index of the sum byte
    EXPECT_EQ(out[2 + 250], data.back());
    // The CRC covers node, length byte, command and the 250 data bytes, 253 in all. The sum below
    // also takes in the two CRC bytes.
    const uint16_t crc = hw::Crc16Xmodem({out.data(), 253});
    EXPECT_EQ(out[253], crc >> 8);
    EXPECT_EQ(out[254], crc & 0xFF);
    EXPECT_EQ(out[255], hw::Sum8({out.data(), 255}));

    // 251 data bytes would put the sum at index 256, which no longer fits the length byte.
    EXPECT_EQ(hw::BuildRequest(out, 1, 22, Bytes(251)), 0u);
    std::array<uint8_t, 8> small{};
    // Three data bytes make a frame of nine, one more than this buffer holds.
    EXPECT_EQ(hw::BuildRequest(small, 1, 22, Bytes(3)), 0u);
}

TEST(HwFrameTest, AnswerChecks) {
    std::array<uint8_t, hw::kFrameBufferSize> buf{};
    // An answer has a status byte where a request has its command, and it carries no CRC: two data
    // bytes give six bytes in all.
    const size_t len = hw::BuildAnswer(buf, 1, 0, Bytes{0x10, 0x20});
    ASSERT_EQ(len, 6u);
    const Bytes good(buf.begin(), buf.begin() + 6);
    EXPECT_EQ(good, (Bytes{0x01, 0x05, 0x00, 0x10, 0x20, 0x36}));

    Bytes wrongSum = good;
    wrongSum[5] ^= 1;
    Bytes refused = good;
    refused[2] = 3;
    // The sum is made valid again, so that the status byte 3 and not the sum decides the result.
    refused[5] = hw::Sum8({refused.data(), 5});
    Bytes zeroLength = {0x01, 0x00};

    struct Case {
        const char* what;
        Bytes frame;
        size_t answerSize;
        hw::AnswerCheck expected;
    };
    const Case cases[] = {
        {"good", good, 2, hw::AnswerCheck::Ok},
        {"wrong sum", wrongSum, 2, hw::AnswerCheck::WrongSum},
        {"refused, checked before the length", refused, 7, hw::AnswerCheck::Refused},
        // A well-formed answer shorter than asked must not hand over stale bytes.
        {"shorter than asked", good, 3, hw::AnswerCheck::Malformed},
        {"longer than asked: the first bytes count", good, 1, hw::AnswerCheck::Ok},
        {"length byte 0", zeroLength, 0, hw::AnswerCheck::Malformed},
        {"frame cut", Bytes(good.begin(), good.begin() + 4), 2, hw::AnswerCheck::Malformed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hw::CheckAnswer(c.frame, c.answerSize), c.expected) << c.what;
    }
    // The length byte is the index of the sum, so an answer without data, being node, length,
    // status and sum, has 3 there. Anything smaller leaves no room for the status.
    EXPECT_FALSE(hw::IsPlausibleAnswerLength(0));
    EXPECT_FALSE(hw::IsPlausibleAnswerLength(2));
    EXPECT_TRUE(hw::IsPlausibleAnswerLength(3));
    EXPECT_TRUE(hw::IsPlausibleAnswerLength(255));
}

TEST(HwFrameTest, IdentificationFields) {
    const std::array<uint8_t, 14> answer = {0x34, 0x12, 0x05, 0x00, 0x30, 0x00, 0x07,
                                            0x01, 0x02, 0x00, 0xAA, 0xBB, 0xCC, 0xDD};
    // The words are read low byte first, 0x34 0x12 giving 0x1234. The filler from 0xAA on would
    // show up in furtherWord if that were read wider than two bytes.
    const hw::Identification id = hw::DecodeIdentification(answer);
    EXPECT_EQ(id.objectNumber, 0x1234);
    EXPECT_EQ(id.typeWord, 5);
    EXPECT_EQ(id.deviceType, 48u);
    EXPECT_EQ(id.firmwareWord, 0x0107);
    EXPECT_EQ(id.furtherWord, 2u);
}

// The frames of every size checked by an independent CRC-16/XMODEM (python3-crcmod).
TEST(HwFrameTest, ThousandFramesAgreeWithAnIndependentCrc) {
    fw::test::TempDir dir;
    const std::string path = dir.File("frames.txt");
    std::mt19937 random(20240601);
    {
        // The inner block closes the stream, so the file is complete before the checker opens it.
        std::ofstream out(path);
        for (int i = 0; i < 1000; ++i) {
            // Every length from 0 to 250 data bytes comes up, the longest ones included.
            const size_t n = i < 251 ? static_cast<size_t>(i) : random() % 251;
            Bytes data(n);
            for (uint8_t& b : data) b = static_cast<uint8_t>(random());
            // The buffer has exactly the size of the frame, so an exact fit must be accepted too.
            Bytes frame(n + hw::kRequestOverhead);
            ASSERT_EQ(hw::BuildRequest(frame, static_cast<uint8_t>(random()),
                                       static_cast<uint8_t>(random()), data),
                      frame.size());
            for (uint8_t b : frame) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02x", b);
                out << hex;
            }
            out << '\n';
        }
    }
    const std::string command =
        std::string("'") + KEX_SYSTEM_PYTHON + "' '" + KEX_FRAME_CHECKER + "' '" + path + "' 1000";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace
