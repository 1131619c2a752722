// The time record document: its archive (presence byte, the parts with their classes, the
// checks on loading), the selection after a load, copies, moves in the object file and the
// event look-ups.

#include "kernel/records/TimeTradaDoc.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/core/ObArray.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPwoffEvent.h"
#include "kernel/model/PhValueGraph.h"
#include "kernel/records/EventList.h"
#include "kernel/records/tests/RecordTestSupport.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using phtest::ByteBuilder;
using phtest::Bytes;
using rectest::CTestTlgEvent;

// The record part every time record starts with: name "A", title "T", no comment, no block.
void NameRecord(CTradaDoc& doc) {
    // The plain document in RecordPart and the documents under test get the same two strings here.
    // If they differed, the expected bytes would stop matching at the first string.
    doc.m_strObjName = "A";
    doc.m_strDocTitle = "T";
}

// Stores a plain base document to get the bytes that stand in front of the presence byte. The
// tests use them as the expected prefix and as the start of a hand-made archive, and their count
// as the index of the presence byte.
Bytes RecordPart() {
    CTradaDoc plain;
    NameRecord(plain);
    return phtest::StoreSerialized(plain);
}

// The event comes back without an owner. The tests hand it to an event list, and it is freed
// together with that list's elements.
CPhPwoffEvent* PowerOff(int64_t begin, int64_t end) {
    auto* event = new CPhPwoffEvent;
    event->m_time = begin;
    event->m_end = end;
    return event;
}

// Bytes of an event's own Serialize.
template <class E> Bytes EventBytes(E& event) {
    // Calls the event's Serialize directly, so the class tag that an array writes before an
    // element is not included; the expected bytes must add it in front.
    return phtest::StoreSerialized(event);
}

// Reads into a fresh document whose parts start out null, so a part found afterwards came from the
// bytes. An archive exception passes through to the test.
std::unique_ptr<CTimeTradaDoc> Load(const Bytes& bytes) {
    auto doc = std::make_unique<CTimeTradaDoc>();
    phtest::LoadSerialized(*doc, bytes);
    return doc;
}

