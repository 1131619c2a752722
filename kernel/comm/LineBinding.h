#pragma once
// The telephony line functions, bound at run time. The kernel links no telephony library: each
// function below binds the library and then itself on first use through the line loader, and
// gives LINEERR_OPERATIONUNAVAIL without calling anything when either is missing. The library
// is asked for once; a missing library or function stays missing for the rest of the run.
//
// The production loader loads nothing (there is no telephony library here), so every call fails
// with LINEERR_OPERATIONUNAVAIL. Tests install a loader that hands out functions of their own.
//
// Handles are 32-bit. The records the functions fill are byte records in the layouts below
// (little-endian, offsets in bytes); the caller sets a record's total size at offset 0.
//
// Capabilities of a line device (first asked with kLineCapsSize bytes):
//   0 u32 total size   4 u32 needed size   8 u32 used size
//   12 u32 line name size (with its zero)  16 u32 line name offset  20 u32 media modes
// Device configuration of a device class (its size first asked with kLineConfigQuerySize bytes):
//   0 u32 total size   4 u32 needed size   8 u32 used size
//   12 port configuration head: u32 size, u16 version, u16 reserved
//   20 serial state: u32 baud rate, u8 data bits, u8 parity (0 none), u8 stop bits (0 one),
//      u8 flags (bit 0 binary)
// Port of a connected line (kLinePortRecordSize bytes):
//   0 u32 total size   4 u32 needed size   8 u32 used size
//   12 u32 string format (kLineStringBinary)  16 u32 string size  20 u32 string offset
//   at the string offset: u32 port handle (a descriptor the caller owns), then the device name

#include "framework/core/WinTypes.h"

#include <cstdint>
#include <memory>

using HLINEAPP = uint32_t;
using HLINE = uint32_t;
using HCALL = uint32_t;

// Results: 0 or a request id (positive) for success, a negative error.
inline constexpr LONG LINEERR_OPERATIONUNAVAIL = -1;
inline constexpr LONG LINEERR_STRUCTTOOSMALL = -2;

// Messages to the line callback.
inline constexpr DWORD LINE_CALLSTATE = 1; // param 1: the call state
inline constexpr DWORD LINE_CLOSE = 2;
inline constexpr DWORD LINE_REPLY = 3; // param 1: the request id, param 2: its result

inline constexpr DWORD LINECALLSTATE_IDLE = 1;
inline constexpr DWORD LINECALLSTATE_OFFERING = 2;
inline constexpr DWORD LINECALLSTATE_DIALTONE = 3;
inline constexpr DWORD LINECALLSTATE_DIALING = 4;
inline constexpr DWORD LINECALLSTATE_PROCEEDING = 5;
inline constexpr DWORD LINECALLSTATE_CONNECTED = 6;
inline constexpr DWORD LINECALLSTATE_BUSY = 7;
inline constexpr DWORD LINECALLSTATE_DISCONNECTED = 8;

inline constexpr DWORD LINEMEDIAMODE_DATAMODEM = 0x1;
inline constexpr DWORD LINEBEARERMODE_VOICE = 0x1;
inline constexpr DWORD LINECALLPRIVILEGE_NONE = 0x1;
inline constexpr DWORD LINECALLSELECT_LINE = 0x1;

using LINECALLBACK = void (*)(DWORD hDevice, DWORD dwMessage, DWORD_PTR dwInstance,
                              DWORD_PTR dwParam1, DWORD_PTR dwParam2, DWORD_PTR dwParam3);

struct LINEEXTENSIONID {
    DWORD dwExtensionID0 = 0;
    DWORD dwExtensionID1 = 0;
    DWORD dwExtensionID2 = 0;
    DWORD dwExtensionID3 = 0;
};

// The parameters of a call, in memory only.
struct LINECALLPARAMS {
    DWORD dwBearerMode = 0;
    DWORD dwMinRate = 0;
    DWORD dwMaxRate = 0;
    DWORD dwMediaMode = 0;
};

