#pragma once
// The environment settings sheet and its entry SetEnvrt. The sheet works on copies of the
// settings; only OK stores them.

#include "framework/gui/PropertySheet.h"
#include "kernel/dialogs/PhEnvColorsPage.h"
#include "kernel/dialogs/PhEnvPathsPage.h"
#include "kernel/look/PhEnvSheet.h"

class CSetenvSheet final : public CPropertySheet {
public:
    explicit CSetenvSheet(CWnd* pParent = nullptr);

    // Fills the pages from the copies, and takes the pages' data back into them.
    void LoadPages(const ph::EnvSettings& settings);
    void TakePages(ph::EnvSettings& settings) const;

    CSetenvPathsPage m_paths;
    CSetenvColorsPage m_colors;
    CSetenvOtherPage m_other;
};

// Opens the sheet (mode 0: the environment command) and stores the settings on OK. Returns the
// sheet's result (IDOK or IDCANCEL).
INT_PTR SetEnvrt(int mode, CWnd* pParent = nullptr);
