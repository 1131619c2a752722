// Receptions from the in-process recorder: which records are stored, skipped, continued and cut,
// what the user is told, and that every way out leaves the file sound, the recorder released,
// the transfer windows closed and no document behind.

#include "kernel/comm/HwLayer.h"
#include "kernel/records/TimeTradaView.h"
#include "kernel/records/TraseDoc.h"
#include "kernel/records/tests/ZuviReceiveSupport.h"
#include "tools/objtest/MemoryRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using namespace zuvitest;
using testdev::ImageRecord;

constexpr WORD kNewOnly = EMEMOD_NEW_ONLY;
constexpr int64_t k10Min = 10 * PH_MINUTE;
// Steps that divide an hour put each cut exactly on a sample: from 10:00, the cut at 06:00 the
// next day is sample 80.
constexpr int64_t k15Min = 15 * PH_MINUTE;

// Packs both settings into the word that SetMode writes into the file's table for the test type.
WORD Modes(bool newOnly, int storeMode) {
    return EMEMODITEM::MakeModes(newOnly ? 1 : 0, storeMode);
}

// Expected messages have the form MessageTexts() builds, caption and text joined by a bar, so they
// can be compared as whole strings.
const std::string kNoNew = "Communication|No new records in device";
const std::string kWrongDevice = "Communication|Not appropriate device connected.";
const std::string kNotAdded =
    "Communication|The received data could not be added to the stored record.";

// Three records of a recorder, two hours each, a day apart.
std::vector<ImageRecord> ThreeRecords() {
    // Two hours at ten minutes give 12 samples of two values each. The differing seeds let a
    // sample stored under the wrong record be noticed.
    return {Span("A", LocalTime(2004, 3, 1, 8), LocalTime(2004, 3, 1, 10), k10Min, 1),
            Span("B", LocalTime(2004, 3, 2, 8), LocalTime(2004, 3, 2, 10), k10Min, 2),
            Span("C", LocalTime(2004, 3, 3, 8), LocalTime(2004, 3, 3, 10), k10Min, 3)};
}

// The address range of record k's samples in the image.
std::pair<uint32_t, uint32_t> DataRange(const std::vector<ImageRecord>& image, size_t k) {
    // The image holds its head, one entry per record and then the samples of the records back to
    // back, four bytes a value. With ThreeRecords each record takes 12 * 2 * 4 = 96 bytes, so
    // record 1 begins 96 bytes after record 0. The end of the range is exclusive. The number of
    // entries moves the start, so the range has to be computed from the image being served.
    uint32_t at = testdev::kImageHeadSize + uint32_t(image.size()) * testdev::kImageEntrySize;
    for (size_t i = 0; i < k; ++i) at += image[i].samples * uint32_t(image[i].values) * 4;
    return {at, at + image[k].samples * uint32_t(image[k].values) * 4};
}

// Drives CZuviDoc::ReceiveData with a recorder that lives in memory. Serve gives the recorder its
// image, Receive runs one reception over it, and ExpectClean checks what is left behind. The
// recorder is opened once and kept for the whole test, so its counters add up over several
// receptions.
class InProcessReceiveTest : public ReceiveTest {
protected:
    void SetUp() override {
        ReceiveTest::SetUp();
        recorder_.Open();
    }
    // Replaces the whole memory. Serving a longer image between two receptions is how the tests
    // let a recorder go on recording.
    void Serve(const std::vector<ImageRecord>& image) {
        recorder_.memory = testdev::BuildImage(kObjectNumber, image);
    }
    // By default no profile is asked for and no window opens, so a reception should leave no
    // record document alive.
    int Receive(CZuviDoc& doc, int profile = 0, int noWindow = 1) {
        return doc.ReceiveData(TESTDEV_TYPE, &recorder_, profile, noWindow);
    }
    // After any reception: the file sound, nothing captured or open, no document left but those
    // in windows.
    void ExpectClean(int windows = 0) {
        // `windows` is the number of record documents that may still live because a window shows
        // them. Captures, releases and windows are compared as totals, so a surplus from an
        // earlier reception in the same test is noticed too.
        ExpectCleanFile();
        EXPECT_TRUE(recorder_.Balanced())
            << "captures " << recorder_.captures << ", releases " << recorder_.releases
            << ", windows " << recorder_.statusWindows << " + " << recorder_.dataWindows
            << ", closed " << recorder_.windowsClosed;
        EXPECT_EQ(LiveRecordDocs(), windows);
    }

    // The base is torn down first and the extra device type goes after it, so the type still
    // exists while the fixture's own teardown runs.
    void TearDown() override {
        ReceiveTest::TearDown();
        extraType_.reset();
    }

    // Identifies itself with the object number that Serve also writes into the image.
    testdev::CMemoryRecorder recorder_{kObjectNumber};
    // Held by the fixture and not by the test body, because the type has to outlive the body and
    // last through the base's TearDown.
    std::unique_ptr<CDeviceType> extraType_;
};

// ---- the table ---------------------------------------------------------------------------------

