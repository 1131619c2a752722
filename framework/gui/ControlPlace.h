#pragma once
// Controls made at run time in the place of a control of the dialog template (a static that
// marks the place): the new control takes the placeholder's place in the dialog's layout, or its
// geometry when no layout holds it, and the placeholder is hidden (it keeps its id).

#include "framework/core/WinTypes.h"

class CWnd;

namespace fw {

// FALSE when either window has no widget.
BOOL PutInPlaceOf(CWnd& control, CWnd& placeholder);

} // namespace fw