TEST(TimeTradaDocArchive, PowerOffEventsFollowThePresenceByteAsAnArrayOfObjects) {
    rectest::RegisterRecordClasses();
    CTimeTradaDoc doc;
    NameRecord(doc);
    doc.m_pEventList = new CObArray;
    doc.m_pEventList->Add(PowerOff(1000, 2000));
    doc.m_pEventList->Add(PowerOff(5000, 9000));

    ByteBuilder b;
    // 0x04 is the presence byte with the event list's bit alone. The list follows as an object:
    // its class, a 16-bit count of 2, then the elements, the first of which brings its class name
    // along.
    b.Raw(RecordPart()).U8(0x04).NewClass("CObArray").U16(2).NewClass("CPhPwoffEvent");
    b.Raw(EventBytes(*static_cast<CPhPwoffEvent*>(doc.m_pEventList->GetAt(0))));
    // Classes and objects share one numbering: the array class is 1, the array 2, the event class
    // 3 and the first event 4. The high bit marks a reference to a class, so 0x8000 + 3 opens the
    // second event without repeating the class name.
    b.U16(0x8003); // the class met before, as the archive's third entry
    b.Raw(EventBytes(*static_cast<CPhPwoffEvent*>(doc.m_pEventList->GetAt(1))));
    const Bytes stored = phtest::StoreSerialized(doc);
    EXPECT_EQ(stored, b.bytes);

    auto back = Load(stored);
    ASSERT_NE(back->m_pEventList, nullptr);
    ASSERT_EQ(back->m_pEventList->GetSize(), 2);
    auto* second = dynamic_cast<CPhPwoffEvent*>(back->m_pEventList->GetAt(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_time, 5000);
    EXPECT_EQ(second->m_end, 9000);
    EXPECT_EQ(back->m_pTimeGraph, nullptr);
    EXPECT_EQ(back->m_pTlgSignal, nullptr);
}

TEST(TimeTradaDocArchive, EveryPresenceCombinationComesBack) {
    rectest::RegisterRecordClasses();
    // Three presence bits give eight combinations, 0 to 7. With mask 5, for example, the bits of
    // value 1 and 4 are set, and the parts belonging to them are built, stored and expected back.
    for (uint8_t mask = 0; mask < 8; ++mask) {
        CTimeTradaDoc doc;
        NameRecord(doc);
        if (mask & TIMETRADA_HAS_GRAPH) {
            auto graph = rectest::MakeTimeGraph(10, 60000);
            rectest::AddGraphValue(*graph, "P1", "Power", "W", [](DWORD p) { return float(p); });
            doc.m_pTimeGraph = graph.release();
        }
        if (mask & TIMETRADA_HAS_TLGSIGNAL) doc.m_pTlgSignal = rectest::MakeTelegrams(2).release();
        if (mask & TIMETRADA_HAS_EVENTS) doc.m_pEventList = rectest::MakeTlgEvents({0, 1});
        // As a load leaves the record: telegram 0 shown, event 0 selected.
        if (doc.m_pTlgSignal) {
            // The list is handed over before the selection because the panel takes the telegram's
            // name from it. Without the events bit the list is null, and the signal has to work
            // without one.
            doc.m_pTlgSignal->SetTlgList(doc.m_pEventList);
            doc.m_pTlgSignal->SelectTlg(0);
        }
        // Loading selects event 0 by itself. The stored document must already be in that state, or
        // the second store below would differ in the selection. Without a list the call does
        // nothing.
        doc.SelectEvent(0);
        const Bytes stored = phtest::StoreSerialized(doc);
        // The presence byte comes directly after the record part, so the size of that part is its
        // index.
        EXPECT_EQ(stored[RecordPart().size()], mask);

        auto back = Load(stored);
        EXPECT_EQ(back->m_pTimeGraph != nullptr, (mask & TIMETRADA_HAS_GRAPH) != 0) << int(mask);
        EXPECT_EQ(back->m_pTlgSignal != nullptr, (mask & TIMETRADA_HAS_TLGSIGNAL) != 0);
        EXPECT_EQ(back->m_pEventList != nullptr, (mask & TIMETRADA_HAS_EVENTS) != 0);
        if (back->m_pTlgSignal) {
            // The signal does not own a list of its own: after a load it must point at the
            // document's list. With the events bit clear both sides are null, which is checked
            // here as well.
            EXPECT_EQ(back->m_pTlgSignal->GetTlgList(), back->m_pEventList);
        }
        // Storing the loaded document again compares the contents of the parts too, which the null
        // checks above do not look at.
        EXPECT_EQ(phtest::StoreSerialized(*back), stored) << int(mask);
    }
}

TEST(TimeTradaDocArchive, PresenceBitsAboveTheListAreIgnored) {
    rectest::RegisterRecordClasses();
    Bytes bytes = RecordPart();
    // 0xF8 has the three low bits clear and the five above them set. No bytes follow, so a load
    // that took one of the high bits for a part would run into the end of the archive and throw.
    bytes.push_back(0xF8);
    auto doc = Load(bytes);
    EXPECT_EQ(doc->m_pTimeGraph, nullptr);
    EXPECT_EQ(doc->m_pTlgSignal, nullptr);
    EXPECT_EQ(doc->m_pEventList, nullptr);
}

TEST(TimeTradaDocArchive, LoadSelectsTelegramZeroAndEventZero) {
    rectest::RegisterRecordClasses();
    CTimeTradaDoc doc;
    NameRecord(doc);
    rectest::PutTelegrams(doc, 3, {0, 1, 2});
    // The signal selects the event in the document's list as well, which the next check relies on.
    // The stored state thus differs from the one a load has to set up.
    doc.m_pTlgSignal->SelectTlg(2); // as stored: telegram 2 shown, its event selected
    ASSERT_EQ(doc.GetSelectedEvent(), 2);

    auto back = Load(phtest::StoreSerialized(doc));
    EXPECT_EQ(back->GetSelectedEvent(), 0);
    const CPhTlgSignal& signal = *back->m_pTlgSignal;
    // The panel's first value index, the shown flags and the selected event must all have moved to
    // 0 together; telegram 2 must have lost its flag, not just been joined by telegram 0.
    EXPECT_EQ(signal.GetPanel(0)->m_nValIdx[0], 0);
    EXPECT_TRUE(signal.GetValue(0)->m_dwFlags & PH_VAL_SHOWN);
    EXPECT_FALSE(signal.GetValue(2)->m_dwFlags & PH_VAL_SHOWN);
    // The panel names the telegram from the record's own list.
    EXPECT_EQ(std::strncmp(signal.GetPanel(0)->m_szName, "1 : I-M", 7), 0)
        << signal.GetPanel(0)->m_szName;
}

// Damaged and crafted archives: an archive error, the document as it was, nothing leaked or
// freed twice (the sanitizers watch).
TEST(TimeTradaDocArchive, BadPartsAreRefusedCleanly) {
    rectest::RegisterRecordClasses();
    // Stores a named document after fill has given it a list, and returns the bytes. The storing
    // side accepts these lists, so the refusal has to come from the checks made on loading.
    const auto storeWithList = [](const std::function<void(CTimeTradaDoc&)>& fill) {
        CTimeTradaDoc doc;
        NameRecord(doc);
        fill(doc);
        const Bytes bytes = phtest::StoreSerialized(doc);
        // The lists filled here hold what the document does not own: let go before it deletes.
        if (doc.m_pEventList) {
            fw::DeleteElements(*doc.m_pEventList);
            delete doc.m_pEventList;
            doc.m_pEventList = nullptr;
        }
        return bytes;
    };
    // CPhValue can be read from an archive like an event, so the archive itself has no complaint;
    // the document must check the class of each element. The valid event in front has been created
    // by then and must be freed on the way out.
    const Bytes valueInList = storeWithList([](CTimeTradaDoc& doc) {
        doc.m_pEventList = new CObArray;
        doc.m_pEventList->Add(PowerOff(1, 2));
        auto* value = new CPhValue;
        value->AllocMem(4, 0, 0, 0, 0);
        doc.m_pEventList->Add(value);
    });
    // A null element is a valid entry in an archived array, but the code that walks the list
    // expects an event at each index.
    const Bytes nullInList = storeWithList([](CTimeTradaDoc& doc) {
        doc.m_pEventList = new CObArray;
        doc.m_pEventList->Add(PowerOff(1, 2));
        doc.m_pEventList->Add(nullptr);
    });
    // The archive stores the second entry as a reference to the first object, so loading gives the
    // same pointer twice. If the list were accepted, deleting its elements would free the event
    // twice.
    const Bytes eventTwice = storeWithList([](CTimeTradaDoc& doc) {
        doc.m_pEventList = new CObArray;
        CPhPwoffEvent* event = PowerOff(1, 2);
        doc.m_pEventList->Add(event);
        doc.m_pEventList->Add(event);
    });
    // The list names a value that the time graph, read before it, owns.
    Bytes graphValueInList;
    {
        CTimeTradaDoc doc;
        NameRecord(doc);
        auto graph = rectest::MakeTimeGraph(4, 1000);
        CPhValue& value =
            rectest::AddGraphValue(*graph, "P1", "Power", "W", [](DWORD) { return 1.0f; });
        // The graph comes before the list in the archive, so the list's entry is stored as a
        // reference to a value already read. Accepted, that value would belong to both the graph
        // and the list.
        doc.m_pTimeGraph = graph.release();
        doc.m_pEventList = new CObArray;
        doc.m_pEventList->Add(&value);
        graphValueInList = phtest::StoreSerialized(doc);
        // RemoveAll drops the pointer without deleting the value, which the graph still owns. The
        // document can then delete both parts.
        doc.m_pEventList->RemoveAll();
    }
    Bytes signalAsGraph = RecordPart();
    {
        // The presence byte announces a time graph, but the object behind it carries the class of
        // a telegram signal. The load must compare the class before it uses the object as a graph.
        signalAsGraph.push_back(TIMETRADA_HAS_GRAPH);
        auto signal = rectest::MakeTelegrams(1);
        const Bytes object = phtest::StoreObject(signal.get());
        signalAsGraph.insert(signalAsGraph.end(), object.begin(), object.end());
    }
    Bytes signalCut;
    {
        CTimeTradaDoc doc;
        NameRecord(doc);
        doc.m_pTlgSignal = rectest::MakeTelegrams(2).release();
        signalCut = phtest::StoreSerialized(doc);
        // The signal is the last part stored, so the 120 bytes taken off the end are missing from
        // it, and the load fails after part of the signal has been built.
        signalCut.resize(signalCut.size() - 120);
    }

    const struct {
        const char* name;
        const Bytes* bytes;
    } cases[] = {
        {"a value in the event list", &valueInList},
        {"a null in the event list", &nullInList},
        {"one event twice", &eventTwice},
        {"a value of the time graph in the event list", &graphValueInList},
        {"a telegram signal where the time graph belongs", &signalAsGraph},
        {"a telegram signal cut short", &signalCut},
    };
    for (const auto& c : cases) {
        CTimeTradaDoc doc;
        // The document already has a list before the load. A refused archive must leave this very
        // pointer in place, so new parts may replace the old ones after the whole load has
        // succeeded, not before.
        doc.m_pEventList = rectest::MakeTlgEvents({-1});
        CObArray* kept = doc.m_pEventList;
        EXPECT_THROW(phtest::LoadSerialized(doc, *c.bytes), CArchiveException) << c.name;
        EXPECT_EQ(doc.m_pEventList, kept) << c.name;
        EXPECT_EQ(doc.m_pTimeGraph, nullptr) << c.name;
        EXPECT_EQ(doc.m_pTlgSignal, nullptr) << c.name;
    }
}

TEST(TimeTradaDoc, TelegramRecordCopyKeepsItsEventsThroughTheArchive) {
    rectest::RegisterRecordClasses();
    auto source = std::make_unique<CTimeTradaDoc>();
    NameRecord(*source);
    // The third event has -1 as its recording, meaning no telegram belongs to it. Copying and
    // archiving must keep that value and not turn it into an index.
    rectest::PutTelegrams(*source, 3, {0, 1, -1});
    auto graph = rectest::MakeTimeGraph(5, 60000);
    rectest::AddGraphValue(*graph, "U1", "Voltage", "V", [](DWORD p) { return 230.0f + p; });
    source->m_pTimeGraph = graph.release();

    auto copy = std::make_unique<CTimeTradaDoc>();
    ASSERT_EQ(copy->Create(source.get(), 1), 1);
    source.reset(); // the copy shares nothing with its source
    ASSERT_NE(copy->m_pEventList, nullptr);
    ASSERT_NE(copy->m_pTlgSignal, nullptr);
    EXPECT_EQ(copy->m_pTlgSignal->GetRuntimeClass(), RUNTIME_CLASS(CPhTlgSignal));
    // The copied signal must point at the copied list. A pointer taken over from the source would
    // dangle now that the source is gone.
    EXPECT_EQ(copy->m_pTlgSignal->GetTlgList(), copy->m_pEventList);
    ASSERT_NE(copy->m_pTimeGraph, nullptr);
    // Position 4 of the graph holds 230 + 4 = 234, which shows that the values themselves were
    // copied.
    EXPECT_FLOAT_EQ(copy->m_pTimeGraph->GetValue(0)->Get(4), 234.0f);

    auto back = Load(phtest::StoreSerialized(*copy));
    copy.reset();
    ASSERT_NE(back->m_pEventList, nullptr);
    ASSERT_EQ(back->m_pEventList->GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        // The cast succeeds only if copy and archive both kept the events' derived class. For i =
        // 2 its fields read level 102, time 30000 and signal byte 1 << 2 = 4.
        auto* event = dynamic_cast<CTestTlgEvent*>(back->m_pEventList->GetAt(i));
        ASSERT_NE(event, nullptr) << i;
        EXPECT_EQ(event->m_nLevel, 100 + i);
        EXPECT_EQ(event->m_time, 10000 * (i + 1));
        EXPECT_EQ(event->m_bySignals[0], 1 << i);
    }
    EXPECT_EQ(static_cast<CPhTlgEvent*>(back->m_pEventList->GetAt(2))->m_nRecording, -1);
    EXPECT_EQ(std::strncmp(back->m_pTlgSignal->GetPanel(0)->m_szName, "1 : I-M", 7), 0);

    // A record of power-off events alone: each copied by its own class.
    CTimeTradaDoc offs;
    offs.m_pEventList = new CObArray;
    offs.m_pEventList->Add(PowerOff(7, 8));
    CTimeTradaDoc offCopy;
    ASSERT_EQ(offCopy.Create(&offs, 0), 1);
    auto* off = dynamic_cast<CPhPwoffEvent*>(offCopy.m_pEventList->GetAt(0));
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->m_end, 8);
    // Equal contents are not enough: with a shared pointer both documents would delete the same
    // event.
    EXPECT_NE(off, offs.m_pEventList->GetAt(0));
}

