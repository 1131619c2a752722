#pragma once
// The clipboard with formats of the program's own. A format is registered by name and travels
// as the MIME type "application/x-kexal-" followed by the name in lower case ("MEFIDOC":
// application/x-kexal-mefidoc); its data is one block of bytes, exactly as given.
//
//     const CLIPFORMAT format = RegisterClipboardFormat("MEFIDOC");
//     COleDataSource source;
//     source.CacheGlobalData(format, bytes);
//     source.SetClipboard();
//     ...
//     COleDataObject data;
//     if (data.AttachClipboard() && data.IsDataAvailable(format)) bytes =
//     *data.GetGlobalData(format);

#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

using CLIPFORMAT = UINT;

// The number of a format by name: the same name gives the same number (from 0xC000 on), an
// empty name 0.
CLIPFORMAT RegisterClipboardFormat(const char* lpszFormat);
// The MIME type of a registered format ("" for a number never registered).
CString ClipboardMimeType(CLIPFORMAT format);
// Whether the clipboard offers the format now.
BOOL IsClipboardFormatAvailable(CLIPFORMAT format);

// Data prepared for the clipboard, by format.
class COleDataSource {
public:
    void CacheGlobalData(CLIPFORMAT format, std::vector<uint8_t> data);
    // Puts every format on the clipboard in place of what it held; the clipboard keeps copies.
    // FALSE when there is no clipboard (no application object).
    BOOL SetClipboard();

private:
    std::map<CLIPFORMAT, std::vector<uint8_t>> m_data;
};

// What the clipboard offers, read.
class COleDataObject {
public:
    // Takes the clipboard's data as it is now; FALSE when there is no clipboard.
    BOOL AttachClipboard();
    BOOL IsDataAvailable(CLIPFORMAT format) const;
    // The format's bytes, or nothing when it is not there.
    std::optional<std::vector<uint8_t>> GetGlobalData(CLIPFORMAT format) const;

private:
    bool m_attached = false;
};
