/*
 * Runs the file, font, color and print dialogs on Qt's dialog classes. Each method turns its
 * request into settings of a Qt dialog, runs it modally over the owner's window, and turns the
 * choice back into the system's terms, such as LOGFONT, COLORREF and PD_ flags. After a Cancel the
 * answer still carries values taken from the request, such as the font, the color or the number of
 * copies. Custom colors live in Qt for the whole process, and a printer lent by the request keeps
 * what was chosen.
 */
#include "framework/gui/QtCommonDialogs.h"

#include "framework/core/Path.h"
#include "framework/gui/FileDialog.h"
#include "framework/gui/FontDialog.h"
#include "framework/gui/PrintDialog.h"
#include "framework/gui/QtColor.h"
#include "framework/gui/QtText.h"
#include "framework/gui/Wnd.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fw {
namespace {

// The parent is the owner's top-level window, so an owner that is a child control still blocks and
// centers on its whole window. Without an owner window the active window stands in, which may be
// null.
QWidget* OwnerWidget(CWnd* owner) {
    if (owner && owner->GetSafeHwnd()) return owner->GetSafeHwnd()->window();
    return QApplication::activeWindow();
}

// 96 dots per inch is the fallback while there is no primary screen; it also keeps the division in
// RunFontDialog away from zero.
double ScreenDpiY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

bool IsPattern(const CString& name) {
    return name.FindOneOf("*?") >= 0;
}

} // namespace

FileDialogAnswer QtCommonDialogs::RunFileDialog(const FileDialogRequest& request, CWnd* owner) {
    QFileDialog dialog(OwnerWidget(owner), ToQString(request.title),
                       QString::fromStdString(ToFsPath(request.initialDir)));
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Several files take precedence over the must-exist flag, since ExistingFiles already demands
    // files that exist.
    if (request.open)
        dialog.setFileMode((request.flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                           : (request.flags & OFN_FILEMUSTEXIST)  ? QFileDialog::ExistingFile
                                                                  : QFileDialog::AnyFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    if (!(request.flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = ToQtNameFilters(request.filters);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The request counts filters from 1, Qt's list from 0. With three filters, index 0 is
        // clamped to 1 and selects entry 0, while index 9 is clamped to 3 and selects entry 2.
        dialog.selectNameFilter(filters.value(
            std::clamp(request.filterIndex, 1, static_cast<int>(filters.size())) - 1));
    }
    if (!request.defExt.IsEmpty()) dialog.setDefaultSuffix(ToQString(request.defExt));
    // A pattern in the name field is what the filter already shows.
    if (!request.fileName.IsEmpty() && !IsPattern(request.fileName))
        dialog.selectFile(QString::fromStdString(ToFsPath(request.fileName)));

    FileDialogAnswer answer;
    answer.filterIndex = request.filterIndex;
    // An accepted dialog without a file counts as a Cancel, so front() below has an entry to read.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        answer.result = IDCANCEL;
        return answer;
    }
    answer.result = IDOK;
    answer.path = FromFsPath(dialog.selectedFiles().front().toStdString());
    // Back to counting from 1: the second filter has index 1 here and is answered as 2. If the
    // name is not in the list, the requested index stays.
    const auto index = filters.indexOf(dialog.selectedNameFilter());
    if (index >= 0) answer.filterIndex = static_cast<int>(index) + 1;
    return answer;
}

FontDialogAnswer QtCommonDialogs::RunFontDialog(const FontDialogRequest& request, CWnd* owner) {
    const double dpi = ScreenDpiY();
    // Fields the LOGFONT leaves open keep the application font's values: an empty face name, a
    // height of 0 and a weight of 0 change nothing.
    QFont initial = QApplication::font();
    if (request.initFromLogFont) {
        const LOGFONT& lf = request.logFont;
        if (lf.lfFaceName[0]) initial.setFamily(ToQString(lf.lfFaceName));
        // A negative height is the character height, a positive one the cell height: both in
        // screen pixels here; the cell is taken as the character height for the start.
        if (lf.lfHeight != 0) initial.setPixelSize(std::abs(static_cast<int>(lf.lfHeight)));
        // Qt's weights use the same scale, from 100 to 900 here, so 700 passes unchanged and 1000
        // becomes 900.
        if (lf.lfWeight > 0)
            initial.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 100, 900)));
        initial.setItalic(lf.lfItalic != 0);
        initial.setUnderline(lf.lfUnderline != 0);
        initial.setStrikeOut(lf.lfStrikeOut != 0);
    }
    QFontDialog dialog(initial, OwnerWidget(owner));
    FontDialogAnswer answer;
    answer.logFont = request.logFont;
    answer.color = request.color;
    if (dialog.exec() != QDialog::Accepted) {
        answer.result = IDCANCEL;
        return answer;
    }
    const QFont chosen = dialog.selectedFont();
    double points = chosen.pointSizeF();
    // A font sized in pixels reports -1 points, so its size is worked out from the screen: 16
    // pixels at 96 dpi give 16 * 72 / 96 = 12 points.
    if (points <= 0) points = chosen.pixelSize() * 72.0 / dpi;
    answer.result = IDOK;
    // The answer counts in tenths of a point: 10.5 points become 105.
    answer.pointSize = static_cast<int>(std::lround(points * 10.0));
    LOGFONT& lf = answer.logFont;
    lf.lfHeight = ScreenFontHeight(points);
    // A width of 0 leaves the character width to follow from the height; the requested width
    // belonged to the earlier font.
    lf.lfWidth = 0;
    lf.lfWeight = static_cast<LONG>(chosen.weight());
    lf.lfItalic = chosen.italic() ? 1 : 0;
    lf.lfUnderline = chosen.underline() ? 1 : 0;
    lf.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
    const CString face = FromQString(chosen.family());
    // The field is cleared first and at most its size less one is copied, so the name ends in a
    // zero byte even when it is cut.
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::memcpy(lf.lfFaceName, face.c_str(),
                std::min<size_t>(face.str().size(), sizeof lf.lfFaceName - 1));
    return answer;
}

