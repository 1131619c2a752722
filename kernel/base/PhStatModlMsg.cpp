/*
 * Shows messages, texts and numbers in a status bar; the three overrides all end in SetSnifSay,
 * which does nothing while no bar is linked.
 */
#include "kernel/base/PhStatModlMsg.h"

#include "framework/gui/StatusBar.h"

IMPLEMENT_DYNAMIC(CPhStatModlMsg, CPhModlMsg)

void CPhStatModlMsg::Create(CStatusBar* pStatusBar, const UINT* lpIDArray, int nIDCount) {
    if (!pStatusBar || !lpIDArray) {
        m_bar.Set(nullptr);
        return;
    }
    m_bar.Set(pStatusBar);
    // A negative count becomes 0, so that assign gets a valid range.
    m_nCount = nIDCount > 0 ? nIDCount : 0;
    m_table.assign(lpIDArray, lpIDArray + m_nCount);
}

void CPhStatModlMsg::Destroy() {
    m_table.clear();
    m_bar.Set(nullptr);
}

CStatusBar* CPhStatModlMsg::GetStatusBar() const {
    return static_cast<CStatusBar*>(m_bar.Get());
}

UINT CPhStatModlMsg::IndexCommand(int field) const {
    // Destroy empties the table but leaves m_nCount, so the table's own size has to be checked
    // too.
    if (field >= 1 && field < m_nCount && static_cast<size_t>(field) < m_table.size())
        return m_table[static_cast<size_t>(field)];
    return kMessagePaneId;
}

void CPhStatModlMsg::SetSnifSay(const char* text, UINT paneId, BOOL repaint) {
    CStatusBar* bar = GetStatusBar();
    if (!bar) return;
    if (paneId == kMessagePaneId) {
        bar->SetWindowText(text ? text : "");
    } else {
        const int index = bar->CommandToIndex(paneId);
        if (index < 0) return;
        bar->SetPaneText(index, text ? text : "");
    }
    if (repaint) {
        // Invalidate only marks the bar; UpdateWindow paints it now, so the text shows even while
        // a long operation keeps the event loop waiting.
        bar->Invalidate(TRUE);
        bar->UpdateWindow();
    }
}

void CPhStatModlMsg::Snif(const char* text) {
    SetSnifSay(text, kMessagePaneId, TRUE);
}

void CPhStatModlMsg::SetText(const char* text, int field) {
    SetSnifSay(text, IndexCommand(field), TRUE);
}

void CPhStatModlMsg::SetInt(UINT value, int field, int width) {
    SetText(FormatInt(value, width), field);
}
