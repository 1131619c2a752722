/*
 * Sets up the Qumar recorder type in its constructor alone; whatever is not assigned there keeps
 * the value CDeviceType gives it.
 */
#include "plugins/qumar/QumarDevice.h"

#include "framework/core/Archive.h"

IMPLEMENT_SERIAL(CQumarDevice, CDeviceType, 0)

CQumarDevice::CQumarDevice() {
    m_nTypeId = DEVTYPE_QUMAR;
    m_nTemplateId = IDR_QUMAR_RECORD;
    m_nRecordIcon = IDI_QUMAR_RECORD;
    m_nDeviceIcon = IDI_QUMAR_DEVICE;
    m_bInstallation = 1;
    m_bEventReport = 1;
    m_bFixedStoreMode = 1; // waveform records are kept whole
    m_pszName = "Qumar";
}
