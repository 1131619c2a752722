/*
 * Converts text between CString and QString by way of UTF-8; the CString made from Qt's text is in
 * code page 1250.
 */
#include "framework/gui/QtText.h"

#include "framework/core/CodePage.h"

namespace fw {

QString ToQString(const CString& text) { return QString::fromStdString(text.ToUtf8()); }

QString ToQString(const char* text) { return ToQString(CString(text)); }

CString FromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return CString(Utf8ToCp1250(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()))));
}

} // namespace fw
