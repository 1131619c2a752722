#pragma once
// CHwComInfo: one recorder on a local serial port "COM<port + 1>", with the frame exchange of
// HwFrame.h, its repeats and growing read time-outs.
//
// Stored block (little-endian, inside the 1024 bytes of CHwInfo):
//   0 i32 port number (0-based), 4 i32 baud rate, 8 i32 node number, 12 i32 repeat count,
//   16 i32 shared word, 20..1023 zero.
// Registry "Communication\Com": "Port", "Baud rate", "Node number", "Repeat count".
// "COM<n>" names a device by the value "COM<n>" in "Communication\Ports" (default
// /dev/ttyS<n-1>).

#include "framework/core/SerialPort.h"
#include "kernel/comm/HwRemoteInfo.h"

#include <functional>
#include <memory>

namespace hw {

inline constexpr int kDefaultBaudRate = 9600;
inline constexpr int kDefaultRepeatCount = 4;
inline constexpr int kMaxRepeatCount = 16;
// Read time-out constant of the first attempt, and its growth on later ones (ms).
inline constexpr unsigned kReadConstant = 715;
inline constexpr unsigned kReadExtraStep = 300;
inline constexpr unsigned kReadExtraMax = 600;

// "COM<n>" for a 0-based port number.
CString ComPortName(int portNumber);
// The device path that "COM<portNumber + 1>" stands for.
CString ComPortPath(int portNumber);
// The port time-outs for a baud rate: read interval 100 ms, read multiplier 12000 / rate (at
// least 1), read constant 715 ms, write multiplier 10 ms, write constant 100 ms.
fw::SerialTimeouts ComTimeouts(int baudRate);

// Makes the port objects the serial ways open (empty: fw::SerialPort); gives the previous maker.
using SerialPortMaker = std::function<std::shared_ptr<fw::SerialPort>()>;
SerialPortMaker SetSerialPortMaker(SerialPortMaker maker);

// An open port and the number of communication objects holding it (a way and the copies Create
// made of it): the last holder's Close closes the port.
struct HeldPort {
    std::shared_ptr<fw::SerialPort> port;
    int holders = 0;
};

// How long the line must stay quiet before a request that follows a repeated exchange: the time
// of a few characters at the rate, at least the latency timer of a USB adapter.
unsigned QuietLineMs(int baudRate);

} // namespace hw

class CHwComInfo : public CHwRemoteInfo {
    DECLARE_SERIAL(CHwComInfo)
public:
    CHwComInfo();
    // Gives up its hold on a shared port without closing it.
    ~CHwComInfo() override;

    void InitFromRegs(const char* section) override;
    void SaveToRegs(const char* section) override;
    // The base copy, the port settings and the open port itself.
    void Create(const CHwInfo* pOther) override;
    void OpArchive(CArchive& ar) override;
    void OnUpgrade(const HWUPGINFO& info) override;
    // Opens the port (8N1, the stored rate); 0 with the message "Can't open COM<n> (<device>)"
    // when it is missing, in use or refuses the state.
    int Open() override;
    int NakedRac(int command, void* buffer) override;
    // Closes the status window, releases a captured recorder and gives up the port, which closes
    // with its last holder.
    void Close() override;
    void GetCommIdent(CString& text) override;
    void GetCommName(CString& text) override;

    // The open port (null while closed), for the ways built on this one.
    fw::SerialPort* GetPort() const { return m_held ? m_held->port.get() : nullptr; }
    // The open port's rate, else the stored one.
    int GetBaudRate() const;
    // Sets the open port's rate; the stored setting stays.
    void SetBaudRate(int rate);

    int m_nPort = 0;
    int m_nBaudRate = hw::kDefaultBaudRate;
    int m_nNode = 1;
    int m_nRepeat = hw::kDefaultRepeatCount;

protected:
    // Closes the status window, purges, shows the message, sets the status; gives 0.
    int Fail(unsigned stringId, int status);
    // The pause before a resend; 0 when the user cancelled meanwhile.
    int Pause(WORD hundredths);

    // Before the next request after a repeated exchange: waits for a quiet line, drops what came.
    void AwaitQuietLine();
    void HoldPort(std::shared_ptr<hw::HeldPort> held);
    // Gives up the hold; the last holder closes the port when `close` is set.
    void ReleasePort(bool close);

    // Shared with the copies made by Create.
    std::shared_ptr<hw::HeldPort> m_held;
    // The last exchange went unanswered or wrong at least once: a late answer may still come.
    bool m_bAwaitQuiet = false;
};
