// The AT way end to end: the modem way dials the modem simulator on a pseudo-terminal, and its
// requests reach the recorder simulator behind the modem's line.

#include "ChildProcess.h"
#include "ModemTestSupport.h"

#include "framework/core/SerialPort.h"
#include "kernel/base/PhProfile.h"
#include "tools/modemsim/ModemSim.h"
#include "tools/recsim/RecorderSim.h"

#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using hwtest::Bytes;
using hwtest::ModemTest;
using modemsim::DialScript;

// The highest read below ends at 0x100 + 200 * 112 = 0x5880, inside this size. The data checks
// index a copy of the image without a range check, so new reads have to stay below it.
constexpr size_t kImageSize = 0x8000;

class ModemSimTest : public ModemTest {
protected:
    ModemSimTest() : modemSim(recorder.SlavePath()) {
        recorder.SetIdentification(ident);
        recorder.SetMemory(hwtest::MemoryImage(kImageSize));
        recorder.Start();
        modemSim.SetGuardTime(0);
        modemSim.Start();
        PhWriteProfileString("Communication\\Ports", "COM1", modemSim.SlavePath().c_str());
        hwtest::UseFastClock(20);
        hw::SetModemReplyWaits({20000, 5000});
        Configure(modem);
    }
    ~ModemSimTest() override {
        // Reverse of the start order: the relay stops before the recorder it talks to. The modem
        // member is destroyed only after this body, so a test closes its connection itself.
        modemSim.Stop();
        recorder.Stop();
    }

    // Gives the working settings; a test changes single fields afterwards. V0 in the
    // initialisation text asks for numeric result codes, which the dial results depend on, and E0
    // turns the echo off.
    static void Configure(CHwModemInfo& m) {
        m.m_bOldModem = 1;
        m.m_nPort = 0;
        m.m_nBaudRate = 19200;
        m.m_nRepeat = 2;
        m.m_strInitText = "ATE0V0";
        m.m_strTelNumber = "0123";
    }
    // Nobody holds the modem's port.
    bool PortIsFree() const {
        fw::SerialPort probe;
        // Works as a probe because a terminal that a way holds can't be opened a second time; the
        // kept-call test expects false here.
        return probe.Open(modemSim.SlavePath());
    }
    // A memory read of `count` bytes at `address`, checked against the recorder's image.
    bool ReadMemory(CHwInfo& way, uint32_t address, uint8_t count) {
        // The five request bytes are the address, high byte first, and the count; the data comes
        // back behind them, hence 5 + count. Address 0x170 with count 112 gives 00 00 01 70 70.
        Bytes buffer(5 + count, 0);
        buffer[0] = uint8_t(address >> 24);
        buffer[1] = uint8_t(address >> 16);
        buffer[2] = uint8_t(address >> 8);
        buffer[3] = uint8_t(address);
        buffer[4] = count;
        if (!way.Rac(hw::kCmdMemoryRead, buffer.data(), 5, 5 + count)) return false;
        const Bytes image = hwtest::MemoryImage(kImageSize);
        return Bytes(buffer.begin() + 5, buffer.end()) ==
               Bytes(image.begin() + address, image.begin() + address + count);
    }

    // Words go low byte first: 34 12 is the number 0x1234, and 30 is the type 48 that the tests
    // expect.
    const Bytes ident = {0x34, 0x12, 0x05, 0x00, 0x30, 0x00, 0x07, 0x01, 0x02, 0x00};
    // Declared before modemSim because the constructor hands its slave path to modemSim; swapped,
    // the path would come from an object not yet built.
    recsim::RecorderSim recorder;
    modemsim::ModemSim modemSim;
    CHwModemInfo modem;
};

