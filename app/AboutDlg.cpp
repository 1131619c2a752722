/*
 * Builds the about box: the constructor composes the version text before the dialog is shown, the
 * data exchange ties it to the static control, and the template function sets that control beside
 * the icon, above an OK button.
 */
#include "app/AboutDlg.h"

#include "app/ProgramIds.h"
#include "framework/gui/DataExchange.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/IconResources.h"
#include "kernel/base/PhProfile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg() : CDialog(IDD_KEXAL_ABOUT) {
    LoadString(m_strVersion, IDS_KEXAL_VERSION);
    m_strVersion += GetProgVersionString();
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_KEXAL_ABOUT_VERSION, m_strVersion);
}

void AddAboutDialog(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_KEXAL_ABOUT, "About Kexal32", [](fw::DialogBuilder& b) {
        auto* icon = new QLabel(b.Area());
        icon->setPixmap(fw::LoadIconResource(IDR_KEXAL_MAINFRAME).pixmap(32, 32));
        auto* row = new QHBoxLayout;
        row->addWidget(icon);
        // The stretch factor 1 gives the text the width the icon leaves over, so SS_CENTER centres
        // it within that rest of the row.
        row->addWidget(b.Static(IDC_KEXAL_ABOUT_VERSION, "", SS_CENTER), 1);
        auto* column = new QVBoxLayout;
        column->addLayout(row);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(b.DefButton(IDOK, "OK"));
        column->addLayout(buttons);
        b.SetLayout(column, false);
    });
}
