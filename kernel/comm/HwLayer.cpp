/*
 * Keeps the single state record of the communication layer and the functions that act on it.
 * Start-up fills in the dialling texts and the modem page, the modem way registers its call there,
 * and GlobalUnconnect takes that call out again and hangs up. Apart from this state, the code
 * probes the serial ports and builds the object of the way chosen in the profile. The state has no
 * lock.
 */
#include "kernel/comm/HwLayer.h"

#include "framework/core/SerialPort.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwInfo.h"

namespace hw {

namespace {
// The position in this list is the stored "Selected way" number, so moving a name changes what
// existing settings select.
constexpr const char* kWayClasses[kWayCount] = {"CHwComInfo", "CHwModemInfo", "CHwCanInfo",
                                                "CHwCardInfo", "CHwPalmInfo"};
} // namespace

LayerState& Layer() {
    static LayerState state;
    return state;
}

const char* WayClassName(int way) {
    return way >= 0 && way < kWayCount ? kWayClasses[way] : nullptr;
}

} // namespace hw

void SearchForCan() {
    hw::LayerState& s = hw::Layer();
    // There is no telephony here: the AT way unless the telephony way is asked for.
    s.nModemPageId = PhGetProfileInt("Communication\\Modem", "Old modem", 1) != 0
                         ? hw::kAtModemPageId
                         : hw::kModemPageId;
    s.pKeptConnection = nullptr;
    s.nKeep = 0;
    LoadCharFld(hw::kStrDialStates, s.dialStates);
    LoadCharFld(hw::kStrDialErrors, s.dialErrors);
    s.bCanPresent = 0;
}

CHwInfo* IsGlobalConnected() {
    const hw::LayerState& s = hw::Layer();
    return s.nKeep > 0 ? s.pKeptConnection : nullptr;
}

void GlobalUnconnect() {
    hw::LayerState& s = hw::Layer();
    if (!s.nKeep) return;
    // The flag falls before Close, since a modem object that still sees a kept call returns
    // without hanging up.
    s.nKeep = 0;
    CHwInfo* kept = s.pKeptConnection;
    if (!kept) return;
    s.pKeptConnection = nullptr;
    kept->Close();
    delete kept;
}

void GetAvailComms(char text[9]) {
    for (int i = 0; i < 8; ++i) {
        fw::SerialPort port;
        text[i] = port.Open(static_cast<const char*>(hw::ComPortPath(i))) ? '1' : '0';
    }
    text[8] = '\0';
    PhWriteProfileString("Communication", "Comms count", text);
}

CHwInfo* CreateImpliciteHwInfo() {
    const int way = static_cast<int>(PhGetProfileInt("Communication", "Selected way", 0));
    const char* name = hw::WayClassName(way);
    if (!name) return nullptr;
    const CRuntimeClass* cls = CRuntimeClass::FromName(name);
    // This check is what makes the static_cast below valid.
    if (!cls || !cls->IsDerivedFrom(RUNTIME_CLASS(CHwInfo))) return nullptr;
    auto* info = static_cast<CHwInfo*>(cls->CreateObject());
    if (info) info->Init();
    return info;
}
