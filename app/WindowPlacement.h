#pragma once
// The main window's placement as the profile keeps it, section "Window size":
//   "Rect"    text "%04d %04d %04d %04d": left, top, right, bottom of the normal rectangle
//   "iconic"  1 when the window was minimized
//   "maxed"   1 when it was maximized, or minimized and would come back maximized
// "Rect" is read as four integers separated by blanks (so "-012" and -1000 read back); a field
// that does not read is 0, and a rectangle without width or height is the default one.

#include "framework/core/String.h"
#include "framework/gui/Wnd.h"

class CWinApp;

namespace kexal {

inline constexpr const char* kPlacementSection = "Window size";
inline constexpr RECT kDefaultPlacementRect{0, 0, 600, 400};

struct StoredPlacement {
    RECT normal = kDefaultPlacementRect;
    int iconic = 0;
    int maxed = 0;
};

// What is stored for a window's placement.
StoredPlacement StoreOfPlacement(const WINDOWPLACEMENT& placement);
// The placement a start gives the window from what is stored: minimized without activation
// (coming back maximized when maxed), else maximized, else normal.
WINDOWPLACEMENT PlacementOfStore(const StoredPlacement& stored);

CString FormatPlacementRect(const RECT& rect);
// Null or empty: the default rectangle.
RECT ParsePlacementRect(const char* text);

StoredPlacement ReadStoredPlacement(CWinApp& app);
void WriteStoredPlacement(CWinApp& app, const StoredPlacement& stored);

} // namespace kexal
