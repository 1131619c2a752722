#include "kernel/dialogs/PhSetenvSheet.h"

CSetenvSheet::CSetenvSheet(CWnd* pParent) : CPropertySheet(IDS_SETENV_CAPTION, pParent) {
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    AddPage(&m_paths);
    AddPage(&m_colors);
    AddPage(&m_other);
}

void CSetenvSheet::LoadPages(const ph::EnvSettings& settings) {
    m_paths.m_folders = settings.folders;
    m_colors.m_colors = settings.colors;
    m_colors.m_fonts = settings.fonts;
    m_other.m_company = settings.company;
}

void CSetenvSheet::TakePages(ph::EnvSettings& settings) const {
    settings.folders = m_paths.m_folders;
    settings.colors = m_colors.m_colors;
    settings.fonts = m_colors.m_fonts;
    settings.company = m_other.m_company;
}

INT_PTR SetEnvrt(int /*mode*/, CWnd* pParent) {
    ph::EnvSettings settings = ph::LoadEnvSettings();
    CSetenvSheet sheet(pParent);
    sheet.LoadPages(settings);
    const INT_PTR result = sheet.DoModal();
    if (result != IDOK) return result;
    sheet.TakePages(settings);
    ph::StoreEnvSettings(settings);
    return result;
}
