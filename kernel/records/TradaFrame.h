#pragma once
// CTradaFrame: the MDI child frame of the object window and the base of the record frames. Its
// title is the document's title followed by " , " and the addition the frame finds
// (OnGetAdditionalTitle); while it is the active child, panes 1 to 3 of the main window's status
// bar show the document's node code, record number and object name.

#include "framework/core/String.h"
#include "framework/gui/MDIFrameWnd.h"

class CKexalDoc;

// Between a document's title and its window's addition.
inline constexpr const char* TRADA_TITLE_JOIN = " , ";

namespace kex {
// "<title> , <addition>", or the title alone without an addition.
CString JoinFrameTitle(const CString& title, const CString* addition);
// Panes 1 to 3 of the status bar (FunimSay); null texts empty them.
void SayObjectPanes(const CString* node, const CString* record, const CString* name);
} // namespace kex

class CTradaFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CTradaFrame)
public:
    CTradaFrame() = default;

    // With the add-title style and flag and an active document: the title as above.
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    // The framework's activation, then OnSetByActivate.
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;

    // Virtual operations, in this order after the frame's.
    // Writes the addition to the title and returns non-zero; none here (0).
    virtual int OnGetAdditionalTitle(CString& title);
    // Active: panes 1 to 3 get the active document's default names 1, 2 and 3 (empty for a
    // name it has not); not active: the panes are emptied.
    virtual void OnSetByActivate(BOOL bActive);

protected:
    DECLARE_MESSAGE_MAP()
};