TEST(TimeTradaDoc, FileMoveShiftsTheCommentsOfBothPresentations) {
    CTimeTradaDoc doc;
    doc.SetDataOffset(1000);
    auto graph = rectest::MakeTimeGraph(3, 1000);
    CPhValue& value =
        rectest::AddGraphValue(*graph, "U1", "Voltage", "V", [](DWORD) { return 1.0f; });
    value.m_dwCmtFilePos = 5000;
    doc.m_pTimeGraph = graph.release();
    doc.m_pTlgSignal = rectest::MakeTelegrams(1).release();
    doc.m_pTlgSignal->GetValue(0)->m_dwCmtFilePos = 7000;
    // One distance is applied to the document's own offset and to the comment position of each
    // value: 1000 becomes 700, 5000 becomes 4700 and 7000 becomes 6700. A position left out would
    // point into other data after the move.
    doc.OnDocFileMoved(-300);
    EXPECT_EQ(doc.GetDataOffset(), 700);
    EXPECT_EQ(value.m_dwCmtFilePos, 4700u);
    EXPECT_EQ(doc.m_pTlgSignal->GetValue(0)->m_dwCmtFilePos, 6700u);
}

TEST(TimeTradaDoc, NearestEventTiesGoToTheLaterOne) {
    CTimeTradaDoc doc;
    // A missing list answers 0 but an empty one answers -1, so a caller must not take every result
    // for a valid index.
    EXPECT_EQ(doc.GetNearestEvent(1000), 0); // no list
    doc.m_pEventList = new CObArray;
    EXPECT_EQ(doc.GetNearestEvent(1000), -1); // empty list
    for (int64_t t : {10000, 20000, 30000}) doc.m_pEventList->Add(PowerOff(t, t + 1));
    const struct {
        int64_t time;
        int index;
    } cases[] = {{14000, 0}, {15000, 1}, {16000, 1}, {5000, 0}, {40000, 2}, {20000, 1}};
    // 15000 lies 5000 from both 10000 and 20000 and goes to index 1, the later event. Times before
    // the first event or after the last take that end of the list: 5000 gives 0 and 40000 gives 2.
    for (const auto& c : cases) EXPECT_EQ(doc.GetNearestEvent(c.time), c.index) << c.time;
}

