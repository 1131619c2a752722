/*
 * Shows the graph and text printers with their margins and opens the dialog for the print titles.
 * One table describes the controls of each printer kind, and the layout, the margin exchange and
 * the printer names all work from it. Margins are read from and written to the device setups
 * directly, whereas the titles stay in m_headers.
 */
#include "kernel/dialogs/PhEnvPrintersPage.h"

#include "framework/gui/DataExchange.h"
#include "framework/gui/DialogTemplates.h"
#include "kernel/dialogs/PhPrintTitlesDlg.h"
#include "kernel/look/PhDevModes.h"
#include "kernel/look/PhEnvSheet.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr const char* kNotSelected = "Not selected";

struct PrinterControls {
    const char* title;
    int name;       // the static with the printer
    int setup;      // "Properties"
    // The position in this array is also the index into the setup's margins and into
    // kMarginLabels, so the three orders must agree.
    int margins[4]; // left, top, right, bottom
};
// Entries are indexed by printer kind, so the graph printer must stand at PH_PRINTER_GRAPH and the
// text printer at PH_PRINTER_REPORT.
constexpr PrinterControls kPrinters[PH_PRINTER_KINDS] = {
    {"Graph printer",
     IDC_ENV_GRAPH_PRINTER,
     IDC_ENV_GRAPH_PRINTER_SETUP,
     {IDC_ENV_GRAPH_LEFT, IDC_ENV_GRAPH_TOP, IDC_ENV_GRAPH_RIGHT, IDC_ENV_GRAPH_BOTTOM}},
    {"Text printer",
     IDC_ENV_TEXT_PRINTER,
     IDC_ENV_TEXT_PRINTER_SETUP,
     {IDC_ENV_TEXT_LEFT, IDC_ENV_TEXT_TOP, IDC_ENV_TEXT_RIGHT, IDC_ENV_TEXT_BOTTOM}},
};
constexpr const char* kMarginLabels[4] = {"Left:", "Top:", "Right:", "Bottom:"};

void BuildPrinters(fw::DialogBuilder& b) {
    auto* column = new QVBoxLayout;
    for (const PrinterControls& p : kPrinters) {
        auto* grid = new QGridLayout;
        grid->addWidget(b.Static(p.name, kNotSelected), 0, 0, 1, 3);
        grid->addWidget(b.Button(p.setup, "Properties"), 0, 3);
        grid->addWidget(b.Label("Margins (mm)"), 1, 0, 1, 4);
        for (int i = 0; i < 4; ++i) {
            // Two margins share a grid row, each with a label and an edit. Top (i = 1) lands in
            // row 2, columns 2 and 3; Right (i = 2) in row 3, columns 0 and 1.
            grid->addWidget(b.Label(kMarginLabels[i]), 2 + i / 2, (i % 2) * 2);
            grid->addWidget(b.Edit(p.margins[i]), 2 + i / 2, (i % 2) * 2 + 1);
        }
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        column->addWidget(b.Group(p.title, grid));
    }
    auto* titles = new QHBoxLayout;
    titles->addWidget(b.Button(IDC_ENV_PRINT_TITLES, "Print titles"));
    titles->addStretch(1);
    column->addLayout(titles);
    column->addStretch(1);
    b.SetLayout(column, false);
}

} // namespace

void AddSetenvPrintersTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_SETENV_PRINTERS, "Print", BuildPrinters);
}

BEGIN_MESSAGE_MAP(CSetenvPrintersPage, CPropertyPage)
ON_BN_CLICKED(IDC_ENV_GRAPH_PRINTER_SETUP, OnGraphPrinterSetup)
ON_BN_CLICKED(IDC_ENV_TEXT_PRINTER_SETUP, OnTextPrinterSetup)
ON_BN_CLICKED(IDC_ENV_PRINT_TITLES, OnPrintTitles)
END_MESSAGE_MAP()

BOOL CSetenvPrintersPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    for (int kind = 0; kind < PH_PRINTER_KINDS; ++kind) ShowPrinter(kind);
    return TRUE;
}

void CSetenvPrintersPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    // Read and checked into copies first: a margin out of range keeps the user on the page and
    // leaves every margin of the setups as it was.
    PhMargins margins[PH_PRINTER_KINDS];
    // Loading the current margins first serves both directions: they fill the edits when the page
    // is shown, and are overwritten by the typed numbers when it is saved.
    for (int kind = 0; kind < PH_PRINTER_KINDS; ++kind) margins[kind] = GetDevSetup(kind).margins;
    for (int kind = 0; kind < PH_PRINTER_KINDS; ++kind) {
        for (int i = 0; i < 4; ++i) {
            DDX_Text(pDX, kPrinters[kind].margins[i], margins[kind][i]);
            DDV_MinMaxInt(pDX, margins[kind][i], 0, PH_MARGIN_MAX_MM);
        }
    }
    if (!pDX->m_bSaveAndValidate) return;
    // This relies on a failed check leaving the function earlier, so the setups receive either all
    // the new margins or none.
    for (int kind = 0; kind < PH_PRINTER_KINDS; ++kind) GetDevSetup(kind).margins = margins[kind];
}

void CSetenvPrintersPage::ShowPrinter(int kind) {
    // A kind without device names has no printer chosen yet and shows the same text the layout
    // starts with.
    SetDlgItemText(kPrinters[kind].name,
                   GetDevNames(kind) ? GetDevPrinterText(kind) : CString(kNotSelected));
}

void CSetenvPrintersPage::OnGraphPrinterSetup() {
    PhPrintSetup(PH_PRINTER_GRAPH, this);
    // The name is read again whatever the setup dialog returned; after a cancel this just shows
    // the current printer once more.
    ShowPrinter(PH_PRINTER_GRAPH);
}

void CSetenvPrintersPage::OnTextPrinterSetup() {
    PhPrintSetup(PH_PRINTER_REPORT, this);
    ShowPrinter(PH_PRINTER_REPORT);
}

void CSetenvPrintersPage::OnPrintTitles() {
    // The dialog edits a copy, so leaving it with anything but IDOK keeps the page's titles.
    std::vector<CString> titles = m_headers;
    CPhPrintTitlesDlg dlg(titles, this);
    if (dlg.DoModal() == IDOK) m_headers = titles;
}
