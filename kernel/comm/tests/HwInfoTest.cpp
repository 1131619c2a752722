// The communication object's request cycle, time-outs, status windows, stored block, old
// record, registry and the layer's functions.

#include "HwTestSupport.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/core/ObArray.h"
#include "framework/gui/Dialog.h"
#include "kernel/base/PhProfile.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/comm/HwFrame.h"
#include "kernel/comm/HwLayer.h"
#include "kernel/testsupport/ScriptedLink.h"

#include <functional>
#include <pty.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using hwtest::CommTest;

// A line way whose exchange is scripted: it records every request and lets the script answer.
class ScriptedLine : public CHwRemoteInfo {
public:
    // One recorded request. For card calls the send field holds the flags word instead of a
    // length.
    struct Call {
        int command;
        Bytes data;
        int send;
        int recv;
    };
    using Script = std::function<int(ScriptedLine&, int command, void* buffer)>;

    int Open() override {
        m_bOpened = 1;
        return 1;
    }
    // The sent bytes are copied before the script runs, because the script writes its answer into
    // the same buffer. The call is recorded first as well, so a script can tell from calls.size()
    // which request it is serving. Without a script the request succeeds and leaves the buffer
    // alone.
    int NakedRac(int command, void* buffer) override {
        const auto* b = static_cast<const uint8_t*>(buffer);
        calls.push_back(
            {command, b ? Bytes(b, b + m_nSendLen) : Bytes{}, m_nSendLen, m_nAnswerLen});
        return script ? script(*this, command, buffer) : 1;
    }
    int NakedCardRac(int command, void*, WORD flags) override {
        cardCalls.push_back({command, {}, flags, m_nAnswerLen});
        return 1;
    }
    int IsRemoteDevice() override { return remote; }
    void SetStatus(int status) { m_nStatus = status; }
    int AnswerLength() const { return m_nAnswerLen; }

    std::vector<Call> calls;
    std::vector<Call> cardCalls;
    Script script;
    int remote = 1;
};

// A status window without a dialog whose user presses Cancel at the k-th poll.
class CancelAtPoll : public CPhDlgModlMsg {
public:
    explicit CancelAtPoll(int k) : left_(k) {}
    // Counts down before comparing: with 3 the first two polls return 0 and the third returns 1,
    // as do later ones.
    int UserTrack() override { return --left_ <= 0 ? 1 : 0; }

private:
    int left_;
};

using HwInfoTest = CommTest;

