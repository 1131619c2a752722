#pragma once
// Test pieces of the KVT plug-in: the kernel with the KVT library started, recorder answers
// written from the recorder's byte maps (independently of the plug-in's decoders), and a KVT
// recorder on the shared scripted link that serves them, its sample rows from a ring.

#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/KexbaseLib.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/records/DeviceType.h"
#include "kernel/testsupport/LocalTime.h"
#include "kernel/testsupport/ScriptedLink.h"
#include "plugins/kvt/KvtDevice.h"
#include "plugins/kvt/KvtDoc.h"
#include "plugins/kvt/KvtLib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kvttest {

using Bytes = std::vector<uint8_t>;

inline int64_t At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return phtest::LocalTime(year, month, day, hour, minute, second);
}

inline uint8_t Bcd(int v) {
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

inline void PutBcdTime(uint8_t* p, int64_t time) {
    SYSTEMTIME t{};
    OurLocaltime(t, time);
    const int fields[6] = {t.wYear % 100, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
    for (int i = 0; i < 6; ++i) p[i] = Bcd(fields[i]);
}

inline void PutBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The kernel and the KVT library, as the program has them after its start step.
class KvtLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        fw::test::ClearDeviceTypes();
        KexbaseStart();
        LoadKvtLib();
        ASSERT_NE(GetKvtDevice(), nullptr);
        GetKvtDevice()->InitDevice();
    }
    void TearDown() override {
        kvt::SetRecvDialogRunner({});
        kvt::ForgetProfileName();
        SetPhClock({});
        EndKvtLib();
        KexbaseEnd();
        fw::test::ClearDeviceTypes();
    }
    fw::test::MemorySettings settings_; // each case on empty settings
};

// The status answer (request 20), field by field as the recorder sends it.
struct StatusAnswer {
    uint8_t memoryError = 0;
    uint8_t powerOffs = 0;
    uint8_t mode = 0;        // byte 3
    uint8_t powerConfig = 0; // byte 5
    uint8_t currents = 0;    // byte 6
    uint8_t voltages = 0;    // byte 10
    uint8_t freqs = 0;       // byte 11
    uint8_t temps = 0;       // byte 12
    uint8_t byte13 = 0;
    uint8_t byte14 = 0;
    uint32_t capacity = 0;
    uint32_t samples = 0;
    uint32_t writeRow = 0;
    int64_t end = 0;
    uint8_t byte36 = 1;
    int intervalMinutes = 1;
    int intervalSeconds = 0;
    uint16_t serial = 0;
    uint8_t pages = 1;
    uint32_t harmWord = 0;

    Bytes Encode() const {
        Bytes b(52, 0);
        b[0] = memoryError;
        b[2] = powerOffs;
        b[3] = mode;
        b[5] = powerConfig;
        b[6] = currents;
        b[10] = voltages;
        b[11] = freqs;
        b[12] = temps;
        b[13] = byte13;
        b[14] = byte14;
        PutBe32(&b[16], capacity);
        PutBe32(&b[20], samples);
        PutBe32(&b[24], writeRow);
        PutBcdTime(&b[28], end);
        b[36] = byte36;
        b[40] = Bcd(intervalMinutes);
        b[41] = Bcd(intervalSeconds);
        b[42] = static_cast<uint8_t>(serial >> 8);
        b[43] = static_cast<uint8_t>(serial);
        b[44] = pages;
        PutBe32(&b[48], harmWord);
        return b;
    }
};

// Notebook page 0 (little-endian, as the settings side writes it).
struct Page0 {
    std::string name = "Mereni";
    std::string objectCode = "OBJ1";
    uint32_t ctPrimary = 400;
    uint32_t neutralPrimary = 200;
    uint16_t word82 = 0x8123;
    int16_t nominalPower = 630;
    uint32_t vtPrimary = 100;

    Bytes Encode() const {
        Bytes b(128, 0);
        std::memcpy(&b[0], name.data(), std::min<size_t>(name.size(), 32));
        std::memcpy(&b[32], objectCode.data(), std::min<size_t>(objectCode.size(), 10));
        const auto le32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        };
        le32(64, ctPrimary);
        le32(68, neutralPrimary);
        b[82] = static_cast<uint8_t>(word82);
        b[83] = static_cast<uint8_t>(word82 >> 8);
        b[90] = static_cast<uint8_t>(nominalPower);
        b[91] = static_cast<uint8_t>(static_cast<uint16_t>(nominalPower) >> 8);
        le32(98, vtPrimary);
        return b;
    }
};

