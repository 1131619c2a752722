/*
 * Runs the font choice through the common-dialog runner and writes an accepted answer back into
 * m_cf. The font is reached through m_cf.lpLogFont, which starts at the dialog's own m_lf but may
 * be redirected before DoModal.
 */
#include "framework/gui/FontDialog.h"

#include <cstring>

CFontDialog::CFontDialog(const LOGFONT* lplfInitial, DWORD dwFlags, CDC* /*pdcPrinter*/,
                         CWnd* pParentWnd)
    : CCommonDialog(pParentWnd) {
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = dwFlags;
    if (lplfInitial) {
        m_lf = *lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
}

int CFontDialog::DoModal() {
    fw::FontDialogRequest request;
    request.logFont = *m_cf.lpLogFont;
    request.initFromLogFont = (m_cf.Flags & CF_INITTOLOGFONTSTRUCT) != 0;
    request.flags = m_cf.Flags;
    request.color = m_cf.rgbColors;
    const fw::FontDialogAnswer answer = fw::CommonDialogs().RunFontDialog(request, m_pParentWnd);
    if (answer.result != IDOK) return IDCANCEL;
    *m_cf.lpLogFont = answer.logFont;
    // With a redirected pointer, m_lf still receives the choice.
    if (m_cf.lpLogFont != &m_lf) m_lf = answer.logFont;
    m_cf.iPointSize = answer.pointSize;
    m_cf.rgbColors = answer.color;
    return IDOK;
}

CString CFontDialog::GetFaceName() const {
    const LOGFONT& lf = *m_cf.lpLogFont;
    // A name that fills the array has no terminator.
    return CString(lf.lfFaceName, static_cast<int>(strnlen(lf.lfFaceName, sizeof lf.lfFaceName)));
}
