#pragma once
// CHwCanInfo: recorders on a CAN bus. The way keeps and stores its settings like the serial
// way, but its transport exchanges nothing: opening and every request succeed at once and leave
// the buffer as it was. Identification therefore gives an all-zero answer (device type 0).
//
// Stored block (little-endian, inside the 1024 bytes of CHwInfo):
//   0 i32 port number (0-based), 4 i32 baud rate, 8 i32 node number, 12 i32 repeat count,
//   16 i32 shared word (= node number), 20..1023 zero. Reading takes the node from the shared word.
// Registry "Communication\CAN": "Port" (0), "Baud rate" (9600), "Node number" (1),
// "Repeat count" (3).

#include "kernel/comm/HwRemoteInfo.h"

namespace hw {
inline constexpr int kCanDefaultBaudRate = 9600;
inline constexpr int kCanDefaultRepeatCount = 3;
} // namespace hw

class CHwCanInfo : public CHwRemoteInfo {
    DECLARE_SERIAL(CHwCanInfo)
public:
    CHwCanInfo() = default;

    void InitFromRegs(const char* section) override;
    void SaveToRegs(const char* section) override;
    // The base copy, then port, baud rate, node and repeat count.
    void Create(const CHwInfo* pOther) override;
    void OpArchive(CArchive& ar) override;
    void OnUpgrade(const HWUPGINFO& info) override; // takes nothing
    // Reset, and the way is open; 1.
    int Open() override;
    // 1; nothing is sent and the buffer stays as it was.
    int NakedRac(int command, void* buffer) override;
    // Closes the status window, releases the recorder (at once) and closes the way.
    void Close() override;
    void GetCommIdent(CString& text) override; // "CAN"
    void GetCommName(CString& text) override;  // "CAN<port + 1>"

    int Reset() { return 1; }
    int GetBaudRate() const { return m_nBaudRate; }
    // The bus rate is not ours to change: nothing happens.
    void SetBaudRate(int) {}

    int m_nPort = 0;
    int m_nBaudRate = 0;
    int m_nNode = 1;
    int m_nRepeat = 1;
};
