#pragma once
// The folders page and the company page of the environment sheet (dialogs 20160 and 20161).

#include "framework/core/String.h"
#include "framework/gui/PropertyPage.h"
#include "kernel/look/PhEnvSheet.h"

#include <array>

namespace fw {
class ResourceModule;
} // namespace fw

class CSetenvPathsPage final : public CPropertyPage {
public:
    CSetenvPathsPage() : CPropertyPage(IDD_SETENV_PATHS) {}
    // Data, export, import, network register, old stations, old networks.
    std::array<CString, PH_ENV_FOLDERS> m_folders;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CSetenvOtherPage final : public CPropertyPage {
public:
    CSetenvOtherPage() : CPropertyPage(IDD_SETENV_OTHER) {}
    CString m_company;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// The dialog templates of both pages.
void AddSetenvPathsTemplates(fw::ResourceModule& module);
