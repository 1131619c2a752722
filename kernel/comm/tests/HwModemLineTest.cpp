// The telephony way on a line library of the tests: the line chosen by name, the dialling
// states and their messages, the connected line's port reaching the recorder simulator, and
// the call released once whoever holds it.

#include "FakeLineLibrary.h"
#include "ModemTestSupport.h"

#include "framework/core/SerialPort.h"
#include "tools/recsim/RecorderSim.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using hwtest::Bytes;
using hwtest::FakeLineLibrary;
using hwtest::ModemTest;
using Message = FakeLineLibrary::Message;

TEST(LineCallbackTest, MessagesGiveTheDiallingStates) {
    struct Case {
        DWORD message;
        DWORD_PTR param1;
        DWORD_PTR param2;
        int state; // -1: unchanged
    };
    // For a reply the result is in the second parameter, as a 32-bit number. The -5 is cast
    // through DWORD first, so in a 64-bit parameter it arrives as 0xFFFFFFFB and counts as
    // negative only when read as 32 bits.
    const Case cases[] = {
        {LINE_CALLSTATE, LINECALLSTATE_DIALING, 0, 1},
        {LINE_CALLSTATE, LINECALLSTATE_OFFERING, 0, 2},
        {LINE_CALLSTATE, LINECALLSTATE_PROCEEDING, 0, 3},
        {LINE_CALLSTATE, LINECALLSTATE_DIALTONE, 0, 4},
        {LINE_CLOSE, 0, 0, 5},
        {LINE_CALLSTATE, LINECALLSTATE_CONNECTED, 0, 10},
        {LINE_REPLY, 7, static_cast<DWORD_PTR>(static_cast<DWORD>(-5)), 11},
        {LINE_REPLY, 7, 0, -1}, // the request was taken: nothing yet
        {LINE_CALLSTATE, LINECALLSTATE_DISCONNECTED, 0, 12},
        {LINE_CALLSTATE, LINECALLSTATE_IDLE, 0, 13},
        {LINE_CALLSTATE, LINECALLSTATE_BUSY, 0, 14},
        {LINE_CALLSTATE, 0x4000, 0, -1},
        {99, 0, 0, -1},
    };
    for (const Case& c : cases) {
        // 42 is a state that no message gives, so a message that should change nothing can be told
        // from one that sets a state.
        hw::Layer().nDialState = 42;
        hw::LineCallback(0, c.message, 0, c.param1, c.param2, 0);
        EXPECT_EQ(hw::Layer().nDialState, c.state < 0 ? 42 : c.state)
            << c.message << " " << c.param1;
    }
    // The layer is shared by the whole program, so the state is put back for the tests that
    // follow.
    hw::Layer().nDialState = 0;
}

class ModemLineTest : public ModemTest {
protected:
    ModemLineTest() {
        // Low byte first: 0x34, 0x12 come back as object number 0x1234, and 0x30, 0x00 as device
        // type 48.
        recorder.SetIdentification({0x34, 0x12, 0x05, 0x00, 0x30, 0x00, 0x07, 0x01});
        recorder.Start();
        // Only the second device carries data, so choosing by name has to give device 1.
        line.devices = {{"Fax line", 0}, {"Modem A", LINEMEDIAMODE_DATAMODEM}};
        line.callMessages = FakeLineLibrary::Connected();
        line.portPath = recorder.SlavePath();
        Configure(modem);
    }
    ~ModemLineTest() override { recorder.Stop(); }

    static void Configure(CHwModemInfo& m) {
        m.m_bOldModem = 0;
        m.m_nBaudRate = 9600;
        m.m_nRepeat = 2;
        // In the telephony way this text holds the name of the line, not an AT command. It is in
        // small letters to show that case does not matter.
        m.m_strInitText = "modem a";
        m.m_strTelNumber = "0123";
    }
    // The release of the call, in order, as the journal shows it.
    std::vector<std::string> Released() const {
        // Keeps only the four release calls, in the order they were made, so a step that is
        // missing, doubled or out of place shows in one comparison.
        std::vector<std::string> out;
        for (const std::string& j : line.journal)
            if (j == "lineDrop" || j == "lineDeallocateCall" || j == "lineClose" ||
                j == "lineShutdown")
                out.push_back(j);
        return out;
    }
    const std::vector<std::string> kReleasedOnce = {"lineDrop", "lineDeallocateCall", "lineClose",
                                                    "lineShutdown"};

