#pragma once
// The common dialogs on Qt's: QFileDialog, QFontDialog, QColorDialog, QPrintDialog.

#include "framework/gui/CommonDialog.h"

namespace fw {

class QtCommonDialogs final : public ICommonDialogs {
public:
    FileDialogAnswer RunFileDialog(const FileDialogRequest& request, CWnd* owner) override;
    FontDialogAnswer RunFontDialog(const FontDialogRequest& request, CWnd* owner) override;
    ColorDialogAnswer RunColorDialog(const ColorDialogRequest& request, CWnd* owner) override;
    PrintDialogAnswer RunPrintDialog(const PrintDialogRequest& request, CWnd* owner) override;
};

} // namespace fw
