#include "plugins/kvt/KvtDevice.h"

#include "framework/core/Archive.h"

IMPLEMENT_SERIAL(CKvtDevice, CDeviceType, 0)

CKvtDevice::CKvtDevice() {
    m_nTypeId = DEVTYPE_KVT;
    m_nTemplateId = IDR_KVT_RECORD;
    m_nRecordIcon = IDI_KVT_RECORD;
    m_nDeviceIcon = IDI_KVT_DEVICE;
    m_bInstallation = 1;
    m_bProfiles = 1;
    m_pszName = "KV...";
}
