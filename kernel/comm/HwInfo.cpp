/*
 * Supplies the common base of the ways to reach a recorder: neutral defaults, the request entry
 * Rac, the fixed-size stored block, the time-out clock and the status window. Init or Serialize
 * brings in the settings, Open sets up the connection, and Rac then stores the data lengths and
 * hands the request to NakedRac or NakedCardRac, which derived classes replace. The outcome is
 * both the return value and m_nStatus. During an exchange the status window serves as message sink
 * and as the source of the user's cancel.
 */
#include "kernel/comm/HwInfo.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/core/Resources.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/comm/HwFrame.h"
#include "kernel/comm/HwStatusMsg.h"

#include <chrono>
#include <cstring>
#include <vector>

namespace hw {

namespace {
constexpr fw::StringResource kStrings[] = {
    {kStrWritingSettings, "Writing device settings"},
    {kStrCantOpen, "Communication|Can't open"},
    {kStrCantSend, "Communication|Can't send"},
    {kStrNoResponse, "Communication|Device does not respond"},
    {kStrWrongProtocol, "Communication|Wrong protocol"},
    {kStrCantExecute, "Communication|Can't execute"},
    {kStrWrongReply, "Communication|Wrong reply"},
    {kStrDialStates, "Hanging up|Dialing number|Estabilishing connection|Estabilishing "
                     "transfer|Disconnecting|Er1|Er2"},
    {kStrDialErrors, "Modem in use or not found|Connection lost|Modem returned to outcoming "
                     "state|Target station engaged|Er1|Er2"},
};

std::function<uint64_t()>& InjectedClock() {
    static std::function<uint64_t()> clock;
    return clock;
}
} // namespace

// The steady clock does not jump when the system time is changed, so running time-outs keep their
// length.
uint64_t TimeoutClockMs() {
    if (InjectedClock()) return InjectedClock()();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

std::function<uint64_t()> SetTimeoutClock(std::function<uint64_t()> clock) {
    std::function<uint64_t()> previous = std::move(InjectedClock());
    InjectedClock() = std::move(clock);
    return previous;
}

} // namespace hw

std::span<const fw::StringResource> HwInfoStrings() {
    return hw::kStrings;
}

// The old record has no field marks, so values without a use are still read to keep the position
// right.
void HWUPGINFO::Read(CArchive& ar) {
    auto i16 = [&ar] {
        short v;
        ar >> v;
        return static_cast<int>(v);
    };
    // Rates above 32767 (38400, 57600) were stored in the same 16 bits: never negative.
    auto u16 = [&ar] {
        WORD v;
        ar >> v;
        return static_cast<int>(v);
    };
    ar >> wFlags;
    // Example: 0x8102 gives way code 2, nSmall 1 and the extended form.
    nWayCode = wFlags & 0xFF;
    nSmall = (wFlags >> 8) & 0x3;
    bExtended = (wFlags & 0x8000) ? TRUE : FALSE;
    i16();
    nSerialPort = i16();
    // The short form holds no node number, so nothing may be read for it and node 1 is assumed.
    nSerialNode = bExtended ? i16() : 1;
    nSerialBaud = u16();
    nSerialRepeat = i16();
    ar >> strTelNumber;
    if (bExtended) {
        ar >> strInitText;
        ar >> strThird;
    }
    nModemPort = i16();
    nModemBaud = u16();
    nModemRepeat = i16();
    for (int i = 0; i < 3; ++i) i16();
    // Only the low four bits are kept, so the drive number lies in 0 to 15.
    nCardDrive = i16() & 0xF;
}

IMPLEMENT_SERIAL(CHwInfo, CObject, 0)

CHwInfo::CHwInfo() = default;

CHwInfo::~CHwInfo() {
    DestroyNotify();
}

void CHwInfo::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CMemFile block;
        {
            // The inner archive buffers its output; it must be closed before the block's bytes are
            // looked at.
            CArchive sub(&block, CArchive::store);
            OpArchive(sub);
            sub.Close();
        }
        const std::vector<uint8_t>& bytes = block.Data();
        if (bytes.size() > hw::kStoredBlockSize) {
            // A longer block would shift everything stored behind it.
            throw CArchiveException(CArchiveException::generic,
                                    "communication settings do not fit their 1024 bytes");
        }
        std::vector<uint8_t> padded(hw::kStoredBlockSize, 0);
        if (!bytes.empty()) std::memcpy(padded.data(), bytes.data(), bytes.size());
        ar.Write(padded.data(), static_cast<unsigned>(padded.size()));
        return;
    }
    if (IsUpgrade()) {
        // An old record is not a 1024-byte block, so it is read field by field and only kept here;
        // OnUpgrade takes the values over from it.
        auto info = std::make_unique<HWUPGINFO>();
        info->Read(ar);
        m_pUpgInfo = std::move(info);
        return;
    }
    ar.CheckBytesLeft(hw::kStoredBlockSize);
    std::vector<uint8_t> bytes(hw::kStoredBlockSize);
    ar.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
    CMemFile block(std::move(bytes));
    // OpArchive reads from a copy of the block, so a class that uses only 20 bytes still leaves
    // the outer archive at the block's end.
    CArchive sub(&block, CArchive::load);
    OpArchive(sub);
}

