#pragma once
// CHwiParamsDlg: the property sheet on which the user chooses the way to a recorder and sets its
// parameters, one page per way (index = way index). The sheet makes one object per way and owns
// them: the object of the current object's exact class is a copy of it (and its page opens
// first), the others hold their registry settings. After the sheet ran, the caller reads the
// selected way (the page whose values were taken over last) and may take that way's object.

#include "framework/core/ObArray.h"
#include "framework/core/Resources.h"
#include "framework/gui/PropertySheet.h"
#include "kernel/comm/HwParamsPages.h"

#include <span>

class CHwInfo;

namespace hw {
// Sheet captions.
inline constexpr unsigned kStrGeneralSetup = 22240;
inline constexpr unsigned kStrDeviceSetup = 22241;
} // namespace hw

// The captions, texts in UTF-8.
std::span<const fw::StringResource> HwiParamsStrings();

class CHwiParamsDlg : public CPropertySheet {
public:
    // pCurrent is not owned; it is copied into the page of its class. Without a current object
    // of a way's class the sheet opens on nStartPage, which is then also the shared word given
    // to the ways.
    CHwiParamsDlg(CHwInfo* pCurrent, UINT nIDCaption, CWnd* pParentWnd = nullptr,
                  int nStartPage = 0);
    // Deletes the way objects still held.
    ~CHwiParamsDlg() override;

    // The way object of an index, owned by the sheet; null when it could not be made.
    CHwInfo* GetWayObject(int nWay) const;
    // Takes a way object out of the sheet: the caller owns it (null for a way without one).
    CHwInfo* RemoveWayObject(int nWay);

    CHwComPage m_comPage;
    CHwModemPage m_modemPage;
    CHwCanPage m_canPage;
    CHwCardPage m_cardPage;
    CHwPalmPage m_palmPage;

    CObArray m_arrWays; // CHwInfo objects by way index, owned
    CHwInfo* m_pCurrent;
    // The page whose values were taken over last; the start page until a page has.
    int m_nSelectedWay = 0;
    // Set by the caller: on OK each page shown writes its way's registry settings.
    int m_bSaveToRegs = 0;
};
