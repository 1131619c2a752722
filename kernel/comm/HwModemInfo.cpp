/*
 * Carries recorder requests over a dialled connection, made either with AT commands on a serial
 * port or through a telephony line whose port handle is adopted. Both forms register their call in
 * the layer state, and later objects open onto that call by sharing its port. A request then goes
 * through NakedRac, which either exchanges one frame with repeats or fetches a block of packets
 * and serves following reads from it. The dial state links the parts: LineCallback writes it,
 * while dialling and the frame routines poll it. A close hangs up only when no kept call stands in
 * the layer.
 */
#include "kernel/comm/HwModemInfo.h"

#include "framework/core/Archive.h"
#include "framework/core/ByteFields.h"
#include "framework/core/MessageService.h"
#include "framework/core/Resources.h"
#include "framework/core/SerialPort.h"
#include "kernel/base/PhFunimSay.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwFrame.h"
#include "kernel/comm/HwLayer.h"
#include "kernel/comm/HwModemAt.h"
#include "kernel/comm/HwModemMsg.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace hw {

namespace {

constexpr fw::StringResource kStrings[] = {
    {kStrModemState, "Communication|%s"},
    {kStrGsmSending, "GSM: sending request"},
    {kStrGsmRepeating, "GSM: repeating request"},
    {kStrGsmReceiving, "GSM: receiving packet %d"},
    {kStrConnectionLost, "Communication|Connection lost"},
    {kStrNoTelephony, "Communication|There is no telephony line on this computer. To dial with "
                      "AT commands on a serial port, set \"Old modem\" in "
                      "\"Communication\\Modem\" to 1."},
};

constexpr unsigned kFailureStyle = MB_OK | MB_ICONEXCLAMATION;
constexpr const char* kMarker = "#";
constexpr const char* kDataModemClass = "comm/datamodem";
constexpr DWORD kLowVersion = 0x10000;
constexpr DWORD kHighVersion = 0x90000;
// Records the line library asks for may not be larger than this.
constexpr uint32_t kMaxLineRecord = 0x10000;

// Waits of the AT way and of the exchange (ms, on the time-out clock).
constexpr unsigned kConnectSettleMs = 700;
// A modem takes "+++" as an escape only with silence around it, so CloseOld waits this long both
// before and after sending it.
constexpr unsigned kHangUpGuardMs = 2000;
constexpr unsigned kResendPauseMs = 200;
constexpr unsigned kPartialPauseMs = 100;
constexpr int kReadAttempts = 3;

// Port time-outs once a telephony line is connected.
fw::SerialTimeouts LineTimeouts(int baudRate) {
    fw::SerialTimeouts t;
    t.readInterval = 1000;
    // Milliseconds per byte: 9600 Bd gives 120000 / 9600 = 12. Above 120000 Bd the division gives
    // 0, which the lower limit raises to 1, and a rate of zero or less never reaches the division.
    t.readTotalMultiplier = baudRate > 0 ? std::max(1, 120000 / baudRate) : 1;
    t.readTotalConstant = 1000;
    t.writeTotalMultiplier = 100;
    t.writeTotalConstant = 500;
    return t;
}

ModemReplyWaits& ReplyWaits() {
    static ModemReplyWaits waits;
    return waits;
}

// The text of field `index` of a dialling text list (loaded when start-up has not yet).
CString DialText(std::vector<CString>& list, unsigned stringId, size_t index) {
    if (list.empty()) LoadCharFld(stringId, list);
    // An index past the list gives an empty text, so a short or missing resource leaves the
    // message blank instead of reading out of range.
    return index < list.size() ? list[index] : CString();
}

// Gives the port's read time-out constant back on every way out of an exchange.
class ReadConstantKeeper {
public:
    explicit ReadConstantKeeper(fw::SerialPort* port)
        : port_(port), constant_(port->GetTimeouts().readTotalConstant) {}
    // The time-outs are read afresh and only the constant is put back, so other values changed
    // during the exchange stay. The port must outlive the keeper.
    ~ReadConstantKeeper() {
        fw::SerialTimeouts t = port_->GetTimeouts();
        t.readTotalConstant = constant_;
        port_->SetTimeouts(t);
    }
    ReadConstantKeeper(const ReadConstantKeeper&) = delete;
    ReadConstantKeeper& operator=(const ReadConstantKeeper&) = delete;

private:
    fw::SerialPort* port_;
    unsigned constant_;
};

// The extra read time-out after a request that went unanswered: +300 ms, then +600 ms more.
void GrowReadConstant(fw::SerialPort* port, unsigned& extra) {
    if (extra >= kReadExtraMax) return;
    extra += kReadExtraStep;
    fw::SerialTimeouts t = port->GetTimeouts();
    // The running total is added, not the step alone: with a step of 300 a constant of 1000
    // becomes 1300 after the first silence and 1900 after the second.
    t.readTotalConstant += extra;
    port->SetTimeouts(t);
}

// "601" becomes "T601" and "P601" stays as it is, so the AT way sends "ATDT601". A leading "+"
// also counts as no letter and gets the T. Both ways of dialling use this form.
CString DialAddress(const CString& number) {
    // Tone dialling unless the number begins with a letter (P for pulse).
    CString address = static_cast<unsigned char>(number[0]) < 'A' ? "T" : "";
    address += number;
    return address;
}

} // namespace

// Gives back the waits that were in force, so that a caller can restore them. SendString copies
// them once per command, so a change acts from the next command on.
ModemReplyWaits SetModemReplyWaits(ModemReplyWaits waits) {
    const ModemReplyWaits previous = ReplyWaits();
    ReplyWaits() = waits;
    return previous;
}

