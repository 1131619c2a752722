#pragma once
// The direct status-bar writer: the main frame hands its status bar over once (SetStatusBarPtr);
// the record frames write panes 1 to 3 with FunimSay, the modem transport the message pane. A
// bar whose window is gone is forgotten, so nothing is written into it.

#include "framework/core/WinTypes.h"

class CControlBar;

// Remembers the bar for FunimSay (null: none).
void SetStatusBarPtr(CControlBar* pBar);
// The remembered bar, or null (none handed over, or its window is gone).
CControlBar* GetStatusBarPtr();
// Pane 0 is the message pane, any other number a pane index (null text: empty); a non-zero
// repaint flag repaints the bar at once. Nothing without a bar.
void FunimSay(const char* text, int pane, BOOL repaint);

// Bit 0 of the global status word for kind 1, else 0; nothing raises that bit, so it is 0.
int GetPhGlobalStatus(int kind);
