#pragma once
// CBrixoDevice: the device type of the Brixo recorders (type number 24), the one the library's
// start creates.

#include "kernel/records/DeviceType.h"

// The record window (menu and icon) and the entry icons.
inline constexpr unsigned IDR_BRIXO_RECORD = 8000;
inline constexpr unsigned IDI_BRIXO_RECORD = 185;
inline constexpr unsigned IDI_BRIXO_DEVICE = 184;
inline constexpr unsigned IDI_BRIXO_TELEGRAMS = 186; // record with telegrams

class CBrixoDevice : public CDeviceType {
    DECLARE_SERIAL(CBrixoDevice)
public:
    CBrixoDevice();
};
