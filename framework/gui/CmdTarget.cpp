/*
 * Finds handlers by walking the message maps from the object's own class to its bases. OnCmdMsg
 * serves commands, update passes and notifications, and leaves the call itself to DispatchEntry;
 * DispatchMessageEntry does the same walk for window messages. Both searches read static tables.
 */
#include "framework/gui/CmdTarget.h"

#include "framework/gui/CmdUI.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const fw::MsgMap* CCmdTarget::GetThisMessageMap() {
    // A placeholder, since an array needs an element. The count of 0 hides it, and the null base
    // ends the walk.
    static const fw::MsgMapEntry entries[] = {{0, 0, 0, 0, fw::MsgSig::Command, {nullptr}}};
    static const fw::MsgMap map = {nullptr, entries, 0};
    return &map;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // NotifyCode puts WM_NOTIFY in the high word: code 5 arrives as 0x004E0005. The update code -1
    // has 0xFFFF there and so counts as a command.
    const bool notify = (static_cast<unsigned>(nCode) >> 16) == WM_NOTIFY;
    const UINT message = notify ? WM_NOTIFY : WM_COMMAND;
    // The most derived table first; within a table in order. An ON_COMMAND_EX handler that
    // declines (FALSE) lets the search go on.
    for (const fw::MsgMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (int i = 0; i < map->count; ++i) {
            const fw::MsgMapEntry& e = map->entries[i];
            if (e.sig == fw::MsgSig::Message || e.message != message || e.code != nCode ||
                nID < e.first || nID > e.last)
                continue;
            // A query stops at the first matching entry without calling it, even an ON_COMMAND_EX
            // handler that might decline.
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                pHandlerInfo->pEntry = &e;
                return TRUE;
            }
            if (DispatchEntry(e, nID, nCode, pExtra)) return TRUE;
        }
    }
    return FALSE;
}

BOOL CCmdTarget::DispatchEntry(const fw::MsgMapEntry& e, UINT nID, int nCode, void* pExtra) {
    (void)nCode;
    // sig says which member of the union is set; calling through another would use the wrong
    // signature.
    switch (e.sig) {
    case fw::MsgSig::Command:
        e.fn.command(this);
        return TRUE;
    case fw::MsgSig::CommandRange:
        e.fn.commandRange(this, nID);
        return TRUE;
    case fw::MsgSig::CommandEx:
        return e.fn.commandEx(this, nID);
    case fw::MsgSig::UpdateUI: {
        auto* ui = static_cast<CCmdUI*>(pExtra);
        if (!ui) return FALSE;
        // Cleared before the call, so the handler counts as final unless it sets the flag again to
        // let the search go on.
        ui->m_bContinueRouting = FALSE;
        e.fn.updateUI(this, ui);
        return !ui->m_bContinueRouting;
    }
    case fw::MsgSig::Notify:
    case fw::MsgSig::NotifyRange: {
        auto* info = static_cast<fw::NotifyInfo*>(pExtra);
        NMHDR* hdr = info ? info->pNMHDR : nullptr;
        // Gives the handler a place to write its result when the sender wants none.
        LRESULT dummy = 0;
        LRESULT* result = info && info->pResult ? info->pResult : &dummy;
        if (e.sig == fw::MsgSig::Notify)
            e.fn.notify(this, hdr, result);
        else
            e.fn.notifyRange(this, nID, hdr, result);
        return TRUE;
    }
    case fw::MsgSig::Message:
        return FALSE;
    }
    return FALSE;
}

BOOL CCmdTarget::DispatchMessageEntry(UINT message, WPARAM wParam, LPARAM lParam,
                                      LRESULT* pResult) {
    for (const fw::MsgMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (int i = 0; i < map->count; ++i) {
            const fw::MsgMapEntry& e = map->entries[i];
            if (e.sig == fw::MsgSig::Message && e.message == message) {
                const LRESULT r = e.fn.message(this, wParam, lParam);
                if (pResult) *pResult = r;
                // One handler ends the search whatever it returns; its value goes only into
                // pResult.
                return TRUE;
            }
        }
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor() {
    // The fw:: is needed: unqualified, the name would find this member and recurse.
    fw::BeginWaitCursor();
}

void CCmdTarget::EndWaitCursor() {
    fw::EndWaitCursor();
}

void CCmdTarget::RestoreWaitCursor() {
    fw::RestoreWaitCursor();
}
