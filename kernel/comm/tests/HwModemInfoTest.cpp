// The modem way without a line: its stored block and settings, the AT reply reader, and the
// request exchange and block transfer against a scripted port.

#include "ModemTestSupport.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwModemAt.h"
#include "kernel/testsupport/FakeSerialPort.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

namespace {

using hwtest::AnswerFrame;
using hwtest::Bytes;
using hwtest::FakeSerialPort;
using hwtest::ModemTest;
using phtest::ByteBuilder;

// Writes the block through a storing archive into a memory file. The archive is closed before the
// bytes are taken, so that anything it still buffers has reached the file.
Bytes StoreBlock(CHwInfo& info) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    info.Serialize(ar);
    ar.Close();
    return file.Data();
}

// The bytes are passed by value so that they can be moved into the memory file. The archive is
// declared after the file and so is destroyed before it, which keeps its pointer to the file valid
// to the end.
void LoadBlock(CHwInfo& info, Bytes bytes) {
    CMemFile file(std::move(bytes));
    CArchive ar(&file, CArchive::load);
    info.Serialize(ar);
}

// ---- Stored block and settings ----

TEST_F(ModemTest, BlockHoldsTheSerialFieldsThenTheTextsTheMarkerAndTheTransferFlag) {
    CHwModemInfo modem;
    modem.m_nPort = 1;
    modem.m_nBaudRate = 19200;
    modem.m_nNode = 3;
    modem.m_nRepeat = 2;
    // The shared word is the fifth number of the block. It has no check of its own after loading;
    // the second store at the end of the test covers it.
    modem.SetSharedWord(1);
    modem.m_strInitText = "ATE0V0";
    modem.m_strTelNumber = "0123";
    modem.m_bTransferPackets = 1;
    const Bytes stored = StoreBlock(modem);

    ByteBuilder expected;
    expected.I32(1).I32(19200).I32(3).I32(2).I32(1);
    expected.U8(6).Raw({'A', 'T', 'E', '0', 'V', '0'}).U8(4).Raw({'0', '1', '2', '3'});
    expected.U8(1).Raw({'#'}).U32(1);
    // Five numbers take 20 bytes, the init text 1 + 6, the telephone number 1 + 4, the marker 1 +
    // 1 and the flag 4, which makes 38. The rest of the fixed-size block has to be zero.
    ASSERT_EQ(expected.bytes.size(), 38u);
    expected.Raw(Bytes(hw::kStoredBlockSize - 38, 0));
    EXPECT_EQ(stored, expected.bytes);

    CHwModemInfo back;
    LoadBlock(back, stored);
    EXPECT_EQ(back.m_nPort, 1);
    EXPECT_EQ(back.m_nBaudRate, 19200);
    EXPECT_EQ(back.m_nNode, 3);
    EXPECT_EQ(back.m_nRepeat, 2);
    EXPECT_STREQ(back.m_strInitText, "ATE0V0");
    EXPECT_STREQ(back.m_strTelNumber, "0123");
    EXPECT_STREQ(back.m_strMarker, "#");
    EXPECT_EQ(back.m_bTransferPackets, 1);
    // Storing the loaded object again must give the same bytes, so a field that is lost or changed
    // on loading shows up here even without a check by name.
    EXPECT_EQ(StoreBlock(back), stored);
}

TEST_F(ModemTest, BlockWithoutTheMarkerHasNoTransferFlag) {
    ByteBuilder b;
    b.I32(0).I32(9600).I32(1).I32(4).I32(1);
    b.U8(0).U8(3).Raw({'5', '5', '5'}).U8(0).U32(1); // a flag behind an empty marker is no flag
    b.Raw(Bytes(hw::kStoredBlockSize - b.bytes.size(), 0));
    CHwModemInfo modem;
    // The flag is set beforehand so that the 0 expected below can come only from the load. Without
    // this line the test would also pass if loading left the flag alone.
    modem.m_bTransferPackets = 1;
    LoadBlock(modem, b.bytes);
    EXPECT_STREQ(modem.m_strTelNumber, "555");
    EXPECT_STREQ(modem.m_strMarker, "");
    EXPECT_EQ(modem.m_bTransferPackets, 0);
}

