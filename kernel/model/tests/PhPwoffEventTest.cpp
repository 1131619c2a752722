/*
 * Pins down how an outage event is written as text, painted, copied and archived, by comparing it
 * with literal strings, recorded drawing calls and bytes. March() and Outage() build the events; a
 * time of 0 or below counts as unknown. The archive test checks the stored bytes and then loads
 * the same bytes back, so storing and loading are held to one fixed layout.
 */
#include "kernel/model/PhPwoffEvent.h"

#include "framework/core/RecordingDC.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/model/tests/PhEventTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using phtest::ByteBuilder;

namespace {

// 1 March 2024, a Friday
int64_t March(int hour, int minute, int second) {
    // The third field is the weekday and stays 0 although the day is a Friday. The paint test
    // still expects "Fr", so the weekday must come from the time value.
    return OurMktime(SYSTEMTIME{2024, 3, 0, 1, static_cast<uint16_t>(hour),
                                static_cast<uint16_t>(minute), static_cast<uint16_t>(second), 0});
}

std::unique_ptr<CPhPwoffEvent> Outage(int64_t start, int64_t end) {
    auto e = std::make_unique<CPhPwoffEvent>();
    e->m_time = start;
    e->m_end = end;
    return e;
}

} // namespace

TEST(CPhPwoffEvent, OneLineTexts) {
    const struct {
        int64_t start;
        int64_t end;
        const char* text;
    } cases[] = {
        {March(10, 0, 0), March(10, 5, 30), "1.3.2024, 10:00:00 - 1.3.2024, 10:05:30    PwOff"},
        {March(10, 0, 0), 0, "1.3.2024, 10:00:00 - ?    PwOff"},
        {0, March(10, 5, 30), "? - 1.3.2024, 10:05:30    PwOff"},
        {-1000, -1, "? - ?    PwOff"},
    };
    for (const auto& c : cases) {
        const auto e = Outage(c.start, c.end);
        // Both values of full must give the same one-line text for this event.
        for (const int full : {0, 1}) {
            CString text;
            e->GetString(text, full);
            EXPECT_EQ(text, c.text) << full;
        }
    }
    CPhPwoffEvent fresh;
    EXPECT_EQ(fresh.m_time, 0);
    EXPECT_EQ(fresh.m_end, 0);
    CString name;
    fresh.GetTypeName(name);
    EXPECT_EQ(name, "PwOff");
}

// The recording context measures 8 x 16 per character in its default font.
TEST(CPhPwoffEvent, PaintsNameStartAndEndOnOneLine) {
    fw::RecordingDC dc;
    const auto e = Outage(March(10, 0, 0), 0);
    EXPECT_EQ(e->GetSize(dc, 500), 16);
    EXPECT_EQ(e->Paint(dc, CRect(4, 10, 600, 26), 0x00FF00, 0x101010), 16);
    // The columns start 8, 128 and 288 units right of the rectangle's left edge at 4, which gives
    // 12, 132 and 292.
    const std::vector<std::string> expected = {
        "SetBkMode(1)",
        "SetTextColor(0x00FF00)",
        "FillRect(4,10,600,26 brush 0,0x101010,0)",
        "TextOut(12,10,\"PwOff\")",
        "TextOut(132,10,\"Fr,1.3.2024,10:00:00\")",
        "TextOut(292,10,\"?\")",
    };
    EXPECT_EQ(dc.Calls(), expected);
}

TEST(CPhPwoffEvent, CreateCopiesTheEndOnlyFromAnOutage) {
    const auto source = Outage(March(10, 0, 0), March(10, 5, 30));
    source->m_dwFlags = PH_EVENT_SELECTED;
    CPhPwoffEvent copy;
    copy.Create(source.get());
    EXPECT_EQ(copy.m_dwFlags, PH_EVENT_SELECTED);
    EXPECT_EQ(copy.m_time, March(10, 0, 0));
    EXPECT_EQ(copy.m_end, March(10, 5, 30));

    CPhEvent plain;
    plain.m_time = March(11, 0, 0);
    // A plain event has no end to copy, so the end from the first Create stays while the time is
    // replaced.
    copy.Create(&plain);
    EXPECT_EQ(copy.m_time, March(11, 0, 0));
    EXPECT_EQ(copy.m_end, March(10, 5, 30));
}

TEST(CPhPwoffEventArchive, GoldenBytesAndRoundTrip) {
    eventtest::RegisterEventClasses();
    const auto e = Outage(March(10, 0, 0), March(10, 5, 30));
    e->m_nType = 2;
    const auto expected = ByteBuilder()
                              .NewClass("CPhPwoffEvent")
                              .U32(0)
                              .I32(2)
                              .I64(March(10, 0, 0))
                              .I64(March(10, 5, 30))
                              .bytes;
    // The header takes 2 bytes of new-class tag, 2 of schema, 2 of name length and 13 of name,
    // together 19. The body takes 4 + 4 + 8 + 8 = 24.
    ASSERT_EQ(expected.size(), 19u + 24u);
    EXPECT_EQ(phtest::StoreObject(e.get()), expected);

    const auto loaded = phtest::LoadObject<CPhPwoffEvent>(RUNTIME_CLASS(CPhPwoffEvent), expected);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_nType, 2);
    EXPECT_EQ(loaded->m_time, March(10, 0, 0));
    EXPECT_EQ(loaded->m_end, March(10, 5, 30));

    // One byte less leaves 7 of the 8 bytes of m_end, so loading must fail in the last field.
    std::vector<uint8_t> truncated(expected.begin(), expected.end() - 1);
    EXPECT_THROW(phtest::LoadObject<CPhPwoffEvent>(RUNTIME_CLASS(CPhPwoffEvent), truncated),
                 CArchiveException);
    // a telegram is not an outage
    const auto other =
        ByteBuilder().NewClass("CPhTlgEvent").U32(0).I32(1).I64(0).U32(0).U32(0).U16(0).bytes;
    EXPECT_THROW(phtest::LoadObject<CPhPwoffEvent>(RUNTIME_CLASS(CPhPwoffEvent), other),
                 CArchiveException);
}
