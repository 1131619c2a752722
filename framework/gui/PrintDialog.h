#pragma once
// CPrintDialog: the print dialog, or in setup mode the choice of printer alone (page numbers,
// selection and printing to a file hidden). It works on a printer of its own, which the caller
// may set up before DoModal and read after it.

#include "framework/gui/CommonDialog.h"

#include <memory>

class QPrinter;

// PD_ flags.
inline constexpr DWORD PD_ALLPAGES = 0x00000000;
inline constexpr DWORD PD_SELECTION = 0x00000001;
inline constexpr DWORD PD_PAGENUMS = 0x00000002;
inline constexpr DWORD PD_NOSELECTION = 0x00000004;
inline constexpr DWORD PD_NOPAGENUMS = 0x00000008;
inline constexpr DWORD PD_COLLATE = 0x00000010;
inline constexpr DWORD PD_PRINTTOFILE = 0x00000020;
inline constexpr DWORD PD_PRINTSETUP = 0x00000040;
inline constexpr DWORD PD_NOWARNING = 0x00000080;
inline constexpr DWORD PD_RETURNDC = 0x00000100;
inline constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
inline constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
inline constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
inline constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
inline constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;

struct PRINTDLG {
    DWORD Flags = 0;
    WORD nFromPage = 0, nToPage = 0;
    WORD nMinPage = 0, nMaxPage = 0;
    WORD nCopies = 1;
};

class CPrintDialog : public CCommonDialog {
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                          PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    ~CPrintDialog() override;

    int DoModal() override;

    // The printer the dialog works on (made on first use: the system's default printer).
    QPrinter& GetPrinter();
    // Names the printer to start with (empty: the default one).
    void SetPrinterName(const CString& name);

    CString GetDeviceName() const;
    // Printers here have no output port: their location stands in its place (may be empty).
    CString GetPortName() const;
    int GetCopies() const { return m_pd.nCopies; }
    int GetFromPage() const { return m_pd.nFromPage; }
    int GetToPage() const { return m_pd.nToPage; }
    BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    BOOL PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }

    PRINTDLG m_pd;

private:
    std::unique_ptr<QPrinter> m_printer;
    CString m_strPrinterName;
};