TEST_F(ModemTest, OldRecordGivesPortRateRepeatsAndTheThreeTexts) {
    HWUPGINFO old;
    // The record carries two ports, 5 and 2. They differ so that the check on m_nPort proves that
    // the modem's own port is taken.
    old.nSerialPort = 5;
    old.nModemPort = 2;
    old.nModemBaud = 2400;
    old.nModemRepeat = 6;
    old.strTelNumber = "0800";
    old.strInitText = "ATX3";
    // The third text of the record ends up as the marker, the text that decides in a stored block
    // whether the transfer flag counts.
    old.strThird = "#";
    CHwModemInfo modem;
    modem.OnUpgrade(old);
    EXPECT_EQ(modem.m_nPort, 2);
    EXPECT_EQ(modem.m_nBaudRate, 2400);
    EXPECT_EQ(modem.m_nRepeat, 6);
    EXPECT_STREQ(modem.m_strTelNumber, "0800");
    EXPECT_STREQ(modem.m_strInitText, "ATX3");
    EXPECT_STREQ(modem.m_strMarker, "#");
    CString name;
    modem.GetCommName(name);
    EXPECT_STREQ(name, "Modem->0800");
}

TEST_F(ModemTest, OldModemReadsAsTheAtWayWhenNoneIsStoredAndIsNeverWritten) {
    CHwModemInfo modem;
    modem.Init();
    EXPECT_EQ(modem.m_bOldModem, 1);
    EXPECT_EQ(hw::Layer().nModemPageId, hw::kAtModemPageId);
    modem.m_strTelNumber = "42";
    modem.m_bTransferPackets = 1;
    modem.SaveToRegs("Communication\\Modem");
    // The default 77 is a value that the setting does not otherwise take here. Getting it back
    // proves that saving left the key absent, although Init had set m_bOldModem to 1.
    EXPECT_EQ(PhGetProfileInt("Communication\\Modem", "Old modem", 77), 77u);
    EXPECT_STREQ(PhGetProfileString("Communication\\Modem", "Modem tel number", ""), "42");
    EXPECT_EQ(PhGetProfileInt("Communication\\Modem", "Transfer packets", 0), 1u);

    // The setting has to be in the profile before Init runs, because Init reads it. With 0 stored,
    // both the flag and the page id in the layer switch to the telephony way.
    PhWriteProfileInt("Communication\\Modem", "Old modem", 0);
    SearchForCan();
    CHwModemInfo telephony;
    telephony.Init();
    EXPECT_EQ(telephony.m_bOldModem, 0);
    EXPECT_EQ(hw::Layer().nModemPageId, hw::kModemPageId);

    PhWriteProfileInt("Communication", "Selected way", 1);
    // The caller owns the returned object, hence the unique_ptr. Its number 42 was stored by
    // SaveToRegs above, so the made object has already loaded its settings without a call of Init
    // here.
    std::unique_ptr<CHwInfo> made(CreateImpliciteHwInfo());
    ASSERT_NE(dynamic_cast<CHwModemInfo*>(made.get()), nullptr);
    EXPECT_STREQ(static_cast<CHwModemInfo*>(made.get())->m_strTelNumber, "42");
}

// The telephony way where there is no telephony: one message naming the setting, and nothing is
// opened.
TEST_F(ModemTest, TelephonyWayWithoutTelephonySaysWhichSettingPicksTheAtWay) {
    // The test keeps its own share of the port, so it can still read the open count after Open has
    // returned.
    auto port = std::make_shared<FakeSerialPort>();
    hw::SetSerialPortMaker([port] { return port; });
    CHwModemInfo modem;
    modem.m_bOldModem = 0;
    modem.m_strTelNumber = "0123";
    // The answer to the message box is queued before the call that shows it, because Open returns
    // only after the box has been answered.
    messages.Answer(IDOK);
    EXPECT_EQ(modem.Open(), 0);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Communication");
    EXPECT_NE(messages.Last().TextUtf8().find("\"Old modem\" in \"Communication\\Modem\""),
              std::string::npos);
    EXPECT_EQ(port->opens, 0);
    EXPECT_FALSE(modem.IsOpened());
    EXPECT_EQ(hw::Layer().pKeptConnection, nullptr);
    EXPECT_EQ(modem.GetStatusWindow(), nullptr);
}

