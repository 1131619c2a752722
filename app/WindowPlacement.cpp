#include "app/WindowPlacement.h"

#include "framework/gui/WinApp.h"

#include <cctype>
#include <cstdlib>

namespace kexal {

namespace {

// The border the platform gives a maximized window's position.
constexpr int kBorder = 1;

// An integer at the start of the text (blanks first), ending at the first character that is not
// part of it; 0 when none is there. `text` moves past the field.
int ReadField(const char*& text) {
    while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    const bool read = end != text;
    text = end;
    // What follows a number up to the next blank belongs to this field.
    while (*text && !std::isspace(static_cast<unsigned char>(*text))) ++text;
    if (!read || value > 1000000 || value < -1000000) return 0;
    return static_cast<int>(value);
}

} // namespace

StoredPlacement StoreOfPlacement(const WINDOWPLACEMENT& placement) {
    StoredPlacement stored;
    stored.normal = placement.rcNormalPosition;
    switch (placement.showCmd) {
    case SW_SHOWMAXIMIZED:
        stored.maxed = 1;
        break;
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
        stored.iconic = 1;
        stored.maxed = (placement.flags & WPF_RESTORETOMAXIMIZED) ? 1 : 0;
        break;
    default:
        break;
    }
    return stored;
}

WINDOWPLACEMENT PlacementOfStore(const StoredPlacement& stored) {
    WINDOWPLACEMENT placement;
    if (stored.iconic) {
        placement.showCmd = SW_SHOWMINNOACTIVE;
        placement.flags = stored.maxed ? WPF_RESTORETOMAXIMIZED : WPF_SETMINPOSITION;
    } else if (stored.maxed) {
        placement.showCmd = SW_SHOWMAXIMIZED;
        placement.flags = WPF_RESTORETOMAXIMIZED;
    } else {
        placement.showCmd = SW_SHOWNORMAL;
        placement.flags = WPF_SETMINPOSITION;
    }
    placement.ptMinPosition = POINT{0, 0};
    placement.ptMaxPosition = POINT{-kBorder, -kBorder};
    placement.rcNormalPosition = stored.normal;
    return placement;
}

CString FormatPlacementRect(const RECT& rect) {
    CString text;
    text.Format("%04d %04d %04d %04d", static_cast<int>(rect.left), static_cast<int>(rect.top),
                static_cast<int>(rect.right), static_cast<int>(rect.bottom));
    return text;
}

RECT ParsePlacementRect(const char* text) {
    if (text == nullptr || *text == '\0') return kDefaultPlacementRect;
    RECT rect;
    rect.left = ReadField(text);
    rect.top = ReadField(text);
    rect.right = ReadField(text);
    rect.bottom = ReadField(text);
    // A window without width or height could not be seen again.
    if (rect.right <= rect.left || rect.bottom <= rect.top) return kDefaultPlacementRect;
    return rect;
}

StoredPlacement ReadStoredPlacement(CWinApp& app) {
    StoredPlacement stored;
    stored.normal = ParsePlacementRect(app.GetProfileString(kPlacementSection, "Rect", ""));
    stored.iconic = static_cast<int>(app.GetProfileInt(kPlacementSection, "iconic", 0));
    stored.maxed = static_cast<int>(app.GetProfileInt(kPlacementSection, "maxed", 0));
    return stored;
}

void WriteStoredPlacement(CWinApp& app, const StoredPlacement& stored) {
    app.WriteProfileString(kPlacementSection, "Rect", FormatPlacementRect(stored.normal));
    app.WriteProfileInt(kPlacementSection, "iconic", stored.iconic);
    app.WriteProfileInt(kPlacementSection, "maxed", stored.maxed);
}

} // namespace kexal
