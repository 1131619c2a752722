#pragma once
// CColorDialog: the colour choice with sixteen custom colours. Colours are 0x00BBGGRR values.

#include "framework/gui/CommonDialog.h"

// CC_ flags.
inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
inline constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
inline constexpr DWORD CC_ANYCOLOR = 0x00000100;

struct CHOOSECOLOR {
    COLORREF rgbResult = 0;
    // Sixteen custom colours the dialog starts with and writes back; the dialog's own saved set
    // (shared by every colour dialog of the run) unless the caller points elsewhere.
    COLORREF* lpCustColors = nullptr;
    DWORD Flags = 0;
};

class CColorDialog : public CCommonDialog {
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    int DoModal() override;

    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
    // The custom colours kept between dialogs of the run.
    static COLORREF* GetSavedCustomColors();

    CHOOSECOLOR m_cc;
};
