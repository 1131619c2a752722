#pragma once
// CHwInfo: the communication object, the system's connection to one recorder over one way
// (serial port, modem, CAN port, memory-card mailbox, handheld backup). Plug-ins hand a command
// and a buffer to Rac and get the answer in the same buffer; the ways override the virtual
// operations below. The base has no way of its own: every operation gives its neutral result.
//
// Stored form: Serialize writes the way's settings (OpArchive) padded with zeros to exactly
// kStoredBlockSize bytes; under the upgrade level it reads the old HWUPGINFO record instead.

#include "framework/core/Object.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class CArchive;
class CPhDlgModlMsg;
class CPhModlMsg;

namespace fw {
struct StringResource;
}

namespace hw {

inline constexpr size_t kStoredBlockSize = 1024;
inline constexpr size_t kFrameSize = 280;
// The line ways read at most this many answer bytes (plus 4 frame bytes: the frame buffer).
inline constexpr int kMaxLineAnswer = 276;

// Status codes: the last failure of a communication object.
enum Status : int {
    kStatusOk = 0,
    kStatusNotOpen = 1,
    kStatusNoAnswer = 4,
    kStatusWrongSum = 6,
    kStatusSendFailed = 7,
    kStatusConnectionLost = 8,
    kStatusCancelled = 130,
    kStatusRefused = 131,
};
// A failure with a status from here on (cancel, refusal) releases a captured recorder.
inline constexpr int kStatusReleaseFrom = 128;

// String resources of the communication layer (caption|text where a message).
inline constexpr unsigned kStrWritingSettings = 22197;
inline constexpr unsigned kStrCantOpen = 22210;
inline constexpr unsigned kStrCantSend = 22211;
inline constexpr unsigned kStrNoResponse = 22212;
inline constexpr unsigned kStrWrongProtocol = 22213;
inline constexpr unsigned kStrCantExecute = 22214;
inline constexpr unsigned kStrWrongReply = 22215;
inline constexpr unsigned kStrDialStates = 22236;
inline constexpr unsigned kStrDialErrors = 22237;

// Milliseconds on the monotonic clock that time-outs are measured on: a step of the wall clock
// neither ends nor stretches a wait.
uint64_t TimeoutClockMs();
// Replaces that clock (empty: the monotonic clock); gives the previous one.
std::function<uint64_t()> SetTimeoutClock(std::function<uint64_t()> clock);

} // namespace hw

// The identification AskForDeviceEx fills (all zero when it fails). In memory only.
struct TRACTYPE {
    DWORD dwDevType = 0;
    WORD wTypeWord = 0;
    WORD wFirmware = 0;
    DWORD dwFurther = 0;
    WORD wObjNumber = 0;
    WORD wReserved = 0;
};

// The connection record of older archives, as read by CHwInfo::Serialize under the upgrade
// level. Stored form (little-endian; i16 values sign-extended except the baud rates):
//   u16 flags (low byte: way code 1 modem, 3/4 memory card, else serial; bits 8-9 a small
//   number; bit 15 extended), i16 unused, i16 serial port, [ext: i16 serial node], i16 serial
//   baud, i16 serial repeat, string telephone number, [ext: string init text, string third],
//   i16 modem port, i16 modem baud, i16 modem repeat, 3 x i16 unused, i16 card drive (low 4 bits).
struct HWUPGINFO {
    WORD wFlags = 0;
    int nWayCode = 0;
    int nSmall = 0;
    BOOL bExtended = FALSE;
    int nSerialPort = 0;
    int nSerialNode = 1;
    int nSerialBaud = 0;
    int nSerialRepeat = 0;
    CString strTelNumber;
    CString strInitText;
    CString strThird;
    int nModemPort = 0;
    int nModemBaud = 0;
    int nModemRepeat = 0;
    int nCardDrive = 0;

    void Read(CArchive& ar);
};

// The string table above, texts in UTF-8.
std::span<const fw::StringResource> HwInfoStrings();

class CHwInfo : public CObject {
    DECLARE_SERIAL(CHwInfo)
public:
    CHwInfo();
    // Closes the status window, never the way: the owner closes the way first.
    ~CHwInfo() override;

    void Serialize(CArchive& ar) override;

