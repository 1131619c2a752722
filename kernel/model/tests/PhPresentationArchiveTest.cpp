/*
 * Checks the archive form of a whole presentation: header fields, value, scale and panel lists,
 * and zoom marks. MakeSmall() builds an object and SmallBytes() its expected bytes from the same
 * Small settings, so a test can vary one setting and compare or load the result. Two kinds of bad
 * input are kept apart: broken structure or references must throw, while an impossible visible
 * span or zoom mode is corrected during loading. A large time graph covers the round trip at
 * volume.
 */
#include "kernel/model/PhPresentation.h"

#include "kernel/base/PhHelpers.h"
#include "kernel/testsupport/PhPresentationTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace phtest;

namespace {

// What the small presentation of the golden bytes varies in.
struct Small {
    int32_t shownCount = 1;
    int32_t shownIdx0 = 0;
    int32_t panelValue1 = 1; // the panel's second value index
    DWORD zoomMode = PH_ZOOM_MARKS;
    DWORD first = 1;
    DWORD last = 2;
    bool panels = true;
};

// Two values and one scale on three positions, one panel of both values, marks 0 and 2.
std::unique_ptr<CPhPresentation> MakeSmall(const Small& s = {}) {
    auto pr = std::make_unique<CPhPresentation>();
    pr->AllocEmpty();
    CPhValue* u = MakeValue({230.5f, 231, PH_NOVALUE});
    std::strcpy(u->m_szName, "U1");
    pr->AddValue(u);
    pr->AddValue(MakeValue({1, 2, 3}, 0, PH_VAL_SHOWN | PH_VAL_SELECTED));
    pr->AddScale(MakeScale("U"));
    if (s.panels) {
        pr->AddPanel(MakePanel(1, {0, s.panelValue1}));
    } else {
        // The list has to go and the pointer be cleared together: a null list is stored as a
        // single zero tag, whereas an empty one would be stored as an array with a count of 0.
        delete pr->m_pPanels;
        pr->m_pPanels = nullptr;
    }
    pr->m_dwFlags = 0x1030;
    pr->m_dwCount = 3;
    pr->m_dwFirst = s.first;
    pr->m_dwLast = s.last;
    pr->m_nShownPanels = s.shownCount;
    pr->m_nShownIdx[0] = s.shownIdx0;
    pr->m_nShownIdx[1] = 77; // past the count: stored as it is, never checked
    pr->m_dwZoomMode = s.zoomMode;
    const DWORD marks[] = {0, 2};
    pr->SetZoomMarks(marks);
    return pr;
}

// The stored form of MakeSmall, from the record's layout. Object indexes: 1 CPhPresentation
// class, 2 the presentation, 3 CObArray, 4 value list, 5 CPhValue, 6 and 7 the values, 8 scale
// list, 9 CPhScale, 10 the scale, 11 panel list, 12 CPhPanel, 13 the panel, 14 CDWordArray.
Bytes SmallBytes(const Small& s = {}) {
    // The values, the scale and the panel supply their own bytes from a second, equal object. What
    // is spelled out by hand here is the frame around them: header, class tags, counts and
    // references.
    auto pr = MakeSmall(s);
    ByteBuilder b;
    b.NewClass("CPhPresentation");
    // The header record is 88 bytes: flags 4, three texts of 16, four numbers, four shown indexes
    // and the zoom mode at 4 each. The damaged cases further down cut at exactly this point.
    b.U32(0x1030).Text("Pos", 16).Text("X", 16).Text("", 16);
    b.U32(3).U32(s.first).U32(s.last).U32(static_cast<uint32_t>(s.shownCount));
    b.U32(static_cast<uint32_t>(s.shownIdx0)).U32(77).U32(0).U32(0);
    b.U32(s.zoomMode);
    b.NewClass("CObArray").U16(2);
    b.NewClass("CPhValue").Raw(StoreSerialized(*pr->GetValue(0)));
    // 0x8005 repeats class 5, CPhValue, for the second value; 0x8003 below does the same for
    // CObArray. Inserting another class or object earlier would shift these numbers.
    b.U16(0x8005).Raw(StoreSerialized(*pr->GetValue(1)));
    b.U16(0x8003).U16(1);
    b.NewClass("CPhScale").Raw(StoreSerialized(*pr->GetScale(0)));
    if (s.panels) {
        b.U16(0x8003).U16(1);
        b.NewClass("CPhPanel").Raw(StoreSerialized(*pr->GetPanel(0)));
    } else {
        // Leaving out the panel list shifts the later index numbers, which does no harm because
        // nothing after it refers back.
        b.U16(0);
    }
    if (s.zoomMode == PH_ZOOM_MARKS) b.NewClass("CDWordArray").U16(2).U32(0).U32(2);
    return b.bytes;
}

std::unique_ptr<CPhPresentation> Load(const Bytes& bytes) {
    std::unique_ptr<CObject> ob = LoadObject(bytes, RUNTIME_CLASS(CPhPresentation));
    // release() hands the object to the new pointer, so it has a single owner; a null result stays
    // null.
    return std::unique_ptr<CPhPresentation>(static_cast<CPhPresentation*>(ob.release()));
}

// Objects are created by class name during loading, so the classes are registered before each test
// body runs.
class PhPresentationArchive : public ::testing::Test {
protected:
    void SetUp() override { RegisterPresentationClasses(); }
};

} // namespace