void CHwInfo::InitFromRegs(const char*) {}
void CHwInfo::SaveToRegs(const char*) {}

// Copies the lengths and the shared word, but not the status, the open flag or the status window.
void CHwInfo::Create(const CHwInfo* pOther) {
    if (!pOther) return;
    m_nSendLen = pOther->m_nSendLen;
    m_nAnswerLen = pOther->m_nAnswerLen;
    m_nShared = pOther->m_nShared;
}

void CHwInfo::OpArchive(CArchive&) {}
void CHwInfo::OnUpgrade(const HWUPGINFO&) {}
int CHwInfo::Open() {
    return 1;
}
int CHwInfo::NakedRac(int, void*) {
    return 1;
}
int CHwInfo::NakedCardRac(int, void*, WORD) {
    return 1;
}
int CHwInfo::RemoteRac(int, void*, int, int) {
    return 1;
}
int CHwInfo::CardRac(int, void*, int, int, WORD) {
    return 1;
}
void CHwInfo::Close() {
    DestroyNotify();
}
int CHwInfo::GetConDevsCount() {
    return 0;
}
int CHwInfo::FindDevice(int, WORD) {
    return -1;
}
int CHwInfo::SetToDevice(int) {
    return 0;
}
int CHwInfo::AskForDevice(WORD*) {
    return 0;
}
int CHwInfo::AskForDeviceEx(TRACTYPE*) {
    return 1;
}
int CHwInfo::IdentifyViaRac(TRACTYPE* pType) {
    TRACTYPE cleared;
    if (pType) *pType = cleared;
    // Rac gives 1 and zeros on a closed connection; without this test they would be decoded as a
    // recorder with number 0.
    if (!m_bOpened) return 0;
    uint8_t answer[hw::kIdentifyAnswerSize] = {};
    if (!Rac(hw::kCmdIdentify, answer, 0, static_cast<int>(sizeof answer))) return 0;
    const hw::Identification id = hw::DecodeIdentification(answer);
    if (pType) {
        pType->dwDevType = id.deviceType;
        pType->wTypeWord = id.typeWord;
        pType->wFirmware = id.firmwareWord;
        pType->dwFurther = id.furtherWord;
        pType->wObjNumber = id.objectNumber;
    }
    return 1;
}
// Type and object number are both 0 on failure, even if the caller's variable held something else.
int CHwInfo::DeviceViaIdentification(WORD* pObject) {
    TRACTYPE type;
    const int ok = AskForDeviceEx(&type);
    if (pObject) *pObject = ok ? type.wObjNumber : 0;
    return ok ? static_cast<int>(type.dwDevType) : 0;
}
int CHwInfo::CaptureDevice(int) {
    return 1;
}
void CHwInfo::EmptyCardRac(WORD) {}
void CHwInfo::SetRacSchema(int) {}
void CHwInfo::SetAddrRevert(int) {}
void CHwInfo::GetCommIdent(CString& text) {
    text = "";
}
void CHwInfo::GetCommName(CString& text) {
    text = "";
}
int CHwInfo::IsRemoteDevice() {
    return 1;
}
void CHwInfo::SetSetMode(int) {}
int CHwInfo::IsSetMode() {
    return 0;
}

int CHwInfo::AnswerNotOpen(void* buffer, int recv) {
    // The test for a positive length keeps a negative one from turning into a huge size.
    if (buffer && recv > 0) std::memset(buffer, 0, static_cast<size_t>(recv));
    m_nStatus = hw::kStatusNotOpen;
    return 1;
}

