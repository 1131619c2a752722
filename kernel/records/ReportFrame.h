#pragma once
// CReportFrame: the frame of text reports (template 104). Its title is the report's first title
// line (its document's title), " , " and "Record report"; while it is the active child, panes 1
// to 3 of the status bar show the report's node code, record number and node name.

#include "framework/gui/MDIFrameWnd.h"

class CReportFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CReportFrame)
public:
    CReportFrame() = default;

    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    // The framework's activation, then OnSetByActivate.
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;

    // Active: the report's names into panes 1 to 3; not active: the panes emptied.
    virtual void OnSetByActivate(BOOL bActive);

protected:
    DECLARE_MESSAGE_MAP()
};
