#pragma once
// The print page of the environment sheet (dialog 20164): the graph and text printers with their
// margins, and the print-header templates of the nine print kinds.

#include "framework/core/String.h"
#include "framework/gui/PropertyPage.h"
#include "kernel/look/PhPrintHeader.h"

#include <vector>

namespace fw {
class ResourceModule;
} // namespace fw

inline constexpr int IDD_SETENV_PRINTERS = 20164;
inline constexpr int IDC_ENV_GRAPH_PRINTER_SETUP = 21055;
inline constexpr int IDC_ENV_TEXT_PRINTER_SETUP = 21056;
inline constexpr int IDC_ENV_GRAPH_PRINTER = 21057;
inline constexpr int IDC_ENV_TEXT_PRINTER = 21058;
// Margins: left, top, right, bottom of the graph printer, then of the text printer.
inline constexpr int IDC_ENV_GRAPH_LEFT = 21059;
inline constexpr int IDC_ENV_TEXT_LEFT = 21060;
inline constexpr int IDC_ENV_GRAPH_RIGHT = 21061;
inline constexpr int IDC_ENV_TEXT_RIGHT = 21062;
inline constexpr int IDC_ENV_GRAPH_TOP = 21063;
inline constexpr int IDC_ENV_TEXT_TOP = 21064;
inline constexpr int IDC_ENV_GRAPH_BOTTOM = 21065;
inline constexpr int IDC_ENV_TEXT_BOTTOM = 21066;
inline constexpr int IDC_ENV_PRINT_TITLES = 21072;

class CSetenvPrintersPage final : public CPropertyPage {
public:
    CSetenvPrintersPage() : CPropertyPage(IDD_SETENV_PRINTERS), m_headers(PH_PRINT_KINDS) {}

    // The templates of the nine print kinds, edited through "Print titles".
    std::vector<CString> m_headers;

    BOOL OnInitDialog() override;

protected:
    // The margins are the module's printer setups' own: saving the page's data puts the typed
    // margins there once all eight are in range (0 to 1000 millimetres).
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()

private:
    void ShowPrinter(int kind);
    void OnGraphPrinterSetup();
    void OnTextPrinterSetup();
    void OnPrintTitles();
};

void AddSetenvPrintersTemplate(fw::ResourceModule& module);
