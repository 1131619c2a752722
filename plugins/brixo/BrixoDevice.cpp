/*
 * Registers a device type for serialization with schema 0 and sets its ids, icons and name on
 * construction.
 */
#include "plugins/brixo/BrixoDevice.h"

#include "framework/core/Archive.h"

IMPLEMENT_SERIAL(CBrixoDevice, CDeviceType, 0)

CBrixoDevice::CBrixoDevice() {
    m_nTypeId = DEVTYPE_BRIXO;
    m_nTemplateId = IDR_BRIXO_RECORD;
    m_nRecordIcon = IDI_BRIXO_RECORD;
    m_nDeviceIcon = IDI_BRIXO_DEVICE;
    m_pszName = "Brixo";
}
