#include "framework/gui/ColorDialog.h"

#include <algorithm>

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd) {
    m_cc.rgbResult = clrInit;
    m_cc.Flags = dwFlags | (clrInit != 0 ? CC_RGBINIT : 0);
    m_cc.lpCustColors = GetSavedCustomColors();
}

COLORREF* CColorDialog::GetSavedCustomColors() {
    // White until a dialog changes them, as the platform starts them.
    static fw::CustomColors saved = [] {
        fw::CustomColors colors;
        colors.fill(0xFFFFFF);
        return colors;
    }();
    return saved.data();
}

int CColorDialog::DoModal() {
    fw::ColorDialogRequest request;
    request.initial = m_cc.rgbResult;
    request.flags = m_cc.Flags;
    COLORREF* custom = m_cc.lpCustColors ? m_cc.lpCustColors : GetSavedCustomColors();
    std::copy(custom, custom + fw::kCustomColorCount, request.custom.begin());
    const fw::ColorDialogAnswer answer = fw::CommonDialogs().RunColorDialog(request, m_pParentWnd);
    // The custom colours the user edited stay, whether the choice is confirmed or not.
    std::copy(answer.custom.begin(), answer.custom.end(), custom);
    if (answer.result != IDOK) return IDCANCEL;
    m_cc.rgbResult = answer.color;
    return IDOK;
}
