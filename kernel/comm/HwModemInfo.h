#pragma once
// CHwModemInfo: one recorder behind a modem. The call is made either with AT commands on a
// serial port (the AT way, "Old modem" non-zero, the default here) or through a telephony line
// (LineBinding.h). Once connected, requests go in the recorder frames with repeats and a
// resynchronising reader; with "Transfer packets" memory reads are fetched in blocks of up to 50
// packets by one request (HwBlockStore.h). A call can be kept up between commands (Connect):
// the layer then holds the kept connection, onto which every modem object opens.
//
// Stored block (little-endian, inside the 1024 bytes of CHwInfo):
//   0 i32 port number, 4 i32 baud rate, 8 i32 node number, 12 i32 repeat count, 16 i32 shared
//   word (as the serial way), then the initialisation text, the telephone number and the marker
//   "#" as archive strings, then (only behind the marker "#") u32 block-transfer flag; zeros.
// Registry "Communication\Modem": the four serial values, "Init AT string", "Modem tel number",
// "Old modem" (read only; none stored reads as 1), "Transfer packets".

#include "kernel/comm/HwBlockStore.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/LineBinding.h"

#include <span>

namespace fw {
struct StringResource;
}

namespace hw {

inline constexpr unsigned kStrModemState = 22235; // "Communication|%s"
inline constexpr unsigned kStrGsmSending = 22260;
inline constexpr unsigned kStrGsmRepeating = 22261;
inline constexpr unsigned kStrGsmReceiving = 22262; // "%d": the packet index
inline constexpr unsigned kStrConnectionLost = 22271;
inline constexpr unsigned kStrNoTelephony = 22272;

// Dialling states of the telephony way (the line callback sets them).
inline constexpr int kDialConnected = 10;
inline constexpr int kDialLineLost = 10; // a state above it: the line is gone

// How long a modem's reply may take: after the dial command and after any other (ms).
struct ModemReplyWaits {
    unsigned dialMs = 60000;
    unsigned otherMs = 5000;
};
// Replaces the waits (tests shorten them); gives the previous ones.
ModemReplyWaits SetModemReplyWaits(ModemReplyWaits waits);

inline constexpr const char* kLineAppName = "JVQ Modem";

// A line device that carries data modems: its negotiated interface version and its line name.
// False for a device that does not, or whose capabilities cannot be read.
bool DataModemLine(HLINEAPP app, DWORD device, DWORD* version, CString* name);

// The telephony callback: maps line messages to dialling states.
void LineCallback(DWORD hDevice, DWORD dwMessage, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                  DWORD_PTR dwParam2, DWORD_PTR dwParam3);

// The object command Connect: true while a modem call is kept (shown checked; Connect then drops
// it with GlobalUnconnect); KeepModemConnection connects and keeps the call of an entry's
// communication object when it is a modem object (a failure drops it again). Gives the result
// of the connection, 0 for an object of another way.
bool IsModemConnectionKept();
int KeepModemConnection(CHwInfo* pInfo);

} // namespace hw

// The strings of the modem way, texts in UTF-8.
std::span<const fw::StringResource> HwModemInfoStrings();

class CHwModemInfo : public CHwComInfo {
    DECLARE_SERIAL(CHwModemInfo)
public:
    CHwModemInfo();
    ~CHwModemInfo() override;

    void InitFromRegs(const char* section) override;
    void SaveToRegs(const char* section) override;
    // The serial copy (with the open port), the modem settings and the telephony handles.
    void Create(const CHwInfo* pOther) override;
    void OpArchive(CArchive& ar) override;
    void OnUpgrade(const HWUPGINFO& info) override;
    // The AT way's open or the telephony open.
    int Open() override;
    int NakedRac(int command, void* buffer) override;
    void Close() override;
    void GetCommIdent(CString& text) override;
    void GetCommName(CString& text) override;

    // Sets the keep flag, then opens; once open the call stays up for later commands (the layer
    // keeps a copy sharing it). A failure clears the flag.
    int GlobalConnect();

    // One AT command: `text` is sent, and on success replaced by the modem's reply line.
    int SendString(CString& text);
    // Parts of the request exchange. WriteOneRac sends a frame already built (its length byte + 1
    // bytes): 0 done, 1 line lost, 2 failed, 9 cancelled. ReadOneRac reads up to `expected`
    // bytes into `buffer`, resynchronising on the length byte: 0 bytes came (`count` of them),
    // 1 line lost, 2 nothing, 9 cancelled.
    int WriteOneRac(const uint8_t* frame);
    int ReadOneRac(uint8_t* buffer, size_t expected, size_t* count);
    // A plain exchange of the frame already in the frame buffer (no block transfer, the answer
    // stays in the frame buffer).
    int ProcessOneRac();

    int OpenOld();
    void CloseOld();
    int OpenNew();
    void CloseNew();
    // Where both ways' closes begin: while a call is kept, closing only lets go of it (false);
    // else the hang-up's status window comes up (true).
    bool BeginHangUp();

    CString m_strTelNumber;
    CString m_strInitText; // the AT way's initialisation text; the telephony way's line name
    CString m_strMarker;   // "#" in blocks of this version
    DWORD m_nDevice = 0;
    HLINEAPP m_hLineApp = 0;
    HLINE m_hLine = 0;
    HCALL m_hCall = 0;
    int m_bOldModem = 1;
    int m_bTransferPackets = 0;

    const hw::BlockStore& Blocks() const { return m_blocks; }

protected:
    // The exchange of a request frame (built from the buffer's n bytes) for m answer bytes.
    int Exchange(int command, void* buffer, size_t n, size_t m);
    int BlockTransfer(uint8_t* buffer, size_t n, size_t m);
    // Sends the block's request for the packets from `first` on.
    int SendBlockRequest(size_t first);
    // The exchange's failures: status window closed, port purged, message, status; 0.
    int FailLine(unsigned stringId, int status);
    // Opens onto the kept call: shares its port; 1.
    int OpenOntoKept(CHwInfo* kept);
    // Waits on the time-out clock, letting the status window pump; false when cancelled (only
    // when `cancellable`).
    bool Wait(unsigned ms, bool cancellable);
    // Shows a text in the status window.
    void ShowStatus(const char* text);
    // An AT failure: its text in a message box with the caption; closes window and port.
    int FailAt(const CString& text);
    // Closes the port for every holder.
    void ClosePortNow();

    hw::BlockStore m_blocks;
};
