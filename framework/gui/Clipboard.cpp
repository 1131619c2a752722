/*
 * Maps the program's format numbers to MIME types and moves byte blocks through Qt's clipboard
 * under those types. Registration comes first: a number without a registered name has no MIME
 * type, so it is neither stored nor found. The name table is shared by the whole program and only
 * grows.
 */
#include "framework/gui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cctype>
#include <string>

namespace {

constexpr CLIPFORMAT kFirstFormat = 0xC000;

// Registered names, numbered in order from kFirstFormat.
std::vector<std::string>& Formats() {
    static std::vector<std::string> formats;
    return formats;
}

QString MimeOf(CLIPFORMAT format) {
    const std::vector<std::string>& formats = Formats();
    // The number is an index plus 0xC000: 0xC002 is the third name and is valid once three are
    // registered.
    if (format < kFirstFormat || format - kFirstFormat >= formats.size()) return QString();
    std::string mime = "application/x-kexal-";
    for (char c : formats[format - kFirstFormat])
        mime += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return QString::fromLatin1(mime.c_str());
}

QClipboard* Clipboard() {
    // Null in a program with only a QCoreApplication, or with no application object yet.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

} // namespace

CLIPFORMAT RegisterClipboardFormat(const char* lpszFormat) {
    if (!lpszFormat || !*lpszFormat) return 0;
    std::vector<std::string>& formats = Formats();
    // The match is case-sensitive. A number is a position in the list, so entries must not be
    // removed or reordered.
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i] == lpszFormat) return kFirstFormat + static_cast<CLIPFORMAT>(i);
    formats.emplace_back(lpszFormat);
    return kFirstFormat + static_cast<CLIPFORMAT>(formats.size() - 1);
}

CString ClipboardMimeType(CLIPFORMAT format) {
    return CString(MimeOf(format).toLatin1().constData());
}

BOOL IsClipboardFormatAvailable(CLIPFORMAT format) {
    COleDataObject data;
    return data.AttachClipboard() && data.IsDataAvailable(format);
}

void COleDataSource::CacheGlobalData(CLIPFORMAT format, std::vector<uint8_t> data) {
    // A second block for the same format replaces the first.
    m_data[format] = std::move(data);
}

BOOL COleDataSource::SetClipboard() {
    QClipboard* clipboard = Clipboard();
    if (!clipboard) return FALSE;
    auto* mime = new QMimeData;
    for (const auto& [format, bytes] : m_data) {
        const QString type = MimeOf(format);
        // Skips a number that was not registered; the other formats still go out.
        if (type.isEmpty()) continue;
        mime->setData(type, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<qsizetype>(bytes.size())));
    }
    clipboard->setMimeData(mime); // the clipboard owns it
    return TRUE;
}

BOOL COleDataObject::AttachClipboard() {
    // Records only that a clipboard exists. The later calls read whatever it holds at that moment.
    m_attached = Clipboard() != nullptr;
    return m_attached ? TRUE : FALSE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const {
    if (!m_attached) return FALSE;
    const QMimeData* mime = Clipboard()->mimeData();
    const QString type = MimeOf(format);
    return mime && !type.isEmpty() && mime->hasFormat(type);
}

std::optional<std::vector<uint8_t>> COleDataObject::GetGlobalData(CLIPFORMAT format) const {
    // Also ensures that the clipboard and its MIME data exist for the next line. A format present
    // with no bytes gives an empty vector, not nullopt.
    if (!IsDataAvailable(format)) return std::nullopt;
    const QByteArray bytes = Clipboard()->mimeData()->data(MimeOf(format));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
