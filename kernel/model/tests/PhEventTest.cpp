/*
 * Checks the event base class and how events are archived, alone and mixed with derived classes in
 * one object array. The base class supplies neutral answers: one pixel of size, no painting and
 * empty texts. The archive tests build the expected bytes by hand, compare them with what was
 * stored, and then load from the handmade bytes. Event classes must be registered first, because
 * an archive finds them by name.
 */
#include "kernel/model/PhEvent.h"

#include "framework/core/ObArray.h"
#include "framework/core/RecordingDC.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/model/tests/PhEventTestSupport.h"

#include <gtest/gtest.h>

using phtest::ByteBuilder;

namespace {

// 15 March 2024 10:30:05.250
int64_t MarchTime() {
    // The third field of SYSTEMTIME is the day of the week, left at 0 here. Tests compare with
    // this function's result and not with a fixed number.
    return OurMktime(SYSTEMTIME{2024, 3, 0, 15, 10, 30, 5, 250});
}

} // namespace

TEST(CPhEvent, BaseMeasuresOnePixelAndPaintsNothing) {
    CPhEvent event;
    EXPECT_EQ(event.m_dwFlags, 0u);
    EXPECT_EQ(event.m_nType, 0);
    EXPECT_EQ(event.m_time, 0);

    event.m_time = MarchTime();
    fw::RecordingDC dc;
    EXPECT_EQ(event.GetSize(dc, 500), 1);
    EXPECT_EQ(event.Paint(dc, CRect(0, 0, 500, 40), 0x000000, 0xFFFFFF), 0);
    EXPECT_TRUE(dc.Calls().empty());
    // The text starts non-empty so that GetString has to clear it; a version that left it alone
    // would fail.
    CString text("x");
    event.GetString(text, 1);
    EXPECT_EQ(text, "");
    event.GetTypeName(text);
    EXPECT_EQ(text, "");
}

TEST(CPhEvent, CreateCopiesTheBaseFields) {
    CPhEvent source;
    source.m_dwFlags = PH_EVENT_SELECTED | 0x3;
    source.m_nType = 7;
    source.m_time = MarchTime();
    CPhEvent copy;
    copy.Create(&source);
    EXPECT_EQ(copy.m_dwFlags, source.m_dwFlags);
    EXPECT_EQ(copy.m_nType, 7);
    EXPECT_EQ(copy.m_time, source.m_time);
    copy.Create(nullptr); // no source: nothing changes
    EXPECT_EQ(copy.m_nType, 7);
}

TEST(CPhEventArchive, GoldenBytesByClassName) {
    eventtest::RegisterEventClasses();
    CPhEvent event;
    event.m_dwFlags = 0x80000001;
    event.m_nType = -2;
    event.m_time = MarchTime();
    const auto expected =
        ByteBuilder().NewClass("CPhEvent").U32(0x80000001).I32(-2).I64(MarchTime()).bytes;
    // The class header takes 14 bytes: a tag, a schema and a name length of 2 bytes each, then the
    // 8 letters of the name. Flags, type and time add 4 + 4 + 8 = 16.
    ASSERT_EQ(expected.size(), 14u + 16u);
    EXPECT_EQ(phtest::StoreObject(&event), expected);

    const auto loaded = phtest::LoadObject<CPhEvent>(RUNTIME_CLASS(CPhEvent), expected);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetRuntimeClass(), RUNTIME_CLASS(CPhEvent));
    EXPECT_EQ(loaded->m_dwFlags, 0x80000001u);
    EXPECT_EQ(loaded->m_nType, -2);
    EXPECT_EQ(loaded->m_time, MarchTime());

    // Cuts at 14, 17, 20, 23, 26 and 29 bytes keep the class header whole, so the read has to fail
    // in the event's own fields, including the case where none of them is left.
    for (size_t cut = 14; cut < expected.size(); cut += 3) {
        std::vector<uint8_t> truncated(expected.begin(), expected.begin() + cut);
        EXPECT_THROW(phtest::LoadObject<CPhEvent>(RUNTIME_CLASS(CPhEvent), truncated),
                     CArchiveException)
            << cut;
    }
}

// Record documents store their events as an object array: each class once by name, then by index.
TEST(CPhEventArchive, MixedEventArrayRoundTrip) {
    eventtest::RegisterEventClasses();
    auto* tlg1 = new CPhTlgEvent;
    tlg1->m_nType = 2;
    tlg1->m_time = MarchTime();
    tlg1->m_bySignals[0] = 0x21;
    auto* pwoff = new CPhPwoffEvent;
    pwoff->m_time = MarchTime();
    pwoff->m_end = MarchTime() + 330000;
    auto* tlg2 = new CPhTlgEvent;
    tlg2->m_dwFlags = PH_EVENT_SELECTED;
    tlg2->m_nType = 4;
    tlg2->m_nRecording = 3;
    tlg2->m_bySignals[5] = 0x80;
    CObArray events;
    events.Add(tlg1);
    events.Add(pwoff);
    events.Add(tlg2);

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        events.Serialize(ar);
        // Closing writes out what the archive still buffers; the file's data is compared later.
        ar.Close();
    }
    // The array holds plain pointers, so the events are deleted explicitly, here and again after
    // loading.
    fw::DeleteElements(events);

    ByteBuilder expected;
    expected.U16(3);
    // The final 0xFFFFFFFF is the recording number, which was not set and therefore keeps its
    // initial -1.
    expected.NewClass("CPhTlgEvent").U32(0).I32(2).I64(MarchTime()).U32(0xFFFFFFFF);
    expected.U8(0x21).U8(0).U8(0).U8(0).U8(0).U8(0);
    expected.NewClass("CPhPwoffEvent").U32(0).I32(0).I64(MarchTime()).I64(MarchTime() + 330000);
    // 0x8001 is the class flag 0x8000 with index 1. Classes and objects share one numbering:
    // CPhTlgEvent is 1, the first event 2, CPhPwoffEvent 3 and its event 4.
    expected.U16(0x8001).U32(PH_EVENT_SELECTED).I32(4).I64(0).U32(3);
    expected.U8(0).U8(0).U8(0).U8(0).U8(0).U8(0x80);
    EXPECT_EQ(file.Data(), expected.bytes);

    CMemFile input(expected.bytes);
    CArchive ar(&input, CArchive::load);
    CObArray loaded;
    loaded.Serialize(ar);
    ASSERT_EQ(loaded.GetSize(), 3);
    const auto* a = dynamic_cast<CPhTlgEvent*>(loaded[0]);
    const auto* b = dynamic_cast<CPhPwoffEvent*>(loaded[1]);
    const auto* c = dynamic_cast<CPhTlgEvent*>(loaded[2]);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->m_nRecording, -1);
    // Signals are numbered from the lowest bit of byte 0. 0x21 sets bits 0 and 5; 0x80 in byte 5
    // of the third event is signal 5 * 8 + 7 = 47.
    EXPECT_TRUE(a->IsSigSet(0) && a->IsSigSet(5) && !a->IsSigSet(1));
    EXPECT_EQ(b->m_end, MarchTime() + 330000);
    EXPECT_EQ(c->m_dwFlags, PH_EVENT_SELECTED);
    EXPECT_TRUE(c->IsSigSet(47));
    fw::DeleteElements(loaded);
}