TEST_F(ModemSimTest, DiallingAndItsResults) {
    struct Case {
        const char* what;
        // The second number is the result code the simulator gives to the dial. Without a value no
        // script is set, which suits the case that fails before dialling.
        std::optional<DialScript> script;
        const char* number;
        const char* init;
        int result;
        const char* message; // with the caption "Inicializace modemu", or null
        std::vector<std::string> commands;
        // Counted right after Open. A failure after ATH1 has taken the line must send ATH0, so it
        // counts 1; a failed initialisation and a connected call count 0.
        int hangUps;
        char mode;
    };
    const Case cases[] = {
        {"12 connects at 9600",
         DialScript{0, 12},
         "0123",
         "ATE0V0",
         1,
         nullptr,
         {"ATZ", "ATE0V0", "ATH1", "ATDT0123"},
         0,
         'T'},
        {"7 is busy",
         DialScript{0, 7},
         "0123",
         "ATE0V0",
         0,
         "Linka je obsazena",
         {"ATZ", "ATE0V0", "ATH1", "ATDT0123", "ATH0"},
         1,
         'T'},
        {"3 no carrier",
         DialScript{0, 3},
         "0123",
         "ATE0V0",
         0,
         "Ztráta spojení",
         {"ATZ", "ATE0V0", "ATH1", "ATDT0123", "ATH0"},
         1,
         'T'},
        {"8 no answer",
         DialScript{0, 8},
         "0123",
         "ATE0V0",
         0,
         "Druhá strana neodpovídá",
         {"ATZ", "ATE0V0", "ATH1", "ATDT0123", "ATH0"},
         1,
         'T'},
        {"14 is no code of ours",
         DialScript{0, 14},
         "0123",
         "ATE0V0",
         0,
         "Jiná chyba: 14",
         {"ATZ", "ATE0V0", "ATH1", "ATDT0123", "ATH0"},
         1,
         'T'},
        {"a verbose OK to the initialisation",
         std::nullopt,
         "0123",
         "ATE0",
         0,
         "Jiná chyba: 31",
         {"ATZ", "ATE0"},
         0,
         0},
        {"pulse dialling",
         DialScript{0, 16},
         "P123",
         "ATE0V0",
         1,
         nullptr,
         {"ATZ", "ATE0V0", "ATH1", "ATDP123"},
         0,
         'P'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The simulator lives through the whole table; without this the command lines, dials and
        // hang-ups of earlier cases would add up.
        modemSim.ClearLog();
        // A leading P picks pulse dialling and isn't part of the number: "P123" goes out as
        // ATDP123 and its script is stored under "123".
        if (c.script) modemSim.SetScript(c.number[0] == 'P' ? c.number + 1 : c.number, *c.script);
        CHwModemInfo way;
        Configure(way);
        way.m_strTelNumber = c.number;
        way.m_strInitText = c.init;
        // The box comes up inside Open, so its answer has to be queued before the call.
        if (c.message) messages.Answer(IDOK);
        EXPECT_EQ(way.Open(), c.result);
        EXPECT_EQ(modemSim.CommandLines(), c.commands);
        EXPECT_EQ(modemSim.HangUps(), c.hangUps);
        if (c.mode) {
            ASSERT_EQ(modemSim.Dials().size(), 1u);
            EXPECT_EQ(modemSim.Dials()[0].mode, c.mode);
        }
        if (c.message) {
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_EQ(messages.Last().CaptionUtf8(), "Inicializace modemu");
            EXPECT_EQ(messages.Last().TextUtf8(), c.message);
            EXPECT_EQ(messages.Last().style, unsigned(MB_OK | MB_ICONEXCLAMATION));
            messages.Clear();
        }
        EXPECT_EQ(way.GetStatusWindow(), nullptr);
        if (c.result) {
            EXPECT_TRUE(way.IsOpened());
            // The rate follows the result code, not the configured 19200: code 12 lowers the port
            // to 9600, code 16 gives 19200.
            EXPECT_EQ(way.GetPort()->GetBaudRate(), c.mode == 'P' ? 19200 : 9600);
            TRACTYPE type;
            EXPECT_EQ(way.AskForDeviceEx(&type), 1);
            EXPECT_EQ(type.dwDevType, 48u);
            way.Close();
            EXPECT_EQ(modemSim.HangUps(), 1);
            EXPECT_EQ(modemSim.CommandLines().back(), "ATH0");
            EXPECT_EQ(messages.Count(), 0u);
        }
        EXPECT_FALSE(way.IsOpened());
        EXPECT_EQ(way.GetPort(), nullptr);
        EXPECT_TRUE(PortIsFree());
    }
}

TEST_F(ModemSimTest, SilentOrBabblingModemIsAWrongProtocol) {
    struct Case {
        const char* what;
        std::function<void()> fault;
        // The first two faults hit ATZ, after which nothing more is sent, not even a hang-up. The
        // silent dial has four lines up to ATDT0123 and one more, as after the refused dials
        // above.
        size_t commands; // command lines the modem saw
    };
    const Case cases[] = {
        {"no answer to ATZ", [this] { modemSim.SilenceNextCommand(); }, 1},
        {"100 bytes without a line end", [this] { modemSim.GarbageForNextCommand(); }, 1},
        {"no answer to the dial",
         [this] {
             modemSim.SetScript("0123", {0, modemsim::kSilence});
         },
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modemSim.ClearLog();
        c.fault();
        CHwModemInfo way;
        Configure(way);
        messages.Answer(IDOK);
        EXPECT_EQ(way.Open(), 0);
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().CaptionUtf8(), "Communication");
        EXPECT_EQ(messages.Last().TextUtf8(), "Wrong protocol");
        messages.Clear();
        EXPECT_EQ(modemSim.CommandLines().size(), c.commands);
        EXPECT_TRUE(PortIsFree());
    }
}

// A carriage return ends a command line, so the text behind it would reach the modem as a command
// of its own. Open must refuse before it sends even ATZ.
TEST_F(ModemSimTest, ControlCharacterInTheNumberOrTheInitialisationSendsNothing) {
    for (const char* number : {"01\r23", "0123"}) {
        CHwModemInfo way;
        Configure(way);
        way.m_strTelNumber = number;
        if (std::string(number) == "0123") way.m_strInitText = "ATE0V0\rATD999";
        messages.Answer(IDOK);
        EXPECT_EQ(way.Open(), 0);
        EXPECT_EQ(way.GetStatus(), hw::kStatusSendFailed);
        EXPECT_EQ(messages.Last().TextUtf8(), "Can't send");
        messages.Clear();
    }
    EXPECT_TRUE(modemSim.CommandLines().empty());
    EXPECT_TRUE(PortIsFree());
}

TEST_F(ModemSimTest, CancelWhileDiallingHangsUpAndClosesThePort) {
    // The connect result is held back for 30000, long enough for the cancel to arrive while Open
    // still waits.
    modemSim.SetScript("0123", {30000, 12});
    // The user presses Cancel once the dial command is out.
    QTimer timer;
    timer.setInterval(20);
    // Open blocks this thread, so the cancel has to come from the event loop that runs during the
    // wait. Testing for a logged dial puts it after ATDT; the null check covers ticks without a
    // status window.
    QObject::connect(&timer, &QTimer::timeout, [this] {
        const auto dials = modemSim.Dials();
        if (!dials.empty() && modem.GetStatusWindow()) modem.GetStatusWindow()->SetCancelled();
    });
    timer.start();
    EXPECT_EQ(modem.Open(), 0);
    timer.stop();
    EXPECT_EQ(modem.GetStatus(), hw::kStatusCancelled);
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(modemSim.CommandLines().back(), "ATH0");
    EXPECT_TRUE(PortIsFree());
}

// One reception on a connection (as a reception from the object window runs it): data mode,
// open, the recorder found, captured and identified, memory read, released, closed.
void Receive(CHwInfo& way, int reads, const std::function<bool(int)>& read) {
    // A failed ASSERT leaves only this function, and the calling test goes on with its own checks.
    // ASSERT also needs the void return type.
    way.SetSetMode(0);
    ASSERT_EQ(way.Open(), 1);
    ASSERT_EQ(way.FindDevice(48, 0x1234), 0);
    ASSERT_EQ(way.CaptureDevice(1), 1);
    TRACTYPE type;
    ASSERT_EQ(way.AskForDeviceEx(&type), 1);
    EXPECT_EQ(type.wObjNumber, 0x1234);
    for (int i = 0; i < reads; ++i) ASSERT_TRUE(read(i)) << i;
    EXPECT_EQ(way.CaptureDevice(0), 1);
    way.Close();
}

TEST_F(ModemSimTest, ReceptionThroughBothSimulators) {
    // Read i starts where read i - 1 ended: 0x100, 0x170, 0x1E0 and so on, 22400 bytes in all. The
    // count of 203 relayed requests below also shows that FindDevice and AskForDeviceEx share one
    // identification.
    Receive(modem, 200, [this](int i) { return ReadMemory(modem, 0x100 + 112 * i, 112); });
    EXPECT_EQ(modemSim.Dials().size(), 1u);
    EXPECT_EQ(modemSim.HangUps(), 1);
    const std::vector<std::string> commands = modemSim.CommandLines();
    ASSERT_GE(commands.size(), 2u);
    // "+++" takes the modem from data back to command mode. It has to come first, or ATH0 would
    // pass down the line as data.
    EXPECT_EQ(commands[commands.size() - 2], "+++");
    EXPECT_EQ(commands.back(), "ATH0");
    // Identification, capture, 200 reads, release.
    EXPECT_EQ(modemSim.RelayedRequests().size(), 203u);
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_TRUE(PortIsFree());
}

// With block transfer on, one request fetches several packets and the following Rac calls are
// served from them. Damaged and shortened blocks may show in the request log but not in the data.
TEST_F(ModemSimTest, BlockTransferThroughBothSimulators) {
    modem.m_bTransferPackets = 1;
    recorder.CorruptPacket(1, 4); // the first block's packet 4 is bad
    ASSERT_EQ(modem.Open(), 1);
    const Bytes image = hwtest::MemoryImage(kImageSize);
    for (int i = 0; i < 20; ++i) {
        // Set only now, so that it hits the block starting at packet 14 and not an earlier one.
        if (i == 14) recorder.CutBlocks(1, 3); // the block from packet 14 ends after three
        const uint32_t address = 0x200 + 32 * static_cast<uint32_t>(i);
        Bytes buffer(5 + 32, 0);
        buffer[2] = uint8_t(address >> 8);
        buffer[3] = uint8_t(address);
        buffer[4] = 32;
        // Bytes 5 and 6 lie behind the five request bytes and tell the way the shape of the block:
        // packets less one, and packet size. The answer then overwrites them.
        buffer[5] = 9; // ten packets
        buffer[6] = 32;
        ASSERT_EQ(modem.Rac(hw::kCmdMemoryRead, buffer.data(), 5, 37), 1) << i;
        EXPECT_EQ(Bytes(buffer.begin() + 5, buffer.end()),
                  Bytes(image.begin() + address, image.begin() + address + 32))
            << i;
    }
    // Blocks from packets 0, 4 (the bad one), 14, and 17 (the rest of the cut one).
    std::vector<Bytes> blocks;
    for (const recsim::Request& r : recorder.Requests()) {
        EXPECT_NE(r.command, hw::kCmdMemoryRead);
        if (r.command == hw::kCmdBlockTransfer) blocks.push_back(r.data);
    }
    ASSERT_EQ(blocks.size(), 4u);
    const uint32_t firsts[] = {0x200, 0x200 + 4 * 32, 0x200 + 14 * 32, 0x200 + 17 * 32};
    // Packet counts less one. The first three blocks ask for ten packets; the one from 14 would
    // run to 23 but ends after 16, so 17 to 23 remain: seven, sent as 6.
    const uint8_t counts[] = {9, 9, 9, 6};
    for (size_t b = 0; b < 4; ++b) {
        EXPECT_EQ(hw::BlockAddress(blocks[b]), firsts[b]) << b;
        EXPECT_EQ(blocks[b][5], counts[b]) << b;
    }
    modem.Close();
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(ModemSimTest, LineFaultsDuringAReception) {
    struct Case {
        const char* what;
        std::function<void()> fault;
        bool opens;
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {"busy",
         [this] {
             modemSim.SetScript("0123", {0, 7});
         },
         false, "Inicializace modemu", "Linka je obsazena"},
        {"no carrier",
         [this] {
             modemSim.SetScript("0123", {0, 3});
         },
         false, "Inicializace modemu", "Ztráta spojení"},
        {"no answer",
         [this] {
             modemSim.SetScript("0123", {0, 8});
         },
         false, "Inicializace modemu", "Druhá strana neodpovídá"},
        {"line dropped after 50 requests", [this] { modemSim.DropLineAfter(50); }, true, nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modemSim.ClearLog();
        // The good script and no drop are restored first, so that the fault set next is the one in
        // force and none carries over.
        modemSim.SetScript("0123", {0, 12});
        modemSim.DropLineAfter(-1);
        c.fault();
        CHwModemInfo way;
        Configure(way);
        way.m_nRepeat = 1;
        if (!c.opens) {
            messages.Answer(IDOK);
            EXPECT_EQ(way.Open(), 0);
            EXPECT_EQ(messages.Last().CaptionUtf8(), c.caption);
            EXPECT_EQ(messages.Last().TextUtf8(), c.text);
        } else {
            ASSERT_EQ(way.Open(), 1);
            messages.Answer(IDOK);
            // Reads 0 to 49 use up the 50 requests and the next one fails. That works out only
            // because Open itself sends the recorder nothing. The limit of 60 ends the loop should
            // the line not drop.
            int done = 0;
            while (done < 60 && ReadMemory(way, 0x40 * static_cast<uint32_t>(done), 64)) ++done;
            EXPECT_EQ(done, 50);
            EXPECT_EQ(way.GetStatus(), hw::kStatusNoAnswer);
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_EQ(messages.Last().TextUtf8(), "Device does not respond");
            messages.Answer(IDOK); // the hang-up's unanswered "+++"
            way.Close();
            ASSERT_EQ(messages.Count(), 2u);
            EXPECT_EQ(messages.Last().TextUtf8(), "Wrong protocol");
            // The unanswered "+++" doesn't stop the hang-up: ATH0 is still sent and the port is
            // released.
            EXPECT_EQ(modemSim.CommandLines().back(), "ATH0");
        }
        messages.Clear();
        EXPECT_FALSE(way.IsOpened());
        EXPECT_TRUE(PortIsFree());
    }
}

TEST_F(ModemSimTest, KeptCallServesReceptionsUntilConnectDropsIt) {
    {
        // The settings document's object connects; the layer keeps a copy of the call.
        auto settings = std::make_unique<CHwModemInfo>();
        Configure(*settings);
        ASSERT_EQ(hw::KeepModemConnection(settings.get()), 1);
    }
    // The settings object is gone by now, so the kept call can't depend on its lifetime.
    EXPECT_TRUE(hw::IsModemConnectionKept());
    CHwInfo* kept = IsGlobalConnected();
    ASSERT_NE(kept, nullptr);
    for (int reception = 0; reception < 2; ++reception) {
        // Receive opens and closes the kept object each time, yet Open must not dial again and
        // Close must leave the call up; the dial and hang-up counts below confirm it.
        Receive(*kept, 3, [&](int i) { return ReadMemory(*kept, 0x10 * i, 16); });
        EXPECT_EQ(IsGlobalConnected(), kept);
    }
    // A modem object of another entry opens onto the kept call too.
    CHwModemInfo other;
    Configure(other);
    // A number with no part in the call: dialling it would raise the dial count to 2.
    other.m_strTelNumber = "999";
    Receive(other, 1, [&](int) { return ReadMemory(other, 0, 8); });
    EXPECT_EQ(modemSim.Dials().size(), 1u);
    EXPECT_EQ(modemSim.HangUps(), 0);
    EXPECT_TRUE(modemSim.InDataMode());
    EXPECT_FALSE(PortIsFree());

    // Connect again: the call is dropped once.
    ASSERT_TRUE(hw::IsModemConnectionKept());
    GlobalUnconnect();
    EXPECT_FALSE(hw::IsModemConnectionKept());
    EXPECT_EQ(IsGlobalConnected(), nullptr);
    EXPECT_EQ(hw::Layer().pKeptConnection, nullptr);
    const std::vector<std::string> commands = modemSim.CommandLines();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "+++"), 1);
    EXPECT_EQ(modemSim.HangUps(), 1);
    EXPECT_TRUE(PortIsFree());
    GlobalUnconnect();
    EXPECT_EQ(modemSim.HangUps(), 1);
    EXPECT_EQ(messages.Count(), 0u);

    // A Connect that fails leaves nothing kept.
    modemSim.SetScript("0123", {0, 7});
    CHwModemInfo busy;
    Configure(busy);
    messages.Answer(IDOK);
    EXPECT_EQ(hw::KeepModemConnection(&busy), 0);
    EXPECT_FALSE(hw::IsModemConnectionKept());
    EXPECT_EQ(IsGlobalConnected(), nullptr);
    EXPECT_TRUE(PortIsFree());
}

// Runs the same chain with the simulator as a separate process. The fixture's recorder isn't on
// this line, so the type 48 comes from the child's side.
TEST_F(ModemSimTest, SimulatorProgramPrintsItsDeviceAndDials) {
    hwtest::ChildProcess child;
    // The dial argument reads number=delay:result, the counterpart of DialScript{0, 12} for 555.
    ASSERT_TRUE(child.Spawn(KEX_MODEMSIM_PROGRAM, {"--guard", "0", "--dial", "555=0:12"}));
    const std::string device = child.FirstLine();
    ASSERT_EQ(device.rfind("/dev/", 0), 0u) << device;
    PhWriteProfileString("Communication\\Ports", "COM1", device.c_str());
    CHwModemInfo way;
    Configure(way);
    way.m_strTelNumber = "555";
    ASSERT_EQ(way.Open(), 1);
    TRACTYPE type;
    EXPECT_EQ(way.AskForDeviceEx(&type), 1);
    EXPECT_EQ(type.dwDevType, 48u);
    way.Close();
    EXPECT_EQ(messages.Count(), 0u);
    ASSERT_EQ(::kill(child.pid, SIGTERM), 0);
    // Exit code 0 needs the program to catch SIGTERM and leave normally; by default the signal
    // would kill it.
    EXPECT_EQ(child.WaitForExit(), 0);
}

} // namespace
