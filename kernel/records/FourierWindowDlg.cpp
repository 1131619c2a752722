/*
 * Builds the window dialog and connects its four step buttons to the kex functions that hold the
 * limits. Each click changes m_window directly and, if the step was allowed, refreshes both texts.
 * The dialog works on its own copies of the window and the source, so the caller's originals stay
 * as they were. Cancel does not undo the steps in m_window, so a caller must look at the dialog's
 * result before using it.
 */
#include "kernel/records/FourierWindowDlg.h"

#include "framework/gui/Controls.h"
#include "framework/gui/DialogTemplates.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

void BuildFourierWindow(fw::DialogBuilder& b) {
    auto* grid = new QGridLayout;
    grid->addWidget(b.Label("Start of window:"), 0, 0);
    grid->addWidget(b.Button(IDC_FOURIER_START_BACK, "<<"), 0, 1);
    grid->addWidget(b.Static(IDC_FOURIER_START, "", SS_CENTER), 0, 2);
    grid->addWidget(b.Button(IDC_FOURIER_START_FORWARD, ">>"), 0, 3);
    grid->addWidget(b.Label("Window size - in halfperiods:"), 1, 0);
    grid->addWidget(b.Button(IDC_FOURIER_FEWER, "<<"), 1, 1);
    grid->addWidget(b.Static(IDC_FOURIER_PERIODS, "", SS_CENTER), 1, 2);
    grid->addWidget(b.Button(IDC_FOURIER_MORE, ">>"), 1, 3);
    // The minimum width keeps the buttons from shifting while the texts stay within 80 pixels.
    grid->setColumnMinimumWidth(2, 80);
    auto* column = new QVBoxLayout;
    column->addLayout(grid);
    column->addLayout(b.OkCancel("Execute", "Cancel"));
    b.SetLayout(column, /*okCancel=*/false);
}

} // namespace

// Needed before the dialog is opened, since its constructor names the template only by id.
void AddFourierWindowTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_TRADA_FOURIER, "Harmonic components calculation",
                          BuildFourierWindow);
}

BEGIN_MESSAGE_MAP(CFourierWindowDlg, CDialog)
ON_BN_CLICKED(IDC_FOURIER_START_BACK, OnStartBack)
ON_BN_CLICKED(IDC_FOURIER_START_FORWARD, OnStartForward)
ON_BN_CLICKED(IDC_FOURIER_FEWER, OnFewer)
ON_BN_CLICKED(IDC_FOURIER_MORE, OnMore)
END_MESSAGE_MAP()

CFourierWindowDlg::CFourierWindowDlg(const kex::FourierWindow& window,
                                     const kex::FourierWindowSource& source, CWnd* pParentWnd)
    : CDialog(IDD_TRADA_FOURIER, pParentWnd), m_window(window), m_source(source),
      m_n(kex::SamplesPerPeriod(source.samplePeriod)) {}

BOOL CFourierWindowDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ShowWindowTexts();
    return TRUE;
}

// Both texts are derived from m_window, so this must follow every change to it.
void CFourierWindowDlg::ShowWindowTexts() {
    SetDlgItemText(IDC_FOURIER_START, kex::FourierStartText(m_window.start, m_source.samplePeriod,
                                                            m_source.preTrigger));
    // FALSE shows the count as unsigned, matching its DWORD type.
    SetDlgItemInt(IDC_FOURIER_PERIODS, m_window.periods, FALSE);
}

void CFourierWindowDlg::OnStartBack() {
    if (kex::StartBack(m_window)) ShowWindowTexts();
}

void CFourierWindowDlg::OnStartForward() {
    // The limit needs samples per period, m_n, which the constructor works out once because the
    // sample period never changes here.
    if (kex::StartForward(m_window, m_n, m_source.count)) ShowWindowTexts();
}

void CFourierWindowDlg::OnFewer() {
    if (kex::FewerPeriods(m_window)) ShowWindowTexts();
}

void CFourierWindowDlg::OnMore() {
    if (kex::MorePeriods(m_window, m_n, m_source.count)) ShowWindowTexts();
}