// The plug-ins' receptions go on through a way that failed to open: zeros, and the status tells.
TEST_F(HwInfoTest, RequestOnAClosedWayAnswersZerosWithStatus1) {
    ScriptedLine line;
    uint8_t buffer[11];
    // The buffer is one byte longer than the answer. The filler shows that ten bytes are zeroed
    // and that the eleventh stays untouched.
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    EXPECT_EQ(line.Rac(1, buffer, 0, 10), 1);
    EXPECT_EQ(line.GetStatus(), hw::kStatusNotOpen);
    EXPECT_EQ(Bytes(buffer, buffer + 10), Bytes(10, 0));
    EXPECT_EQ(buffer[10], 0xEE);
    EXPECT_TRUE(line.calls.empty());
    // Without a buffer there is nothing to zero, but the result and the status must be the same.
    EXPECT_EQ(line.Rac(1, nullptr, 0, 10), 1);
    EXPECT_EQ(line.GetStatus(), hw::kStatusNotOpen);
    line.Open();
    EXPECT_EQ(line.Rac(1, buffer, 0, 10), 1);
    EXPECT_EQ(line.GetStatus(), hw::kStatusOk);

    // The ways without a line answer the same when they are closed.
    hwtest::ScriptedCardLink card;
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    EXPECT_EQ(card.Rac(22, buffer, 5, 10), 1);
    EXPECT_EQ(card.GetStatus(), hw::kStatusNotOpen);
    EXPECT_EQ(Bytes(buffer, buffer + 10), Bytes(10, 0));
    EXPECT_EQ(buffer[10], 0xEE);
    EXPECT_TRUE(card.Requests().empty());
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(HwInfoTest, RequestLengthsAndTheWayTheyGo) {
    ScriptedLine line;
    line.Open();
    uint8_t buffer[8] = {1, 2, 3};
    EXPECT_EQ(line.Rac(5, buffer, 3, 7), 1);
    // A null buffer sets both lengths to 0, whatever the caller passed, as the recorded call below
    // shows.
    EXPECT_EQ(line.Rac(6, nullptr, 3, 7), 1); // no data, no answer
    ASSERT_EQ(line.calls.size(), 2u);
    EXPECT_EQ(line.calls[0].data, (Bytes{1, 2, 3}));
    EXPECT_EQ(line.calls[0].recv, 7);
    EXPECT_EQ(line.calls[1].send, 0);
    EXPECT_EQ(line.calls[1].recv, 0);
    EXPECT_EQ(line.GetStatus(), hw::kStatusOk);

    // IsRemoteDevice is asked at the request, so changing it on an open way redirects the next Rac
    // to NakedCardRac. The count of line calls stays at 2.
    line.remote = 0; // memory card, handheld
    EXPECT_EQ(line.Rac(22, buffer, 5, 4), 1);
    ASSERT_EQ(line.cardCalls.size(), 1u);
    EXPECT_EQ(line.cardCalls[0].send, 16); // the flags word
    EXPECT_EQ(line.calls.size(), 2u);
}

TEST_F(HwInfoTest, FailureAfterCancelOrRefusalReleasesACapturedRecorder) {
    struct Case {
        int status;
        bool captured;
        size_t requests;
    };
    // The request count includes the failed request itself, so 2 means that a release followed it.
    // After a missing answer or a lost connection no release is tried, and without a capture there
    // is nothing to release.
    const Case cases[] = {
        {hw::kStatusCancelled, true, 2},      {hw::kStatusRefused, true, 2},
        {hw::kStatusReleaseFrom, true, 2},    {hw::kStatusNoAnswer, true, 1},
        {hw::kStatusConnectionLost, true, 1}, {hw::kStatusCancelled, false, 1},
    };
    for (const Case& c : cases) {
        ScriptedLine line;
        line.Open();
        if (c.captured) {
            ASSERT_EQ(line.CaptureDevice(1), 1);
        }
        // The capture was itself recorded as a request and must not be counted with those of the
        // failure.
        line.calls.clear();
        line.script = [&c](ScriptedLine& l, int, void*) {
            // The release meets a silent recorder: its own failure must not replace the first.
            l.SetStatus(l.calls.size() == 1 ? c.status : hw::kStatusNoAnswer);
            return 0;
        };
        uint8_t buffer[4] = {};
        EXPECT_EQ(line.Rac(22, buffer, 4, 4), 0);
        ASSERT_EQ(line.calls.size(), c.requests) << c.status;
        // The release failed with kStatusNoAnswer, yet the caller must still see why its own
        // request failed.
        EXPECT_EQ(line.GetStatus(), c.status);
        if (c.requests == 2) {
            EXPECT_EQ(line.calls[1].command, hw::kCmdCapture);
            EXPECT_EQ(line.calls[1].data, Bytes{0x00});
            EXPECT_EQ(line.calls[1].recv, 0);
            // The recorder counts as released although the release request failed.
            EXPECT_EQ(line.IsCaptured(), 0);
        } else {
            EXPECT_EQ(line.IsCaptured(), c.captured ? 1 : 0);
        }
    }
}

TEST_F(HwInfoTest, IdentificationAndCapture) {
    ScriptedLine line;
    TRACTYPE type;
    // A value other than 0 is planted so that the clearing on a closed way can be seen. The same
    // goes for the object number below.
    type.dwDevType = 77;
    EXPECT_EQ(line.AskForDeviceEx(&type), 0); // closed: all zero, nothing sent
    EXPECT_EQ(type.dwDevType, 0u);
    WORD object = 9;
    EXPECT_EQ(line.AskForDevice(&object), 0);
    EXPECT_EQ(object, 0);
    EXPECT_EQ(line.FindDevice(48, 1), -1);
    EXPECT_TRUE(line.calls.empty());

    line.Open();
    EXPECT_EQ(line.FindDevice(0, 0), 0);
    EXPECT_EQ(line.GetConDevsCount(), 1);
    line.script = [](ScriptedLine& l, int command, void* buffer) {
        // Answers just an identification that asks for 14 bytes and fails anything else, so the
        // test also pins the command and the answer length. The last four bytes of the array are
        // zero by initialization.
        if (command != hw::kCmdIdentify || l.AnswerLength() != 14) return 0;
        const uint8_t answer[14] = {0x34, 0x12, 0x05, 0x00, 0x30, 0x00, 0x07, 0x01, 0x02, 0x00};
        std::copy(std::begin(answer), std::end(answer), static_cast<uint8_t*>(buffer));
        return 1;
    };
    ASSERT_EQ(line.AskForDeviceEx(&type), 1);
    EXPECT_EQ(type.wObjNumber, 0x1234);
    EXPECT_EQ(type.wTypeWord, 5);
    EXPECT_EQ(type.dwDevType, 48u);
    EXPECT_EQ(type.wFirmware, 0x0107);
    EXPECT_EQ(type.dwFurther, 2u);
    // The short form returns the device type and hands the object number out through the pointer.
    EXPECT_EQ(line.AskForDevice(&object), 48);
    EXPECT_EQ(object, 0x1234);

    // Capture only when the state changes; a failed capture keeps the state.
    line.calls.clear();
    line.script = {};
    EXPECT_EQ(line.CaptureDevice(1), 1);
    // The second call succeeds without sending anything, so a single request with 0xFF is
    // recorded.
    EXPECT_EQ(line.CaptureDevice(1), 1);
    ASSERT_EQ(line.calls.size(), 1u);
    EXPECT_EQ(line.calls[0].data, Bytes{0xFF});
    line.script = [](ScriptedLine&, int, void*) { return 0; };
    // The release fails, so the recorder must still count as captured; otherwise a later release
    // would be skipped as needless.
    EXPECT_EQ(line.CaptureDevice(0), 0);
    EXPECT_EQ(line.IsCaptured(), 1);
}

// The shared scripted link goes through the same request cycle as a real way.
TEST_F(HwInfoTest, ScriptedLinksServeTheRequestCycle) {
    hwtest::ScriptedLink line;
    line.SetIdentification(48, 0x1234, 5);
    const Bytes block(40, 0x5A);
    // The rule is tied to the request bytes as well as to the command: with a 2 in the third byte,
    // as sent further down, it does not apply.
    line.Answer(22, {0, 0, 1, 0, 40}, block);
    line.Fail(57, hw::kStatusRefused);
    ASSERT_EQ(line.Open(), 1);
    TRACTYPE type;
    ASSERT_EQ(line.AskForDeviceEx(&type), 1);
    EXPECT_EQ(type.dwDevType, 48u);
    EXPECT_EQ(type.wObjNumber, 0x1234);
    ASSERT_EQ(line.CaptureDevice(1), 1);
    // One buffer serves both directions: five request bytes go out and the 40 answer bytes
    // overwrite them.
    Bytes buffer = {0, 0, 1, 0, 40};
    buffer.resize(40);
    EXPECT_EQ(line.Rac(22, buffer.data(), 5, 40), 1);
    EXPECT_EQ(buffer, block);
    buffer = {0, 0, 2, 0, 40};
    EXPECT_EQ(line.Rac(22, buffer.data(), 5, 40), 0); // no rule for that address
    EXPECT_EQ(line.GetStatus(), hw::kStatusNoAnswer);
    EXPECT_EQ(line.Unanswered(), 1u);
    // A refusal releases the captured recorder.
    EXPECT_EQ(line.Rac(57, buffer.data(), 0, 4), 0);
    EXPECT_EQ(line.GetStatus(), hw::kStatusRefused);
    EXPECT_EQ(line.IsCaptured(), 0);
    // Identify, capture, the answered and the unanswered read, the refused command and the release
    // it caused. The unanswered read brought no release, since the 28 comes after 57.
    EXPECT_EQ(line.Commands(), (std::vector<int>{1, 28, 22, 22, 57, 28}));
    EXPECT_EQ(line.Requests()[5].request, Bytes{0x00});
    line.Close(); // released already: nothing more is sent
    EXPECT_EQ(line.CallsOf(hwtest::LinkOp::Close).size(), 1u);
    EXPECT_EQ(line.Requests().size(), 6u);

    // A memory card: requests through the card path, identification without a request.
    hwtest::ScriptedCardLink card;
    EXPECT_TRUE(card.IsKindOf(RUNTIME_CLASS(CHwCardInfo)));
    card.SetIdentification(24, 42);
    card.Answer(20, Bytes(52, 7));
    ASSERT_EQ(card.Open(), 1);
    ASSERT_EQ(card.AskForDeviceEx(&type), 1);
    EXPECT_EQ(type.dwDevType, 24u);
    EXPECT_EQ(type.dwFurther, 1u);
    EXPECT_EQ(card.CaptureDevice(1), 1);
    Bytes settings(52);
    EXPECT_EQ(card.Rac(20, settings.data(), 0, 52), 1);
    EXPECT_EQ(settings, Bytes(52, 7));
    // Neither the identification nor the capture of the card has sent a request; the settings read
    // is the single entry.
    EXPECT_EQ(card.Commands(), std::vector<int>{20});
    card.Close();
    EXPECT_EQ(messages.Count(), 0u);
}

// Time-outs run on the monotonic clock: no hour to wrap, no wall clock to step.
TEST_F(HwInfoTest, TimeoutsMeasureElapsedTime) {
    uint64_t now = 0;
    // The clock reads the local variable by reference, so assigning to now moves the time without
    // waiting. It counts milliseconds, while SetTimeout takes hundredths of a second.
    hw::SetTimeoutClock([&now] { return now; });
    CHwInfo info;
    struct Case {
        uint64_t start;
        WORD hundredths;
        uint64_t at;
        int over;
    };
    // A time-out is over as soon as its end is reached: 200 hundredths are 2000 ms, so one set at
    // 3599500 still runs at 3601499 and is over at 3601500. A time-out of 0 is over at once.
    const Case cases[] = {
        {3599500, 200, 3601499, 0}, // 2 s set at 59:59.500 of an hour
        {3599500, 200, 3601500, 1}, // over at 00:01.500 of the next
        {1000, 1, 1009, 0},           {1000, 1, 1010, 1}, {5000, 0, 5000, 1},
        {7200000, 65535, 7855349, 0}, // the longest time-out, 655.35 s
        {7200000, 65535, 7855350, 1},
    };
    for (const Case& c : cases) {
        // The start must be on the clock before SetTimeout, which measures from the moment of the
        // call.
        now = c.start;
        info.SetTimeout(c.hundredths);
        now = c.at;
        EXPECT_EQ(info.IsTimeout(), c.over) << c.start << " " << c.at;
    }
}

TEST_F(HwInfoTest, CancelInTheStatusWindowClosesItAndRestoresTheSink) {
    CPhModlMsg* const before = PhGetModlMsg();
    CHwInfo info;
    // The window is handed over and not deleted here. Adopting it also makes another object the
    // current message sink.
    info.AdoptStatusWindow(new CancelAtPoll(3));
    EXPECT_NE(PhGetModlMsg(), before);
    EXPECT_EQ(info.IsUserCancel(), 0);
    EXPECT_EQ(info.IsUserCancel(), 0);
    // The third poll reports the cancel. That one call also sets the status, drops the window and
    // puts the former sink back.
    EXPECT_EQ(info.IsUserCancel(), 1);
    EXPECT_EQ(info.GetStatus(), hw::kStatusCancelled);
    EXPECT_EQ(info.GetStatusWindow(), nullptr);
    EXPECT_EQ(PhGetModlMsg(), before);
    EXPECT_EQ(info.IsUserCancel(), 0); // no window: nothing to cancel
}

TEST_F(HwInfoTest, StatusWindowsOpenTheirDialogs) {
    CPhModlMsg* const before = PhGetModlMsg();
    CHwInfo info;
    info.CreateStatusModl(1);
    CPhDlgModlMsg* window = info.GetStatusWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(PhGetModlMsg(), window);
    ASSERT_NE(window->GetDialog(), nullptr);
    CString text;
    // The text is read back from the dialog's control, so this checks what the user would see and
    // not just the argument.
    window->GetDialog()->GetDlgItemText(static_cast<int>(hw::IDC_HW_STATUS_TEXT), text);
    EXPECT_EQ(text.ToUtf8(), "Writing device settings");

    info.CreateRecdataModl(); // replaces the first window
    window = info.GetStatusWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->IndexID(3), hw::IDC_HW_RECDATA_ITEMS);
    window->SetInt(1234, 1, 0);
    window->GetDialog()->GetDlgItemText(static_cast<int>(hw::IDC_HW_RECDATA_SERIAL), text);
    EXPECT_EQ(text.ToUtf8(), "1234");
    // Marks the window as cancelled without any user action; the next IsUserCancel then acts on it
    // as on a pressed button.
    window->SetCancelled();
    EXPECT_EQ(info.IsUserCancel(), 1);
    EXPECT_EQ(info.GetStatusWindow(), nullptr);
    // The sink is the one from before the first window. Had the second window remembered the first
    // as its predecessor, a window already replaced would be current again.
    EXPECT_EQ(PhGetModlMsg(), before);
}

