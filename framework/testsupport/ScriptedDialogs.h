#pragma once
// The common dialogs for tests: installs itself as the dialog service for its lifetime, records
// what every dialog was asked to show (title, filters, initial folder, font, colours, printer)
// and gives the queued answers in order. A dialog without a queued answer, an answer queued for
// another kind of dialog, and answers left over at the end each fail the running test with a
// clear text; the dialog is then cancelled (never a hang).

#include "framework/gui/CommonDialog.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace fw::test {

class ScriptedDialogs final : public ICommonDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // File dialogs: the path chosen (system text), or a cancel. filterIndex 0 keeps the request's.
    void AnswerFile(const char* path, int filterIndex = 0);
    void CancelFile();
    // Font dialogs: the face, the size in points and the weight chosen.
    void AnswerFont(const char* faceName, int points, int weight = 400, bool italic = false);
    void CancelFont();
    // Colour dialogs: the colour chosen; the custom colours as the request had them unless given.
    void AnswerColor(COLORREF color, std::optional<CustomColors> custom = std::nullopt);
    void CancelColor();
    // Print dialogs: the answer as the user gave it (result IDOK unless set otherwise).
    void AnswerPrint(const PrintDialogAnswer& answer);
    void CancelPrint();

    std::size_t PendingAnswers() const { return script_.size(); }

    const std::vector<FileDialogRequest>& FileRequests() const { return files_; }
    const std::vector<FontDialogRequest>& FontRequests() const { return fonts_; }
    const std::vector<ColorDialogRequest>& ColorRequests() const { return colors_; }
    const std::vector<PrintDialogRequest>& PrintRequests() const { return prints_; }

    FileDialogAnswer RunFileDialog(const FileDialogRequest& request, CWnd* owner) override;
    FontDialogAnswer RunFontDialog(const FontDialogRequest& request, CWnd* owner) override;
    ColorDialogAnswer RunColorDialog(const ColorDialogRequest& request, CWnd* owner) override;
    PrintDialogAnswer RunPrintDialog(const PrintDialogRequest& request, CWnd* owner) override;

private:
    enum class Kind { File, Font, Color, Print };
    struct Step {
        explicit Step(Kind k, bool answered = true) : kind(k), ok(answered) {}
        Kind kind;
        bool ok;
        CString text;   // path or face
        int number = 0; // filter index or points
        int weight = 400;
        bool italic = false;
        COLORREF color = 0;
        std::optional<CustomColors> custom;
        PrintDialogAnswer print;
    };
    // The next step when it is for that kind of dialog; else a failure and nothing.
    std::optional<Step> Next(Kind kind, const char* what);

    ICommonDialogs* previous_ = nullptr;
    std::deque<Step> script_;
    std::vector<FileDialogRequest> files_;
    std::vector<FontDialogRequest> fonts_;
    std::vector<ColorDialogRequest> colors_;
    std::vector<PrintDialogRequest> prints_;
};

} // namespace fw::test