// Low values are progress, 10 is connected, and 11 and up are failures. OpenNew shows text n - 1
// for progress value n and error text n - 11 for a failure, so busy (14) picks error text 3. Call
// states not listed leave the value as it was. Renumbering a state therefore also shifts the texts
// shown.
void LineCallback(DWORD, DWORD dwMessage, DWORD_PTR, DWORD_PTR dwParam1, DWORD_PTR dwParam2,
                  DWORD_PTR) {
    int& state = Layer().nDialState;
    switch (dwMessage) {
    case LINE_CALLSTATE:
        switch (dwParam1) {
        case LINECALLSTATE_DIALING:
            state = 1;
            break;
        case LINECALLSTATE_OFFERING:
            state = 2;
            break;
        case LINECALLSTATE_PROCEEDING:
            state = 3;
            break;
        case LINECALLSTATE_DIALTONE:
            state = 4;
            break;
        case LINECALLSTATE_CONNECTED:
            state = 10;
            break;
        case LINECALLSTATE_DISCONNECTED:
            state = 12;
            break;
        case LINECALLSTATE_IDLE:
            state = 13;
            break;
        case LINECALLSTATE_BUSY:
            state = 14;
            break;
        default:
            break;
        }
        break;
    case LINE_CLOSE:
        state = 5;
        break;
    case LINE_REPLY:
        // A successful reply only says the call request was taken; its outcome comes as call
        // states. A failed one ends the dialling.
        if (static_cast<LONG>(static_cast<DWORD>(dwParam2)) < 0) state = 11;
        break;
    default:
        break;
    }
}

// Tells whether a line device handles data modem calls. `version` may be written even when the
// result is false; `name` is written only on success. Either pointer may be null.
bool DataModemLine(HLINEAPP app, DWORD device, DWORD* version, CString* name) {
    DWORD negotiated = 0;
    LINEEXTENSIONID ext;
    if (lineNegotiateAPIVersion(app, device, kLowVersion, kHighVersion, &negotiated, &ext) != 0)
        return false;
    if (version) *version = negotiated;
    // First with the usual size, to learn the size the line's capabilities need.
    std::vector<uint8_t> caps(kLineCapsSize, 0);
    fw::le::PutU32(&caps[kLineRecTotal], kLineCapsSize);
    const LONG r = lineGetDevCapsA(app, device, negotiated, 0, caps.data());
    // A record that is too small is no failure here, since the size needed is read from it in both
    // cases.
    if (r != 0 && r != LINEERR_STRUCTTOOSMALL) return false;
    const uint32_t needed = fw::le::GetU32(&caps[kLineRecNeeded]);
    if (needed > caps.size()) {
        // The size comes from the line library, so it is limited before memory is taken for it.
        if (needed > kMaxLineRecord) return false;
        caps.assign(needed, 0);
        fw::le::PutU32(&caps[kLineRecTotal], needed);
        if (lineGetDevCapsA(app, device, negotiated, 0, caps.data()) != 0) return false;
    }
    const uint32_t media = fw::le::GetU32(&caps[kLineCapsMediaModes]);
    const uint32_t nameSize = fw::le::GetU32(&caps[kLineCapsNameSize]);
    const uint32_t nameAt = fw::le::GetU32(&caps[kLineCapsNameOffset]);
    // The offset is tested first, so that the subtraction cannot wrap. Testing the 32-bit sum
    // instead would let offset 0xFFFFFFF0 with size 0x20 pass as 0x10.
    if (!(media & LINEMEDIAMODE_DATAMODEM) || nameAt > caps.size() ||
        nameSize > caps.size() - nameAt)
        return false;
    const char* text = reinterpret_cast<const char*>(caps.data() + nameAt);
    // The name may fill its field without a closing zero, so its length is searched only within
    // the field.
    if (name) *name = CString(text, static_cast<int>(strnlen(text, nameSize)));
    return true;
}

// Looks at the flag alone, so it is already true while GlobalConnect is still dialling and no call
// is registered yet.
bool IsModemConnectionKept() {
    return Layer().nKeep != 0;
}

// Null or an object of another way gives 0 and leaves the layer untouched.
int KeepModemConnection(CHwInfo* pInfo) {
    auto* modem = dynamic_cast<CHwModemInfo*>(pInfo);
    if (!modem) return 0;
    const int result = modem->GlobalConnect();
    if (!result) GlobalUnconnect();
    return result;
}

} // namespace hw

std::span<const fw::StringResource> HwModemInfoStrings() {
    return hw::kStrings;
}

IMPLEMENT_SERIAL(CHwModemInfo, CHwComInfo, 0)

CHwModemInfo::CHwModemInfo() : m_strMarker(hw::kMarker) {}

CHwModemInfo::~CHwModemInfo() = default;

void CHwModemInfo::InitFromRegs(const char* section) {
    CHwComInfo::InitFromRegs(section);
    // The text has two uses: the AT way sends it to the modem after the reset, while the telephony
    // way compares it with the line names to find its device.
    m_strInitText = PhGetProfileString(section, "Init AT string", "");
    m_strTelNumber = PhGetProfileString(section, "Modem tel number", "");
    // There is no telephony here: the AT way unless the telephony way is asked for.
    m_bOldModem = static_cast<int>(PhGetProfileInt(section, "Old modem", 1));
    m_bTransferPackets = static_cast<int>(PhGetProfileInt(section, "Transfer packets", 0));
}

