#pragma once
// CDialogBar: a control bar made from a dialog template, docked at a side of its frame's main
// window. The template's controls are the bar's own (GetDlgItem finds them); what they tell
// (WM_COMMAND, WM_NOTIFY) goes to the bar's owner, the frame, as a dialog bar's controls report to
// the frame. The bar lays its controls out itself in OnSize(SIZE_RESTORED, width, height) of its
// client area; hiding and showing it is the frame's ShowControlBar.

#include "framework/gui/ControlBar.h"

#include <memory>

class QDockWidget;

inline constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
inline constexpr DWORD CBRS_BORDER_TOP = 0x0200;
inline constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
inline constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;

class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    CDialogBar();
    ~CDialogBar() override;

    // The template's controls in a bar of the frame (pParentWnd, a CFrameWnd) at the side nStyle
    // names (CBRS_ALIGN_LEFT, ..., top by default), shown. FALSE when there is no such frame or
    // template.
    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);

    CWnd* GetDlgItem(int nID) const override;
    // The client area of the bar (where its controls lie).
    void GetClientRect(RECT* lpRect) const;

    // The width the bar takes at first beside the frame's windows.
    static constexpr int kDefaultWidth = 230;

    bool HandleWidgetEvent(QEvent* event) override;

private:
    class Form;
    std::unique_ptr<Form> m_form;
};