// --- Stored block ---

Bytes Le32(uint32_t v) {
    // Low byte first: 19200 is 0x4B00 and becomes 00 4B 00 00.
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// The header an archive writes before the first object of a class: the new-class mark 0xFFFF, a
// schema word of 0, the length of the name as a word and the name without a terminator. CHwComInfo
// has 10 characters, so its header starts FF FF 00 00 0A 00.
Bytes ClassTag(const char* name) {
    Bytes b = {0xFF, 0xFF, 0x00, 0x00, uint8_t(std::strlen(name)), 0x00};
    b.insert(b.end(), name, name + std::strlen(name));
    return b;
}

// Stores the object with its class header, then the optional raw bytes as a document would put
// them behind it. The archive is closed before the bytes are taken, so that nothing is left in its
// buffer.
Bytes Store(const CObject* object, const Bytes& behind = {}) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(object);
    if (!behind.empty()) ar.Write(behind.data(), static_cast<unsigned>(behind.size()));
    ar.Close();
    return file.Data();
}

TEST_F(HwInfoTest, SerialBlockIsExactly1024BytesAndReadsBack) {
    CHwComInfo com;
    com.m_nPort = 2;
    com.m_nBaudRate = 19200;
    com.m_nNode = 7;
    com.m_nRepeat = 5;
    com.SetSharedWord(9);
    const Bytes name(80, 'N'); // the device name a settings document stores behind it
    const Bytes stored = Store(&com, name);

    Bytes expected = ClassTag("CHwComInfo");
    for (uint32_t v : {2u, 19200u, 7u, 5u, 9u}) {
        const Bytes le = Le32(v);
        expected.insert(expected.end(), le.begin(), le.end());
    }
    // Five values of four bytes make 20, and 1004 zeros fill the block up to 1024.
    expected.resize(expected.size() + 1004, 0);
    expected.insert(expected.end(), name.begin(), name.end());
    EXPECT_EQ(stored, expected);

    CMemFile file(stored);
    CArchive ar(&file, CArchive::load);
    bool created = false;
    // The caller asks for the base class; the stored class name decides that a CHwComInfo is
    // created.
    std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CHwInfo), &created));
    EXPECT_TRUE(created);
    auto* back = dynamic_cast<CHwComInfo*>(object.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_nPort, 2);
    EXPECT_EQ(back->m_nBaudRate, 19200);
    EXPECT_EQ(back->m_nNode, 7);
    EXPECT_EQ(back->m_nRepeat, 5);
    EXPECT_EQ(back->GetSharedWord(), 9);
    Bytes after(80);
    // Loading must also skip the zero filling. If it stopped short of the 1024 bytes, zeros would
    // be read here in place of the name.
    ar.Read(after.data(), 80);
    EXPECT_EQ(after, name);
}