// ---- AT replies ----

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(AtReplyTest, ReplyLineBehindTheEchoOrAlone) {
    struct Case {
        const char* what;
        std::string received;
        std::string sent;
        bool complete;
        std::string line;
    };
    // In each case the echo of the sent text and blank lines are passed over, and the first line
    // left is the reply. In the first case ATZ with its carriage return is dropped, the empty line
    // is skipped and OK remains. A reply counts as complete only once its line end has come, and a
    // lone carriage return is enough, as the numeric case shows.
    const Case cases[] = {
        {"echo, then a verbose OK", "ATZ\r\r\nOK\r\n", "ATZ\r", true, "OK"},
        {"no echo", "\r\nOK\r\n", "ATZ\r", true, "OK"},
        {"numeric code behind the dial's echo", "ATDT0123\r12\r", "ATDT0123\r", true, "12"},
        {"the echo alone", "ATDT0123\r", "ATDT0123\r", false, ""},
        {"a line still open", "\r\nCONNECT 96", "ATDT0123\r", false, ""},
        {"another line first is the reply", "NO CARRIER\r", "ATH0\r", true, "NO CARRIER"},
        {"hang-up escape without line end", "\r\nOK\r\n", "+++", true, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const hw::AtReply whole = hw::ParseAtReply(Text(c.received), c.sent);
        EXPECT_EQ(whole.complete, c.complete);
        EXPECT_EQ(whole.line, c.line);
        // One byte at a time: the first complete reply is the same, and nothing before it.
        const Bytes bytes = Text(c.received);
        // Replies arrive in pieces, so every prefix is parsed as well. With the dial's echo and
        // 12, the prefix that ends after the 1 must not be complete, or the line would read 1. For
        // the two cases that never complete, a complete prefix fails at once.
        for (size_t n = 1; n <= bytes.size(); ++n) {
            const hw::AtReply part = hw::ParseAtReply({bytes.data(), n}, c.sent);
            if (!part.complete) continue;
            EXPECT_TRUE(c.complete);
            EXPECT_EQ(part.line, c.line);
            break;
        }
    }
}

TEST_F(ModemTest, ReplyOfEightyBytesWithoutALineIsAWrongProtocol) {
    auto port = std::make_shared<FakeSerialPort>();
    // The port answers with 100 bytes and no line end. Reading has to stop at 80, and the 20 bytes
    // left over must be purged so that the next command does not take them for its reply.
    port->script = [](size_t, const Bytes&) { return Bytes(100, 'x'); };
    hw::SetSerialPortMaker([port] { return port; });
    CHwModemInfo modem;
    // The base class's Open is named outright, so the port opens without the dialling that the
    // modem's own Open does. Close below is named in the same way.
    ASSERT_EQ(modem.CHwComInfo::Open(), 1);
    CString text = "ATZ\r";
    messages.Answer(IDOK);
    EXPECT_EQ(modem.SendString(text), 0);
    EXPECT_EQ(messages.Last().TextUtf8(), "Wrong protocol");
    EXPECT_EQ(port->reads, 80);     // one byte a read, never past the reply buffer
    EXPECT_EQ(port->Pending(), 0u); // purged
    modem.CHwComInfo::Close();
}

TEST(AtTextTest, ResultCodesAndRates) {
    struct Case {
        int code;
        const char* text;
        int rate;
    };
    // The rate cannot be read out of the text: code 1 says just Connect and still means 300. A
    // code without a text of its own, such as 13, gives the general error text with its number,
    // and codes that are no connect give rate 0.
    const Case cases[] = {
        {0, "OK", 0},
        {1, "Connect", 300},
        {3, "Ztráta spojení", 0},
        {5, "Connect 1200", 1200},
        {7, "Linka je obsazena", 0},
        {8, "Druhá strana neodpovídá", 0},
        {12, "Connect 9600", 9600},
        {13, "Jiná chyba: 13", 0},
        {16, "Connect 19200", 19200},
        {31, "Jiná chyba: 31", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hw::AtResultText(c.code).ToUtf8(), c.text) << c.code;
        EXPECT_EQ(hw::AtConnectRate(c.code), c.rate) << c.code;
    }
    EXPECT_EQ(hw::AtLeadingNumber("12"), 12);
    // A reply in words has no leading digit and gives 0, which is also the numeric code for OK.
    EXPECT_EQ(hw::AtLeadingNumber("OK"), 0);
    // A carriage return ends an AT command, so a number holding one would make the modem take the
    // rest, ATD999, as a command of its own. The control character 0x7F is refused too, while
    // pause commas and dashes pass.
    EXPECT_FALSE(hw::IsSafeModemText("0123\rATD999"));
    EXPECT_FALSE(hw::IsSafeModemText(CString("AT\x7F")));
    EXPECT_TRUE(hw::IsSafeModemText("P0,123-45"));
}

// ---- Request exchange on a scripted port ----

// A scripted port whose reads give at most the next chunk's count of bytes.
class ChunkedPort final : public FakeSerialPort {
public:
    long Read(uint8_t* data, size_t count) override {
        // One chunk is used up by each read, even when the read asks for less than the chunk
        // allows; the difference is not carried over. With chunks 7 and 4, the first read gives at
        // most 7 bytes, the second at most 4, and later reads have no limit but their own count.
        size_t limit = count;
        if (!chunks.empty()) {
            limit = std::min(count, chunks.front());
            chunks.pop_front();
        }
        return FakeSerialPort::Read(data, limit);
    }
    std::deque<size_t> chunks;
};

// A status window without a dialog whose user presses Cancel at the k-th poll.
class CancelAtPoll final : public CPhDlgModlMsg {
public:
    explicit CancelAtPoll(int k) : left_(k) {}
    // Counts down once a poll. With k = 4 the counter goes 3, 2, 1 and gives 0 each time, then
    // reaches 0 and gives 1. Later polls go on giving 1, and a k of 1 or less cancels at the first
    // poll.
    int UserTrack() override { return --left_ <= 0 ? 1 : 0; }

private:
    int left_;
};

// Base for tests that talk to a recorder through a scripted port. Whatever port the modem asks
// for, it gets the one held here, so a test can change the script and inspect the written frames
// while the modem uses it.
class ModemExchangeTest : public ModemTest {
protected:
    ModemExchangeTest() {
        hwtest::UseFastClock();
        hw::SetSerialPortMaker([this] { return port; });
        // By default the scripted recorder answers each frame. Tests that need silence, damage or
        // a lost line put their own script in its place.
        port->script = [this](size_t, const Bytes& frame) { return recorder.Reply(frame); };
        recorder.memory = hwtest::MemoryImage(4096);
        // Three tries for a request. The counts of frames and read constants expected in the tests
        // below rest on this number.
        modem.m_nRepeat = 3;
        SetStatusBarPtr(&bar);
    }
    ~ModemExchangeTest() override {
        // The members are still alive in the destructor's body, so the port can be closed here. It
        // goes through the base class that opened it, as no call was dialled that would have to be
        // hung up.
        if (modem.IsOpened()) modem.CHwComInfo::Close();
    }
    // The port open as after a dial.
    void OpenLine() { ASSERT_EQ(modem.CHwComInfo::Open(), 1); }
    int Identify(Bytes* answer = nullptr) {
        // The filling 0xEE makes a byte that the answer did not write visible in the comparison.
        // The request sends no data and expects 14 bytes back.
        Bytes buffer(14, 0xEE);
        const int ok = modem.Rac(hw::kCmdIdentify, buffer.data(), 0, 14);
        if (answer) *answer = buffer;
        return ok;
    }
    unsigned Constant() const { return port->GetTimeouts().readTotalConstant; }

    std::shared_ptr<ChunkedPort> port = std::make_shared<ChunkedPort>();
    hwtest::ScriptedRecorder recorder;
    hwtest::MessageBar bar;
    CHwModemInfo modem;
};

TEST_F(ModemExchangeTest, GarbageBeforeAFrameAndASplitFrameAreResynchronised) {
    OpenLine();
    const Bytes answer = AnswerFrame(0, recorder.ident);
    struct Case {
        const char* what;
        Bytes line;
        std::deque<size_t> chunks;
    };
    Bytes garbage = {0x55, 0x13, 0x00};
    garbage.insert(garbage.end(), answer.begin(), answer.end());
    // With chunks 7 and 4 behind 3 bytes of garbage, the first read ends 4 bytes into the frame
    // and the second gives 4 more. The reader has to keep the start it found and wait for the
    // rest.
    const Case cases[] = {
        {"garbage in front", garbage, {}},
        {"split in two", answer, {5}},
        {"garbage and a split", garbage, {7, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        port->frames.clear();
        port->script = [&c](size_t, const Bytes&) { return c.line; };
        port->chunks = c.chunks;
        Bytes got;
        EXPECT_EQ(Identify(&got), 1);
        EXPECT_EQ(got, recorder.ident);
        // A single frame written means that the answer was found within the first try and not
        // through a repeat.
        EXPECT_EQ(port->frames.size(), 1u);
        EXPECT_EQ(modem.GetStatus(), hw::kStatusOk);
    }
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(ModemExchangeTest, RefusalIsSentAgainThenAWrongProtocol) {
    OpenLine();
    port->script = [](size_t, const Bytes&) { return AnswerFrame(3, Bytes(14, 0)); };
    messages.Answer(IDOK);
    EXPECT_EQ(Identify(), 0);
    // All three tries are used up before the message appears, so a refusal is repeated in the same
    // way as a damaged answer.
    EXPECT_EQ(port->frames.size(), 3u);
    EXPECT_EQ(modem.GetStatus(), hw::kStatusWrongSum);
    EXPECT_EQ(messages.Last().TextUtf8(), "Wrong protocol");
}

TEST_F(ModemExchangeTest, LineLostDuringARequestIsAConnectionLost) {
    OpenLine();
    // The telephony callback reports the call gone while the request is on its way.
    port->script = [](size_t, const Bytes&) {
        // 12 is the state that the line callback sets for a disconnected call.
        hw::Layer().nDialState = 12;
        return Bytes{};
    };
    messages.Answer(IDOK);
    EXPECT_EQ(Identify(), 0);
    EXPECT_EQ(modem.GetStatus(), hw::kStatusConnectionLost);
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Communication");
    EXPECT_EQ(messages.Last().TextUtf8(), "Connection lost");
    // Once the call is gone there is no point in repeating, so the request went out just once
    // although three tries are allowed.
    EXPECT_EQ(port->frames.size(), 1u);
}

TEST_F(ModemExchangeTest, ReadConstantGrowsByThreeThenSixHundredAndComesBackOnEveryWayOut) {
    OpenLine();
    const unsigned opened = Constant();
    // The starting value is pinned because the table below holds absolute numbers: 715, then 715 +
    // 300 = 1015, then 1015 + 600 = 1615.
    ASSERT_EQ(opened, 715u);
    struct Case {
        const char* what;
        std::function<Bytes(size_t)> reply;
        int result;
        int status;
        const char* message;
        std::vector<unsigned> constants; // at each write
    };
    const Bytes good = AnswerFrame(0, recorder.ident);
    // The waiting time grows only after silence. A damaged answer proves that the device responds
    // in time, so the wrong sums case stays at 715 for all three tries. The try number handed to a
    // reply counts from 0 within a case.
    const Case cases[] = {
        {"silent",
         [](size_t) { return Bytes{}; },
         0,
         hw::kStatusNoAnswer,
         "Device does not respond",
         {715, 1015, 1615}},
        {"answered at the third try",
         [&](size_t n) { return n == 2 ? good : Bytes{}; },
         1,
         hw::kStatusOk,
         nullptr,
         {715, 1015, 1615}},
        {"wrong sums",
         [&](size_t) {
             Bytes b = good;
             // One flipped bit in the last byte leaves a frame of the right length whose check no
             // longer fits.
             b.back() ^= 1;
             return b;
         },
         0,
         hw::kStatusWrongSum,
         "Wrong protocol",
         {715, 715, 715}},
        {"line lost at the second try",
         [](size_t n) {
             if (n == 1) hw::Layer().nDialState = 13;
             return Bytes{};
         },
         0,
         hw::kStatusConnectionLost,
         "Connection lost",
         {715, 1015}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        port->script = [&c](size_t n, const Bytes&) { return c.reply(n); };
        // Both records are emptied for each case, so the list compared below holds this case's
        // writes alone.
        port->frames.clear();
        port->readConstants.clear();
        if (c.message) messages.Answer(IDOK);
        EXPECT_EQ(Identify(), c.result);
        EXPECT_EQ(modem.GetStatus(), c.status);
        if (c.message) {
            EXPECT_EQ(messages.Last().TextUtf8(), c.message);
        }
        EXPECT_EQ(port->readConstants, c.constants);
        // The longer wait belongs to one request only. If it stayed on the port, later requests
        // would start from the raised value and wait longer each time.
        EXPECT_EQ(Constant(), opened);
    }

    // A cancel while waiting to send again.
    port->script = [&](size_t, const Bytes&) {
        Bytes b = good;
        b.back() ^= 1;
        return b;
    };
    // The modem takes over the window, so nothing here deletes it. The damaged answers keep the
    // request repeating until the fourth poll reports the cancel.
    modem.AdoptStatusWindow(new CancelAtPoll(4));
    EXPECT_EQ(Identify(), 0);
    EXPECT_EQ(modem.GetStatus(), hw::kStatusCancelled);
    EXPECT_EQ(Constant(), opened);
}

// ---- Block transfer on a scripted port ----

constexpr uint32_t kStart = 0x0100;
constexpr uint8_t kCount = 16;
constexpr uint8_t kStep = 16;
constexpr size_t kN = 5;
constexpr size_t kM = 5 + kCount; // the echo of the request, then the bytes

// The caller's buffer of a memory read: address, count, then packets - 1 and the step.
Bytes ReadRequest(uint32_t address, size_t packets, uint8_t count = kCount) {
    // The packet count and the step lie behind the five request bytes, so a plain read does not
    // send them, and its answer of 21 bytes overwrites them. The buffer must therefore hold the
    // longer of the two: 7 for the request and 5 + 16 = 21 for the answer.
    Bytes b(std::max<size_t>(kN + 2, 5 + count), 0);
    b[0] = uint8_t(address >> 24);
    b[1] = uint8_t(address >> 16);
    b[2] = uint8_t(address >> 8);
    b[3] = uint8_t(address);
    b[4] = count;
    // Stored as one less than the number of packets, so ten go out as 9. The caller must ask for
    // at least one, since zero would wrap round to 255.
    b[5] = static_cast<uint8_t>(packets - 1);
    b[6] = kStep;
    return b;
}

class BlockTransferTest : public ModemExchangeTest {
protected:
    BlockTransferTest() {
        modem.m_bTransferPackets = 1;
        // A fatal assertion cannot return from a constructor, so it sits in a function of its own.
        // If it fails there, only that function is left and the test still runs.
        OpenLine();
    }
    // Reads packet i of a block from kStart; gives the result and checks the data.
    int ReadPacket(size_t i, size_t packets = 10) {
        // Packet 3, for example, is read from 0x0100 + 3 * 16 = 0x0130. Reads in rising order
        // match the packets of a running block.
        const uint32_t address = kStart + static_cast<uint32_t>(i) * kStep;
        Bytes buffer = ReadRequest(address, packets);
        const int ok = modem.Rac(hw::kCmdMemoryRead, buffer.data(), kN, kM);
        if (ok) {
            Bytes expected = {uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8),
                              uint8_t(address), kCount};
            const Bytes data = recorder.Memory(address, kCount);
            expected.insert(expected.end(), data.begin(), data.end());
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + kM), expected) << i;
        }
        return ok;
    }
    // The request frames written, by command.
    std::vector<Bytes> Requests(uint8_t command) const {
        std::vector<Bytes> out;
        // The command is the third byte, and three bytes close the frame. The length check keeps
        // the data range valid: a frame of 6 bytes gives empty data.
        for (const Bytes& f : port->frames)
            if (f.size() >= 6 && f[2] == command) out.emplace_back(f.begin() + 3, f.end() - 3);
        return out;
    }
};

TEST_F(BlockTransferTest, OneRequestServesTenReads) {
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(ReadPacket(i), 1) << i;
        // The count stays at 1 after every read: the first read asks for the whole block, and the
        // other nine are served without writing to the port.
        EXPECT_EQ(port->frames.size(), 1u) << i;
    }
    const std::vector<Bytes> blocks = Requests(hw::kCmdBlockTransfer);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], (Bytes{0, 0, 1, 0, kCount, 9, kStep}));
    EXPECT_TRUE(bar.Said("GSM: sending request"));
    EXPECT_TRUE(bar.Said("GSM: receiving packet 9"));
    EXPECT_EQ(modem.Blocks().Left(), 0u);
    // The block is used up: the next read asks again.
    EXPECT_EQ(ReadPacket(10, 10), 1);
    EXPECT_EQ(Requests(hw::kCmdBlockTransfer).size(), 2u);
}

