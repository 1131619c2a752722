/*
 * Writes texts straight into a remembered status bar. SetStatusBarPtr stores the bar in a static
 * link, and FunimSay fetches it anew on each call, so it keeps no pointer of its own between
 * calls.
 */
#include "kernel/base/PhFunimSay.h"

#include "framework/gui/StatusBar.h"
#include "kernel/base/PhWndLink.h"

namespace {

PhWndLink& RememberedBar() {
    static PhWndLink bar;
    return bar;
}

// Read by GetPhGlobalStatus; no code sets it.
const DWORD g_globalStatus = 0;

} // namespace

void SetStatusBarPtr(CControlBar* pBar) {
    RememberedBar().Set(pBar);
}

CControlBar* GetStatusBarPtr() {
    return static_cast<CControlBar*>(RememberedBar().Get());
}

void FunimSay(const char* text, int pane, BOOL repaint) {
    CControlBar* bar = GetStatusBarPtr();
    if (!bar) return;
    if (pane == 0) {
        bar->SetWindowText(text ? text : "");
    } else if (auto* status = dynamic_cast<CStatusBar*>(bar)) {
        status->SetPaneText(pane, text ? text : "");
    } else {
        // Numbered panes need a CStatusBar; for another kind of bar the call ends without a
        // repaint.
        return;
    }
    if (repaint) {
        bar->Invalidate(TRUE);
        bar->UpdateWindow();
    }
}

int GetPhGlobalStatus(int kind) {
    return kind == 1 ? static_cast<int>(g_globalStatus & 1) : 0;
}