TEST_F(HwInfoTest, EveryWayStoresOneFullBlock) {
    CHwInfo base;
    CHwRemoteInfo remote;
    const std::pair<const CObject*, const char*> ways[] = {{&base, "CHwInfo"},
                                                           {&remote, "CHwRemoteInfo"}};
    for (const auto& [object, name] : ways) {
        // These two ways leave the whole block zero, so the class name is what tells them apart in
        // the store.
        Bytes expected = ClassTag(name);
        expected.resize(expected.size() + 1024, 0);
        EXPECT_EQ(Store(object), expected) << name;
    }
}

// A way whose settings do not fit the block.
class OversizedWay : public CHwInfo {
public:
    void OpArchive(CArchive& ar) override {
        // One byte more than the 1024 of the block, the smallest size that must be refused.
        const Bytes big(1025, 1);
        ar.Write(big.data(), static_cast<unsigned>(big.size()));
    }
};

TEST_F(HwInfoTest, DamagedOrOversizedBlocksAreRefused) {
    // Cut inside the block.
    CHwComInfo com;
    Bytes cut = Store(&com);
    // The class header stays whole, so the object is created and the load fails at the last byte
    // of its block.
    cut.resize(cut.size() - 1);
    {
        CMemFile file(cut);
        CArchive ar(&file, CArchive::load);
        // The delete frees the object should the read succeed against expectation.
        EXPECT_THROW(delete ar.ReadObject(RUNTIME_CLASS(CHwInfo)), CArchiveException);
    }
    // A stored object of another family.
    CObArray other;
    {
        // The bytes are valid, but CObArray does not derive from CHwInfo, the class asked for.
        CMemFile file(Store(&other));
        CArchive ar(&file, CArchive::load);
        EXPECT_THROW(delete ar.ReadObject(RUNTIME_CLASS(CHwInfo)), CArchiveException);
    }
    // Storing more than the block holds would shift everything behind it.
    OversizedWay big;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    EXPECT_THROW(big.Serialize(ar), CArchiveException);
}

