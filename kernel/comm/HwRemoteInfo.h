#pragma once
// CHwRemoteInfo: the base of the line ways (serial port, modem, CAN): one recorder on the line,
// identified, captured and released through Rac with the frames of HwFrame.h.

#include "kernel/comm/HwInfo.h"

class CHwRemoteInfo : public CHwInfo {
    DECLARE_SERIAL(CHwRemoteInfo)
public:
    CHwRemoteInfo() = default;

    void OpArchive(CArchive& ar) override; // nothing of its own
    // Exactly Rac.
    int RemoteRac(int command, void* buffer, int send, int recv) override;
    int GetConDevsCount() override; // 1
    // 0 (the one recorder on the line) when the way is open, else -1.
    int FindDevice(int typeId, WORD object) override;
    // Identification (command 1): the device type, and the object number in *pObject; 0 and 0
    // when closed or failed.
    int AskForDevice(WORD* pObject) override;
    // Identification into *pType (cleared first); 0 when closed or failed.
    int AskForDeviceEx(TRACTYPE* pType) override;
    // Command 28 with FF (capture) or 00 (release), only when the state changes.
    int CaptureDevice(int flag) override;
};