TEST_F(BlockTransferTest, CutBlockAsksForTheRestFromTheFirstMissingPacket) {
    recorder.blockCuts = {4};
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(ReadPacket(i), 1) << i;
    const std::vector<Bytes> blocks = Requests(hw::kCmdBlockTransfer);
    ASSERT_EQ(blocks.size(), 2u);
    const uint32_t rest = kStart + 4 * kStep;
    // Four packets arrived, so the rest starts at 0x0100 + 4 * 16 = 0x0140 and holds six packets,
    // sent as 5.
    EXPECT_EQ(blocks[1], (Bytes{0, 0, uint8_t(rest >> 8), uint8_t(rest), kCount, 5, kStep}));
    EXPECT_TRUE(bar.Said("GSM: repeating request"));
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(BlockTransferTest, BadPacketIsNeverHandedOutAndItsReadRunsANewTransfer) {
    recorder.badPackets = {4};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(ReadPacket(i), 1) << i;
    EXPECT_EQ(Requests(hw::kCmdBlockTransfer).size(), 1u);
    EXPECT_EQ(ReadPacket(4), 1);
    const std::vector<Bytes> blocks = Requests(hw::kCmdBlockTransfer);
    ASSERT_EQ(blocks.size(), 2u);
    const uint32_t fifth = kStart + 4 * kStep;
    // Unlike the cut block, this is a fresh transfer started by the read itself, with that read's
    // own count of ten packets. One of them is handed out at once, which leaves 9.
    EXPECT_EQ(blocks[1], (Bytes{0, 0, uint8_t(fifth >> 8), uint8_t(fifth), kCount, 9, kStep}));
    EXPECT_EQ(modem.Blocks().Left(), 9u);
}

TEST_F(BlockTransferTest, FirstPacketAlwaysBadEndsAsAWrongProtocol) {
    // More bad first packets than the two tries allowed below, so no try can succeed.
    recorder.badPackets = {0, 0, 0, 0};
    modem.m_nRepeat = 2;
    messages.Answer(IDOK);
    EXPECT_EQ(ReadPacket(0), 0);
    EXPECT_EQ(modem.GetStatus(), hw::kStatusWrongSum);
    EXPECT_EQ(messages.Last().TextUtf8(), "Wrong protocol");
    EXPECT_EQ(Requests(hw::kCmdBlockTransfer).size(), 2u);
    EXPECT_EQ(modem.Blocks().Left(), 0u);
}

TEST_F(BlockTransferTest, AnotherRequestOrAnotherAddressDropsTheBuffer) {
    EXPECT_EQ(ReadPacket(0), 1);
    EXPECT_EQ(Identify(), 1);
    EXPECT_EQ(modem.Blocks().Left(), 0u);
    EXPECT_EQ(ReadPacket(1), 1); // a new transfer from packet 1's address
    EXPECT_EQ(ReadPacket(3), 1); // out of order: packet 2 was next
    const std::vector<Bytes> blocks = Requests(hw::kCmdBlockTransfer);
    ASSERT_EQ(blocks.size(), 3u);
    // Byte 3 is the low byte of the address: 0x10 for packet 1 and 0x30 for packet 3.
    EXPECT_EQ(blocks[1][3], uint8_t(kStart + kStep));
    EXPECT_EQ(blocks[2][3], uint8_t(kStart + 3 * kStep));
}

TEST_F(BlockTransferTest, RequestsThatCannotGoAsABlockGoPlain) {
    struct Case {
        const char* what;
        size_t packets;
        size_t n;
        size_t m;
    };
    // Each case breaks one condition for a block: too many packets, an answer of 6 bytes where
    // request and block bytes need 7, a request of 131 bytes, or 3 bytes where an address takes 4.
    const Case cases[] = {
        {"sixty packets", 60, kN, kM},
        {"answer shorter than the block bytes", 10, kN, kN + 1},
        {"request copy too long", 10, 131, 140},
        {"no address", 10, 3, kM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        port->frames.clear();
        port->script = [&c](size_t, const Bytes&) { return AnswerFrame(0, Bytes(c.m, 0)); };
        Bytes buffer = ReadRequest(kStart, c.packets);
        // Room for the request with its two block bytes and for the answer, whichever is longer:
        // 140 bytes in the third case, 21 in the last.
        buffer.resize(std::max(c.n + 2, c.m), 0);
        // The packet count is looked for right behind the request, so it moves with the request's
        // length.
        buffer[c.n] = static_cast<uint8_t>(c.packets - 1);
        EXPECT_EQ(modem.Rac(hw::kCmdMemoryRead, buffer.data(), static_cast<int>(c.n),
                            static_cast<int>(c.m)),
                  1);
        EXPECT_TRUE(Requests(hw::kCmdBlockTransfer).empty());
        EXPECT_EQ(Requests(hw::kCmdMemoryRead).size(), 1u);
    }
}

} // namespace
