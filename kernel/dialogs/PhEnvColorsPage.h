#pragma once
// The colours and fonts page of the environment sheet (dialog 20163): its model (which colour set
// the owner-drawn list shows, its labels, the font texts) and the page's window over it.

#include "framework/core/GdiObjects.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"
#include "framework/gui/PropertyPage.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhFonts.h"

#include <vector>

namespace fw {
class ResourceModule;
} // namespace fw

class CDC;

inline constexpr int IDD_SETENV_COLORS = 20163;
inline constexpr int IDC_ENV_COLOR_LIST = 21023;
inline constexpr int IDC_ENV_PANEL_COLORS = 21024;
inline constexpr int IDC_ENV_GRAPH_COLORS = 21025;
inline constexpr int IDC_ENV_SIGNAL_COLORS = 21026;
inline constexpr int IDC_ENV_CHANGE_COLOR = 21027;
inline constexpr int IDC_ENV_GRAPH_FONT = 21028;
inline constexpr int IDC_ENV_PRINT_FONT = 21029;
inline constexpr int IDC_ENV_GRAPH_FONT_TEXT = 21030;
inline constexpr int IDC_ENV_PRINT_FONT_TEXT = 21031;
inline constexpr int IDC_ENV_DEFAULT_COLORS = 21144;
inline constexpr int IDC_ENV_COLORS_FROM_FILE = 21146;
inline constexpr int IDC_ENV_COLORS_TO_FILE = 21147;

namespace ph {

// The colour sets of the list: the two schemes and the panel colours.
enum EnvColorSet { ENV_SET_GRAPH = 0, ENV_SET_SIGNAL = 1, ENV_SET_PANEL = 2 };

class EnvColorsModel final {
public:
    // Works on the sheet's copy of the colours; the label lists are read from 22129 and 22130.
    explicit EnvColorsModel(PhColorSettings& colors);

    // The radio buttons: the set shown, with its count (4 or 9) and labels. Starts on the panel
    // colours.
    void SetActObjType(int set);
    int ActSet() const { return set_; }
    int Count() const { return set_ == ENV_SET_PANEL ? PH_PANEL_COLORS : PH_SCHEME_COLORS; }
    // An item's label (empty when the list has fewer fields) and colour (null out of range).
    CString Label(int item) const;
    COLORREF* Color(int item);

    // The text of a font static: "face , size".
    static CString FontText(const LOGFONT& font, int size);

private:
    PhColorSettings& colors_;
    std::vector<CString> panelLabels_;
    std::vector<CString> schemeLabels_;
    int set_ = ENV_SET_PANEL;
};

} // namespace ph

// The page itself: the sheet's copies of the colours and fonts, the owner-drawn list of one
// colour set, the font choices, the basic font size (6 to 30, refused on leaving the page) and
// the colour files.
class CSetenvColorsPage final : public CPropertyPage {
public:
    CSetenvColorsPage() : CPropertyPage(IDD_SETENV_COLORS) {}
    PhColorSettings m_colors;
    PhFontSettings m_fonts;

    ph::EnvColorsModel& Model() { return m_model; }

    // Colour files: with a name, the file of that name in the program folder; without, the one
    // the user chooses (loading starts in the program folder, saving in the export folder). 0 for
    // a cancelled choice or a file that cannot be read (nothing changes, nothing is shown) or
    // written (the user is told, the old file stays). A load repaints the list.
    int Import(const char* name);
    int Export(const char* name);

    BOOL OnInitDialog() override;
    void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct) override;
    void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()

private:
    void FillList();
    void RepaintList();
    void SetFontText(int font);
    void SetColorItem();
    void SetFontItem(int font);
    void OnPanelColors();
    void OnGraphColors();
    void OnSignalColors();
    void OnGraphFont() { SetFontItem(0); }
    void OnPrintFont() { SetFontItem(1); }
    void OnDefaultColors();
    void OnColorsFromFile();
    void OnColorsToFile();

    ph::EnvColorsModel m_model{m_colors};
    CFont m_font;
};

// One item of the colour list over its rectangle of height h: the window colour (the selection
// colour when selected), the colour's circle of diameter h - 4 at left + h, top + 2, and the
// label at left + 2h in the window text colour (the selected text colour), transparent.
void PaintEnvColorItem(CDC& dc, const RECT& rect, COLORREF color, const char* label, bool selected);

void AddSetenvColorsTemplate(fw::ResourceModule& module);
