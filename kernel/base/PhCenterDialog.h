#pragma once
// The progress dialogs of the sinks. CPhCenterDialog places itself in the middle of the screen
// when it first gets its size; CPhModlMsgDlg belongs to a dialog sink, and its Cancel only
// raises the sink's cancel latch (the dialog stays open: the operation sees the latch at its
// next UserTrack, and the sink's owner closes the dialog); CPhRecdevDlg is the class the
// communication and folder-upgrade sinks name for their windows.

#include "framework/core/WinTypes.h"
#include "framework/gui/Dialog.h"

class CPhDlgModlMsg;

// The top-left corner that centres a window of that size on the screen area (integer halves).
CPoint PhCenterOrigin(const RECT& screen, int width, int height);

class CPhCenterDialog : public CDialog {
    DECLARE_DYNCREATE(CPhCenterDialog)
public:
    CPhCenterDialog() = default;
    explicit CPhCenterDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr)
        : CDialog(nIDTemplate, pParentWnd) {}

    // The dialog's creation: the move waits for its first size.
    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy) override;

protected:
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    BOOL m_bPendingMove = FALSE;
};

class CPhModlMsgDlg : public CPhCenterDialog {
    DECLARE_DYNCREATE(CPhModlMsgDlg)
public:
    CPhModlMsgDlg() = default;

    // Raises the owning sink's cancel latch; the dialog is not closed.
    void OnCancel() override;

    void SetModlMsg(CPhDlgModlMsg* pModlMsg) { m_pModlMsg = pModlMsg; }
    CPhDlgModlMsg* GetModlMsg() const { return m_pModlMsg; }

protected:
    CPhDlgModlMsg* m_pModlMsg = nullptr;
};

class CPhRecdevDlg : public CPhModlMsgDlg {
    DECLARE_DYNCREATE(CPhRecdevDlg)
public:
    CPhRecdevDlg() = default;
};
