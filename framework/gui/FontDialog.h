#pragma once
// CFontDialog: the font choice, started from a LOGFONT (CF_INITTOLOGFONTSTRUCT). The chosen height
// comes back in screen pixels (negative: the character height) and as a size in tenths of a point.

#include "framework/gui/CommonDialog.h"

class CDC;

// CF_ flags.
inline constexpr DWORD CF_SCREENFONTS = 0x00000001;
inline constexpr DWORD CF_PRINTERFONTS = 0x00000002;
inline constexpr DWORD CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
inline constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
inline constexpr DWORD CF_EFFECTS = 0x00000100;
inline constexpr DWORD CF_TTONLY = 0x00040000;
inline constexpr DWORD CF_FORCEFONTEXIST = 0x00010000;
inline constexpr DWORD CF_LIMITSIZE = 0x00002000;

struct CHOOSEFONT {
    LOGFONT* lpLogFont = nullptr; // the dialog's own m_lf unless the caller points elsewhere
    int iPointSize = 0;           // tenths of a point, after DoModal
    DWORD Flags = 0;
    COLORREF rgbColors = 0;
    int nSizeMin = 0, nSizeMax = 0; // with CF_LIMITSIZE
};

class CFontDialog : public CCommonDialog {
public:
    explicit CFontDialog(const LOGFONT* lplfInitial = nullptr,
                         DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS, CDC* pdcPrinter = nullptr,
                         CWnd* pParentWnd = nullptr);

    int DoModal() override;

    void GetCurrentFont(LOGFONT* lplf) const { *lplf = *m_cf.lpLogFont; }
    CString GetFaceName() const;
    int GetSize() const { return m_cf.iPointSize; } // tenths of a point
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return m_cf.lpLogFont->lfWeight; }
    BOOL IsBold() const { return m_cf.lpLogFont->lfWeight >= 600; }
    BOOL IsItalic() const { return m_cf.lpLogFont->lfItalic != 0; }

    CHOOSEFONT m_cf;
    LOGFONT m_lf{};
};