TEST_F(PhPresentationArchive, GoldenBytesOfASmallPresentation) {
    auto pr = MakeSmall();
    const Bytes stored = StoreObject(pr.get());
    ASSERT_EQ(stored, SmallBytes());

    auto loaded = Load(stored);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetRuntimeClass(), RUNTIME_CLASS(CPhPresentation));
    EXPECT_EQ(loaded->m_dwFlags, 0x1030u);
    EXPECT_EQ(loaded->m_dwDispFlags, 0u);
    EXPECT_STREQ(loaded->m_szCoordName, "Pos");
    EXPECT_EQ(loaded->m_dwCount, 3u);
    EXPECT_EQ(loaded->m_dwFirst, 1u);
    EXPECT_EQ(loaded->m_dwLast, 2u);
    EXPECT_EQ(loaded->m_nShownPanels, 1);
    EXPECT_EQ(loaded->m_nShownIdx[1], 77);
    ASSERT_EQ(loaded->GetValueCount(), 2);
    EXPECT_STREQ(loaded->GetValue(0)->m_szName, "U1");
    EXPECT_EQ(Samples(*loaded->GetValue(0), 3), Samples(*pr->GetValue(0), 3));
    EXPECT_EQ(loaded->GetPanel(0)->m_nValIdx[1], 1);
    EXPECT_EQ(loaded->GetZoomMarks().size(), 2u);
    // Stored again, the same bytes.
    EXPECT_EQ(StoreObject(loaded.get()), stored);
}

TEST_F(PhPresentationArchive, MarksOnlyInMarkModeAndMissingListsAsNull) {
    Small s;
    s.zoomMode = PH_ZOOM_INTERVAL;
    s.panels = false;
    // With the panel list gone, the shown count has to be 0 as well, since a shown panel without a
    // list is refused on loading.
    s.shownCount = 0;
    auto pr = MakeSmall(s);
    // MakeSmall() still sets two marks on the object. Outside mark mode they are not written, so
    // the loaded presentation has no mark array.
    const Bytes stored = StoreObject(pr.get());
    EXPECT_EQ(stored, SmallBytes(s));
    auto loaded = Load(stored);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->m_pPanels, nullptr);
    EXPECT_EQ(loaded->m_pZoomMarks, nullptr);
    EXPECT_EQ(loaded->m_dwZoomMode, PH_ZOOM_INTERVAL);
}

TEST_F(PhPresentationArchive, RoundTripOfALargeTimeGraph) {
    CPhTimeGraph graph;
    ASSERT_EQ(graph.AllocMem(30, 20000, 0, 0, 0, 0), 1);
    for (int i = 0; i < 30; ++i) {
        CPhValue* v = graph.GetValue(i);
        v->m_dwFlags = PH_VAL_SHOWN;
        // The largest number is 29 * 100000 + 19999 = 2919999, which a float holds exactly, as it
        // does the half of it. Samples can therefore be compared for equality after the round
        // trip.
        for (DWORD p = 0; p < 20000; ++p) v->Set(p, static_cast<float>(i * 100000 + p) * 0.5f);
    }
    graph.AddScale(MakeScale("U"));
    // The highest index used is 7 + 16 = 23, inside the 30 values, so the panels pass the index
    // check on loading.
    for (int k = 0; k < 8; ++k) graph.AddPanel(MakePanel(k, {k, k + 8, k + 16}));
    graph.m_nStart = 63000000000000;
    graph.m_nStep = 60000;
    graph.m_dwZoomMode = PH_ZOOM_MARKS;
    graph.SetTimeZoom(ph::kZoomDay, 0);

    const Bytes stored = StoreObject(&graph);
    std::unique_ptr<CObject> ob = LoadObject(stored, RUNTIME_CLASS(CPhTimeGraph));
    ASSERT_TRUE(ob);
    auto* loaded = static_cast<CPhTimeGraph*>(ob.get());
    EXPECT_EQ(loaded->m_nStart, graph.m_nStart);
    EXPECT_EQ(loaded->m_nStep, 60000);
    EXPECT_EQ(loaded->GetValueCount(), 30);
    EXPECT_EQ(loaded->GetPanelCount(), 8);
    EXPECT_EQ(loaded->GetZoomMarks().size(), graph.GetZoomMarks().size());
    EXPECT_EQ(loaded->GetValue(29)->Get(DWORD{19999}), graph.GetValue(29)->Get(DWORD{19999}));
    EXPECT_EQ(StoreObject(loaded), stored);
}

