/*
 * Sets up the device type of the Wolby recorders with the menu and icon numbers under which
 * AddWolbyResources adds them.
 */
#include "plugins/wolby/WolbyDevice.h"

#include "framework/core/Archive.h"

IMPLEMENT_SERIAL(CWolbyDevice, CDeviceType, 0)

CWolbyDevice::CWolbyDevice() {
    m_nTypeId = DEVTYPE_WOLBY;
    m_nTemplateId = IDR_WOLBY_RECORD;
    m_nRecordIcon = IDI_WOLBY_RECORD;
    m_nDeviceIcon = IDI_WOLBY_DEVICE;
    m_bInstallation = 1;
    m_bEventReport = 1;
    m_bFixedStoreMode = 1; // waveform records are kept whole
    m_pszName = "Wolby";
}