int CHwInfo::Rac(int command, void* buffer, int send, int recv) {
    m_nStatus = hw::kStatusOk;
    // The plug-ins' receptions go on through a connection that failed to open and test the
    // status; the zeros must never be taken for data without that test.
    if (!m_bOpened) return AnswerNotOpen(buffer, recv);
    // Without a buffer both lengths become 0, so nothing is sent from or copied to a null pointer.
    m_nSendLen = buffer ? send : 0;
    m_nAnswerLen = buffer ? recv : 0;
    if (!IsRemoteDevice()) return NakedCardRac(command, buffer, 16);
    if (NakedRac(command, buffer)) return 1;
    if (m_bCaptured && m_nStatus >= hw::kStatusReleaseFrom) {
        // Release the recorder (its own failure is shown as any other); the status stays the
        // one of the failure that brought us here.
        const int status = m_nStatus;
        // The release is command 28 with one zero byte. It goes through NakedRac directly, so a
        // failure here cannot start another release.
        uint8_t release = 0;
        m_nSendLen = 1;
        m_nAnswerLen = 0;
        NakedRac(hw::kCmdCapture, &release);
        m_nStatus = status;
        // Cleared whether or not the release got through, so a later failure does not send it
        // again.
        m_bCaptured = 0;
    }
    return 0;
}

void CHwInfo::CreateStatusModl(int bWriting) {
    // Ownership passes to AdoptStatusWindow; DestroyNotify deletes the window.
    auto* window = new CHwStatusMsg;
    window->Create();
    if (bWriting) window->SetText(LoadChars(hw::kStrWritingSettings), 0);
    AdoptStatusWindow(window);
}

void CHwInfo::CreateRecdataModl() {
    auto* window = new CHwRecdataMsg;
    window->Create();
    AdoptStatusWindow(window);
}

void CHwInfo::AdoptStatusWindow(CPhDlgModlMsg* pWindow) {
    // The old window goes first and gives back the sink it replaced. Otherwise m_pPrevMsg would
    // point to a window that is then deleted.
    DestroyNotify();
    m_pStatusMsg = pWindow;
    m_pPrevMsg = PhSetModlMsg(pWindow);
    m_bSinkSet = true;
}

void CHwInfo::DestroyNotify() {
    // Also a null previous sink comes back: the window is about to go.
    if (m_bSinkSet) {
        PhSetModlMsg(m_pPrevMsg);
        m_pPrevMsg = nullptr;
        m_bSinkSet = false;
    }
    if (m_pStatusMsg) {
        CPhDlgModlMsg* window = m_pStatusMsg;
        // The member is cleared before Destroy runs, so a call that comes back in meanwhile finds
        // no window to delete twice.
        m_pStatusMsg = nullptr;
        window->Destroy();
        delete window;
    }
}

// A cancel is reported once: it removes the window, and without a window the next call gives 0.
// Callers must stop at the first 1.
int CHwInfo::IsUserCancel() {
    if (!m_pStatusMsg) return 0;
    if (!m_pStatusMsg->UserTrack()) return 0;
    DestroyNotify();
    m_nStatus = hw::kStatusCancelled;
    return 1;
}

void CHwInfo::SetTimeout(WORD hundredths) {
    // 20 hundredths become 200 ms; the widening keeps the largest WORD, 655350 ms, from
    // overflowing.
    m_dwTimeoutLen = uint32_t{hundredths} * 10;
    m_dwTimeoutStart = hw::TimeoutClockMs();
}

int CHwInfo::IsTimeout() const {
    // Compares the elapsed time with the length, so a length of 0 is over at once.
    return hw::TimeoutClockMs() - m_dwTimeoutStart >= m_dwTimeoutLen ? 1 : 0;
}

void CHwInfo::Init() {
    CString ident;
    // The derived class names its own section: "Com" leads to "Communication\Com".
    GetCommIdent(ident);
    CString section = "Communication\\";
    section += ident;
    InitFromRegs(section);
}

void CHwInfo::ShowMessage(unsigned stringId, unsigned style) {
    PropsMsg(stringId, style);
}

void CHwInfo::ShowMessage(const char* text, unsigned style) {
    PropsMsg(text, style);
}