TEST_F(PhPresentationArchive, DamagedRecordsAreArchiveErrors) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // Starts from the valid settings and applies one change, so that the bytes differ from a good
    // record in that setting.
    auto with = [](auto change) {
        Small s;
        change(s);
        return SmallBytes(s);
    };
    // Limits behind these cases: at most four shown panels, shown index 0 as the single valid one
    // with one panel, and value indexes 0 and 1 with two values.
    cases.push_back({"five shown panels", with([](Small& s) { s.shownCount = 5; })});
    cases.push_back({"a negative shown panel count", with([](Small& s) { s.shownCount = -1; })});
    cases.push_back({"a shown panel outside the list", with([](Small& s) { s.shownIdx0 = 1; })});
    cases.push_back(
        {"a shown panel without a panel list", with([](Small& s) { s.panels = false; })});
    cases.push_back({"a panel value outside the list", with([](Small& s) { s.panelValue1 = 2; })});
    {
        // The value list's count runs past the data.
        ByteBuilder b;
        Bytes good = SmallBytes();
        // 6 bytes of tag, schema and name length, 15 letters of the class name and the 88-byte
        // header record are kept; a different value list follows.
        b.bytes.assign(good.begin(), good.begin() + 6 + 15 + 88);
        // 0xFFFF announces a 32-bit count, here 268435456 elements with no data behind them. The
        // error has to surface as an archive exception.
        b.NewClass("CObArray").U16(0xFFFF).U32(0x10000000);
        cases.push_back({"a list count past the data", b.bytes});
    }
    {
        // A scale where a value belongs.
        auto pr = MakeSmall();
        ByteBuilder b;
        Bytes good = SmallBytes();
        b.bytes.assign(good.begin(), good.begin() + 6 + 15 + 88);
        b.NewClass("CObArray").U16(1).NewClass("CPhScale").Raw(StoreSerialized(*pr->GetScale(0)));
        b.U16(0).U16(0).U16(0); // no scales, panels or marks
        cases.push_back({"an element of another class", b.bytes});
    }
    {
        // The second value refers back to the first.
        auto pr = MakeSmall();
        ByteBuilder b;
        Bytes good = SmallBytes();
        b.bytes.assign(good.begin(), good.begin() + 6 + 15 + 88);
        b.NewClass("CObArray").U16(2).NewClass("CPhValue").Raw(StoreSerialized(*pr->GetValue(0)));
        // Index 6 is the first value itself, so the list would hold the same pointer twice and its
        // owner would delete it twice. The three zeros stand for no scales, panels or marks.
        b.U16(6).U16(0).U16(0).U16(0);
        cases.push_back({"one value held twice", b.bytes});
    }
    {
        // The scale list is the value list again.
        auto pr = MakeSmall();
        ByteBuilder b;
        Bytes good = SmallBytes();
        b.bytes.assign(good.begin(), good.begin() + 6 + 15 + 88);
        // After an empty value list, index 4 names that list again. Accepting it would make the
        // values and the scales share one array.
        b.NewClass("CObArray").U16(0).U16(4).U16(0).U16(0);
        cases.push_back({"a list stored by back-reference", b.bytes});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(Load(c.bytes), CArchiveException);
    }
}

TEST_F(PhPresentationArchive, EveryTruncationIsAnError) {
    const Bytes good = SmallBytes();
    // The loop starts with no bytes at all and stops one short of the full length, so cuts fall
    // inside tags, names, counts and samples. The base class CException is accepted here, not just
    // archive errors.
    for (size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(Load(cut), CException) << n << " of " << good.size() << " bytes";
    }
}

TEST_F(PhPresentationArchive, StoredSpanAndZoomMadeToHold) {
    // Three positions, marks 0 and 2 as stored in mode 2.
    struct Case {
        DWORD mode, first, last;
        DWORD wantMode, wantFirst, wantLast;
    };
    const Case cases[] = {
        {PH_ZOOM_MARKS, 1, 2, PH_ZOOM_MARKS, 1, 2},
        {PH_ZOOM_MARKS, 0, 9, PH_ZOOM_MARKS, 0, 2},   // last past the count
        {PH_ZOOM_INTERVAL, 5, 9, PH_ZOOM_NONE, 0, 2}, // first past the last: the whole axis
        {PH_ZOOM_INTERVAL, 2, 1, PH_ZOOM_NONE, 0, 2},
        {5, 1, 2, PH_ZOOM_INTERVAL, 1, 2}, // no such mode
    };
    for (const Case& c : cases) {
        Small s;
        s.zoomMode = c.mode;
        s.first = c.first;
        s.last = c.last;
        // Loading has to succeed in these cases: the values are put right, not refused. Marks are
        // part of the bytes just for the cases in mark mode.
        auto loaded = Load(SmallBytes(s));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->m_dwZoomMode, c.wantMode) << c.mode << ": " << c.first << ".." << c.last;
        EXPECT_EQ(loaded->m_dwFirst, c.wantFirst) << c.mode << ": " << c.first << ".." << c.last;
        EXPECT_EQ(loaded->m_dwLast, c.wantLast) << c.mode << ": " << c.first << ".." << c.last;
    }
}
