/*
 * Exchanges six folder texts and a company name between edit controls and the members of two
 * pages, and lays out both dialogs. The folder IDs, the labels and m_folders share one index,
 * which ties each edit to its label and its text.
 */
#include "kernel/dialogs/PhEnvPathsPage.h"

#include "framework/gui/DataExchange.h"
#include "framework/gui/DialogTemplates.h"

#include <QFormLayout>

namespace {

// The order must follow that of m_folders; swapping two entries here alone would store one folder
// under another's meaning.
constexpr int kFolderIds[PH_ENV_FOLDERS] = {IDC_ENV_DATA_DIR,   IDC_ENV_EXPORT_DIR,
                                            IDC_ENV_IMPORT_DIR, IDC_ENV_NQZ_DIR,
                                            IDC_ENV_OLD_TS_DIR, IDC_ENV_OLD_LV_DIR};
constexpr const char* kFolderLabels[PH_ENV_FOLDERS] = {
    "Data directory:", "Export directory:",  "Import directory :",
    "NQZ directory:",  "Old TS directory :", "Old LV directory :"};

} // namespace

void CSetenvPathsPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    // Runs in both directions, filling the edits or reading them. The texts are taken as typed,
    // with no check that a folder exists.
    for (int i = 0; i < PH_ENV_FOLDERS; ++i) DDX_Text(pDX, kFolderIds[i], m_folders[i]);
}

void CSetenvOtherPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ENV_COMPANY, m_company);
}

void AddSetenvPathsTemplates(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_SETENV_PATHS, "Directories", [](fw::DialogBuilder& b) {
        auto* form = new QFormLayout;
        for (int i = 0; i < PH_ENV_FOLDERS; ++i)
            form->addRow(b.Label(kFolderLabels[i]), b.Edit(kFolderIds[i]));
        b.SetLayout(form, false);
    });
    fw::AddDialogTemplate(module, IDD_SETENV_OTHER, "Others", [](fw::DialogBuilder& b) {
        auto* form = new QFormLayout;
        form->addRow(b.Label("Company:"), b.Edit(IDC_ENV_COMPANY));
        b.SetLayout(form, false);
    });
}
