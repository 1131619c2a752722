#pragma once
// Font and colour choice on the framework's common dialogs, for the environment sheet's pages.

#include "framework/core/WinTypes.h"

// Runs the font dialog (screen and printer fonts, owned by the window with the focus) started
// from `pFont` at `*pSize` points. Confirmed: the description holds the choice, *pSize the chosen
// size in whole points. Returns the dialog's result (IDOK confirmed); cancelled, both stay.
int SetFontValue(int* pSize, LOGFONT* pFont);

// Runs the colour dialog started from `*pColor` with the stored custom colours. Confirmed:
// *pColor takes the choice, the custom colours are stored, and 1 is returned; otherwise the
// dialog's result, with the colour and the stored custom colours unchanged.
int SetColorValue(COLORREF* pColor);
