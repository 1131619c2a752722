#pragma once
// CWolbyDevice: the device type of the Wolby recorders (type number 12), the one the library's
// start creates.

#include "kernel/records/DeviceType.h"

// The record window (menu and icon) and the entry icons.
inline constexpr unsigned IDR_WOLBY_RECORD = 16000;
inline constexpr unsigned IDI_WOLBY_RECORD = 270;
inline constexpr unsigned IDI_WOLBY_DEVICE = 267;

class CWolbyDevice : public CDeviceType {
    DECLARE_SERIAL(CWolbyDevice)
public:
    CWolbyDevice();
};
