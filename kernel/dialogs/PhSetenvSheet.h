#pragma once
// The environment settings sheet and its entry SetEnvrt. The sheet works on copies of the
// settings; only OK stores them (the quantities page writes its tree whenever its data are
// saved, and the printers page its margins and printer choices into the module's setups).

#include "framework/gui/PropertySheet.h"
#include "kernel/dialogs/PhEnvColorsPage.h"
#include "kernel/dialogs/PhEnvPathsPage.h"
#include "kernel/dialogs/PhEnvPrintersPage.h"
#include "kernel/dialogs/PhEnvValuesPage.h"
#include "kernel/look/PhEnvSheet.h"

// The pages in tab order.
enum SetenvPage {
    SETENV_PAGE_PATHS = 0,
    SETENV_PAGE_VALUES = 1,
    SETENV_PAGE_COLORS = 2,
    SETENV_PAGE_PRINTERS = 3,
    SETENV_PAGE_OTHER = 4,
};

class CSetenvSheet final : public CPropertySheet {
public:
    explicit CSetenvSheet(CWnd* pParent = nullptr);

    // Fills the pages from the copies, and takes the pages' data back into them.
    void LoadPages(const ph::EnvSettings& settings);
    void TakePages(ph::EnvSettings& settings) const;

    CSetenvPathsPage m_paths;
    CSetenvValuesPage m_values;
    CSetenvColorsPage m_colors;
    CSetenvPrintersPage m_printers;
    CSetenvOtherPage m_other;
};

// Opens the sheet and stores the settings on OK. Returns the sheet's result (IDOK or IDCANCEL).
// Mode 0 (the environment command) opens on the folders page. Modes 2 and 3 open on the
// quantities page, which loads a scheme when it is shown: mode 2 loads "Default.ksc" of the
// program folder into the colours at once and gives the page "Default.ksn"; mode 3 asks for a
// colour file at once and the page asks for its scheme. In mode 1 every save of the quantities
// page exports the tree, and OK exports the colours, each to a file the user chooses. A missing
// file or a cancelled choice changes nothing.
INT_PTR SetEnvrt(int mode, CWnd* pParent = nullptr);

// The templates of the five pages.
void AddSetenvTemplates(fw::ResourceModule& module);