void CHwModemInfo::SaveToRegs(const char* section) {
    CHwComInfo::SaveToRegs(section);
    PhWriteProfileString(section, "Init AT string", m_strInitText);
    PhWriteProfileString(section, "Modem tel number", m_strTelNumber);
    // "Old modem" is read by InitFromRegs but not written by this method.
    PhWriteProfileInt(section, "Transfer packets", m_bTransferPackets);
}

void CHwModemInfo::Create(const CHwInfo* pOther) {
    CHwComInfo::Create(pOther);
    const auto* other = dynamic_cast<const CHwModemInfo*>(pOther);
    if (!other) return;
    m_bOldModem = other->m_bOldModem;
    m_strInitText = other->m_strInitText;
    m_strTelNumber = other->m_strTelNumber;
    m_strMarker = other->m_strMarker;
    m_nDevice = other->m_nDevice;
    // The line handles are copied as plain values, so both objects then name the same call.
    // Closing them through one object ends the call for the other as well.
    m_hLineApp = other->m_hLineApp;
    m_hLine = other->m_hLine;
    m_hCall = other->m_hCall;
    m_bTransferPackets = other->m_bTransferPackets;
}

void CHwModemInfo::OpArchive(CArchive& ar) {
    CHwComInfo::OpArchive(ar);
    if (ar.IsStoring()) {
        ar << m_strInitText << m_strTelNumber << CString(hw::kMarker);
        ar << static_cast<DWORD>(m_bTransferPackets);
        return;
    }
    ar >> m_strInitText >> m_strTelNumber >> m_strMarker;
    DWORD packets = 0;
    // The packet setting follows only behind the "#" marker, which storing always writes. Any
    // other text there means a record without the setting, and packet transfer is then off.
    if (m_strMarker == hw::kMarker) ar >> packets;
    m_bTransferPackets = static_cast<int>(packets);
}

// The old record has no packet setting, so m_bTransferPackets keeps the value it had.
void CHwModemInfo::OnUpgrade(const HWUPGINFO& info) {
    m_nPort = info.nModemPort;
    m_nBaudRate = info.nModemBaud;
    m_nRepeat = info.nModemRepeat;
    m_strTelNumber = info.strTelNumber;
    m_strInitText = info.strInitText;
    m_strMarker = info.strThird;
}

void CHwModemInfo::GetCommIdent(CString& text) {
    text = "Modem";
}

void CHwModemInfo::GetCommName(CString& text) {
    text.Format("Modem->%s", static_cast<const char*>(m_strTelNumber));
}

int CHwModemInfo::Open() {
    return m_bOldModem ? OpenOld() : OpenNew();
}

void CHwModemInfo::Close() {
    if (m_bOldModem)
        CloseOld();
    else
        CloseNew();
}

int CHwModemInfo::GlobalConnect() {
    hw::LayerState& layer = hw::Layer();
    // The flag goes up before Open, because Open joins a call already registered only while the
    // flag is set and fails otherwise. It falls again when the open fails.
    layer.nKeep = 1;
    if (!Open()) {
        layer.nKeep = 0;
        return 0;
    }
    // The telephony open registers the call itself; the AT way's call is registered here, so
    // that later commands open onto it and only GlobalUnconnect hangs up.
    if (!layer.pKeptConnection) {
        auto* kept = new CHwModemInfo;
        kept->Create(this);
        layer.pKeptConnection = kept;
    }
    return 1;
}

int CHwModemInfo::OpenOntoKept(CHwInfo* kept) {
    auto* modem = dynamic_cast<CHwModemInfo*>(kept);
    // The port is shared, not opened again: this object takes a further hold on the kept object's
    // port, and no dialling takes place. An object of another class brings no port along.
    if (modem && modem != this) HoldPort(modem->m_held);
    m_bAwaitQuiet = false;
    m_bOpened = 1;
    return 1;
}

void CHwModemInfo::ClosePortNow() {
    // Closes the port itself, for every object that shares it. ReleasePort alone would only give
    // up this object's hold.
    if (m_held && m_held->port) m_held->port->Close();
    ReleasePort(false);
    m_bOpened = 0;
}