    // --- Operations of the ways (base behaviour in the comments) ---
    virtual void InitFromRegs(const char* section); // nothing
    virtual void SaveToRegs(const char* section);   // nothing
    // Copies send length, answer length and shared word from an object of the same class.
    virtual void Create(const CHwInfo* pOther);
    // The way's own settings inside the stored block; nothing here.
    virtual void OpArchive(CArchive& ar);
    virtual void OnUpgrade(const HWUPGINFO& info);                                   // nothing
    virtual int Open();                                                              // 1
    virtual int NakedRac(int command, void* buffer);                                 // 1
    virtual int NakedCardRac(int command, void* buffer, WORD flags);                 // 1
    virtual int RemoteRac(int command, void* buffer, int send, int recv);            // 1
    virtual int CardRac(int command, void* buffer, int send, int recv, WORD device); // 1
    // Closes the status window.
    virtual void Close();
    virtual int GetConDevsCount();                   // 0
    virtual int FindDevice(int typeId, WORD object); // -1
    virtual int SetToDevice(int index);              // 0
    virtual int AskForDevice(WORD* pObject);         // 0
    virtual int AskForDeviceEx(TRACTYPE* pType);     // 1, fills nothing
    virtual int CaptureDevice(int flag);             // 1
    virtual void EmptyCardRac(WORD device);          // nothing
    virtual void SetRacSchema(int schema);           // nothing
    virtual void SetAddrRevert(int revert);          // nothing
    virtual void GetCommIdent(CString& text);        // ""
    virtual void GetCommName(CString& text);         // ""
    virtual int IsRemoteDevice();                    // 1
    virtual void SetSetMode(int on);                 // nothing
    virtual int IsSetMode();                         // 0

    // One request: `send` bytes of `buffer` go with `command`, `recv` answer bytes come back
    // into it (buffer may be null: no data, no answer). Non-zero for success. A way that is not
    // open answers recv zero bytes with status 1 and result 1: the status carries the failure.
    int Rac(int command, void* buffer, int send, int recv);

    // Status windows (progress sinks made current while they live); a new one replaces the one
    // open.
    virtual void CreateStatusModl(int bWriting);
    virtual void CreateRecdataModl();
    // Closes the window open, if any.
    virtual void DestroyNotify();
    // Lets the status window pump events; 1 (status 130, window closed) when the user cancelled.
    int IsUserCancel();

    // Time-outs on the monotonic clock.
    void SetTimeout(WORD hundredths);
    int IsTimeout() const;

    // Takes the way's registry settings from "Communication\<ident>".
    void Init();

    int GetStatus() const { return m_nStatus; }
    int IsOpened() const { return m_bOpened; }
    int IsCaptured() const { return m_bCaptured; }
    int GetSharedWord() const { return m_nShared; }
    void SetSharedWord(int value) { m_nShared = value; }
    // The old record read under the upgrade level, or null.
    const HWUPGINFO* GetUpgradeInfo() const { return m_pUpgInfo.get(); }
    CPhDlgModlMsg* GetStatusWindow() const { return m_pStatusMsg; }
    // Takes a status window (of a transport's own kind), made current like CreateStatusModl's.
    void AdoptStatusWindow(CPhDlgModlMsg* pWindow);

protected:
    // The identification request through Rac, decoded into *pType (cleared first); 0 when the way
    // is not open or the request fails. The recorder ways' AskForDeviceEx.
    int IdentifyViaRac(TRACTYPE* pType);
    // AskForDevice on top of AskForDeviceEx: the device type (0 on failure) and the object number.
    int DeviceViaIdentification(WORD* pObject);

    // A request on a way that is not open: `recv` zero bytes, status 1, result 1.
    int AnswerNotOpen(void* buffer, int recv);

    // Shows a message of the communication layer.
    void ShowMessage(unsigned stringId, unsigned style);
    void ShowMessage(const char* text, unsigned style);

    int m_bOpened = 0;
    int m_bCaptured = 0;
    uint8_t m_frame[hw::kFrameSize] = {};
    int m_nSendLen = 0;
    int m_nAnswerLen = 0;
    uint64_t m_dwTimeoutStart = 0;
    uint32_t m_dwTimeoutLen = 0;
    CPhDlgModlMsg* m_pStatusMsg = nullptr; // owned
    int m_nStatus = 0;
    int m_nShared = 1;
    std::unique_ptr<HWUPGINFO> m_pUpgInfo;
    CPhModlMsg* m_pPrevMsg = nullptr;
    bool m_bSinkSet = false; // the status window is the current sink
};
