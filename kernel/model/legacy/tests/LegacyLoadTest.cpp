// Loading the old graph and signal from damaged or crafted archives: their lists own their
// elements, they exist only under the upgrade level, and their position counts must be backed by
// their values. Each refusal must be a clean CArchiveException with no leak and no double delete.
#include "kernel/model/legacy/Graph.h"
#include "kernel/model/legacy/Signal.h"

#include "framework/core/File.h"
#include "framework/core/ObArray.h"
#include "kernel/model/legacy/GrPanel.h"
#include "kernel/model/legacy/GrScale.h"
#include "kernel/model/legacy/GrVal.h"
#include "kernel/model/legacy/SigVal.h"
#include "kernel/testsupport/PhArchiveBytes.h"
#include "kernel/testsupport/PhArchiveInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace phtest;

namespace {

class LegacyLoad : public ::testing::Test {
protected:
    // Runs before each test. An archive names its classes as text, so loading can make an object
    // only from a class that is registered by then. The list class written as "CObArray" is not
    // among the six below, so it has to come from the framework's own registration.
    void SetUp() override {
        fw::RegisterFrameworkClasses();
        fw::RegisterClasses({RUNTIME_CLASS(CGrVal), RUNTIME_CLASS(CGrScale),
                             RUNTIME_CLASS(CGrPanel), RUNTIME_CLASS(CGraph), RUNTIME_CLASS(CSigVal),
                             RUNTIME_CLASS(CSignal)});
    }
};

Bytes Fixture(const char* name) {
    return fw::ReadWholeFile((std::string(KEX_TEST_DATA_DIR) + "/" + name).c_str());
}

// The 38-byte graph record of `count` positions, nothing shown.
Bytes GraphHead(DWORD count) {
    // The size is 2 + 3 x 4 + 12 x 2 = 38 bytes. Only the position count varies, so a test can set
    // it against the samples that OldObject writes later.
    ByteBuilder b;
    b.U16(1).U32(count).U32(1000).U32(60);
    for (int i = 0; i < 12; ++i) b.U16(0);
    return b.bytes;
}

// The 34-byte signal record of `count` positions, of a waveform with a panel list.
Bytes SignalHead(DWORD count) {
    // Bit 15 of the kind 0x8001 announces a panel list. Whoever uses this head must therefore
    // write three lists after it, as for the graph.
    ByteBuilder b;
    b.U16(0x30).U16(0).U32(count).U16(0).U32(0).U32(20000).U16(0x8001).U32(0).U16(5);
    b.Text("", 8);
    return b.bytes;
}

// The bytes come from the value's own Serialize and carry no class tag, so the caller writes
// NewClass in front of them.
Bytes GraphValue(DWORD samples) {
    CGrVal value;
    value.Set(samples);
    return StoreSerialized(value);
}

Bytes SignalValue(DWORD samples) {
    CSigVal value;
    value.Set(0, samples, 0);
    return StoreSerialized(value);
}

// What differs between the two old classes, so that each test can run one body over both. `head`
// takes a position count and `value` a sample count, and the two need not agree.
struct Old {
    const CRuntimeClass* cls;
    const char* valueClass;
    std::function<Bytes(DWORD)> head;
    std::function<Bytes(DWORD)> value;
};

const Old kOld[] = {{RUNTIME_CLASS(CGraph), "CGrVal", GraphHead, GraphValue},
                    {RUNTIME_CLASS(CSignal), "CSigVal", SignalHead, SignalValue}};

// An old object of `count` positions with one value of `samples` samples, its scale and panel
// lists empty.
Bytes OldObject(const Old& old, DWORD count, DWORD samples, bool byObject) {
    ByteBuilder b;
    if (byObject) b.NewClass(old.cls->m_lpszClassName);
    b.Raw(old.head(count)).NewClass("CObArray").U16(1).NewClass(old.valueClass);
    // Map index of the CObArray class. By reference, the object's class and the object take
    // entries 1 and 2, so CObArray becomes 3. By Serialize the map is still empty and it becomes
    // 1. The scale and panel lists then name that class as 0x8003 or 0x8001, each with a count of
    // 0.
    const uint16_t array = byObject ? 3 : 1;
    b.Raw(old.value(samples)).U16(0x8000 | array).U16(0).U16(0x8000 | array).U16(0);
    return b.bytes;
}

// ReadArchiveInput takes its mode flags from byte 0, and the archive proper follows.
Bytes Input(uint8_t how, const Bytes& archive) {
    Bytes input{how};
    input.insert(input.end(), archive.begin(), archive.end());
    return input;
}

} // namespace