// Switches the upgrade flag on for a scope, so that Serialize reads the old record. The destructor
// clears it even when a failed ASSERT leaves the test early; otherwise later tests would load
// their blocks as old records.
class UpgradeLevel {
public:
    UpgradeLevel() { SetUpgradeFlag(1); }
    ~UpgradeLevel() { SetUpgradeFlag(0); }
};

void Put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Old strings have one length byte and no terminator, so ATZ is stored as 03 41 54 5A. This form
// serves short strings only.
void PutString(Bytes& b, const char* s) {
    b.push_back(uint8_t(std::strlen(s)));
    b.insert(b.end(), s, s + std::strlen(s));
}

TEST_F(HwInfoTest, OldRecordsWithAndWithoutTheExtendedPart) {
    Bytes extended;
    Put16(extended, 0x8101); // extended, small number 1, way 1 (modem)
    Put16(extended, 0);
    Put16(extended, 2);     // serial port
    Put16(extended, 9);     // serial node
    // Read as a signed word, 38400 would become -27136. The modem repeat further down does need
    // the sign, so the two words must be read differently.
    Put16(extended, 38400); // serial baud: above 32767
    Put16(extended, 3);     // repeat
    PutString(extended, "555123");
    PutString(extended, "ATZ");
    PutString(extended, "#");
    Put16(extended, 1);
    Put16(extended, 2400);
    Put16(extended, 0xFFFF); // modem repeat -1, sign-extended
    for (int i = 0; i < 3; ++i) Put16(extended, 0);
    // The upper bits are dropped: 0x12 gives drive 2.
    Put16(extended, 0x12); // drive: low 4 bits
    Bytes plain;
    // Without the top bit the record is the short one: it has one word less before the node and a
    // single string instead of three.
    Put16(plain, 0x0003);
    Put16(plain, 0);
    Put16(plain, 1);
    Put16(plain, 9600);
    Put16(plain, 4);
    PutString(plain, "");
    for (int i = 0; i < 6; ++i) Put16(plain, 0);
    Put16(plain, 1);

    UpgradeLevel level;
    {
        CMemFile file(extended);
        CArchive ar(&file, CArchive::load);
        CHwInfo old;
        // Serialize is called directly because the bytes have no class header; ReadObject would
        // look for one.
        old.Serialize(ar);
        const HWUPGINFO* info = old.GetUpgradeInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->nWayCode, 1);
        EXPECT_EQ(info->nSmall, 1);
        EXPECT_TRUE(info->bExtended);
        EXPECT_EQ(info->nSerialNode, 9);
        EXPECT_EQ(info->nSerialBaud, 38400);
        EXPECT_EQ(info->strTelNumber.ToUtf8(), "555123");
        EXPECT_EQ(info->strInitText.ToUtf8(), "ATZ");
        EXPECT_EQ(info->strThird.ToUtf8(), "#");
        EXPECT_EQ(info->nModemBaud, 2400);
        EXPECT_EQ(info->nModemRepeat, -1);
        EXPECT_EQ(info->nCardDrive, 2);
        // Nothing may be left over: a field too few would make whatever a document stores behind
        // the record be read from the wrong place.
        EXPECT_EQ(ar.GetBytesLeft(), 0u);

        CHwComInfo com;
        // The serial way takes the serial fields, although the way code of this record names the
        // modem.
        com.OnUpgrade(*info);
        EXPECT_EQ(com.m_nPort, 2);
        EXPECT_EQ(com.m_nNode, 9);
        EXPECT_EQ(com.m_nBaudRate, 38400);
        EXPECT_EQ(com.m_nRepeat, 3);
    }
    {
        CMemFile file(plain);
        CArchive ar(&file, CArchive::load);
        CHwInfo old;
        old.Serialize(ar);
        ASSERT_NE(old.GetUpgradeInfo(), nullptr);
        EXPECT_EQ(old.GetUpgradeInfo()->nWayCode, 3);
        EXPECT_EQ(old.GetUpgradeInfo()->nSerialNode, 1);
        EXPECT_EQ(old.GetUpgradeInfo()->nSerialBaud, 9600);
        EXPECT_EQ(old.GetUpgradeInfo()->nCardDrive, 1);
        EXPECT_EQ(ar.GetBytesLeft(), 0u);
    }
    {
        // Nine bytes hold four whole words and half of the fifth, so the cut falls inside a value.
        Bytes cut(plain.begin(), plain.begin() + 9);
        CMemFile file(cut);
        CArchive ar(&file, CArchive::load);
        CHwInfo old;
        EXPECT_THROW(old.Serialize(ar), CArchiveException);
    }
}

