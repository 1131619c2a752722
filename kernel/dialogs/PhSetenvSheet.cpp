/*
 * Runs the environment settings as a five-page sheet. SetEnvrt loads the settings, hands them to
 * the pages, applies what the mode asks for, and after OK collects the pages' data and stores
 * them. The quantities page is not part of that exchange; it gets only flags and a file name.
 */
#include "kernel/dialogs/PhSetenvSheet.h"

#include <algorithm>

CSetenvSheet::CSetenvSheet(CWnd* pParent) : CPropertySheet(IDS_SETENV_CAPTION, pParent) {
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    // The order must match SetenvPage, whose values SetActivePage takes as page indexes.
    AddPage(&m_paths);
    AddPage(&m_values);
    AddPage(&m_colors);
    AddPage(&m_printers);
    AddPage(&m_other);
}

void CSetenvSheet::LoadPages(const ph::EnvSettings& settings) {
    m_paths.m_folders = settings.folders;
    m_colors.m_colors = settings.colors;
    m_colors.m_fonts = settings.fonts;
    m_printers.m_headers.assign(settings.headers.begin(), settings.headers.end());
    m_other.m_company = settings.company;
}

void CSetenvSheet::TakePages(ph::EnvSettings& settings) const {
    settings.folders = m_paths.m_folders;
    settings.colors = m_colors.m_colors;
    settings.fonts = m_colors.m_fonts;
    // The shorter count wins; entries the page does not supply keep their loaded text.
    const size_t kinds = std::min(settings.headers.size(), m_printers.m_headers.size());
    std::copy_n(m_printers.m_headers.begin(), kinds, settings.headers.begin());
    settings.company = m_other.m_company;
}

INT_PTR SetEnvrt(int mode, CWnd* pParent) {
    ph::EnvSettings settings = ph::LoadEnvSettings();
    CSetenvSheet sheet(pParent);
    sheet.LoadPages(settings);
    // Bit 1 is set in modes 2 and 3 but not in 1. The colour import has to follow LoadPages, which
    // would overwrite it.
    if (mode & 2) {
        // The quantities page is the one shown first, so it is built and loads its scheme then.
        sheet.SetActivePage(SETENV_PAGE_VALUES);
        sheet.m_values.m_nFlags |= PH_VALPAGE_LOAD_ON_SHOW;
        if (mode == 2) {
            sheet.m_colors.Import("Default.ksc");
            sheet.m_values.m_strFile = "Default.ksn";
        } else {
            sheet.m_colors.Import(nullptr);
        }
    }
    // Compared with 1 rather than tested as a bit, since mode 3 has bit 0 set too.
    if (mode == 1) sheet.m_values.m_nFlags |= PH_VALPAGE_EXPORT_ON_SAVE;
    const INT_PTR result = sheet.DoModal();
    if (result != IDOK) return result;
    sheet.TakePages(settings);
    ph::StoreEnvSettings(settings);
    if (mode == 1) sheet.m_colors.Export(nullptr);
    return result;
}

void AddSetenvTemplates(fw::ResourceModule& module) {
    AddSetenvPathsTemplates(module);
    AddSetenvValuesTemplate(module);
    AddSetenvColorsTemplate(module);
    AddSetenvPrintersTemplate(module);
}
