/*
 * Implements the behaviour shared by ways with a single recorder on the line, whose index is
 * therefore 0. Identification is left to the base class helpers, and capture goes through Rac.
 */
#include "kernel/comm/HwRemoteInfo.h"

#include "framework/core/Archive.h"
#include "kernel/comm/HwFrame.h"

IMPLEMENT_SERIAL(CHwRemoteInfo, CHwInfo, 0)

void CHwRemoteInfo::OpArchive(CArchive&) {}

int CHwRemoteInfo::RemoteRac(int command, void* buffer, int send, int recv) {
    return Rac(command, buffer, send, recv);
}

int CHwRemoteInfo::GetConDevsCount() {
    return 1;
}

int CHwRemoteInfo::FindDevice(int, WORD) {
    return m_bOpened ? 0 : -1;
}

int CHwRemoteInfo::AskForDevice(WORD* pObject) {
    return DeviceViaIdentification(pObject);
}

int CHwRemoteInfo::AskForDeviceEx(TRACTYPE* pType) {
    return IdentifyViaRac(pType);
}

int CHwRemoteInfo::CaptureDevice(int flag) {
    // Any nonzero flag means capture, so 5 after 1 sends nothing.
    const int wanted = flag ? 1 : 0;
    if (wanted == (m_bCaptured ? 1 : 0)) return 1;
    uint8_t data = wanted ? 0xFF : 0x00;
    if (!Rac(hw::kCmdCapture, &data, 1, 0)) return 0;
    // Updated only after Rac succeeded, so a failed change can be requested again.
    m_bCaptured = wanted;
    return 1;
}