// --- Registry and the layer ---

TEST_F(HwInfoTest, SerialSettingsFromAndToTheRegistry) {
    // Nothing has been written to the registry yet in this test, so Init must fall back on the
    // default values.
    CHwComInfo defaults;
    defaults.Init();
    EXPECT_EQ(defaults.m_nPort, 0);
    EXPECT_EQ(defaults.m_nBaudRate, 9600);
    EXPECT_EQ(defaults.m_nNode, 1);
    EXPECT_EQ(defaults.m_nRepeat, 4);

    PhWriteProfileInt("Communication\\Com", "Port", 3);
    PhWriteProfileInt("Communication\\Com", "Baud rate", 2400);
    PhWriteProfileInt("Communication", "Selected way", 0);
    // The selected way 0 yields the serial way with its settings already read. The caller owns the
    // object.
    std::unique_ptr<CHwInfo> made(CreateImpliciteHwInfo());
    auto* com = dynamic_cast<CHwComInfo*>(made.get());
    ASSERT_NE(com, nullptr);
    EXPECT_EQ(com->m_nPort, 3);
    EXPECT_EQ(com->m_nBaudRate, 2400);
    CString name;
    com->GetCommName(name);
    // The stored port counts from 0 and the name from 1, so port 3 is Com4.
    EXPECT_EQ(name.ToUtf8(), "Com4");

    com->m_nNode = 12;
    com->SaveToRegs("Communication\\Com");
    EXPECT_EQ(PhGetProfileInt("Communication\\Com", "Node number", 0), 12u);

    PhWriteProfileInt("Communication", "Selected way", 7);
    // An unknown way number gives no object, so callers must be ready for null.
    EXPECT_EQ(CreateImpliciteHwInfo(), nullptr);
}

