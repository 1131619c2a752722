// The serial way: its exchange against a scripted line (repeats, time-outs, checks, messages)
// and end to end against the recorder simulator on a pseudo-terminal.

#include "HwTestSupport.h"

#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwFrame.h"
#include "kernel/testsupport/FakeSerialPort.h"
#include "tools/recsim/RecorderSim.h"

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using hwtest::CommTest;

using hwtest::FakeSerialPort;

Bytes Answer(uint8_t status, const Bytes& data, uint8_t node = 1) {
    Bytes out(data.size() + hw::kAnswerOverhead);
    out.resize(hw::BuildAnswer(out, node, status, data));
    return out;
}

Bytes WithWrongSum(Bytes answer) {
    answer.back() ^= 0x01;
    return answer;
}

const Bytes kIdent = {0x34, 0x12, 0x05, 0x00, 0x30, 0x00, 0x07, 0x01, 0x02, 0x00, 0, 0, 0, 0};

// A status window without a dialog whose user presses Cancel at the k-th poll.
class CancelAtPoll : public CPhDlgModlMsg {
public:
    explicit CancelAtPoll(int k) : left_(k) {}
    int UserTrack() override { return --left_ <= 0 ? 1 : 0; }

private:
    int left_;
};

class HwComInfoScriptedTest : public CommTest {
protected:
    HwComInfoScriptedTest() {
        port = std::make_shared<FakeSerialPort>();
        hw::SetSerialPortMaker([this] { return port; });
        // Time runs 50 ms per look at the clock, so that pauses pass at once.
        hw::SetTimeoutClock([this] { return now += 50; });
    }
    // Opens a way with the repeat count and asks for the identification.
    int Identify(int repeats, Bytes* answer = nullptr) {
        com.m_nRepeat = repeats;
        if (!com.IsOpened() && !com.Open()) return -1;
        Bytes buffer(14, 0xEE);
        const int ok = com.Rac(hw::kCmdIdentify, buffer.data(), 0, 14);
        if (answer) *answer = buffer;
        return ok;
    }
    void ExpectMessage(const char* text) {
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().CaptionUtf8(), "Communication");
        EXPECT_EQ(messages.Last().TextUtf8(), text);
    }

    std::shared_ptr<FakeSerialPort> port;
    uint64_t now = 0;
    CHwComInfo com;
};