// The installation answer (request 38): 16 bytes, or 28 from firmware 96.
inline Bytes Installation(uint8_t byte10, uint16_t secondary = 100, int16_t cal40 = 0,
                          int16_t cal200 = 0) {
    Bytes b(28, 0);
    b[10] = byte10;
    b[19] = static_cast<uint8_t>(secondary >> 8);
    b[20] = static_cast<uint8_t>(secondary);
    b[24] = static_cast<uint8_t>(static_cast<uint16_t>(cal40) >> 8);
    b[25] = static_cast<uint8_t>(cal40);
    b[26] = static_cast<uint8_t>(static_cast<uint16_t>(cal200) >> 8);
    b[27] = static_cast<uint8_t>(cal200);
    return b;
}

// A page answer: the page number echoed, then its 128 bytes.
inline Bytes PageAnswer(int page, const Bytes& content) {
    Bytes b{static_cast<uint8_t>(page)};
    b.insert(b.end(), content.begin(), content.end());
    b.resize(129, 0);
    return b;
}

inline Bytes CommentPage(const std::vector<std::string>& comments) {
    Bytes b(128, 0);
    for (size_t i = 0; i < comments.size() && i < 4; ++i)
        std::memcpy(&b[32 * i], comments[i].data(), std::min<size_t>(comments[i].size(), 32));
    return b;
}

// A KVT recorder on the scripted link. Its rows lie in a ring; a request for rows from an index
// is answered with the echoed five bytes and the rows from there (the link hands over as many
// as asked).
struct ScriptedKvt {
    StatusAnswer status;
    Page0 page0;
    std::map<int, Bytes> pages; // comment pages 1 and on
    Bytes installation = Installation(0x00);
    Bytes powerOffs = Bytes(128, 0);
    Bytes profileMemory;
    std::vector<Bytes> ring; // raw rows
    int kind = 0;            // the record kind in bits 30-31 of row requests
    int rowsPerAnswer = 8;

    void Install(hwtest::ScriptedLink& link) const {
        link.Answer(17, Bytes(6, 0));
        link.Answer(31, {0}, PageAnswer(0, page0.Encode()));
        for (const auto& [n, content] : pages)
            link.Answer(31, {static_cast<uint8_t>(n)}, PageAnswer(n, content));
        link.Answer(20, status.Encode());
        link.Answer(38, installation);
        link.Answer(21, powerOffs);
        if (!profileMemory.empty()) link.Answer(57, profileMemory);
        for (size_t i = 0; i < ring.size(); ++i) {
            Bytes request(4, 0);
            PutBe32(request.data(), static_cast<uint32_t>(i) | (static_cast<uint32_t>(kind) << 30));
            Bytes answer = request;
            answer.push_back(0);
            for (int r = 0; r < rowsPerAnswer; ++r) {
                const Bytes& row = ring[(i + static_cast<size_t>(r)) % ring.size()];
                answer.insert(answer.end(), row.begin(), row.end());
            }
            link.Answer(22, request, answer);
        }
    }
};

// The row requests the link saw: their first row indexes, with the kind bits.
inline std::vector<uint32_t> RowRequestStarts(const hwtest::ScriptedLink& link) {
    std::vector<uint32_t> starts;
    for (const hwtest::LinkCall& c : link.Requests()) {
        if (c.command != 22 || c.request.size() < 4) continue;
        starts.push_back(uint32_t{c.request[0]} << 24 | uint32_t{c.request[1]} << 16 |
                         uint32_t{c.request[2]} << 8 | c.request[3]);
    }
    return starts;
}

} // namespace kvttest

namespace kvttest {

// A KVT record built as a reception builds it: its layout, its graph from CreateViaInfo, the
// samples of value v at position p from `sample` (positions samples + 1, the last repeating the
// one before).
struct RecordPlan {
    int voltages = 3;
    int currents = 3;
    bool pf = true;
    bool freq = true;
    int temps = 0;
    int powers = 0;
    int powerFlags = 0;
    bool contact = false;
    uint32_t connection = 0;
    uint32_t harmWord = 0;
    uint16_t type = 0x006F;
    uint16_t firmware = 112;
    int64_t begin = 0;
    int64_t interval = 60000;
    uint32_t samples = 3;
    uint8_t sampleMode = 0;
    uint8_t powerKind = 0;
};
std::unique_ptr<CKvtDoc> MakeRecord(const RecordPlan& plan,
                                    float (*sample)(int value, uint32_t position) = nullptr);

} // namespace kvttest