TEST_F(HwInfoTest, SearchForCanPreparesTheLayer) {
    // A leftover value is planted to show that SearchForCan resets it.
    hw::Layer().nKeep = 1;
    PhWriteProfileInt("Communication\\Modem", "Old modem", 1);
    SearchForCan();
    EXPECT_EQ(hw::Layer().nModemPageId, hw::kAtModemPageId);
    EXPECT_EQ(hw::Layer().nKeep, 0);
    EXPECT_EQ(IsGlobalConnected(), nullptr);
    ASSERT_EQ(hw::Layer().dialStates.size(), 7u);
    EXPECT_EQ(hw::Layer().dialStates[2].ToUtf8(), "Estabilishing connection");
    ASSERT_EQ(hw::Layer().dialErrors.size(), 6u);
    EXPECT_EQ(hw::Layer().dialErrors[3].ToUtf8(), "Target station engaged");
    PhWriteProfileInt("Communication\\Modem", "Old modem", 0);
    // The page is chosen anew at each call, so a changed setting takes effect when the search runs
    // again.
    SearchForCan();
    EXPECT_EQ(hw::Layer().nModemPageId, hw::kModemPageId);
}

// A kept connection that tells when it is closed and deleted.
class KeptLine : public ScriptedLine {
public:
    explicit KeptLine(std::vector<const char*>& log) : log_(log) {}
    // The log belongs to the test and must outlive this object, since the deletion can be checked
    // only after the object is gone.
    ~KeptLine() override { log_.push_back("deleted"); }
    void Close() override { log_.push_back("closed"); }

private:
    std::vector<const char*>& log_;
};