TEST_F(HwComInfoScriptedTest, GoodAnswerReachesTheCaller) {
    port->script = [](size_t, const Bytes&) { return Answer(0, kIdent); };
    Bytes answer;
    EXPECT_EQ(Identify(4, &answer), 1);
    EXPECT_EQ(answer, kIdent);
    ASSERT_EQ(port->frames.size(), 1u);
    EXPECT_EQ(port->frames[0], (Bytes{0x01, 0x05, 0x01, 0xD8, 0xE4, 0xC3}));
    EXPECT_EQ(com.GetStatus(), hw::kStatusOk);
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(HwComInfoScriptedTest, RequestWithoutBufferSendsNoDataAndCopiesNothing) {
    port->script = [](size_t, const Bytes&) { return Answer(0, {}); };
    ASSERT_EQ(com.Open(), 1);
    EXPECT_EQ(com.Rac(40, nullptr, 3, 7), 1);
    ASSERT_EQ(port->frames.size(), 1u);
    EXPECT_EQ(port->frames[0].size(), 6u);
    EXPECT_EQ(port->frames[0][1], 5);
    EXPECT_EQ(port->frames[0][2], 40);
}

TEST_F(HwComInfoScriptedTest, SilentRecorderGetsLongerReadTimeouts) {
    messages.Answer(IDOK);
    EXPECT_EQ(Identify(4), 0);
    EXPECT_EQ(port->readConstants, (std::vector<unsigned>{715, 1015, 1615, 1615}));
    EXPECT_EQ(com.GetStatus(), hw::kStatusNoAnswer);
    ExpectMessage("Device does not respond");
}

TEST_F(HwComInfoScriptedTest, FailedExchanges) {
    struct Case {
        const char* what;
        int repeats;
        std::function<Bytes(size_t)> reply;
        size_t frames;
        int status;
        const char* message;
    };
    const Bytes good = Answer(0, kIdent);
    const Bytes shorter = Answer(0, Bytes(kIdent.begin(), kIdent.begin() + 13));
    const Case cases[] = {
        {"wrong sum three times", 3, [&](size_t) { return WithWrongSum(good); }, 3,
         hw::kStatusWrongSum, "Wrong protocol"},
        {"refused at once", 4, [](size_t) { return Answer(3, {}); }, 1, hw::kStatusRefused,
         "Can't execute"},
        {"short refusal", 4,
         [](size_t) {
             return Bytes{1, 9, 5, 0, 0};
         },
         1, hw::kStatusRefused, "Can't execute"},
        {"partial answer at the end", 2,
         [&](size_t n) { return n == 0 ? Bytes{} : Bytes(good.begin(), good.begin() + 7); }, 2,
         hw::kStatusNoAnswer, "Wrong reply"},
        // Length byte 0 must not become a huge read.
        {"length byte 0", 2,
         [](size_t) {
             return Bytes{1, 0, 0, 0};
         },
         2, hw::kStatusNoAnswer, "Wrong reply"},
        // A well-formed answer shorter than asked would hand over stale bytes.
        {"shorter than asked", 1, [&](size_t) { return shorter; }, 1, hw::kStatusNoAnswer,
         "Wrong reply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        port = std::make_shared<FakeSerialPort>();
        port->script = [&c](size_t n, const Bytes&) { return c.reply(n); };
        com.Close();
        messages.Clear();
        messages.Answer(IDOK);
        EXPECT_EQ(Identify(c.repeats), 0);
        EXPECT_EQ(port->frames.size(), c.frames);
        EXPECT_EQ(com.GetStatus(), c.status);
        ExpectMessage(c.message);
    }
}

TEST_F(HwComInfoScriptedTest, WrongSumsAreRepeatedUntilRight) {
    const Bytes good = Answer(0, kIdent);
    port->script = [&](size_t n, const Bytes&) { return n < 3 ? WithWrongSum(good) : good; };
    Bytes answer;
    EXPECT_EQ(Identify(4, &answer), 1);
    EXPECT_EQ(port->frames.size(), 4u);
    EXPECT_EQ(answer, kIdent);
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(HwComInfoScriptedTest, SendFailureAndOversizedRequests) {
    port->writeFails = true;
    messages.Answer(IDOK);
    EXPECT_EQ(Identify(4), 0);
    EXPECT_EQ(com.GetStatus(), hw::kStatusSendFailed);
    ExpectMessage("Can't send");
    EXPECT_EQ(port->frames.size(), 1u);

    // The length byte cannot tell more than 250 request bytes.
    port->writeFails = false;
    messages.Clear();
    messages.Answer(IDOK);
    Bytes big(251);
    EXPECT_EQ(com.Rac(22, big.data(), 251, 0), 0);
    EXPECT_EQ(com.GetStatus(), hw::kStatusSendFailed);
    EXPECT_EQ(port->frames.size(), 1u);
}

TEST_F(HwComInfoScriptedTest, CancelDuringThePauseReleasesTheRecorder) {
    const Bytes good = Answer(0, {});
    port->script = [&](size_t n, const Bytes&) {
        if (n == 0) return good;                            // the capture
        if (n == 1) return WithWrongSum(Answer(0, kIdent)); // then a wrong sum
        return Bytes{};                                     // silent from then on
    };
    com.m_nRepeat = 4;
    ASSERT_EQ(com.Open(), 1);
    ASSERT_EQ(com.CaptureDevice(1), 1);
    // Polls: after the purge, after the write, then the first one in the pause.
    com.AdoptStatusWindow(new CancelAtPoll(3));
    messages.Answer(IDOK);
    Bytes buffer(14);
    EXPECT_EQ(com.Rac(hw::kCmdIdentify, buffer.data(), 0, 14), 0);
    EXPECT_EQ(com.GetStatus(), hw::kStatusCancelled);
    EXPECT_EQ(com.IsCaptured(), 0);
    EXPECT_EQ(com.GetStatusWindow(), nullptr);
    // The release went and met silence; its own failure is shown, the status stays the cancel.
    ASSERT_GE(port->frames.size(), 3u);
    EXPECT_EQ(port->frames[2], (Bytes{0x01, 0x06, 0x1C, 0x00, 0x82, 0x0A, 0xAF}));
    ExpectMessage("Device does not respond");
}

TEST_F(HwComInfoScriptedTest, PortStateAndCopies) {
    com.m_nBaudRate = 2400;
    ASSERT_EQ(com.Open(), 1);
    EXPECT_EQ(com.GetBaudRate(), 2400);
    EXPECT_EQ(port->GetTimeouts().readTotalMultiplier, 5u);
    com.SetBaudRate(19200);
    EXPECT_EQ(com.GetBaudRate(), 19200);
    EXPECT_EQ(com.m_nBaudRate, 2400); // the stored setting stays

    // A copy holds the same open port, which closes with its last holder.
    auto copy = std::make_unique<CHwComInfo>();
    copy->Create(&com);
    EXPECT_EQ(copy->m_nBaudRate, 2400);
    EXPECT_EQ(copy->GetBaudRate(), 19200);
    CHwComInfo second;
    second.Create(copy.get());
    com.Close();
    EXPECT_TRUE(port->IsOpen());
    EXPECT_EQ(copy->GetBaudRate(), 19200);
    copy.reset(); // a destroyed holder lets go without closing
    EXPECT_TRUE(port->IsOpen());
    second.Close();
    EXPECT_FALSE(port->IsOpen());
    EXPECT_EQ(second.GetBaudRate(), 2400);
    EXPECT_EQ(port->closes, 1);
}

// --- End to end on a pseudo-terminal ---

class HwComInfoLineTest : public CommTest {
protected:
    HwComInfoLineTest() {
        sim.SetIdentification(kIdent);
        sim.Start();
        PhWriteProfileString("Communication\\Ports", "COM1", sim.SlavePath().c_str());
        com.m_nPort = 0;
    }
    ~HwComInfoLineTest() override {
        com.Close();
        sim.Stop();
    }
    recsim::RecorderSim sim;
    CHwComInfo com;
};

TEST_F(HwComInfoLineTest, IdentifyCaptureReadAndRelease) {
    ASSERT_EQ(com.Open(), 1);
    TRACTYPE type;
    ASSERT_EQ(com.AskForDeviceEx(&type), 1);
    EXPECT_EQ(type.wObjNumber, 0x1234);
    EXPECT_EQ(type.dwDevType, 48u);
    ASSERT_EQ(com.CaptureDevice(1), 1);

    Bytes image(300);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 3);
    sim.SetMemory(image);
    // Memory read: u32 address (big-endian), u8 count; the answer echoes the 5 bytes.
    Bytes buffer = {0x00, 0x00, 0x01, 0x00, 40};
    buffer.resize(45);
    ASSERT_EQ(com.Rac(22, buffer.data(), 5, 45), 1);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 5), (Bytes{0, 0, 1, 0, 40}));
    EXPECT_EQ(Bytes(buffer.begin() + 5, buffer.end()),
              Bytes(image.begin() + 256, image.begin() + 296));

    com.Close();
    EXPECT_EQ(com.IsOpened(), 0);
    const std::vector<recsim::Request> requests = sim.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[3].command, hw::kCmdCapture);
    EXPECT_EQ(requests[3].data, Bytes{0x00});
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(HwComInfoLineTest, RecorderFaults) {
    com.m_nRepeat = 2;
    ASSERT_EQ(com.Open(), 1);
    TRACTYPE type;

    sim.CorruptSums(1); // one wrong sum, then right
    EXPECT_EQ(com.AskForDeviceEx(&type), 1);
    EXPECT_EQ(sim.RequestCount(), 2u);

    ASSERT_EQ(com.CaptureDevice(1), 1);
    sim.ClearLog();
    sim.Refuse(1);
    messages.Answer(IDOK);
    EXPECT_EQ(com.AskForDeviceEx(&type), 0);
    EXPECT_EQ(com.GetStatus(), hw::kStatusRefused);
    EXPECT_EQ(messages.Last().TextUtf8(), "Can't execute");
    // The refused request, then the release.
    const std::vector<recsim::Request> requests = sim.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].command, hw::kCmdCapture);
    EXPECT_EQ(com.IsCaptured(), 0);

    com.m_nRepeat = 1;
    sim.StaySilent(1);
    messages.Answer(IDOK);
    EXPECT_EQ(com.AskForDeviceEx(&type), 0);
    EXPECT_EQ(com.GetStatus(), hw::kStatusNoAnswer);
    EXPECT_EQ(messages.Last().TextUtf8(), "Device does not respond");
}