    recsim::RecorderSim recorder;
    FakeLineLibrary line;
    // Declared last and so destroyed first, while the line library it may still call exists.
    CHwModemInfo modem;
};

TEST_F(ModemLineTest, ConnectsOnTheNamedDataLineAndItsPortReachesTheRecorder) {
    ASSERT_EQ(modem.Open(), 1);
    EXPECT_EQ(line.appName, "JVQ Modem");
    EXPECT_EQ(line.openedDevice, 1u); // the name matched without regard to case
    EXPECT_EQ(line.privileges, LINECALLPRIVILEGE_NONE);
    EXPECT_EQ(line.openMediaModes, LINEMEDIAMODE_DATAMODEM);
    EXPECT_EQ(line.callParams.dwBearerMode, LINEBEARERMODE_VOICE);
    EXPECT_EQ(line.callParams.dwMinRate, 9600u);
    EXPECT_EQ(line.callParams.dwMaxRate, 9600u);
    EXPECT_EQ(line.callParams.dwMediaMode, LINEMEDIAMODE_DATAMODEM);
    // The T in front of the number asks for tone dialling.
    EXPECT_EQ(line.dialled, "T0123");
    // The configuration went back with the rate, 8N1 and binary in its serial state.
    ASSERT_EQ(line.writtenConfig.size(), line.configSize);
    // The serial state starts with the rate in four bytes, low byte first, followed by 8 data
    // bits, no parity and 0, which stands for one stop bit. Bit 0 of the next byte is the binary
    // flag.
    const uint8_t* state = &line.writtenConfig[hw::kLineConfigSerialState];
    EXPECT_EQ(fw::le::GetU32(state), 9600u);
    EXPECT_EQ(state[4], 8);
    EXPECT_EQ(state[5], 0);
    EXPECT_EQ(state[6], 0);
    EXPECT_EQ(state[7] & 1, 1);
    EXPECT_EQ(line.writtenConfig.back(), uint8_t(line.configSize - 1)); // the rest kept
    EXPECT_EQ(modem.GetStatusWindow(), nullptr);

    // The connected line gets longer waits than a plain port. A read of 14 bytes may take up to 14
    // * 12 + 1000 = 1168 ms in total.
    const fw::SerialTimeouts t = modem.GetPort()->GetTimeouts();
    EXPECT_EQ(t.readInterval, 1000u);
    EXPECT_EQ(t.readTotalMultiplier, 12u);
    EXPECT_EQ(t.readTotalConstant, 1000u);
    EXPECT_EQ(t.writeTotalMultiplier, 100u);
    EXPECT_EQ(t.writeTotalConstant, 500u);

    TRACTYPE type;
    ASSERT_EQ(modem.AskForDeviceEx(&type), 1);
    EXPECT_EQ(type.dwDevType, 48u);
    EXPECT_EQ(type.wObjNumber, 0x1234);
    ASSERT_EQ(recorder.RequestCount(), 1u);

    // One call at a time: another object does not dial while this one is up.
    CHwModemInfo second;
    Configure(second);
    // The refusal comes before dialling, as the count of calls made stays at 1.
    EXPECT_EQ(second.Open(), 0);
    EXPECT_EQ(line.Count("lineMakeCallA"), 1);

    modem.Close();
    EXPECT_EQ(Released(), kReleasedOnce);
    EXPECT_EQ(hw::Layer().pKeptConnection, nullptr);
    EXPECT_EQ(modem.GetPort(), nullptr);
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(ModemLineTest, DiallingThatEndsBadlyNamesTheState) {
    struct Case {
        const char* what;
        std::vector<Message> messages;
        const char* text; // null: no message
    };
    // The negative result of a failed reply is passed as a DWORD, the way the callback receives
    // it.
    const Case cases[] = {
        {"busy",
         {{LINE_CALLSTATE, LINECALLSTATE_DIALING}, {LINE_CALLSTATE, LINECALLSTATE_BUSY}},
         "Target station engaged"},
        {"a failed reply",
         {{LINE_REPLY, FakeLineLibrary::kRequestId, static_cast<DWORD>(-9)}},
         "Modem in use or not found"},
        {"disconnected", {{LINE_CALLSTATE, LINECALLSTATE_DISCONNECTED}}, "Connection lost"},
        {"idle", {{LINE_CALLSTATE, LINECALLSTATE_IDLE}}, "Modem returned to outcoming state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        line.journal.clear();
        line.callMessages = c.messages;
        CHwModemInfo way;
        Configure(way);
        messages.Answer(IDOK);
        EXPECT_EQ(way.Open(), 0);
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().CaptionUtf8(), "Communication");
        EXPECT_EQ(messages.Last().TextUtf8(), c.text);
        EXPECT_EQ(messages.Last().style, unsigned(MB_OK | MB_ICONEXCLAMATION));
        messages.Clear();
        // Even a call that never connected has been made, so it goes through the full release.
        EXPECT_EQ(Released(), kReleasedOnce);
        // The port is asked for only after the call has connected.
        EXPECT_EQ(line.Count("lineGetIDA"), 0);
        EXPECT_EQ(hw::Layer().pKeptConnection, nullptr);
        EXPECT_EQ(way.GetStatusWindow(), nullptr);
    }
}

TEST_F(ModemLineTest, FailuresBeforeTheCallEndQuietly) {
    struct Case {
        const char* what;
        std::function<void()> fault;
        std::vector<std::string> released;
    };
    // What is released shows how far Open came: a refused call leaves a line to close but no call
    // to drop, a missing port is noticed only after connecting, and an interface that did not
    // start needs nothing.
    const Case cases[] = {
        {"no data line of that name",
         [this] { modem.m_strInitText = "Modem B"; },
         {"lineShutdown"}},
        {"the name of a line without data",
         [this] { modem.m_strInitText = "Fax line"; },
         {"lineShutdown"}},
        {"the line does not open", [this] { line.openResult = -3; }, {"lineShutdown"}},
        {"the call is refused",
         [this] { line.makeCallResult = -4; },
         {"lineClose", "lineShutdown"}},
        {"no port for the line", [this] { line.portPath.clear(); }, kReleasedOnce},
        {"the interface does not start", [this] { line.initializeResult = -6; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        line.journal.clear();
        line.openResult = 0;
        line.makeCallResult = FakeLineLibrary::kRequestId;
        line.initializeResult = 0;
        line.portPath = recorder.SlavePath();
        // Everything is set back to working values first and the fault applied last, because the
        // faults change members that all cases share.
        Configure(modem);
        c.fault();
        EXPECT_EQ(modem.Open(), 0);
        EXPECT_EQ(Released(), c.released);
        EXPECT_EQ(hw::Layer().pKeptConnection, nullptr);
        EXPECT_FALSE(modem.IsOpened());
    }
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(ModemLineTest, KeptCallIsSharedAndReleasedOnce) {
    {
        auto settings = std::make_unique<CHwModemInfo>();
        Configure(*settings);
        // The object that made the call is destroyed at the end of this block, so the kept
        // connection must not depend on it.
        ASSERT_EQ(hw::KeepModemConnection(settings.get()), 1);
    } // the settings document goes with its object; the call stays
    CHwInfo* kept = IsGlobalConnected();
    ASSERT_NE(kept, nullptr);
    for (int reception = 0; reception < 2; ++reception) {
        // Opening and closing the kept object neither dials nor hangs up, so it can be repeated
        // for each reception.
        ASSERT_EQ(kept->Open(), 1);
        TRACTYPE type;
        EXPECT_EQ(kept->AskForDeviceEx(&type), 1);
        kept->Close();
    }
    // Any modem object opens onto the kept call.
    CHwModemInfo other;
    Configure(other);
    // The different number shows that the kept call is used as it stands and nothing new is
    // dialled.
    other.m_strTelNumber = "555";
    ASSERT_EQ(other.Open(), 1);
    TRACTYPE type;
    EXPECT_EQ(other.AskForDeviceEx(&type), 1);
    other.Close();
    EXPECT_EQ(line.Count("lineMakeCallA"), 1);
    EXPECT_TRUE(Released().empty());
    // Two receptions and one request from the other object, all over the same call.
    EXPECT_EQ(recorder.RequestCount(), 3u);

    GlobalUnconnect();
    EXPECT_EQ(Released(), kReleasedOnce);
    EXPECT_EQ(IsGlobalConnected(), nullptr);
    EXPECT_EQ(hw::Layer().pKeptConnection, nullptr);
    // With nothing kept any more, a second release and a late Close must add no further calls to
    // the journal.
    GlobalUnconnect();
    other.Close();
    EXPECT_EQ(Released(), kReleasedOnce);
    EXPECT_EQ(messages.Count(), 0u);
}

} // namespace