TEST_F(HwInfoTest, KeptConnectionIsClosedAndDeletedOnlyWhileKept) {
    std::vector<const char*> log;
    hw::LayerState& layer = hw::Layer();
    auto* kept = new KeptLine(log);
    layer.pKeptConnection = kept;
    // The pointer alone does not make a connection global: with nKeep at 0 it is neither reported
    // nor closed, and it stays in place for the next step.
    layer.nKeep = 0;
    EXPECT_EQ(IsGlobalConnected(), nullptr);
    GlobalUnconnect(); // not kept: nothing
    EXPECT_TRUE(log.empty());
    layer.nKeep = 1;
    EXPECT_EQ(IsGlobalConnected(), kept);
    GlobalUnconnect();
    // The order matters: the connection is closed while the object still exists, then deleted by
    // GlobalUnconnect. The test therefore must not delete it.
    EXPECT_EQ(log, (std::vector<const char*>{"closed", "deleted"}));
    EXPECT_EQ(layer.pKeptConnection, nullptr);
    EXPECT_EQ(layer.nKeep, 0);
    GlobalUnconnect();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(HwInfoTest, AvailablePortsAreProbedAndStored) {
    // Only COM2 and COM5 exist.
    int masters[2], slaves[2];
    char names[2][256] = {};
    for (int i = 0; i < 2; ++i) {
        // Pseudo-terminals stand for serial ports: the name of the slave side can be opened like a
        // device, so no hardware is needed.
        ASSERT_EQ(::openpty(&masters[i], &slaves[i], names[i], nullptr, nullptr), 0);
    }
    // All eight names are first pointed at devices that do not exist, which keeps the real ports
    // of the machine out of the result. COM2 and COM5 are overwritten afterwards.
    for (int i = 0; i < 8; ++i) {
        CString value, key;
        value.Format("/dev/no-such-port-%d", i);
        key.Format("COM%d", i + 1);
        PhWriteProfileString("Communication\\Ports", key, value);
    }
    PhWriteProfileString("Communication\\Ports", "COM2", names[0]);
    PhWriteProfileString("Communication\\Ports", "COM5", names[1]);
    // Eight digits, one for each port from COM1 on, and the terminating zero. COM2 and COM5 set
    // the second and the fifth digit.
    char text[9];
    GetAvailComms(text);
    EXPECT_STREQ(text, "01001000");
    EXPECT_EQ(PhGetProfileString("Communication", "Comms count", "").ToUtf8(), "01001000");

    // A port held by another program is not free.
    fw::SerialPort holder;
    // While this object has COM5 open the probe cannot take it, and its digit drops to 0 although
    // the device exists.
    ASSERT_TRUE(holder.Open(names[1]));
    GetAvailComms(text);
    EXPECT_STREQ(text, "01000000");
    for (int i = 0; i < 2; ++i) {
        ::close(masters[i]);
        ::close(slaves[i]);
    }
}

TEST_F(HwInfoTest, PortTimeoutsFollowTheRate) {
    // The multipliers agree with 12000 divided by the rate, cut to a whole number and held at 1 or
    // more: 4800 gives 2.5 and so 2, while 19200 gives 0.625 and is raised to 1. The other four
    // values are the same for all these rates.
    const std::pair<int, unsigned> cases[] = {
        {300, 40}, {1200, 10}, {4800, 2}, {9600, 1}, {19200, 1}};
    for (const auto& [rate, multiplier] : cases) {
        const fw::SerialTimeouts t = hw::ComTimeouts(rate);
        EXPECT_EQ(t.readTotalMultiplier, multiplier) << rate;
        EXPECT_EQ(t.readInterval, 100u);
        EXPECT_EQ(t.readTotalConstant, 715u);
        EXPECT_EQ(t.writeTotalMultiplier, 10u);
        EXPECT_EQ(t.writeTotalConstant, 100u);
    }
}

} // namespace
