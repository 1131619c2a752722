#pragma once
// Module-level state and functions of the communication layer: the kept modem connection,
// start-up preparation, port probing and the communication object of the selected way.

#include "framework/core/String.h"

#include <vector>

class CHwInfo;

namespace hw {

inline constexpr int kWayCount = 5;
inline constexpr unsigned kModemPageId = 20148;
inline constexpr unsigned kAtModemPageId = 20123;

// One thread uses this state (the user-interface thread).
struct LayerState {
    CHwInfo* pKeptConnection = nullptr; // owned by the layer
    int nKeep = 0;
    int nDialState = 0;
    std::vector<CString> dialStates; // string 22236, split at "|"
    std::vector<CString> dialErrors; // string 22237
    int bCanPresent = 0;             // never set: no CAN hardware is found
    unsigned nModemPageId = kModemPageId;
};
LayerState& Layer();

// The class name of a way by its index ("CHwComInfo" for 0, ...), or null.
const char* WayClassName(int way);

} // namespace hw

// Start-up preparation, once before any communication.
void SearchForCan();
// The kept modem connection while the keep flag is positive, else null; not owned by the caller.
CHwInfo* IsGlobalConnected();
// Clears the keep flag; while it was set, closes (hangs up) and deletes the kept connection.
void GlobalUnconnect();
// Probes COM1..COM8: character i of `text` (8 characters) is '1' when COM<i+1> opened. Also
// stored as "Comms count" in "Communication".
void GetAvailComms(char text[9]);
// A new object of the way "Selected way" names, with its registry settings (owned by the
// caller); null for an unknown way or a way whose library is not loaded.
CHwInfo* CreateImpliciteHwInfo();
