// Receptions end to end: a device whose settings name the serial way (repeat count 3) and the
// recorder simulator on the other side of a pseudo-terminal, with faults on the line. Faults the
// repeats overcome leave exactly the file a clean reception writes; a recorder that stops loses
// nothing that a later reception does not bring.

#include "kernel/base/PhModlMsg.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/records/TraseDoc.h"
#include "kernel/records/tests/ZuviReceiveSupport.h"
#include "kernel/testsupport/ScriptedLink.h"
#include "tools/recsim/RecorderSim.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zuvitest;
using testdev::ImageRecord;

constexpr int64_t kMinute = PH_MINUTE;

// Three records of 60 samples of two values (two memory reads of samples each).
std::vector<ImageRecord> ThreeRecords() {
    return {Span("A", LocalTime(2004, 3, 1, 8), LocalTime(2004, 3, 1, 9), kMinute, 1),
            Span("B", LocalTime(2004, 3, 2, 8), LocalTime(2004, 3, 2, 9), kMinute, 2),
            Span("C", LocalTime(2004, 3, 3, 8), LocalTime(2004, 3, 3, 9), kMinute, 3)};
}

class LineReceiveTest : public ReceiveTest {
protected:
    void SetUp() override {
        ReceiveTest::SetUp();
        sim_.SetIdentification(
            hwtest::IdentificationAnswer(TESTDEV_TYPE, kObjectNumber, 5, 0x0107));
        sim_.Start();
        PhWriteProfileString("Communication\\Ports", "COM1", sim_.SlavePath().c_str());
        MakeStart();
    }
    void TearDown() override {
        sim_.Stop();
        ReceiveTest::TearDown();
    }

    void Serve(const std::vector<ImageRecord>& image) {
        sim_.SetMemory(testdev::BuildImage(kObjectNumber, image));
    }

    // The object every case starts from: new records only, whole records, one device on COM1 at
    // 9600 Bd with three tries a request.
    void MakeStart() {
        CZuviDoc& doc = ObjectWithMode(EMEMODITEM::MakeModes(1, EME_STORE_WHOLE), 0, "start");
        CEmeItem* device = testdev::NewDevice("Dev", "dev");
        auto* com = new CHwComInfo;
        com->m_nPort = 0;
        com->m_nBaudRate = 9600;
        com->m_nRepeat = 3;
        static_cast<CTraseDoc*>(device->m_pDoc)->SetHwInfo(com);
        ASSERT_EQ(doc.SaveNewTracData(device), 1);
        doc.DeleteSlaveDoc(device);
        start_ = ReadBytes(Path("start"));
    }
    // A reception into the object file as it stands.
    int ReceiveOnce() {
        CZuviDoc& doc = Open();
        CEmeItem* device = doc.GetEme(Find(doc, "Dev"));
        EXPECT_EQ(doc.OpenTracSettings(device), 1);
        CPhModlMsg* const sink = PhGetModlMsg();
        const int result = doc.ReceiveFromTracer(device, 0, 1);
        // No transfer window is left as the sink.
        EXPECT_EQ(PhGetModlMsg(), sink);
        EXPECT_EQ(LiveRecordDocs(), 0);
        return result;
    }
    // The object as it was at the start.
    void Restart() { WriteBytes(Path(), start_); }
    // The file a clean reception of the image gives.
    Bytes Reference() {
        Restart();
        EXPECT_EQ(ReceiveOnce(), 1);
        const Bytes reference = ReadBytes(Path());
        Restart();
        return reference;
    }
    // `arm` runs once, when the record of `index` is about to be read.
    static void ArmAtData(int index, std::function<void()> arm) {
        testdev::SetStepHook([index, arm](const char* step, int at) {
            if (step == std::string("data") && at == index) arm();
            return true;
        });
    }
    // The memory reads' addresses the simulator was asked for.
    std::vector<uint32_t> ReadAddresses() const {
        std::vector<uint32_t> out;
        for (const recsim::Request& r : sim_.Requests()) {
            if (r.command != 22 || r.data.size() < 5) continue;
            out.push_back((uint32_t{r.data[0]} << 24) | (uint32_t{r.data[1]} << 16) |
                          (uint32_t{r.data[2]} << 8) | r.data[3]);
        }
        return out;
    }

    recsim::RecorderSim sim_;
    Bytes start_;
};

struct LineFault {
    const char* name;
    std::function<void(recsim::RecorderSim&)> arm;
};

