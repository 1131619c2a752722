#pragma once
// The colours and fonts page of the environment sheet (dialog 20163), as a model apart from its
// widgets: which colour set the owner-drawn list shows, its labels, and the font texts.

#include "framework/core/String.h"
#include "framework/core/WinTypes.h"
#include "framework/gui/PropertyPage.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhFonts.h"

#include <vector>

namespace fw {
class ResourceModule;
} // namespace fw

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

// The page itself; so far it edits the basic font size (6 to 30, refused on leaving the page).
class CSetenvColorsPage final : public CPropertyPage {
public:
    CSetenvColorsPage() : CPropertyPage(IDD_SETENV_COLORS) {}
    PhColorSettings m_colors;
    PhFontSettings m_fonts;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

void AddSetenvColorsTemplate(fw::ResourceModule& module);
