#pragma once
// CFourierWindowDlg: the "Harmonic components calculation" dialog (template 20173): the start of
// the analysed window in milliseconds from the trigger and its size in periods, each moved one
// step at a time by its two buttons within the signal (kex::FourierWindow). Execute ends with 1,
// Cancel with 2.

#include "framework/core/Resources.h"
#include "framework/gui/Dialog.h"
#include "kernel/records/FourierWindow.h"

inline constexpr UINT IDD_TRADA_FOURIER = 20173;
inline constexpr int IDC_FOURIER_START = 21106;
inline constexpr int IDC_FOURIER_START_BACK = 21107;
inline constexpr int IDC_FOURIER_START_FORWARD = 21108;
inline constexpr int IDC_FOURIER_PERIODS = 21109;
inline constexpr int IDC_FOURIER_FEWER = 21110;
inline constexpr int IDC_FOURIER_MORE = 21111;

// Registers template 20173 in the kernel's module.
void AddFourierWindowTemplate(fw::ResourceModule& module);

class CFourierWindowDlg : public CDialog {
public:
    // The window opened (kex::OpenFourierWindow) over a signal of `count` positions.
    CFourierWindowDlg(const kex::FourierWindow& window, const kex::FourierWindowSource& source,
                      CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;

    kex::FourierWindow m_window;

protected:
    void OnStartBack();
    void OnStartForward();
    void OnFewer();
    void OnMore();
    DECLARE_MESSAGE_MAP()

private:
    void ShowWindowTexts();

    kex::FourierWindowSource m_source;
    int m_n;
};
