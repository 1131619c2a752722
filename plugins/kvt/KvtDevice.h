#pragma once
// CKvtDevice: the device type of the KVT family (type number 48), the one the library's start
// creates.

#include "kernel/records/DeviceType.h"

// The record window (menu and icon) and the entry icons.
inline constexpr unsigned IDR_KVT_RECORD = 10000;
inline constexpr unsigned IDI_KVT_RECORD = 188;
inline constexpr unsigned IDI_KVT_DEVICE = 187;
inline constexpr unsigned IDI_KVT_PROFILE_1 = 10005; // record of kind 1
inline constexpr unsigned IDI_KVT_PROFILE_2 = 10006; // record of kind 2

class CKvtDevice : public CDeviceType {
    DECLARE_SERIAL(CKvtDevice)
public:
    CKvtDevice();
};
