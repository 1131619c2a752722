#pragma once
// CZukorDevice: the device type of the Zukor recorders (type number 32), the one the library's
// start creates.

#include "kernel/records/DeviceType.h"

// The record window (menu and icon) and the entry icons.
inline constexpr unsigned IDR_ZUKOR_RECORD = 12001;
inline constexpr unsigned IDI_ZUKOR_RECORD = 251;
inline constexpr unsigned IDI_ZUKOR_DEVICE = 252;

class CZukorDevice : public CDeviceType {
    DECLARE_SERIAL(CZukorDevice)
public:
    CZukorDevice();
};