TEST_F(HwComInfoLineTest, PortsThatCannotOpen) {
    CHwComInfo missing;
    missing.m_nPort = 2;
    PhWriteProfileString("Communication\\Ports", "COM3", "/dev/no-such-serial-port");
    messages.Answer(IDOK);
    EXPECT_EQ(missing.Open(), 0);
    EXPECT_EQ(missing.IsOpened(), 0);
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Communication");
    EXPECT_EQ(messages.Last().TextUtf8(), "Can't open COM3 (/dev/no-such-serial-port)");
    EXPECT_EQ(messages.Last().style & MB_TYPEMASK, MB_OKCANCEL);

    fw::SerialPort holder; // another program holds COM1
    ASSERT_TRUE(holder.Open(sim.SlavePath()));
    messages.Answer(IDOK);
    EXPECT_EQ(com.Open(), 0);
    EXPECT_EQ(messages.Last().TextUtf8(), "Can't open COM1 (" + sim.SlavePath() + ")");
    holder.Close();

    // A rate without a speed code: the port is closed again.
    com.m_nBaudRate = 1234;
    messages.Answer(IDOK);
    EXPECT_EQ(com.Open(), 0);
    ASSERT_TRUE(holder.Open(sim.SlavePath()));
}

TEST_F(HwComInfoLineTest, ClosingAWayThatNeverOpenedSendsNothing) {
    com.Close();
    com.Close();
    EXPECT_EQ(sim.RawFrames().size(), 0u);
    CString ident;
    com.GetCommIdent(ident);
    EXPECT_EQ(ident.ToUtf8(), "Com");
}

