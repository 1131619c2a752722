#pragma once
// COLORREF (0x00BBGGRR) to and from QColor.

#include "framework/core/WinTypes.h"

#include <QColor>

namespace fw {

inline QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF ToColorRef(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace fw
