/*
 * Builds the sheet by creating page objects at run time from the page classes that the device
 * types name, and keeps their pointers so that the destructor can free them.
 */
#include "app/SetdevSheet.h"

#include "kernel/records/DeviceType.h"

IMPLEMENT_DYNAMIC(CSetdevSheet, CPropertySheet)

CSetdevSheet::CSetdevSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {
    // The count is read again at every step.
    for (int i = 0; i < GetDeviceTypeCount(); ++i) {
        const CDeviceType* type = GetDeviceTypeViaIndex(i);
        if (type == nullptr || type->m_pSettingsPageClass == nullptr) continue;
        CObject* object = type->m_pSettingsPageClass->CreateObject();
        // The cast also gives null for a null object, and deleting null does nothing, so the
        // branch below covers both cases.
        auto* page = dynamic_cast<CPropertyPage*>(object);
        if (page == nullptr) {
            delete object;
            continue;
        }
        m_pages.Add(page);
        AddPage(page);
    }
}

CSetdevSheet::~CSetdevSheet() {
    for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) delete m_pages[i];
    m_pages.RemoveAll();
}