struct ReceiveCase {
    // One row of the table: the state before, the reception's arguments and the expected outcome.
    // The defaults describe a plain successful reception by the right device without windows, so a
    // row names only what differs.
    const char* name{};
    WORD modes = 0;
    // The hour of day at which the cutting modes divide a record; it is stored beside the modes.
    WORD hour = 0;
    std::vector<ImageRecord> image{};
    size_t storedBefore = 0; // the image's first records, received before with the same modes
    // Handed to ReceiveData as it is; 1 asks for profiles, whose kinds are then checked through
    // profileKinds.
    int profile = 0;
    int noWindow = 1;
    // The type the recorder claims to be. ReceiveData is always asked for TESTDEV_TYPE here, so
    // another value stands for the wrong device.
    uint16_t identType = static_cast<uint16_t>(TESTDEV_TYPE);
    // Runs before the reception (a step hook, say); the test's object document is given.
    std::function<void(InProcessReceiveTest&, CZuviDoc&)> arrange{};
    int result = 1;
    // Compared only when the list is not empty. It also sets how many answers are queued, unless
    // messageCount does.
    std::vector<std::string> messages{};
    int messageCount = -1; // messages shown when not listed (-1: as many as listed)
    // Begin and end of every stored record in list order.
    std::vector<std::pair<int64_t, int64_t>> stored{};
    // One number per stored record in list order, 0 for a record that is not a profile.
    std::vector<int> profileKinds{}; // of the stored records, when given
    bool unchanged = false;          // the file byte for byte as before
    // The image records whose every sample must be stored.
    std::vector<std::string> whole{};
    // Runs after the common checks but before ExpectClean, while a window opened by the reception
    // is still there.
    std::function<void(InProcessReceiveTest&, CZuviDoc&)> check{};
};

// Lets the test framework print a failing row by its name; without it the parameter would be
// dumped as raw bytes.
std::ostream& operator<<(std::ostream& os, const ReceiveCase& c) {
    return os << c.name;
}

// The table's lambdas are not members and cannot reach the fixture's protected parts, so this
// class offers what they need as public functions. They receive an InProcessReceiveTest and cast
// it down. That is valid because the only caller, the Receives test, passes itself, and it derives
// from this class.
class ReceiveTable : public InProcessReceiveTest,
                     public ::testing::WithParamInterface<ReceiveCase> {
public:
    void Arm(std::function<bool(const char*, int)> hook) { testdev::SetStepHook(std::move(hook)); }
    std::string PathText() const { return Path(); }
    std::vector<std::string> Texts() const { return MessageTexts(); }
    // Start addresses of the memory reads since the list was last cleared, which the test does
    // just before the reception under test.
    const std::vector<uint32_t>& Reads() const { return recorder_.readAddresses; }
    const testdev::CMemoryRecorder& Recorder() const { return recorder_; }
    // A device stored through another document on the same file.
    int AppendTheirs() { return AppendDevice(Open(), "Theirs", "dev"); }
};

// 58 hours, 232 samples. Cut at 06:00 they fall into 80, 96 and 56, so the first and last pieces
// are shorter than a day.
const ImageRecord kCutDays6 =
    Span("R", LocalTime(2004, 3, 1, 10), LocalTime(2004, 3, 3, 20), k15Min, 7);
// Begins half an hour before the cut, so the first piece has just two samples (23:30 and 23:45),
// followed by 96 and 4.
const ImageRecord kCutDays0 =
    Span("R", LocalTime(2004, 3, 1, 23, 30), LocalTime(2004, 3, 3, 1), k15Min, 8);
// Here the first cut falls on the day the record begins: 40 samples up to 20:00, then two full
// days of 96 and a rest of 8.
const ImageRecord kCutDays20 =
    Span("R", LocalTime(2004, 3, 1, 10), LocalTime(2004, 3, 3, 22), k15Min, 9);
// 1 March 2004 is a Monday, so the first cut comes on Sunday the 7th. Hourly samples give pieces
// of 154, 168 and 60, the middle one being a full week.
const ImageRecord kCutWeeks =
    Span("R", LocalTime(2004, 3, 1, 10), LocalTime(2004, 3, 17, 8), PH_HOUR, 10);
// Passes through the February of a leap year: the middle piece is 29 days, 696 hourly samples,
// between 282 and 210. The same record serves the three-month mode, where it stays in one piece.
const ImageRecord kCutMonths =
    Span("R", LocalTime(2004, 1, 20, 12), LocalTime(2004, 3, 10), PH_HOUR, 11);
// Covers the whole of 2004 and a month on either side. The middle piece has 366 days of four
// samples, 1464 in all.
const ImageRecord kCutYears =
    Span("R", LocalTime(2003, 12, 1), LocalTime(2005, 2, 1), 6 * PH_HOUR, 12);

