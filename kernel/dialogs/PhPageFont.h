#pragma once
// The font a dialog or property page shows its texts in, as a font a device context can select:
// owner-drawn items measure and paint their texts with it, as the page's own controls show them.

class CFont;
class CWnd;

// Creates `font` as the window's font (face, pixel height, weight); FALSE without a window.
int CreatePageFont(const CWnd& wnd, CFont& font);
