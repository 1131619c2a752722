#pragma once
// The edge between the system's text and Qt's: what is shown, painted or typed.

#include "framework/core/String.h"

#include <QString>

namespace fw {

QString ToQString(const CString& text);
QString ToQString(const char* text);
// Characters the code page lacks become '?'.
CString FromQString(const QString& text);

} // namespace fw