ColorDialogAnswer QtCommonDialogs::RunColorDialog(const ColorDialogRequest& request, CWnd* owner) {
    // Qt keeps the custom colors in static storage shared by its color dialogs, so they are loaded
    // before the dialog is made.
    for (int i = 0; i < kCustomColorCount; ++i)
        QColorDialog::setCustomColor(i, ToQColor(request.custom[static_cast<size_t>(i)]));
    QColorDialog dialog(ToQColor(request.initial), OwnerWidget(owner));
    ColorDialogAnswer answer;
    answer.color = request.initial;
    answer.result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    if (answer.result == IDOK) answer.color = ToColorRef(dialog.selectedColor());
    // Read back after a Cancel too: custom colors the user defined are kept even if no color was
    // chosen.
    for (int i = 0; i < kCustomColorCount; ++i)
        answer.custom[static_cast<size_t>(i)] = ToColorRef(QColorDialog::customColor(i));
    return answer;
}

PrintDialogAnswer QtCommonDialogs::RunPrintDialog(const PrintDialogRequest& request, CWnd* owner) {
    // Used when the request lends no printer. It is declared before the dialog, which holds a
    // pointer to it, and so is destroyed after it.
    QPrinter local;
    QPrinter& printer = request.printer ? *request.printer : local;
    QPrintDialog dialog(&printer, OwnerWidget(owner));
    QAbstractPrintDialog::PrintDialogOptions options;
    // For setup only, the options stay empty: page range, selection, print to file and collation
    // are not offered.
    if (!request.setupOnly) {
        if (!(request.flags & PD_NOPAGENUMS)) options |= QAbstractPrintDialog::PrintPageRange;
        if (!(request.flags & PD_NOSELECTION)) options |= QAbstractPrintDialog::PrintSelection;
        if (!(request.flags & PD_HIDEPRINTTOFILE)) options |= QAbstractPrintDialog::PrintToFile;
        options |= QAbstractPrintDialog::PrintCollateCopies;
    }
    dialog.setOptions(options);
    if (request.minPage > 0 && request.maxPage >= request.minPage)
        dialog.setMinMax(request.minPage, request.maxPage);
    if (request.flags & PD_PAGENUMS) {
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
        dialog.setFromTo(request.fromPage, request.toPage);
    }
    // At least one copy: a request for 0 starts the dialog at 1, though a Cancel still answers 0.
    printer.setCopyCount(std::max(1, request.copies));

    PrintDialogAnswer answer;
    answer.fromPage = request.fromPage;
    answer.toPage = request.toPage;
    answer.copies = request.copies;
    if (dialog.exec() != QDialog::Accepted) {
        answer.result = IDCANCEL;
        return answer;
    }
    answer.result = IDOK;
    answer.printerName = FromQString(printer.printerName());
    answer.copies = printer.copyCount();
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::PageRange:
        answer.flags |= PD_PAGENUMS;
        answer.fromPage = dialog.fromPage();
        answer.toPage = dialog.toPage();
        break;
    case QAbstractPrintDialog::Selection:
        answer.flags |= PD_SELECTION;
        break;
    // The current page is not among the options set above, so what remains is the whole document.
    default:
        answer.flags |= PD_ALLPAGES;
        break;
    }
    if (printer.collateCopies()) answer.flags |= PD_COLLATE;
    return answer;
}

} // namespace fw