// In the cut cases the end of each piece equals the begin of the next. A stored record ends with a
// closing position at its end time that repeats the last sample, and the next piece starts with
// the real sample of that time. ExpectSamplesOfImage leaves closing positions out, so a shared
// border does not count as a sample stored twice.
const ReceiveCase kCases[] = {
    {.name = "NewOnlyStoresTheThirdOfThree",
     .modes = Modes(true, EME_STORE_WHOLE),
     .image = ThreeRecords(),
     .storedBefore = 2,
     .stored = {{LocalTime(2004, 3, 1, 8), LocalTime(2004, 3, 1, 10)},
                {LocalTime(2004, 3, 2, 8), LocalTime(2004, 3, 2, 10)},
                {LocalTime(2004, 3, 3, 8), LocalTime(2004, 3, 3, 10)}},
     .whole = {"A", "B", "C"},
     .check =
         [](InProcessReceiveTest& t, CZuviDoc&) {
             // The stored records' samples were not read again.
             const auto image = ThreeRecords();
             // A and B lie next to each other in the image, so one range from the start of A to
             // the end of B covers both.
             for (uint32_t address : static_cast<ReceiveTable&>(t).Reads()) {
                 EXPECT_FALSE(address >= DataRange(image, 0).first &&
                              address < DataRange(image, 1).second)
                     << address;
             }
         }},
    {.name = "NewOnlyWithAllStoredStoresNothing",
     .modes = Modes(true, EME_STORE_WHOLE),
     .image = ThreeRecords(),
     .storedBefore = 3,
     .result = 0,
     .messages = {kNoNew},
     .stored = {{LocalTime(2004, 3, 1, 8), LocalTime(2004, 3, 1, 10)},
                {LocalTime(2004, 3, 2, 8), LocalTime(2004, 3, 2, 10)},
                {LocalTime(2004, 3, 3, 8), LocalTime(2004, 3, 3, 10)}},
     .unchanged = true},
    {.name = "AllDataReplacesWhatWasStored",
     .image = ThreeRecords(),
     .storedBefore = 3,
     .stored = {{LocalTime(2004, 3, 1, 8), LocalTime(2004, 3, 1, 10)},
                {LocalTime(2004, 3, 2, 8), LocalTime(2004, 3, 2, 10)},
                {LocalTime(2004, 3, 3, 8), LocalTime(2004, 3, 3, 10)}},
     .whole = {"A", "B", "C"}},
    {.name = "DaysFromHour6",
     .modes = Modes(false, EME_STORE_DAYS),
     .hour = 6,
     .image = {kCutDays6},
     .stored = {{LocalTime(2004, 3, 1, 10), LocalTime(2004, 3, 2, 6)},
                {LocalTime(2004, 3, 2, 6), LocalTime(2004, 3, 3, 6)},
                {LocalTime(2004, 3, 3, 6), LocalTime(2004, 3, 3, 20)}},
     .whole = {"R"}},
    {.name = "DaysFromHour0BeginningAt2330",
     .modes = Modes(false, EME_STORE_DAYS),
     .hour = 0,
     .image = {kCutDays0},
     .stored = {{LocalTime(2004, 3, 1, 23, 30), LocalTime(2004, 3, 2)},
                {LocalTime(2004, 3, 2), LocalTime(2004, 3, 3)},
                {LocalTime(2004, 3, 3), LocalTime(2004, 3, 3, 1)}},
     .whole = {"R"}},
    {.name = "DaysFromHour20",
     .modes = Modes(false, EME_STORE_DAYS),
     .hour = 20,
     .image = {kCutDays20},
     .stored = {{LocalTime(2004, 3, 1, 10), LocalTime(2004, 3, 1, 20)},
                {LocalTime(2004, 3, 1, 20), LocalTime(2004, 3, 2, 20)},
                {LocalTime(2004, 3, 2, 20), LocalTime(2004, 3, 3, 20)},
                {LocalTime(2004, 3, 3, 20), LocalTime(2004, 3, 3, 22)}},
     .whole = {"R"}},
    {.name = "WeeksEndOnSundaysAt20",
     .modes = Modes(false, EME_STORE_WEEKS),
     .hour = 20,
     .image = {kCutWeeks},
     .stored = {{LocalTime(2004, 3, 1, 10), LocalTime(2004, 3, 7, 20)},
                {LocalTime(2004, 3, 7, 20), LocalTime(2004, 3, 14, 20)},
                {LocalTime(2004, 3, 14, 20), LocalTime(2004, 3, 17, 8)}},
     .whole = {"R"}},
    {.name = "Months",
     .modes = Modes(false, EME_STORE_MONTHS),
     .hour = 6,
     .image = {kCutMonths},
     .stored = {{LocalTime(2004, 1, 20, 12), LocalTime(2004, 2, 1, 6)},
                {LocalTime(2004, 2, 1, 6), LocalTime(2004, 3, 1, 6)},
                {LocalTime(2004, 3, 1, 6), LocalTime(2004, 3, 10)}},
     .whole = {"R"}},
    {.name = "Years",
     .modes = Modes(false, EME_STORE_YEARS),
     .image = {kCutYears},
     .stored = {{LocalTime(2003, 12, 1), LocalTime(2004, 1, 1)},
                {LocalTime(2004, 1, 1), LocalTime(2005, 1, 1)},
                {LocalTime(2005, 1, 1), LocalTime(2005, 2, 1)}},
     .whole = {"R"}},
    {.name = "ThreeMonthsStoresWhole",
     .modes = Modes(false, EME_STORE_QUARTERS),
     .hour = 6,
     .image = {kCutMonths},
     .stored = {{LocalTime(2004, 1, 20, 12), LocalTime(2004, 3, 10)}},
     .whole = {"R"}},
    {.name = "ProfilesGetKinds1And2",
     .image = {Span("P1", LocalTime(2004, 3, 1), LocalTime(2004, 3, 2), PH_HOUR, 4),
               Span("P2", LocalTime(2004, 3, 2), LocalTime(2004, 3, 3), PH_HOUR, 5)},
     .profile = 1,
     .stored = {{LocalTime(2004, 3, 1), LocalTime(2004, 3, 2)},
                {LocalTime(2004, 3, 2), LocalTime(2004, 3, 3)}},
     .profileKinds = {1, 2},
     .whole = {"P1", "P2"}},
    {.name = "TheSecondProfileIsTriedWhenTheFirstIsEmpty",
     .image = {Span("P1", LocalTime(2004, 3, 1), LocalTime(2004, 3, 2), PH_HOUR, 4),
               Span("P2", LocalTime(2004, 3, 2), LocalTime(2004, 3, 3), PH_HOUR, 5)},
     .profile = 1,
     .arrange =
         [](InProcessReceiveTest& t, CZuviDoc&) {
             // A hook that returns false makes its step fail. Refusing the status of index 0 makes
             // the first profile count as empty, and the reception has to go on to index 1 and
             // still succeed.
             static_cast<ReceiveTable&>(t).Arm([](const char* step, int index) {
                 return !(step == std::string("status") && index == 0);
             });
         },
     .stored = {{LocalTime(2004, 3, 2), LocalTime(2004, 3, 3)}},
     .profileKinds = {2},
     .whole = {"P2"}},
    {.name = "AnotherDeviceTypeIsRefused",
     .image = ThreeRecords(),
     .identType = 98,
     .result = 0,
     .messages = {kWrongDevice},
     .unchanged = true},
    {.name = "AStoreFailingMidwayKeepsTheEarlierRecords",
     .image = ThreeRecords(),
     .arrange =
         [](InProcessReceiveTest& t, CZuviDoc&) {
             auto& table = static_cast<ReceiveTable&>(t);
             // Capturing the fixture by reference is sound because TearDown of ReceiveTest takes
             // the hook out before the fixture is destroyed.
             table.Arm([&table](const char* step, int index) {
                 // Another program changes the object while record B is read.
                 if (step == std::string("data") && index == 1) {
                     // The file changes after A was stored and before B is. The object document is
                     // then stale, and storing B is refused.
                     EXPECT_EQ(table.AppendTheirs(), 1);
                 }
                 // The data step itself succeeds, so the failure comes from the store and not from
                 // reading.
                 return true;
             });
         },
     .result = 0,
     .messageCount = 1,
     .stored = {{LocalTime(2004, 3, 1, 8), LocalTime(2004, 3, 1, 10)}},
     .whole = {"A"},
     .check =
         [](InProcessReceiveTest& t, CZuviDoc&) {
             auto& table = static_cast<ReceiveTable&>(t);
             // The text contains the path of the file, which is known only at run time. The row
             // therefore gives just a message count and the text is compared here. The assertion
             // protects the access to the first element.
             ASSERT_EQ(table.Texts().size(), 1u);
             EXPECT_EQ(table.Texts()[0], "Object|Another program has changed the object file " +
                                             table.PathText() +
                                             ". Close the object and open it again.");
         }},
    {.name = "AFailingCopyIsTold",
     .modes = Modes(false, EME_STORE_DAYS),
     .hour = 6,
     .image = {kCutDays6},
     .arrange =
         [](InProcessReceiveTest& t, CZuviDoc&) {
             // Fails each copy step whatever its index. The first day's piece must not reach the
             // file either, which the row checks byte for byte.
             static_cast<ReceiveTable&>(t).Arm(
                 [](const char* step, int) { return step != std::string("copy"); });
         },
     .result = 0,
     .messages = {kNotAdded},
     .unchanged = true},
    {.name = "AStepThatThrowsEndsTheReception",
     .image = ThreeRecords(),
     .arrange =
         [](InProcessReceiveTest& t, CZuviDoc&) {
             static_cast<ReceiveTable&>(t).Arm([](const char* step, int index) -> bool {
                 // By the time index 1 is read, A is already in the file and stays there. B is
                 // lost and C is not tried. The text of the exception becomes the text of the
                 // message.
                 if (step == std::string("data") && index == 1) throw std::runtime_error("boom");
                 return true;
             });
         },
     .result = 0,
     .messages = {"Communication|boom"},
     .stored = {{LocalTime(2004, 3, 1, 8), LocalTime(2004, 3, 1, 10)}},
     .whole = {"A"}},
    {.name = "AFailedDataStepEndsTheReception",
     .image = ThreeRecords(),
     .arrange =
         [](InProcessReceiveTest& t, CZuviDoc&) {
             // The counterpart of the throwing step: failure is reported by the return value. The
             // stored outcome is the same, but the row lists no message.
             static_cast<ReceiveTable&>(t).Arm([](const char* step, int index) {
                 return !(step == std::string("data") && index == 1);
             });
         },
     .result = 0,
     .stored = {{LocalTime(2004, 3, 1, 8), LocalTime(2004, 3, 1, 10)}},
     .whole = {"A"}},
    {.name = "OnlyTheLastRecordOpensAWindow",
     .image = ThreeRecords(),
     .noWindow = 0,
     .stored = {{LocalTime(2004, 3, 1, 8), LocalTime(2004, 3, 1, 10)},
                {LocalTime(2004, 3, 2, 8), LocalTime(2004, 3, 2, 10)},
                {LocalTime(2004, 3, 3, 8), LocalTime(2004, 3, 3, 10)}},
     .whole = {"A", "B", "C"},
     .check =
         [](InProcessReceiveTest& t, CZuviDoc& doc) {
             // Each record: captured, its status and data read in their windows, released.
             const testdev::CMemoryRecorder& recorder = static_cast<ReceiveTable&>(t).Recorder();
             // One capture per record, not one for the whole reception. The same holds for the
             // windows counted below.
             EXPECT_EQ(recorder.captures, 3);
             EXPECT_EQ(recorder.statusWindows, 3);
             EXPECT_EQ(recorder.dataWindows, 3);
             // The window's document is record C's, linked to its entry.
             int linked = 0;
             for (int i = 0; i < doc.GetEmeCount(); ++i) {
                 // A null document and a document of another class both give null here, so entries
                 // without a loaded record are passed over.
                 auto* record = dynamic_cast<CTestRecordDoc*>(doc.GetEme(i)->m_pDoc);
                 if (!record) continue;
                 ++linked;
                 EXPECT_STREQ(doc.GetEme(i)->GetName(), "C");
                 EXPECT_EQ(record->GetManagerDoc(), &doc);
                 // The document knows its entry by index. The number must match the entry's place
                 // after the last insertion, or the window would act on another entry.
                 EXPECT_EQ(record->m_nRecordNum, i);
                 EXPECT_NE(record->GetDefView(), nullptr);
             }
             EXPECT_EQ(linked, 1);
         }},
};

