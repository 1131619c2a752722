/*
 * Sets up the device type of the Zukor recorders with the numbers that AddZukorResources uses.
 */
#include "plugins/zukor/ZukorDevice.h"

#include "framework/core/Archive.h"

IMPLEMENT_SERIAL(CZukorDevice, CDeviceType, 0)

CZukorDevice::CZukorDevice() {
    m_nTypeId = DEVTYPE_ZUKOR;
    m_nTemplateId = IDR_ZUKOR_RECORD;
    m_nRecordIcon = IDI_ZUKOR_RECORD;
    m_nDeviceIcon = IDI_ZUKOR_DEVICE;
    m_pszName = "Zukor";
}