// False means the user cancelled, so the form that cannot be cancelled always gives true; it still
// serves the status window while it waits. A wait of 0 ms returns true without looking for a
// cancel.
bool CHwModemInfo::Wait(unsigned ms, bool cancellable) {
    const uint64_t start = hw::TimeoutClockMs();
    while (hw::TimeoutClockMs() - start < ms) {
        if (cancellable) {
            if (IsUserCancel()) return false;
        } else if (m_pStatusMsg) {
            m_pStatusMsg->UserTrack();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void CHwModemInfo::ShowStatus(const char* text) {
    if (m_pStatusMsg) m_pStatusMsg->Snif(text);
}

// ---- AT commands ----

int CHwModemInfo::SendString(CString& text) {
    // `text` is the command on the way in and the modem's reply line on the way out. It changes
    // only on success. The caller supplies the closing CR, because "+++" has to go without one.
    fw::SerialPort* port = GetPort();
    if (!port || !port->IsOpen()) return Fail(hw::kStrCantSend, hw::kStatusSendFailed);
    // Drops what an earlier command left behind, so that the parser sees only bytes that came
    // after this point.
    port->Purge();
    if (IsUserCancel()) return 0;
    const size_t length = static_cast<size_t>(text.GetLength());
    size_t written = 0;
    if (!port->Write(reinterpret_cast<const uint8_t*>(text.c_str()), length, &written) ||
        written < length) {
        return Fail(hw::kStrCantSend, hw::kStatusSendFailed);
    }
    const hw::ModemReplyWaits waits = hw::ReplyWaits();
    // Dialling has its own limit, since the modem answers ATD only once the call has been
    // connected or has failed.
    const uint64_t wait = text.Left(3) == "ATD" ? waits.dialMs : waits.otherMs;
    const uint64_t start = hw::TimeoutClockMs();
    const std::string sent = text.str();
    uint8_t reply[hw::kAtReplyBufferSize];
    size_t got = 0;
    for (;;) {
        if (IsUserCancel()) return 0;
        // One byte at a time, so that nothing behind the line end is taken: after a connect reply
        // the bytes that follow belong to the recorder's traffic.
        const long n = port->Read(reply + got, 1);
        if (n < 0) break;
        if (n > 0) {
            ++got;
            const hw::AtReply parsed = hw::ParseAtReply({reply, got}, sent);
            if (parsed.complete) {
                text = CString(parsed.line);
                return 1;
            }
            if (got == sizeof reply) break; // a full buffer without a reply line
            continue;
        }
        // The time limit is tested only when a read brought nothing. While bytes keep coming, the
        // loop is bounded by the size of the reply buffer instead.
        if (hw::TimeoutClockMs() - start >= wait) break;
    }
    // A time-out, a read error and a full buffer all end here. The port stays open, because the
    // caller may still have to send a hang-up.
    port->Purge();
    DestroyNotify();
    ShowMessage(hw::kStrWrongProtocol, hw::kFailureStyle);
    return 0;
}

int CHwModemInfo::FailAt(const CString& text) {
    DestroyNotify();
    // The base Close only, because CloseOld would run the whole hang-up sequence with its guard
    // waits.
    CHwComInfo::Close();
    CString message = hw::AtOpenCaption();
    message += "|";
    message += text;
    ShowMessage(message, hw::kFailureStyle);
    return 0;
}

int CHwModemInfo::OpenOld() {
    hw::LayerState& layer = hw::Layer();
    // One call at a time: with the keep flag set this object joins the registered call, without it
    // the open fails with no message.
    if (CHwInfo* kept = layer.pKeptConnection) return layer.nKeep ? OpenOntoKept(kept) : 0;
    // Both texts come from stored settings that users exchange: a control character would end
    // the command line and start a command of its own.
    if (!hw::IsSafeModemText(m_strInitText) || !hw::IsSafeModemText(m_strTelNumber)) {
        ShowMessage(hw::kStrCantSend, hw::kFailureStyle);
        m_nStatus = hw::kStatusSendFailed;
        return 0;
    }
    if (!CHwComInfo::Open()) return 0;
    m_bOpened = 0; // open once the call is up
    auto* window = new CHwModemMsg(hw::IDD_HW_MODEM_INIT);
    window->Create();
    AdoptStatusWindow(window);

    CString text = "ATZ\r";
    if (!SendString(text)) {
        CHwComInfo::Close();
        return 0;
    }
    // The answer to the reset is looked for in words. The steps after it read numbers.
    if (text.Find("OK") < 0) return FailAt(text);

    struct Step {
        int status;
        CString command;
    };
    const Step steps[] = {{hw::kAtSettingUp, m_strInitText + "\r"},
                          {hw::kAtTakingLine, CString("ATH1\r")}};
    for (const Step& step : steps) {
        ShowStatus(hw::AtStatusText(step.status));
        text = step.command;
        if (!SendString(text)) {
            CHwComInfo::Close();
            return 0;
        }
        // Only the first character counts, and "0" passes. The initialisation text has to switch
        // the modem to numeric replies: a worded "OK" would give 'O' - '0' = 31 and end the open
        // with an error.
        const int code = static_cast<unsigned char>(text[0]) - '0';
        if (code >= 1) return FailAt(hw::AtResultText(code));
    }

    ShowStatus(hw::AtStatusText(hw::kAtDialling));
    text = "ATD" + hw::DialAddress(m_strTelNumber) + "\r";
    if (!SendString(text)) {
        // After a time-out or a cancel the modem may still be dialling, so it is told to hang up
        // before the port closes. The result no longer matters.
        CString hangUp = "ATH0\r";
        SendString(hangUp);
        CHwComInfo::Close();
        return 0;
    }
    // The whole number is read here, since connect codes can have two digits: "12" means 9600 Bd,
    // while its first digit alone would be taken for 300.
    const int code = hw::AtLeadingNumber(text);
    const int rate = hw::AtConnectRate(code);
    if (!rate) {
        CString hangUp = "ATH0\r";
        if (!SendString(hangUp)) {
            CHwComInfo::Close();
            return 0;
        }
        return FailAt(hw::AtResultText(code));
    }
    CString connected;
    connected.Format(hw::AtStatusText(hw::kAtConnected), rate);
    ShowStatus(connected);
    // The port follows the rate the modem reports, so reply 10 sets 2400 whatever rate was
    // configured.
    SetBaudRate(rate);
    Wait(hw::kConnectSettleMs, true); // a cancel only shortens it: the call is up
    DestroyNotify();
    m_bAwaitQuiet = false;
    m_bOpened = 1;
    return 1;
}

// True means the caller has to hang up, and the closing window is already open. False ends the
// caller's close at that point, with the call still up.
bool CHwModemInfo::BeginHangUp() {
    const hw::LayerState& layer = hw::Layer();
    // While a call is kept, closing only lets go of it; without a kept call (a connect that
    // failed) the object hangs up what it has.
    if (layer.nKeep && layer.pKeptConnection) {
        // The registered object keeps its hold on the port, since later objects open onto it; any
        // other object gives its own hold back.
        if (layer.pKeptConnection != this) ReleasePort(false);
        return false;
    }
    auto* window = new CHwModemMsg(hw::IDD_HW_MODEM_CLOSE);
    window->Create();
    AdoptStatusWindow(window);
    return true;
}

void CHwModemInfo::CloseOld() {
    // A kept call's own object holds it also between the commands that marked it closed.
    if (!m_bOpened && !GetPort()) {
        DestroyNotify();
        return;
    }
    DestroyNotify();
    // Comes before m_bOpened falls, because a request on a way that is not open is answered
    // without using the line.
    if (m_bOpened) CaptureDevice(0);
    m_bOpened = 0;
    if (!BeginHangUp()) return;
    Wait(hw::kHangUpGuardMs, false);
    CString text = "+++";
    const int c1 = SendString(text) ? hw::AtLeadingNumber(text) : 0;
    ShowStatus(hw::AtStatusText(hw::kAtHangingUp));
    Wait(hw::kHangUpGuardMs, false);
    text = "ATH0\r";
    const int c2 = SendString(text) ? hw::AtLeadingNumber(text) : 0;
    // The first code other than 0 decides the message: 0 from "+++" and 3 from ATH0 report code 3.
    // A command that failed in SendString counts as 0, so it adds no second message here.
    const int code = c1 != 0 ? c1 : c2;
    ClosePortNow();
    DestroyNotify();
    if (code > 0) {
        CString message = hw::AtCloseCaption();
        message += "|";
        message += hw::AtResultText(code);
        ShowMessage(message, hw::kFailureStyle);
    }
}

// ---- Telephony ----

int CHwModemInfo::OpenNew() {
    hw::LayerState& layer = hw::Layer();
    if (CHwInfo* kept = layer.pKeptConnection) return layer.nKeep ? OpenOntoKept(kept) : 0;
    if (!hw::IsSafeModemText(m_strTelNumber)) {
        ShowMessage(hw::kStrCantSend, hw::kFailureStyle);
        m_nStatus = hw::kStatusSendFailed;
        return 0;
    }
    // Cleared before the line library starts, so that the end of an earlier call is not taken for
    // the outcome of this one.
    layer.nDialState = 0;
    DWORD devices = 0;
    const LONG init =
        lineInitialize(&m_hLineApp, nullptr, hw::LineCallback, hw::kLineAppName, &devices);
    if (init != 0) {
        m_hLineApp = 0;
        // Where no telephony exists the way cannot work at all: say which setting picks the AT way.
        if (init == LINEERR_OPERATIONUNAVAIL) ShowMessage(hw::kStrNoTelephony, hw::kFailureStyle);
        return 0;
    }
    auto* window = new CHwModemMsg(hw::IDD_HW_MODEM_INIT);
    window->Create();
    AdoptStatusWindow(window);
    // From here on each failure leaves through CloseNew. It tests every handle before releasing
    // it, so it can be called however far the open has come.
    auto cancelled = [this] {
        if (!IsUserCancel()) return false;
        CloseNew();
        return true;
    };

    DWORD version = 0;
    bool found = false;
    // The first data modem line with the wanted name wins, upper and lower case being equal. The
    // loop stops there, so `version` holds the value negotiated for that very line.
    for (DWORD device = 0; device < devices && !found; ++device) {
        if (cancelled()) return 0;
        CString lineName;
        if (hw::DataModemLine(m_hLineApp, device, &version, &lineName) &&
            lineName.CompareNoCase(m_strInitText) == 0) {
            m_nDevice = device;
            found = true;
        }
    }
    if (!found) {
        CloseNew();
        return 0;
    }

    LINECALLPARAMS params;
    params.dwBearerMode = LINEBEARERMODE_VOICE;
    params.dwMinRate = static_cast<DWORD>(m_nBaudRate);
    params.dwMaxRate = static_cast<DWORD>(m_nBaudRate);
    params.dwMediaMode = LINEMEDIAMODE_DATAMODEM;

    // The modem's serial state in its configuration: the rate, 8N1, binary.
    std::vector<uint8_t> config(hw::kLineConfigQuerySize, 0);
    fw::le::PutU32(&config[hw::kLineRecTotal], hw::kLineConfigQuerySize);
    const LONG sized = lineGetDevConfigA(m_nDevice, config.data(), hw::kDataModemClass);
    if (cancelled()) return 0;
    const uint32_t configSize = fw::le::GetU32(&config[hw::kLineRecNeeded]);
    // Setting the configuration is optional: when a query fails or the size is out of range,
    // dialling goes on with the line's own settings. The limits also bound the memory taken for
    // the record.
    if (sized == 0 && configSize >= hw::kLineConfigFixedSize && configSize <= hw::kMaxLineRecord) {
        config.assign(configSize, 0);
        fw::le::PutU32(&config[hw::kLineRecTotal], configSize);
        if (lineGetDevConfigA(m_nDevice, config.data(), hw::kDataModemClass) == 0) {
            uint8_t* state = &config[hw::kLineConfigSerialState];
            fw::le::PutU32(state, static_cast<uint32_t>(m_nBaudRate));
            state[4] = 8;     // data bits
            state[5] = 0;     // no parity
            state[6] = 0;     // one stop bit
            // Only this bit is set and the others keep the value the line reported, whereas the
            // bytes before it are overwritten.
            state[7] |= 0x01; // binary
            const uint32_t size =
                std::min<uint32_t>(fw::le::GetU32(&config[hw::kLineRecTotal]), configSize);
            lineSetDevConfigA(m_nDevice, config.data(), size, hw::kDataModemClass);
        }
    }

    if (lineOpenA(m_hLineApp, m_nDevice, &m_hLine, version, 0, 0, LINECALLPRIVILEGE_NONE,
                  LINEMEDIAMODE_DATAMODEM, &params) != 0) {
        m_hLine = 0;
        CloseNew();
        return 0;
    }
    if (cancelled()) return 0;
    // A positive result is only the number of a request still running, so just negative values are
    // errors. The outcome arrives later through LineCallback.
    if (lineMakeCallA(m_hLine, &m_hCall, hw::DialAddress(m_strTelNumber), 0, &params) < 0) {
        m_hCall = 0;
        CloseNew();
        return 0;
    }

    int shown = 0;
    // There is no time limit here; the loop ends with a dial state of kDialConnected or above, or
    // with a cancel. The cancel check also lets the status window pump events, which the line
    // callback needs in order to be delivered.
    while (layer.nDialState < hw::kDialConnected) {
        if (cancelled()) return 0;
        const int state = layer.nDialState;
        // `shown` keeps the same text from being set again on every turn, about every 2 ms.
        if (state != shown && state >= 1 && state <= 5) {
            ShowStatus(hw::DialText(layer.dialStates, hw::kStrDialStates, size_t(state - 1)));
            shown = state;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (layer.nDialState != hw::kDialConnected) {
        const int state = layer.nDialState;
        DestroyNotify();
        CString message;
        message.Format(LoadChars(hw::kStrModemState),
                       static_cast<const char*>(
                           hw::DialText(layer.dialErrors, hw::kStrDialErrors, size_t(state - 11))));
        ShowMessage(message, hw::kFailureStyle);
        CloseNew();
        return 0;
    }
    ShowStatus(hw::DialText(layer.dialStates, hw::kStrDialStates, 3));

    std::vector<uint8_t> record(hw::kLinePortRecordSize, 0);
    fw::le::PutU32(&record[hw::kLineRecTotal], hw::kLinePortRecordSize);
    fw::le::PutU32(&record[hw::kLinePortFormat], hw::kLineStringBinary);
    fw::le::PutU32(&record[hw::kLinePortStringSize], 4);
    fw::le::PutU32(&record[hw::kLinePortStringOffset], hw::kLinePortFixedSize);
    // The place for the handle starts as kLineNoPort, so a call that succeeds but leaves it
    // untouched is still recognised as giving no port.
    fw::le::PutU32(&record[hw::kLinePortFixedSize], hw::kLineNoPort);
    uint32_t handle = hw::kLineNoPort;
    if (lineGetIDA(m_hLine, 0, m_hCall, LINECALLSELECT_LINE, record.data(), hw::kDataModemClass) ==
        0) {
        const uint32_t at = fw::le::GetU32(&record[hw::kLinePortStringOffset]);
        // The offset comes back from the line library, so it is used only when four bytes from
        // there lie inside the record.
        if (at <= record.size() - 4) handle = fw::le::GetU32(&record[at]);
    }
    auto port = std::make_shared<fw::SerialPort>();
    if (handle == hw::kLineNoPort || !port->Adopt(static_cast<int>(handle))) {
        CloseNew();
        return 0;
    }
    port->SetTimeouts(hw::LineTimeouts(m_nBaudRate));
    auto held = std::make_shared<hw::HeldPort>();
    held->port = std::move(port);
    HoldPort(std::move(held));
    m_bAwaitQuiet = false;
    m_bOpened = 1;
    // One call at a time: while it is up, the layer knows it.
    auto* kept = new CHwModemInfo;
    kept->Create(this);
    // nKeep is left alone. While it is 0, other objects fail to open until this one closes and
    // removes the entry; when GlobalConnect has set it to 1, they join the call and it outlives
    // this object's close.
    layer.pKeptConnection = kept;
    DestroyNotify();
    return 1;
}

void CHwModemInfo::CloseNew() {
    if (m_bOpened && GetPort()) CaptureDevice(0);
    m_bOpened = 0;
    DestroyNotify();
    if (!BeginHangUp()) return;
    hw::LayerState& layer = hw::Layer();
    // The port goes first, while the call it came from still exists. Then the call, the line and
    // the library follow, from the innermost to the outermost, and each handle is zeroed so that a
    // second close skips it.
    ClosePortNow();
    if (m_hCall) {
        lineDrop(m_hCall, nullptr, 0);
        lineDeallocateCall(m_hCall);
        m_hCall = 0;
    }
    if (m_hLine) {
        lineClose(m_hLine);
        m_hLine = 0;
    }
    if (m_hLineApp) {
        lineShutdown(m_hLineApp);
        m_hLineApp = 0;
    }
    DestroyNotify();
    // The call is gone: so is the layer's copy of it (the layer deletes its own copy, which is
    // never this object: GlobalUnconnect takes it out before closing it).
    if (layer.pKeptConnection != this) {
        CHwInfo* kept = layer.pKeptConnection;
        // Taken out of the layer before the delete, so that the state never points to a dead
        // object. The copy's line handles have just been closed, and its destructor does not use
        // them.
        layer.pKeptConnection = nullptr;
        delete kept;
    }
}

// ---- Requests ----

int CHwModemInfo::FailLine(unsigned stringId, int status) {
    // After a failure on the line, packets fetched earlier must not answer later reads.
    m_blocks.Drop();
    return Fail(stringId, status);
}

// Sends one frame: 0 means sent, 1 line lost, 2 port failure and 9 cancelled. ReadOneRac uses the
// same numbers. Neither shows a message, so the caller decides whether to repeat or to report.
int CHwModemInfo::WriteOneRac(const uint8_t* frame) {
    fw::SerialPort* port = GetPort();
    if (!port || !port->Purge()) return 2;
    if (IsUserCancel()) return 9;
    if (hw::Layer().nDialState > hw::kDialLineLost) return 1;
    // The length byte does not count one byte of the frame, so a length byte of 7 sends 8 bytes.
    const size_t length = size_t{frame[hw::kReqLength]} + 1;
    size_t written = 0;
    if (!port->Write(frame, length, &written)) {
        port->Purge();
        return 2;
    }
    return 0;
}

// Collects one answer of `expected` bytes in a few reads, keeping what has come and moving past
// bytes that do not belong to it. It tests only the length byte; the sum is left to the caller.
int CHwModemInfo::ReadOneRac(uint8_t* buffer, size_t expected, size_t* count) {
    fw::SerialPort* port = GetPort();
    *count = 0;
    if (hw::Layer().nDialState > hw::kDialLineLost) return 1;
    if (!port || expected < 3) return 2;
    // Only the low eight bits are compared: an answer of 280 bytes is recognised by 279 - 256 =
    // 23.
    const auto lengthByte = static_cast<uint8_t>(expected - 1);
    size_t held = 0;
    long last = 0;
    for (int attempt = 0; attempt < hw::kReadAttempts; ++attempt) {
        if (IsUserCancel()) return 9;
        if (hw::Layer().nDialState > hw::kDialLineLost) return 1;
        last = port->Read(buffer + held, expected - held);
        if (last < 0) return 2;
        held += static_cast<size_t>(last);
        if (held == expected && buffer[hw::kAnsLength] == lengthByte) {
            *count = held;
            return 0;
        }
        if (held < expected && !Wait(hw::kPartialPauseMs, true)) return 9;
        // Bytes in front of the frame (a late answer, line noise): drop them up to a length
        // byte that fits.
        while (held > 2 && buffer[hw::kAnsLength] != lengthByte) {
            // Example: for 8 bytes expected and one stray byte in front, the first read fills the
            // buffer with the frame's last byte missing. Dropping the stray byte leaves 7, and the
            // next attempt reads just the one that is missing. The loop stops at two bytes, where
            // the length byte can no longer be judged.
            std::memmove(buffer, buffer + 1, --held);
        }
    }
    *count = held;
    // 0 here means only that the last read still brought bytes. The answer may be short or
    // damaged, so the caller must check the count and the contents. A silent last read gives 2
    // even when earlier bytes are held.
    return last > 0 ? 0 : 2;
}

int CHwModemInfo::NakedRac(int command, void* buffer) {
    fw::SerialPort* port = GetPort();
    if (!port || !port->IsOpen()) return FailLine(hw::kStrCantSend, hw::kStatusSendFailed);
    if (m_bAwaitQuiet) {
        m_bAwaitQuiet = false;
        AwaitQuietLine();
    }
    // Each repeat after silence lengthens the port's read time-out. The keeper undoes that on
    // every return below, so one slow answer does not slow down later requests.
    const hw::ReadConstantKeeper keeper(port);
    // Cleared so that a lost line seen by the frame routines is one reported during this request.
    hw::Layer().nDialState = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    // A null buffer means no data and no answer, and negative lengths count as 0.
    const size_t n = bytes ? static_cast<size_t>(std::max(m_nSendLen, 0)) : 0;
    const size_t m =
        bytes ? static_cast<size_t>(std::clamp(m_nAnswerLen, 0, hw::kMaxLineAnswer)) : 0;
    if (n > hw::kMaxRequestData) return FailLine(hw::kStrCantSend, hw::kStatusSendFailed);
    // The span reaches two bytes past the request data, and BlockTransfer passes those bytes on
    // too. A caller's buffer for a memory read must therefore hold at least n + 2 bytes while
    // packets are on.
    if (m_bTransferPackets && command == hw::kCmdMemoryRead && bytes &&
        hw::IsBlockRequest({bytes, std::max(n + 2, m)}, n, m))
        return BlockTransfer(bytes, n, m);
    // Any other request may change the recorder's memory, so packets fetched before it are not
    // served after it.
    m_blocks.Drop();
    return Exchange(command, buffer, n, m);
}

int CHwModemInfo::Exchange(int command, void* buffer, size_t n, size_t m) {
    fw::SerialPort* port = GetPort();
    const auto* data = static_cast<const uint8_t*>(buffer);
    // This counts tries, not extra repeats: 3 sends the request at most three times, and 0 or less
    // still sends it once.
    int repeatsLeft = std::clamp(m_nRepeat, 1, hw::kMaxRepeatCount);
    unsigned extra = 0;
    for (;;) {
        // Built again on every turn, because the answer is read into the same m_frame. The
        // caller's buffer is written only on success, so the request data in it is still whole for
        // a repeat.
        hw::BuildRequest(m_frame, static_cast<uint8_t>(m_nNode), static_cast<uint8_t>(command),
                         std::span<const uint8_t>(data, data ? n : 0));
        switch (WriteOneRac(m_frame)) {
        case 1:
            return FailLine(hw::kStrConnectionLost, hw::kStatusConnectionLost);
        case 2:
            return FailLine(hw::kStrCantSend, hw::kStatusSendFailed);
        case 9:
            return 0;
        default:
            break;
        }
        size_t got = 0;
        const int read = ReadOneRac(m_frame, m + hw::kAnswerOverhead, &got);
        if (read == 1) return FailLine(hw::kStrConnectionLost, hw::kStatusConnectionLost);
        if (read == 9) return 0;
        if (read == 0 && got == m + hw::kAnswerOverhead &&
            hw::CheckAnswer({m_frame, got}, m) == hw::AnswerCheck::Ok) {
            if (buffer && m) std::memcpy(buffer, m_frame + hw::kAnsData, m);
            return 1;
        }
        // A late answer to this try may still come: the next request waits for a quiet line.
        m_bAwaitQuiet = true;
        if (read == 0) {
            // Refused, a wrong sum or too short: the modem way sends it again.
            if (--repeatsLeft == 0) return FailLine(hw::kStrWrongProtocol, hw::kStatusWrongSum);
            if (!Wait(hw::kResendPauseMs, true)) return 0;
            // Waits one more read time-out constant, so that the rest of a damaged answer can
            // arrive before the next WriteOneRac purges the port.
            if (!Wait(port->GetTimeouts().readTotalConstant, true)) return 0;
            continue;
        }
        if (--repeatsLeft == 0) return FailLine(hw::kStrNoResponse, hw::kStatusNoAnswer);
        // After silence there is no pause; the next try gives the recorder longer to answer
        // instead.
        hw::GrowReadConstant(port, extra);
    }
}

// One try with the frame the caller has already built in m_frame; the answer replaces it there.
// There is no repeat and no message of its own, so 0 covers every kind of failure.
int CHwModemInfo::ProcessOneRac() {
    const size_t m = static_cast<size_t>(std::clamp(m_nAnswerLen, 0, hw::kMaxLineAnswer));
    if (WriteOneRac(m_frame) != 0) return 0;
    size_t got = 0;
    return ReadOneRac(m_frame, m + hw::kAnswerOverhead, &got) == 0 &&
                   got == m + hw::kAnswerOverhead &&
                   hw::CheckAnswer({m_frame, got}, m) == hw::AnswerCheck::Ok
               ? 1
               : 0;
}

// Asks for the packets from `first` on, which lets a repeat leave out those already received. It
// overwrites m_frame and returns WriteOneRac's codes.
int CHwModemInfo::SendBlockRequest(size_t first) {
    const std::vector<uint8_t> request = m_blocks.Request(first);
    hw::BuildRequest(m_frame, static_cast<uint8_t>(m_nNode), hw::kCmdBlockTransfer, request);
    return WriteOneRac(m_frame);
}

// One request of command 59 brings the packets of a block; the following memory reads of the
// block's addresses are served from them. Missing packets are asked for again from the first
// one missing; only the packets before the first bad one are ever handed out.
int CHwModemInfo::BlockTransfer(uint8_t* buffer, size_t n, size_t m) {
    const uint32_t address = hw::BlockAddress({buffer, n});
    // A read that the block in hand covers is answered without using the line.
    if (m_blocks.Serve(address, m, buffer)) return 1;
    m_blocks.Begin({buffer, n + 2}, n, m);
    fw::SerialPort* port = GetPort();
    // One count covers both kinds of repeat below, those after silence and those after a block
    // with no good packet.
    int repeatsLeft = std::clamp(m_nRepeat, 1, hw::kMaxRepeatCount);
    unsigned extra = 0;
    const size_t packets = m_blocks.Packets();
    const size_t k = m + hw::kAnswerOverhead;
    uint8_t packet[hw::kFrameSize];

    // Gives 1 when the request went out. On 0 the failure has been reported, or the user has
    // cancelled, and the block is dropped, so the callers just return.
    auto send = [&](size_t first) {
        switch (SendBlockRequest(first)) {
        case 1:
            return FailLine(hw::kStrConnectionLost, hw::kStatusConnectionLost);
        case 2:
            return FailLine(hw::kStrCantSend, hw::kStatusSendFailed);
        case 9:
            m_blocks.Drop();
            return 0;
        default:
            return 1;
        }
    };

    FunimSay(LoadChars(hw::kStrGsmSending), 0, TRUE);
    if (!send(0)) return 0;
    for (;;) {
        while (m_blocks.Received() < packets) {
            const size_t index = m_blocks.Received();
            size_t got = 0;
            const int read = ReadOneRac(packet, k, &got);
            if (read == 1) return FailLine(hw::kStrConnectionLost, hw::kStatusConnectionLost);
            if (read == 9) {
                m_blocks.Drop();
                return 0;
            }
            if (read == 0) {
                CString text;
                text.Format(LoadChars(hw::kStrGsmReceiving), static_cast<int>(index));
                FunimSay(text, 0, TRUE);
                // A short packet is added too, with its true size in `got`; which packets are good
                // is settled by KeepGood once all have come.
                m_blocks.Add({packet, got});
                continue;
            }
            m_bAwaitQuiet = true;
            if (--repeatsLeft == 0) return FailLine(hw::kStrNoResponse, hw::kStatusNoAnswer);
            hw::GrowReadConstant(port, extra);
            FunimSay(LoadChars(hw::kStrGsmRepeating), 0, TRUE);
            // Asks again from the first packet still missing: with packets 0 to 2 received, the
            // repeat starts at 3.
            if (!send(index)) return 0;
        }
        // One good packet is enough, because the read being answered is the first of the block.
        // Reads past the good packets find nothing in the block and start a new one.
        if (m_blocks.KeepGood() > 0) break;
        // Not even the first packet is good: the block once more, as a repeat.
        m_bAwaitQuiet = true;
        if (--repeatsLeft == 0) return FailLine(hw::kStrWrongProtocol, hw::kStatusWrongSum);
        m_blocks.ClearReceived();
        FunimSay(LoadChars(hw::kStrGsmRepeating), 0, TRUE);
        // Starts from packet 0 again, since ClearReceived has emptied the block.
        if (!send(0)) return 0;
    }
    return m_blocks.Serve(address, m, buffer) ? 1 : 0;
}
