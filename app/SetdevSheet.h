#pragma once
// CSetdevSheet: the standard display ranges of all device types in one property sheet, one page
// for each type with a standard-ranges page, in the device-type table's order. The sheet owns
// the pages it made.

#include "framework/core/ObArray.h"
#include "framework/gui/PropertySheet.h"

class CSetdevSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CSetdevSheet)
public:
    CSetdevSheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CSetdevSheet() override;

    // The pages made, in order.
    const CObArray& Pages() const { return m_pages; }

private:
    CObArray m_pages;
};