// The order matters: the earlier reception runs with the right identification and no hook, and
// only then are the image, the identification and the arrangement of the case put in place.
TEST_P(ReceiveTable, Receives) {
    const ReceiveCase& c = GetParam();
    CZuviDoc& doc = ObjectWithMode(c.modes, c.hour);
    if (c.storedBefore) {
        // A shorter image made of the first records only, as the recorder would have held it at an
        // earlier time.
        Serve(std::vector<ImageRecord>(c.image.begin(), c.image.begin() + long(c.storedBefore)));
        ASSERT_EQ(Receive(doc), 1);
    }
    Serve(c.image);
    recorder_.SetIdentification(c.identType, kObjectNumber, 5, 0x0107);
    // Forgets the reads of the earlier reception, which did fetch the samples that the new-only
    // case must not fetch again.
    recorder_.readAddresses.clear();
    if (c.arrange) c.arrange(*this, doc);
    // Taken after arrange, so that "unchanged" refers to the reception alone.
    const Bytes before = ReadBytes(Path());
    const int shown = c.messageCount >= 0 ? c.messageCount : static_cast<int>(c.messages.size());
    // Each message box needs a queued answer before the reception starts, since the call does not
    // come back until its boxes are answered.
    for (int i = 0; i < shown; ++i) messages_.Answer(IDOK);

    EXPECT_EQ(Receive(doc, c.profile, c.noWindow), c.result);

    if (!c.messages.empty()) {
        EXPECT_EQ(MessageTexts(), c.messages);
    }
    if (c.unchanged) {
        EXPECT_EQ(ReadBytes(Path()), before);
    }
    std::vector<std::pair<int64_t, int64_t>> stored;
    std::vector<int> kinds;
    // Records() opens the file in a document of its own, so the comparison is with what was
    // written and not with what the receiving document holds in memory.
    for (const StoredRecord& r : Records()) {
        stored.emplace_back(r.begin, r.end);
        // The begin is stored twice, in the entry and in the record's time graph. Cutting a record
        // has to move both.
        EXPECT_EQ(r.begin, r.start) << r.name;
        // The kind sits in the flag bits from 12 upwards: kind 2 is 0x2000 under the mask, and
        // shifted down it is 2 again.
        kinds.push_back((r.flags & EMEF_PROFILE) ? (r.flags & EMEF_PROFKIND) >> 12 : 0);
    }
    EXPECT_EQ(stored, c.stored);
    if (!c.profileKinds.empty()) {
        EXPECT_EQ(kinds, c.profileKinds);
    }
    // Called even for rows without `whole`, because it also reports wrong, foreign and doubled
    // samples by itself.
    const auto rows = ExpectSamplesOfImage(c.image);
    for (const std::string& name : c.whole) {
        for (const ImageRecord& r : c.image) {
            if (r.name != name) continue;
            // A record of which nothing was stored has no key in the map; find turns that into a
            // failed expectation where at() would throw.
            const auto it = rows.find(name);
            EXPECT_TRUE(it != rows.end() && AllRows(it->second, r)) << name;
        }
    }
    if (c.check) c.check(*this, doc);
    // With noWindow 0 exactly one record document may remain, that of the last record.
    ExpectClean(c.noWindow ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(InProcess, ReceiveTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- continuation ------------------------------------------------------------------------------

// The recorder's running record first with 12 samples, then grown to 30.
const ImageRecord kRunning =
    Span("R", LocalTime(2004, 3, 1, 10), LocalTime(2004, 3, 1, 12), k10Min, 21);
// Only the sample count changes. Name, begin, step and seed stay, so the recorder offers the same
// record further along: 30 samples of ten minutes end at 15:00.
ImageRecord Grown() {
    ImageRecord r = kRunning;
    r.samples = 30;
    return r;
}

// The second reception reads only what follows the stored end and appends it: one entry with
// the stored begin, every sample once at its time. At the join the stored record's closing
// position (a repeat of sample 11 at 12:00) gives way to the recorder's sample 12.
TEST_F(InProcessReceiveTest, ARunningRecordContinuesTheStoredOne) {
    // The two passes differ in whether the stored record's document is open, since the
    // continuation then has to work on a document that a window is using.
    for (const bool inWindow : {false, true}) {
        SCOPED_TRACE(inWindow ? "open in a window" : "not open");
        // A file of its own for each pass, so the second does not find the first one's record
        // already stored.
        const char* name = inWindow ? "4712" : "4711";
        CZuviDoc& doc = ObjectWithMode(Modes(true, EME_STORE_WHOLE), 0, name);
        Serve({kRunning});
        ASSERT_EQ(Receive(doc), 1);
        const int index = Find(doc, "R");
        ASSERT_GE(index, 0);
        CTestRecordDoc* window = nullptr;
        if (inWindow) {
            ASSERT_EQ(doc.OpenTracData(index, 1), 1);
            window = dynamic_cast<CTestRecordDoc*>(doc.GetEme(index)->m_pDoc);
            ASSERT_NE(window, nullptr);
        }
        Serve({Grown()});
        // Leaves only the second reception's reads in the list, the ones the address check below
        // is about.
        recorder_.readAddresses.clear();

        EXPECT_EQ(Receive(doc), 1);

        const std::vector<StoredRecord> records = Records(name);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].begin, kRunning.begin);
        EXPECT_EQ(records[0].end, LocalTime(2004, 3, 1, 15));
        // 30 samples and one closing position. A count of 32 would mean that the old closing
        // position had been kept at the join.
        EXPECT_EQ(records[0].positions, 31u);
        const auto rows = ExpectSamplesOfImage({Grown()}, name);
        EXPECT_TRUE(AllRows(rows.at("R"), Grown()));
        // Only the directory and the samples after the stored end were read.
        const auto data = DataRange({Grown()}, 0);
        // The 12 stored samples of two values take 12 * 2 * 4 = 96 bytes. Reads may begin before
        // the data or from byte 96 of it on, but not between.
        for (uint32_t address : recorder_.readAddresses)
            EXPECT_TRUE(address < data.first || address >= data.first + 12 * 2 * 4) << address;
        EXPECT_EQ(messages_.Count(), 0u);

        // Looked up again because the continuation stores a new entry in place of the old one, and
        // the earlier index need not hold.
        const int now = Find(doc, "R");
        ASSERT_GE(now, 0);
        if (inWindow) {
            // Still open, the document of the new entry, its view on the longer record.
            EXPECT_EQ(doc.GetEme(now)->m_pDoc, window);
            EXPECT_EQ(window->GetManagerDoc(), &doc);
            EXPECT_EQ(window->m_nRecordNum, now);
            ASSERT_NE(window->m_pTimeGraph, nullptr);
            EXPECT_EQ(window->m_pTimeGraph->m_dwCount, 31u);
            auto* view = dynamic_cast<CTimeTradaView*>(window->GetDefView());
            ASSERT_NE(view, nullptr);
            // Compares pointers: the view must show the graph the document holds now, not one that
            // was exchanged when the record grew.
            EXPECT_EQ(view->GetPresentation(), window->m_pTimeGraph);
            // The index of the last position shown, so 30 for 31 positions. A smaller value would
            // leave the added samples outside the view.
            EXPECT_EQ(window->m_pTimeGraph->m_dwLast, 30u);
        } else {
            // The document loaded for the continuation must be gone, and the entry must not point
            // to it any more.
            EXPECT_EQ(doc.GetEme(now)->m_pDoc, nullptr);
        }
        ExpectCleanFile(name);
        EXPECT_TRUE(recorder_.Balanced());
        EXPECT_EQ(LiveRecordDocs(), inWindow ? 1 : 0);
        // The window's document is still alive by intention, and the test ends it itself after the
        // count above has included it.
        if (window) window->OnCloseDocument();
    }
}

// With a device and a heading selected, the continued record is stored again below its own
// parent, the heading: one entry, one block, its window's document linked once.
TEST_F(InProcessReceiveTest, AContinuationReplacesItsTargetBelowItsOwnParent) {
    CZuviDoc& doc = ObjectWithMode(Modes(true, EME_STORE_WHOLE), 0);
    ASSERT_EQ(AppendDevice(doc, "Dev", "dev"), 1);
    // The heading is built by hand below "Records" and then selected, which makes it the parent of
    // the record received next.
    auto* heading = new CEmeItem;
    heading->m_wFlags = EMEF_HEADING;
    heading->SetName("Heading");
    heading->m_dwIcon = EME_ICON_HEADING;
    heading->CreateWorkName();
    doc.AddNewEmeItem(heading, Find(doc, "Records"));
    doc.SecureData();
    heading->m_wFlags |= EMEF_SELECTED;
    Serve({kRunning});
    ASSERT_EQ(Receive(doc), 1);
    // Checks the starting point: the record has to be below the heading, or the test would say
    // nothing about keeping its parent.
    ASSERT_EQ(Names(doc), (std::vector<std::string>{"Devices", "Dev", "Records", "Heading", "R"}));
    ASSERT_EQ(doc.OpenTracData(Find(doc, "R"), 1), 1);
    auto* window = dynamic_cast<CTestRecordDoc*>(doc.GetEme(Find(doc, "R"))->m_pDoc);
    ASSERT_NE(window, nullptr);
    // Now two entries are selected, and the device comes first in the list. Choosing the parent
    // anew from the selection could put the record elsewhere.
    doc.GetEme(Find(doc, "Dev"))->m_wFlags |= EMEF_SELECTED;
    Serve({Grown()});

    EXPECT_EQ(Receive(doc), 1);

    EXPECT_EQ(Names(doc), (std::vector<std::string>{"Devices", "Dev", "Records", "Heading", "R"}));
    // The order of names alone would also fit a record beside the heading; depth 2 shows that it
    // is below it.
    EXPECT_EQ(doc.GetEme(Find(doc, "R"))->m_nDepth, 2);
    int links = 0;
    // Counts the entries that point to the window's document. Two would mean that the replaced
    // entry kept its link, and the document could then be ended twice.
    for (int i = 0; i < doc.GetEmeCount(); ++i) links += doc.GetEme(i)->m_pDoc == window ? 1 : 0;
    EXPECT_EQ(links, 1);
    EXPECT_EQ(window->GetManagerDoc(), &doc);
    // Looks at the blocks in the file itself, where a superseded block could remain although the
    // document's list no longer shows it.
    const objcheck::Layout layout = objcheck::CheckObjectFile(Path());
    int blocks = 0;
    for (const objcheck::Block& b : layout.blocks) blocks += b.name == "R" && b.deviceType >= 0;
    EXPECT_EQ(blocks, 1);
    EXPECT_TRUE(AllRows(ExpectSamplesOfImage({Grown()}).at("R"), Grown()));
    ExpectCleanFile();
    EXPECT_TRUE(recorder_.Balanced());
    window->OnCloseDocument();
}

// A continuation broken off, by a step that throws or a copy that fails, leaves the stored
// record as it was; the document loaded for it goes and its entry's link with it.
TEST_F(InProcessReceiveTest, ABrokenContinuationLeavesTheStoredRecord) {
    // Both ways of failing must end alike. They differ in the hook and in the message, the text of
    // the exception or the fixed text for a failed copy.
    const struct {
        const char* name;
        testdev::StepHook hook;
        std::string message;
    } cases[] = {
        {"throws",
         [](const char* step, int) -> bool {
             // The index is ignored, since the recorder holds a single record here.
             if (step == std::string("data")) throw std::runtime_error("boom");
             return true;
         },
         "Communication|boom"},
        {"copy fails", [](const char* step, int) { return step != std::string("copy"); },
         kNotAdded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture collects messages over the whole test; without clearing, the second pass
        // would find the first one's message as well.
        messages_.Clear();
        // Makes the file anew under the same name. Otherwise the second pass would find the record
        // already stored, and its first reception would have nothing new to bring.
        CZuviDoc& doc = ObjectWithMode(Modes(true, EME_STORE_WHOLE), 0);
        Serve({kRunning});
        ASSERT_EQ(Receive(doc), 1);
        Serve({Grown()});
        const Bytes before = ReadBytes(Path());
        // Armed only after the first reception, which has to succeed to give the continuation
        // something to build on.
        testdev::SetStepHook(c.hook);
        messages_.Answer(IDOK);

        EXPECT_EQ(Receive(doc), 0);

        // Taken out again before the next pass, whose first reception needs the steps to work.
        testdev::SetStepHook({});
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(ReadBytes(Path()), before);
        // The link must go together with the document; left behind, it would point to a deleted
        // object.
        EXPECT_EQ(doc.GetEme(Find(doc, "R"))->m_pDoc, nullptr);
        ExpectClean();
    }
}

// ---- connections -------------------------------------------------------------------------------

// What became of the connections a reception was given.
struct Tally {
    // Kept outside the recorders because the counts are read after the reception has deleted them.
    int made = 0;
    int deleted = 0;
    int closes = 0;
    // Written by each recorder's destructor, so it tells of the last one deleted. It stays true
    // when no recorder was made.
    bool balanced = true;
};

// A memory recorder that reports its life to a Tally. The Tally is held by reference and must
// outlive the recorder.
class CCountedRecorder : public testdev::CMemoryRecorder {
public:
    explicit CCountedRecorder(Tally& tally) : CMemoryRecorder(kObjectNumber), tally_(tally) {
        ++tally_.made;
    }
    ~CCountedRecorder() override {
        ++tally_.deleted;
        // Asked at the very end of the recorder's life, when nothing can put a missing release
        // right any more.
        tally_.balanced = Balanced();
    }
    void Close() override {
        ++tally_.closes;
        // Passed on to the base after counting, so the recorder still records the call for
        // CallsOf.
        CMemoryRecorder::Close();
    }

private:
    Tally& tally_;
};

// A settings document whose communication object is a recorder of the test process.
class CRecorderSettings : public CTraseDoc {
public:
    // Set by the test. Each call makes a new recorder that belongs to the caller, which the test
    // confirms by comparing made with deleted.
    std::function<CHwInfo*()> make;
    // The check is needed because calling an empty std::function throws; without a factory there
    // is simply no connection.
    CHwInfo* OnGetNewHwInfo() override { return make ? make() : nullptr; }
};

// One row describes which connection is at hand and how it behaves, then what must have become of
// it. The defaults are the ordinary way: a copy made from the settings document, opened, used,
// closed once and deleted, with three records stored.
struct ConnectionCase {
    const char* name{};
    bool kept = false;    // the layer keeps a connection open
    bool settings = true; // the device's settings document is open
    int openResult = 1;
    // What the recorder answers to the search for the device; 0 counts as found and -1 as not
    // found.
    int findResult = 0;
    bool throws = false; // a step throws inside record B
    int result = 1;
    int copies = 1; // connections made for the reception (all deleted again)
    // Close calls over the copies and the kept connection together, up to the end of the
    // reception.
    int closes = 1;
    size_t stored = 3;
    std::vector<std::string> messages{};
};

std::ostream& operator<<(std::ostream& os, const ConnectionCase& c) {
    return os << c.name;
}

class ReceiveConnection : public InProcessReceiveTest,
                          public ::testing::WithParamInterface<ConnectionCase> {};

// The rows separate making, opening and closing. A copy that does not open is deleted but not
// closed, one that opens but finds no recorder is closed as well, and without a settings document
// none is made. The kept connection also gets its one Close call, but no copy is made and the
// object itself is not deleted.
const ConnectionCase kConnectionCases[] = {
    {.name = "ACopyOfTheSettingsConnection"},
    {.name = "TheKeptConnection", .kept = true, .copies = 0},
    {.name = "AStepThatThrows",
     .throws = true,
     .result = 0,
     .stored = 1,
     .messages = {"Communication|boom"}},
    {.name = "NoRecorderFound", .findResult = -1, .result = 0, .stored = 0},
    {.name = "AConnectionThatDoesNotOpen", .openResult = 0, .result = 0, .closes = 0, .stored = 0},
    {.name = "NoSettingsDocument",
     .settings = false,
     .result = 0,
     .copies = 0,
     .closes = 0,
     .stored = 0},
};

// Runs ReceiveFromTracer, which finds its own connection, where the earlier tests hand a recorder
// to ReceiveData.
TEST_P(ReceiveConnection, OpensUsesAndEndsItsConnection) {
    const ConnectionCase& c = GetParam();
    CZuviDoc& doc = ObjectWithMode(Modes(false, EME_STORE_WHOLE), 0);
    const auto image = testdev::BuildImage(kObjectNumber, ThreeRecords());
    // Declared before `kept`, so it is destroyed after it: the destructor of `kept` still writes
    // into it.
    Tally tally;
    CEmeItem* device = testdev::NewDevice("Dev", "dev");
    device->m_wObjNum = kObjectNumber;
    // The new device comes with a document of its own. It is deleted here because the pointer is
    // about to be overwritten with the settings document.
    delete device->m_pDoc;
    auto* settings = new CRecorderSettings;
    // The lambda refers to local variables of the test. They last longer than the settings
    // document, which is gone once the reception returns.
    settings->make = [&] {
        auto* copy = new CCountedRecorder(tally);
        copy->memory = image;
        copy->openResult = c.openResult;
        copy->findResult = c.findResult;
        return copy;
    };
    device->m_pDoc = settings;
    ASSERT_EQ(doc.SaveNewTracData(device), 1);
    // Removes the settings document after the device is stored, which leaves an entry without a
    // source for a connection.
    if (!c.settings) doc.DeleteSlaveDoc(device);

    CCountedRecorder kept(tally);
    // The constructor of `kept` counted itself. Taking that back leaves `made` with the
    // connections the reception asked for.
    --tally.made;
    kept.memory = image;
    kept.Open();
    hw::LayerState& layer = hw::Layer();
    if (c.kept) {
        // The layer is shared by the whole process. It points to a local object here, so it must
        // be reset before the test ends; the checks up to the reset are therefore such that none
        // leaves the test early.
        layer.pKeptConnection = &kept;
        layer.nKeep = 1;
    }
    if (c.throws) {
        testdev::SetStepHook([](const char* step, int index) -> bool {
            // Index 1 is record B, so A is already stored, which gives the row its single record.
            if (step == std::string("data") && index == 1) throw std::runtime_error("boom");
            return true;
        });
    }
    for (size_t i = 0; i < c.messages.size(); ++i) messages_.Answer(IDOK);

    EXPECT_EQ(doc.ReceiveFromTracer(device, 0, 1), c.result);

    // Reset straight after the reception, before the assertion further down that could end the
    // test and leave the layer with a pointer to a dead object.
    layer.pKeptConnection = nullptr;
    layer.nKeep = 0;
    EXPECT_EQ(MessageTexts(), c.messages);
    EXPECT_EQ(tally.made, c.copies);
    // Equal to the number made, so no connection is left over, also when a step threw or the
    // connection did not open.
    EXPECT_EQ(tally.deleted, c.copies);
    EXPECT_TRUE(tally.balanced);
    EXPECT_EQ(tally.closes, c.closes);
    EXPECT_EQ(device->m_pDoc, nullptr); // the settings document went
    if (c.kept) {
        // Close was called on the kept connection, yet the object is still usable afterwards: it
        // belongs to the test and not to the reception.
        EXPECT_EQ(kept.CallsOf(hwtest::LinkOp::Close).size(), 1u);
        EXPECT_TRUE(kept.Balanced());
    }
    if (c.kept) {
        // The recorder of the entry's type and object number was asked for.
        const auto finds = kept.CallsOf(hwtest::LinkOp::FindDevice);
        // The assertion guards the two accesses to the first element.
        ASSERT_EQ(finds.size(), 1u);
        EXPECT_EQ(finds[0].arg, TESTDEV_TYPE);
        EXPECT_EQ(finds[0].arg2, kObjectNumber);
    }
    EXPECT_EQ(Records().size(), c.stored);
    ExpectCleanFile();
    EXPECT_EQ(LiveRecordDocs(), 0);
}

INSTANTIATE_TEST_SUITE_P(InProcess, ReceiveConnection, ::testing::ValuesIn(kConnectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A device type without a record template receives nothing.
TEST_F(InProcessReceiveTest, ATypeWithoutTemplateGivesNothing) {
    // A type with a number and a document class but no template for its records. The document
    // class alone must not be enough to start a reception.
    struct CNoTemplateType : CDeviceType {
        CNoTemplateType() {
            m_nTypeId = 98;
            m_pDocClass = RUNTIME_CLASS(CTestRecordDoc);
            m_pszName = "NOTEMPLATE";
        }
    };
    // Handed to the fixture, whose TearDown removes it after the base has finished.
    extraType_ = std::make_unique<CNoTemplateType>();
    // Tried with a mode that takes whole records and with one that takes new ones cut by days,
    // since the missing template must stop both.
    for (const WORD modes : {Modes(false, EME_STORE_WHOLE), Modes(true, EME_STORE_DAYS)}) {
        CZuviDoc& doc = ObjectWithMode(modes, 0);
        Serve(ThreeRecords());
        // The recorder gives the very type that is asked for, so a refusal cannot come from a
        // mismatch of device types.
        recorder_.SetIdentification(98, kObjectNumber);
        const Bytes before = ReadBytes(Path());
        EXPECT_EQ(doc.ReceiveData(98, &recorder_, 0, 1), 0);
        EXPECT_EQ(ReadBytes(Path()), before);
        // The reception must stop before it talks to the recorder at all, not merely before it
        // stores something.
        EXPECT_EQ(recorder_.Requests().size(), 0u);
        ExpectClean();
    }
}

} // namespace
