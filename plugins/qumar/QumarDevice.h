#pragma once
// CQumarDevice: the device type of the Qumar recorders (type number 8), the one the library's start
// creates.

#include "kernel/records/DeviceType.h"

// The record window (menu and icon) and the entry icons.
inline constexpr unsigned IDR_QUMAR_RECORD = 14000;
inline constexpr unsigned IDI_QUMAR_RECORD = 222;
inline constexpr unsigned IDI_QUMAR_DEVICE = 221;

class CQumarDevice : public CDeviceType {
    DECLARE_SERIAL(CQumarDevice)
public:
    CQumarDevice();
};
