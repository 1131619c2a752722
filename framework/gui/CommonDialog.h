#pragma once
// The common dialogs (file, font, colour, print) go through one service, as message boxes do: Qt's
// dialogs in the program (the default), a script in tests
// (framework/testsupport/ScriptedDialogs.h). A request says what the dialog is asked to show; the
// answer is what the user chose.

#include "framework/core/MessageService.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <array>
#include <vector>

class CWnd;
class QPrinter;

namespace fw {

// One entry of a file filter: "Object files" with {"*.kme"}.
struct FileFilter {
    CString label;
    std::vector<CString> patterns;
};

struct FileDialogRequest {
    bool open = true;   // open or save form
    CString title;      // empty: the platform's own
    CString filterText; // as given: "Label|*.ext|Label|*.a;*.b|"
    std::vector<FileFilter> filters;
    int filterIndex = 1; // 1-based, as the class framework counts
    CString initialDir;  // system text
    CString fileName;    // the file-name field's start
    CString defExt;      // appended to a name typed without extension
    DWORD flags = 0;     // OFN_ flags
};
struct FileDialogAnswer {
    int result = 2; // IDOK 1 or IDCANCEL 2
    CString path;   // system text
    int filterIndex = 1;
};

struct FontDialogRequest {
    LOGFONT logFont{};
    bool initFromLogFont = false; // CF_INITTOLOGFONTSTRUCT
    DWORD flags = 0;              // CF_ flags
    COLORREF color = 0;
};
struct FontDialogAnswer {
    int result = 2;
    LOGFONT logFont{}; // lfHeight: the character height in screen pixels, negative
    int pointSize = 0; // tenths of a point
    COLORREF color = 0;
};

inline constexpr int kCustomColorCount = 16;
using CustomColors = std::array<COLORREF, kCustomColorCount>;

struct ColorDialogRequest {
    COLORREF initial = 0;
    CustomColors custom{};
    DWORD flags = 0; // CC_ flags
};
struct ColorDialogAnswer {
    int result = 2;
    COLORREF color = 0;
    CustomColors custom{}; // the custom colours as the user left them
};

struct PrintDialogRequest {
    QPrinter* printer = nullptr; // the printer the dialog sets up
    bool setupOnly = false;
    DWORD flags = 0; // PD_ flags
    CString printerName;
    int fromPage = 0, toPage = 0, minPage = 0, maxPage = 0;
    int copies = 1;
};
struct PrintDialogAnswer {
    int result = 2;
    CString printerName; // empty: the printer stays as it was
    DWORD flags = 0;     // the range chosen: PD_ALLPAGES, PD_PAGENUMS, PD_SELECTION; PD_COLLATE
    int fromPage = 0, toPage = 0;
    int copies = 1;
    CString outputFile; // not empty: the printer writes the pages to this PDF file (system text)
};

// The dialogs themselves. The owner is a hint (may be null).
class ICommonDialogs {
public:
    virtual ~ICommonDialogs() = default;
    virtual FileDialogAnswer RunFileDialog(const FileDialogRequest& request, CWnd* owner) = 0;
    virtual FontDialogAnswer RunFontDialog(const FontDialogRequest& request, CWnd* owner) = 0;
    virtual ColorDialogAnswer RunColorDialog(const ColorDialogRequest& request, CWnd* owner) = 0;
    // The printer named in the answer is set up by the caller (CPrintDialog).
    virtual PrintDialogAnswer RunPrintDialog(const PrintDialogRequest& request, CWnd* owner) = 0;
};

// The LOGFONT height a font dialog gives for a size in points: minus the character height in
// screen pixels.
LONG ScreenFontHeight(double points);

// Installs the service (not owned; null: Qt's dialogs) and gives the one before.
ICommonDialogs* SetCommonDialogs(ICommonDialogs* service);
// The current service: the installed one or the Qt one.
ICommonDialogs& CommonDialogs();

} // namespace fw

// The base of the common dialogs: DoModal gives IDOK or IDCANCEL.
class CCommonDialog {
public:
    explicit CCommonDialog(CWnd* pParentWnd) : m_pParentWnd(pParentWnd) {}
    virtual ~CCommonDialog() = default;
    CCommonDialog(const CCommonDialog&) = delete;
    CCommonDialog& operator=(const CCommonDialog&) = delete;

    virtual int DoModal() = 0;

protected:
    CWnd* m_pParentWnd;
};