TEST(TimeTradaDoc, OneEventIsSelectedOrNone) {
    CTimeTradaDoc doc;
    doc.SelectEvent(0); // no list: nothing
    EXPECT_EQ(doc.GetSelectedEvent(), 0);
    doc.m_pEventList = rectest::MakeTlgEvents({0, 1, 2});
    // Reads the flags of the three events directly, because GetSelectedEvent answers 0 both for
    // event 0 and for no selection.
    const auto flags = [&doc] {
        std::vector<bool> on;
        for (int i = 0; i < 3; ++i)
            on.push_back(kex::EventAt(doc.m_pEventList, i)->m_dwFlags & PH_EVENT_SELECTED);
        return on;
    };
    doc.SelectEvent(2);
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(doc.GetSelectedEvent(), 2);
    doc.SelectEvent(1);
    EXPECT_EQ(flags(), (std::vector<bool>{false, true, false}));
    // The list view hands over -1 for no selection; an index past the list selects none.
    for (int outside : {-1, 3}) {
        doc.SelectEvent(outside);
        EXPECT_EQ(flags(), (std::vector<bool>{false, false, false})) << outside;
        EXPECT_EQ(doc.GetSelectedEvent(), 0);
    }
}

TEST(TimeTradaDoc, EnergyNeedsAPowerValueAndAStep) {
    rectest::RegisterValueClasses();
    const struct {
        const char* cls;
        int64_t step;
        int can;
    } cases[] = {
        {"Power", 60000, 1}, {"power.cin", 60000, 1}, {"Voltage", 60000, 0},
        {"Power", 0, 0},     {"Power", -5, 0},
    };
    // "power.cin" is accepted like "Power", so neither the capital letter nor the ending decides.
    // Zero and negative steps are refused even for a power value, as is a document without a
    // graph.
    for (const auto& c : cases) {
        CTimeTradaDoc doc;
        EXPECT_EQ(doc.CanCreateInteZpr(), 0);
        auto graph = rectest::MakeTimeGraph(3, c.step);
        rectest::AddGraphValue(*graph, "X", c.cls, "W", [](DWORD) { return 1.0f; });
        doc.m_pTimeGraph = graph.release();
        EXPECT_EQ(doc.CanCreateInteZpr(), c.can) << c.cls << " " << c.step;
        if (c.step <= 0) {
            // CreateInteZpr must refuse a step of zero or less by itself, even when a caller has
            // not asked CanCreateInteZpr first.
            EXPECT_EQ(doc.CreateInteZpr(), 0);
        }
    }
}

} // namespace

namespace {

// The document owns the graph in m_pPrstPtr until somebody takes it, so its destructor has to
// delete it. There is nothing to expect here; a failure shows up as a leak.
TEST(TimeTradaDoc, HandedOverGraphThatNoViewTookGoesWithTheDocument) {
    auto doc = std::make_unique<CTimeTradaDoc>();
    doc->m_pPrstPtr = new CPhValueGraph; // the leak checker sees it freed
    doc.reset();
}

} // namespace
