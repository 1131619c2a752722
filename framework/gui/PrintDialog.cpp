/*
 * Carries print settings between m_pd, a QPrinter made on first use and the dialog run by
 * fw::CommonDialogs(). DoModal copies m_pd into a request and writes the answer back to m_pd and
 * the printer on IDOK alone, so Cancel changes no setting. The printer name is also kept apart, so
 * it can be set before the printer exists.
 */
#include "framework/gui/PrintDialog.h"

#include "framework/core/Path.h"
#include "framework/gui/QtText.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd) {
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
}

CPrintDialog::~CPrintDialog() = default;

QPrinter& CPrintDialog::GetPrinter() {
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!m_strPrinterName.IsEmpty()) m_printer->setPrinterName(fw::ToQString(m_strPrinterName));
    }
    return *m_printer;
}

void CPrintDialog::SetPrinterName(const CString& name) {
    m_strPrinterName = name;
    // An empty name leaves an existing printer as it is, and GetDeviceName then reports that
    // printer's own name.
    if (m_printer && !name.IsEmpty()) m_printer->setPrinterName(fw::ToQString(name));
}

int CPrintDialog::DoModal() {
    QPrinter& printer = GetPrinter();
    fw::PrintDialogRequest request;
    request.printer = &printer;
    request.setupOnly = (m_pd.Flags & PD_PRINTSETUP) != 0;
    request.flags = m_pd.Flags;
    request.printerName = GetDeviceName();
    request.fromPage = m_pd.nFromPage;
    request.toPage = m_pd.nToPage;
    request.minPage = m_pd.nMinPage;
    request.maxPage = m_pd.nMaxPage;
    request.copies = std::max<int>(1, m_pd.nCopies);

    const fw::PrintDialogAnswer answer = fw::CommonDialogs().RunPrintDialog(request, m_pParentWnd);
    if (answer.result != IDOK) return IDCANCEL;
    if (!answer.printerName.IsEmpty()) SetPrinterName(answer.printerName);
    if (!answer.outputFile.IsEmpty()) {
        // Set after the printer name, since naming a valid printer puts QPrinter back to native
        // output.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(fw::ToFsPath(answer.outputFile)));
    }
    constexpr DWORD kRange = PD_PAGENUMS | PD_SELECTION | PD_COLLATE;
    // Takes just these three bits from the answer and keeps the rest: flags 0x50 with answer 0x02
    // give 0x42, so setup mode stays and collation goes.
    m_pd.Flags = (m_pd.Flags & ~kRange) | (answer.flags & kRange);
    // Clamped before narrowing to WORD: -1 becomes 0 and 70000 becomes 65535.
    m_pd.nFromPage = static_cast<WORD>(std::clamp(answer.fromPage, 0, 0xFFFF));
    m_pd.nToPage = static_cast<WORD>(std::clamp(answer.toPage, 0, 0xFFFF));
    m_pd.nCopies = static_cast<WORD>(std::clamp(answer.copies, 1, 0xFFFF));
    printer.setCopyCount(m_pd.nCopies);
    // PrintCollate and PrintRange read m_pd.Flags, so the merge above must come first.
    printer.setCollateCopies(PrintCollate());
    if (PrintRange()) printer.setFromTo(m_pd.nFromPage, m_pd.nToPage);
    return IDOK;
}

CString CPrintDialog::GetDeviceName() const {
    if (!m_strPrinterName.IsEmpty()) return m_strPrinterName;
    return m_printer ? fw::FromQString(m_printer->printerName()) : CString();
}

CString CPrintDialog::GetPortName() const {
    const CString name = GetDeviceName();
    if (name.IsEmpty()) return CString();
    return fw::FromQString(QPrinterInfo::printerInfo(fw::ToQString(name)).location());
}