TEST_F(LegacyLoad, FoundFaultsGiveCleanErrors) {
    // Byte 0 of each: the graph's Serialize at upgrade level 1.
    for (const char* name : {"graph_whose_value_list_holds_itself.bin",
                             "graph_whose_value_list_holds_a_list_with_an_element.bin"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(ReadArchiveInput(RUNTIME_CLASS(CGraph), Fixture(name)), CArchiveException);
    }
}

// A list deletes its elements, so an element reached by a back reference would have two owners, or
// would own itself. Each case writes one such list, or an element of a class that does not belong
// there, and must end in an exception.
TEST_F(LegacyLoad, ListElementsTheReadDidNotMakeAreRefused) {
    // `o`: map entries before the value list's class (2 when read by reference).
    struct Case {
        const char* what;
        // Set where the case needs a map entry for the object under load. By Serialize there is
        // none, and index 2 would mean the value list instead.
        bool byObjectOnly;
        std::function<void(ByteBuilder&, const Old&, uint16_t o)> lists;
    };
    const Case cases[] = {
        {"an element that is the object under load", true,
         [](ByteBuilder& b, const Old&, uint16_t) { b.NewClass("CObArray").U16(1).U16(2); }},
        {"an element that is the list itself", false,
         [](ByteBuilder& b, const Old&, uint16_t o) { b.NewClass("CObArray").U16(1).U16(o + 2); }},
        {"a nested list with elements", false,
         [](ByteBuilder& b, const Old& old, uint16_t o) {
             // The tag 0x8000 | (o + 1) names the CObArray class again, so the element is a new
             // list that holds a value of its own. By reference o is 2 and the tag is 0x8003.
             b.NewClass("CObArray").U16(1).U16(0x8000 | (o + 1)).U16(1);
             b.NewClass(old.valueClass).Raw(old.value(2));
         }},
        {"a nested word array", false,
         [](ByteBuilder& b, const Old&, uint16_t) {
             b.NewClass("CObArray").U16(1).NewClass("CDWordArray").U16(0);
         }},
        {"a value of the value list again in the scale list", false,
         [](ByteBuilder& b, const Old& old, uint16_t o) {
             b.NewClass("CObArray").U16(1).NewClass(old.valueClass).Raw(old.value(2));
             // The map holds the CObArray class at o + 1, the value list at o + 2, the value's
             // class at o + 3 and the value at o + 4. This scale list is a new one, but its single
             // element is the value that the first list already owns.
             b.U16(0x8000 | (o + 1)).U16(1).U16(o + 4);
         }},
        {"one value twice", false,
         [](ByteBuilder& b, const Old& old, uint16_t o) {
             b.NewClass("CObArray").U16(2).NewClass(old.valueClass).Raw(old.value(2));
             b.U16(o + 4);
         }},
        {"the value list again as the scale list", false,
         [](ByteBuilder& b, const Old&, uint16_t o) { b.NewClass("CObArray").U16(0).U16(o + 2); }},
    };
    for (const Old& old : kOld) {
        for (const Case& c : cases) {
            for (const bool byObject : {true, false}) {
                if (c.byObjectOnly && !byObject) continue;
                SCOPED_TRACE(std::string(old.cls->m_lpszClassName) + ", " + c.what +
                             (byObject ? ", by reference" : ", by Serialize"));
                ByteBuilder b;
                b.U8(static_cast<uint8_t>(kReadAtLevel1 | (byObject ? kReadByObject : 0)));
                if (byObject) b.NewClass(old.cls->m_lpszClassName);
                // Two positions match the two samples of the values in the cases, so a refusal
                // cannot come from the position count.
                b.Raw(old.head(2));
                c.lists(b, old, byObject ? 2 : 0);
                // Zero tags read as null lists. Without them, reading on past the case could run
                // out of bytes and raise the same exception, which would hide that the list itself
                // had been taken.
                b.Raw(Bytes(16, 0)); // empty lists where more are read
                EXPECT_THROW(ReadArchiveInput(old.cls, b.bytes), CArchiveException);
            }
        }
    }
}

TEST_F(LegacyLoad, OnlyOlderFilesHoldThem) {
    for (const Old& old : kOld) {
        for (const bool byObject : {true, false}) {
            SCOPED_TRACE(std::string(old.cls->m_lpszClassName) + (byObject ? " by reference" : ""));
            const Bytes archive = OldObject(old, 3, 2, byObject);
            const uint8_t how = byObject ? kReadByObject : 0;
            // A plain try block, because the cause has to be checked too: badClass shows that the
            // class was refused, not that the bytes ran out. The last read takes the same archive
            // at level 1 and succeeds, so only the level makes the difference.
            try {
                ReadArchiveInput(old.cls, Input(how, archive));
                ADD_FAILURE() << "read at level 0";
            } catch (const CArchiveException& e) {
                EXPECT_EQ(e.m_cause, CArchiveException::badClass);
            }
            EXPECT_TRUE(ReadArchiveInput(old.cls, Input(how | kReadAtLevel1, archive)));
        }
    }
}

TEST_F(LegacyLoad, PositionCountsMustBeBackedBySamples) {
    // A count may exceed the samples by one: with 3 samples, 3 and 4 load and 5 does not. A
    // smaller count is fine. A value without samples sets no limit, so even 0xFFFFFFFF loads with
    // it.
    struct Case {
        DWORD count, samples;
        bool loads;
    };
    // The values begin at position 0.
    const Case cases[] = {{3, 3, true},           {4, 3, true},          {5, 3, false},
                          {0xFFFFFFFF, 3, false}, {0xFFFFFFFF, 0, true}, {2, 3, true}};
    for (const Old& old : kOld) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(old.cls->m_lpszClassName) + " of " + std::to_string(c.count) +
                         " with " + std::to_string(c.samples));
            const Bytes input = Input(kReadAtLevel1, OldObject(old, c.count, c.samples, false));
            if (c.loads) {
                EXPECT_NO_THROW(ReadArchiveInput(old.cls, input));
            } else {
                EXPECT_THROW(ReadArchiveInput(old.cls, input), CArchiveException);
            }
        }
    }
}