TEST_F(HwComInfoLineTest, LongerAnswersGiveTheirFirstBytes) {
    Bytes twenty(20);
    for (size_t i = 0; i < twenty.size(); ++i) twenty[i] = static_cast<uint8_t>(0xA0 + i);
    sim.SetAnswer(40, twenty);
    sim.SetAnswer(41, Bytes(252, 7));
    ASSERT_EQ(com.Open(), 1);
    Bytes buffer(16);
    EXPECT_EQ(com.Rac(40, buffer.data(), 0, 16), 1);
    EXPECT_EQ(buffer, Bytes(twenty.begin(), twenty.begin() + 16));

    // More than 252 answer bytes cannot come: the request goes and fails by the answer's length.
    com.m_nRepeat = 1;
    messages.Answer(IDOK);
    Bytes big(253);
    EXPECT_EQ(com.Rac(41, big.data(), 0, 253), 0);
    EXPECT_EQ(com.GetStatus(), hw::kStatusNoAnswer);
    EXPECT_EQ(messages.Last().TextUtf8(), "Wrong reply");
    EXPECT_EQ(sim.Requests().back().command, 41);
}

TEST_F(HwComInfoLineTest, GarbageAndCutAnswersAreRepeated) {
    com.m_nRepeat = 2;
    ASSERT_EQ(com.Open(), 1);
    TRACTYPE type;
    // Bytes in front of the frame: a length byte that no answer can have, then a good repeat.
    sim.GarbageBefore(1, {0xFF, 0x01, 0x00});
    EXPECT_EQ(com.AskForDeviceEx(&type), 1);
    EXPECT_EQ(type.dwDevType, 48u);
    EXPECT_EQ(sim.RequestCount(), 2u);

    sim.ClearLog();
    sim.CutAnswers(2, 5);
    messages.Answer(IDOK);
    EXPECT_EQ(com.AskForDeviceEx(&type), 0);
    EXPECT_EQ(com.GetStatus(), hw::kStatusNoAnswer);
    EXPECT_EQ(messages.Last().TextUtf8(), "Wrong reply");
    EXPECT_EQ(sim.RequestCount(), 2u);
}

// A recorder that answers a late request and then its repeat as well: the second answer comes
// behind the first, and every later exchange must still get its own answer.
TEST_F(HwComInfoLineTest, LateDoubleAnswerIsNotTakenForTheNextRequest) {
    Bytes image(6 * 256 + 40);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + i / 256);
    sim.SetMemory(image);
    sim.SetPacing(9600);
    ASSERT_EQ(com.Open(), 1);
    auto run = [&](bool late) {
        sim.ClearLog();
        std::vector<Bytes> got;
        for (uint8_t block = 0; block < 6; ++block) {
            // Later than the first read time-out of 717 ms, within the repeat's.
            if (late && block == 1) sim.PauseAnswers(1, 0, 900);
            Bytes buffer = {0, 0, block, 0, 40};
            buffer.resize(45);
            EXPECT_EQ(com.Rac(22, buffer.data(), 5, 45), 1) << int(block);
            got.push_back(buffer);
        }
        return got;
    };
    const std::vector<Bytes> clean = run(false);
    const size_t cleanRequests = sim.RequestCount();
    EXPECT_EQ(run(true), clean);
    EXPECT_EQ(sim.RequestCount(), cleanRequests + 1); // the one repeat of the late request
    EXPECT_EQ(messages.Count(), 0u);
}

} // namespace
