// The printer side of the printer setups: a setup put on a Qt printer and taken from one, and
// the print setup dialog. Built with the windowed part of the kernel; the setups and their files
// are PhDevModes.cpp's.

#include "kernel/look/PhDevModes.h"

#include "framework/core/File.h"
#include "framework/gui/PrintDialog.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace {

bool ValidKind(int kind) {
    return kind >= 0 && kind < PH_PRINTER_KINDS;
}

} // namespace

// Qt returns a null info for a name it does not know.
bool ph::IsPrinterInstalled(const std::string& utf8Name) {
    return !QPrinterInfo::printerInfo(QString::fromStdString(utf8Name)).isNull();
}

// The printer is selected first, so that the page and copy settings land on the one that will
// print. If the stored printer is not installed, the mode still goes to whichever printer the
// object already has.
void ApplyDevMode(int kind, QPrinter& printer) {
    if (const PhDevNames* names = GetDevNames(kind)) {
        if (!names->device.empty() && ph::IsPrinterInstalled(names->device)) {
            printer.setPrinterName(QString::fromStdString(names->device));
        }
    }
    const PhDevMode* m = GetDevMode(kind);
    if (!m) return;
    const auto id = static_cast<QPageSize::PageSizeId>(m->paperId);
    // An id out of range, or Custom, carries no usable size, so the stored measurements serve
    // instead: 2100 by 2970 becomes 210.0 by 297.0 mm. Without positive measurements the printer's
    // page size stays.
    if (m->paperId >= 0 && m->paperId < QPageSize::LastPageSize && id != QPageSize::Custom) {
        printer.setPageSize(QPageSize(id));
    } else if (m->paperWidth > 0 && m->paperHeight > 0) {
        printer.setPageSize(
            QPageSize(QSizeF(m->paperWidth / 10.0, m->paperHeight / 10.0), QPageSize::Millimeter));
    }
    printer.setPageOrientation(m->orientation == 2 ? QPageLayout::Landscape
                                                   : QPageLayout::Portrait);
    printer.setCopyCount(m->copies);
    printer.setCollateCopies(m->collate);
    // The value may come unchecked from a file; one outside the enum leaves the printer's duplex
    // mode alone.
    if (m->duplex >= QPrinter::DuplexNone && m->duplex <= QPrinter::DuplexShortSide) {
        printer.setDuplex(static_cast<QPrinter::DuplexMode>(m->duplex));
    }
    printer.setColorMode(m->color == 1 ? QPrinter::GrayScale : QPrinter::Color);
}

// Replaces names and mode together and leaves the margins as they are. The change is in memory
// until SaveDevModes runs.
void TakeDevMode(int kind, const QPrinter& printer, const CString& deviceName) {
    if (!ValidKind(kind)) return;
    PhPrinterSetup& s = GetDevSetup(kind);
    PhDevNames names;
    names.device = deviceName.ToUtf8();
    if (!names.device.empty()) {
        names.location = QPrinterInfo::printerInfo(QString::fromStdString(names.device))
                             .location()
                             .toStdString();
    }
    const QPageLayout layout = printer.pageLayout();
    // This size is not swapped for landscape: landscape A4 is stored as 2100 by 2970 with
    // orientation 2.
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    PhDevMode m;
    m.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    m.paperId = static_cast<int>(layout.pageSize().id());
    // Adding 0.5 before the cast rounds to nearest; a product of 2793.9999 would otherwise be cut
    // to 2793.
    m.paperWidth = static_cast<int>(mm.width() * 10.0 + 0.5);
    m.paperHeight = static_cast<int>(mm.height() * 10.0 + 0.5);
    // The file has 16 bits for the copies; 65536 would be stored as 0 and read back as 1.
    m.copies = std::clamp(printer.copyCount(), 1, 0xFFFF);
    m.collate = printer.collateCopies();
    m.duplex = static_cast<int>(printer.duplex());
    m.color = printer.colorMode() == QPrinter::GrayScale ? 1 : 2;
    s.names = names;
    s.mode = m;
}

int PhPrintSetup(int kind, CWnd* pParent) {
    if (!ValidKind(kind)) return IDCANCEL;
    PhPrinterSetup& s = GetDevSetup(kind);
    // A stored printer that is gone: this kind starts again from the default printer. The
    // other kind keeps its setup (it may hold a choice not yet saved).
    if (s.names && !s.names->device.empty() && !ph::IsPrinterInstalled(s.names->device)) {
        s.names.reset();
        s.mode.reset();
        try {
            // Needed because SaveDevModes skips a kind without names: the old file would survive
            // and bring the missing printer back at the next InitDevModes.
            CFile::Remove(GetDevModesPath(kind));
        } catch (const CFileException&) {
            // already gone
        }
    }
    CPrintDialog dlg(TRUE,
                     PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                         PD_NOSELECTION,
                     pParent);
    if (s.names) dlg.SetPrinterName(CString::FromUtf8(s.names->device));
    ApplyDevMode(kind, dlg.GetPrinter());
    // The dialog keeps its own copy count beside the printer's, so both get the stored number.
    if (s.mode) dlg.m_pd.nCopies = static_cast<WORD>(s.mode->copies);
    const int result = dlg.DoModal();
    // Cancel keeps the setup as it was before the dialog, but a setup dropped above stays dropped.
    if (result == IDOK) TakeDevMode(kind, dlg.GetPrinter(), dlg.GetDeviceName());
    return result;
}