namespace hw {

inline constexpr const char* kLineLibrary = "TAPI32.DLL";
inline constexpr DWORD kLineCapsSize = 252;
inline constexpr DWORD kLineConfigQuerySize = 88;
inline constexpr DWORD kLinePortRecordSize = 284;
inline constexpr DWORD kLineStringBinary = 4;
inline constexpr uint32_t kLineNoPort = 0xFFFFFFFF;

// Record offsets.
inline constexpr size_t kLineRecTotal = 0;
inline constexpr size_t kLineRecNeeded = 4;
inline constexpr size_t kLineRecUsed = 8;
inline constexpr size_t kLineCapsNameSize = 12;
inline constexpr size_t kLineCapsNameOffset = 16;
inline constexpr size_t kLineCapsMediaModes = 20;
inline constexpr size_t kLineCapsFixedSize = 24;
inline constexpr size_t kLineConfigPortHead = 12;
inline constexpr size_t kLineConfigSerialState = 20;
inline constexpr size_t kLineConfigFixedSize = 28;
inline constexpr size_t kLinePortFormat = 12;
inline constexpr size_t kLinePortStringSize = 16;
inline constexpr size_t kLinePortStringOffset = 20;
inline constexpr size_t kLinePortFixedSize = 24;

// A function of a loaded library, cast to its own type by the stub that bound it.
using LineProc = void (*)();

class LineLoader {
public:
    virtual ~LineLoader() = default;
    // The library of that name, or null when it cannot be loaded.
    virtual void* Load(const char* library) = 0;
    // A function of a loaded library by its name, or null.
    virtual LineProc Find(void* library, const char* name) = 0;
};

// Installs a loader (null: the production loader) and forgets every binding made so far; gives
// the previous loader back.
std::unique_ptr<LineLoader> SetLineLoader(std::unique_ptr<LineLoader> loader);

} // namespace hw

LONG lineInitialize(HLINEAPP* lphLineApp, void* hInstance, LINECALLBACK lpfnCallback,
                    const char* lpszAppName, DWORD* lpdwNumDevs);
LONG lineNegotiateAPIVersion(HLINEAPP hLineApp, DWORD dwDeviceID, DWORD dwAPILowVersion,
                             DWORD dwAPIHighVersion, DWORD* lpdwAPIVersion,
                             LINEEXTENSIONID* lpExtensionID);
LONG lineGetDevCapsA(HLINEAPP hLineApp, DWORD dwDeviceID, DWORD dwAPIVersion, DWORD dwExtVersion,
                     uint8_t* lpLineDevCaps);
LONG lineGetDevConfigA(DWORD dwDeviceID, uint8_t* lpDeviceConfig, const char* lpszDeviceClass);
LONG lineSetDevConfigA(DWORD dwDeviceID, const uint8_t* lpDeviceConfig, DWORD dwSize,
                       const char* lpszDeviceClass);
LONG lineOpenA(HLINEAPP hLineApp, DWORD dwDeviceID, HLINE* lphLine, DWORD dwAPIVersion,
               DWORD dwExtVersion, DWORD_PTR dwCallbackInstance, DWORD dwPrivileges,
               DWORD dwMediaModes, const LINECALLPARAMS* lpCallParams);
LONG lineMakeCallA(HLINE hLine, HCALL* lphCall, const char* lpszDestAddress, DWORD dwCountryCode,
                   const LINECALLPARAMS* lpCallParams);
LONG lineGetIDA(HLINE hLine, DWORD dwAddressID, HCALL hCall, DWORD dwSelect, uint8_t* lpDeviceID,
                const char* lpszDeviceClass);
LONG lineDrop(HCALL hCall, const char* lpsUserUserInfo, DWORD dwSize);
LONG lineDeallocateCall(HCALL hCall);
LONG lineClose(HLINE hLine);
LONG lineShutdown(HLINEAPP hLineApp);