std::ostream& operator<<(std::ostream& os, const LineFault& f) {
    return os << f.name;
}

class LineFaults : public LineReceiveTest, public ::testing::WithParamInterface<LineFault> {};

// Each fault twice in a row at most, or once late: the repeats take it.
const LineFault kFaults[] = {
    {"Noise", [](recsim::RecorderSim& sim) { sim.Noise(2, 0xC0FFEE); }},
    {"DroppedBytes", [](recsim::RecorderSim& sim) { sim.DropBytes(2, 20, 5); }},
    {"DroppedAnswers", [](recsim::RecorderSim& sim) { sim.StaySilent(2); }},
    {"GarbageBeforeTheAnswer",
     [](recsim::RecorderSim& sim) {
         sim.GarbageBefore(2, {0xFF, 0x01, 0x00, 0x37});
     }},
    // After the first read time-out: the answer serves the repeat of its own request.
    {"ALateAnswer", [](recsim::RecorderSim& sim) { sim.LateAnswers(1, 900); }},
};

TEST_P(LineFaults, LeaveTheFileOfACleanReception) {
    Serve(ThreeRecords());
    // The line counted from record B on.
    ArmAtData(1, [this] { sim_.ClearLog(); });
    const Bytes reference = Reference();
    const uint64_t cleanBytes = sim_.Counts().bytesIn;

    ArmAtData(1, [this] {
        sim_.ClearLog();
        GetParam().arm(sim_);
    });
    EXPECT_EQ(ReceiveOnce(), 1);
    EXPECT_EQ(ReadBytes(Path()), reference);
    EXPECT_GT(sim_.Counts().bytesIn, cleanBytes); // repeated
    EXPECT_EQ(messages_.Count(), 0u);
    const auto rows = ExpectSamplesOfImage(ThreeRecords());
    for (const ImageRecord& r : ThreeRecords()) EXPECT_TRUE(AllRows(rows.at(r.name), r)) << r.name;
    ExpectCleanFile();
}

INSTANTIATE_TEST_SUITE_P(SerialWay, LineFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A recorder that stops answering inside record B: the transport tells it, A stays stored and
// nothing of B is; once it goes on, the next reception brings the rest and the file is the one
// of a clean reception.
TEST_F(LineReceiveTest, ARecorderThatStopsLosesNothing) {
    Serve(ThreeRecords());
    const Bytes reference = Reference();

    ArmAtData(1, [this] { sim_.StopAfter(1); });
    // The read of B's samples, the release after it and the release on closing go unanswered.
    for (int i = 0; i < 3; ++i) messages_.Answer(IDOK);
    EXPECT_EQ(ReceiveOnce(), 0);
    for (const std::string& text : MessageTexts())
        EXPECT_EQ(text, "Communication|Device does not respond");
    const std::vector<StoredRecord> stored = Records();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "A");
    ExpectCleanFile();

    testdev::SetStepHook({});
    sim_.GoOn();
    EXPECT_EQ(ReceiveOnce(), 1);
    EXPECT_EQ(ReadBytes(Path()), reference);
    ExpectCleanFile();
}

// A one-record recorder whose record grows: the second reception asks for nothing below the
// stored end, and the stored record is the recorder's.
TEST_F(LineReceiveTest, AGrowingRecordIsReadFromItsStoredEndOn) {
    ImageRecord record = Span("R", LocalTime(2004, 3, 1, 8), LocalTime(2004, 3, 1, 9), kMinute, 9);
    Serve({record});
    Restart();
    ASSERT_EQ(ReceiveOnce(), 1);
    const uint32_t firstSamples = record.samples;
    record.samples = 150;
    Serve({record});
    sim_.ClearLog();

    ASSERT_EQ(ReceiveOnce(), 1);

    const uint32_t data = testdev::kImageHeadSize + testdev::kImageEntrySize;
    const uint32_t storedEnd = data + firstSamples * 2 * 4;
    const std::vector<uint32_t> reads = ReadAddresses();
    ASSERT_FALSE(reads.empty());
    for (uint32_t address : reads) EXPECT_TRUE(address < data || address >= storedEnd) << address;
    const std::vector<StoredRecord> stored = Records();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].begin, record.begin);
    EXPECT_EQ(stored[0].end, record.begin + 150 * kMinute);
    EXPECT_TRUE(AllRows(ExpectSamplesOfImage({record}).at("R"), record));
    EXPECT_EQ(messages_.Count(), 0u);
    ExpectCleanFile();
}

} // namespace
