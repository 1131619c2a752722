#include "kernel/dialogs/PhChoose.h"

#include "framework/gui/ColorDialog.h"
#include "framework/gui/FontDialog.h"
#include "framework/gui/Wnd.h"
#include "kernel/look/PhColors.h"

int SetFontValue(int* pSize, LOGFONT* pFont) {
    // The dialog starts from a height in screen pixels, so give it the size in points at the
    // screen's resolution: it then preselects the size the user set.
    pFont->lfHeight = fw::ScreenFontHeight(*pSize);
    CFontDialog dlg(pFont, CF_BOTH | CF_INITTOLOGFONTSTRUCT, nullptr, CWnd::GetFocus());
    const int result = dlg.DoModal();
    if (result == IDOK) {
        dlg.GetCurrentFont(pFont);
        *pSize = dlg.GetSize() / 10;
    }
    return result;
}

int SetColorValue(COLORREF* pColor) {
    std::array<COLORREF, PH_CUSTOM_COLORS> custom = LoadPhCustomColors();
    CColorDialog dlg(*pColor, CC_RGBINIT);
    dlg.m_cc.lpCustColors = custom.data();
    const int result = dlg.DoModal();
    if (result != IDOK) return result;
    *pColor = dlg.GetColor();
    SavePhCustomColors(custom);
    return 1;
}
