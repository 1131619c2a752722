/*
 * Builds a device-context font from the font of the window's Qt widget by way of a zeroed LOGFONT;
 * a window without a widget gives FALSE and leaves the passed font untouched.
 */
#include "kernel/dialogs/PhPageFont.h"

#include "framework/core/GdiObjects.h"
#include "framework/gui/QtText.h"
#include "framework/gui/Wnd.h"

#include <QFontInfo>
#include <QWidget>

#include <algorithm>
#include <cstring>

int CreatePageFont(const CWnd& wnd, CFont& font) {
    const QWidget* widget = wnd.GetSafeHwnd();
    if (!widget) return FALSE;
    const QFont qfont = widget->font();
    LOGFONT lf{};
    // A negative height is the character height in pixels, as the widget's font has it.
    lf.lfHeight = -std::max(1, QFontInfo(qfont).pixelSize());
    lf.lfWeight = qfont.weight();
    lf.lfItalic = qfont.italic() ? 1 : 0;
    const CString face = fw::FromQString(qfont.family());
    // At most one byte less than the field is copied, so a long family name is cut and the zeroed
    // last byte still terminates it.
    std::memcpy(lf.lfFaceName, face.c_str(),
                std::min<size_t>(face.str().size(), sizeof lf.lfFaceName - 1));
    font.DeleteObject();
    return font.CreateFontIndirect(&lf);
}
