#include "kernel/dialogs/PhEnvColorsPage.h"

#include "framework/gui/DataExchange.h"
#include "framework/gui/DialogTemplates.h"
#include "kernel/look/PhEnvSheet.h"
#include "kernel/base/PhMessages.h"

#include <QFormLayout>

#include <cstring>

namespace ph {
namespace {

constexpr unsigned IDS_PANEL_LABELS = 22129;
constexpr unsigned IDS_SCHEME_LABELS = 22130;

} // namespace

EnvColorsModel::EnvColorsModel(PhColorSettings& colors) : colors_(colors) {
    LoadCharFld(IDS_PANEL_LABELS, panelLabels_);
    LoadCharFld(IDS_SCHEME_LABELS, schemeLabels_);
}

void EnvColorsModel::SetActObjType(int set) {
    if (set == ENV_SET_GRAPH || set == ENV_SET_SIGNAL || set == ENV_SET_PANEL) set_ = set;
}

CString EnvColorsModel::Label(int item) const {
    const std::vector<CString>& labels = set_ == ENV_SET_PANEL ? panelLabels_ : schemeLabels_;
    if (item < 0 || static_cast<size_t>(item) >= labels.size()) return CString();
    return labels[item];
}

COLORREF* EnvColorsModel::Color(int item) {
    if (item < 0 || item >= Count()) return nullptr;
    if (set_ == ENV_SET_PANEL) return &colors_.panel[item];
    return &colors_.scheme[set_][item];
}

CString EnvColorsModel::FontText(const LOGFONT& font, int size) {
    CString text;
    const CString face(font.lfFaceName, static_cast<int>(strnlen(font.lfFaceName, LF_FACESIZE)));
    text.Format("%s , %d", static_cast<const char*>(face), size);
    return text;
}

} // namespace ph

void CSetenvColorsPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ENV_BASIC_FONT_SIZE, m_fonts.basicSize);
    DDV_MinMaxInt(pDX, m_fonts.basicSize, PH_BASIC_FONT_MIN, PH_BASIC_FONT_MAX);
}

void AddSetenvColorsTemplate(fw::ResourceModule& module) {
    const auto build = [](fw::DialogBuilder& b) {
        auto* form = new QFormLayout;
        form->addRow(b.Label("Common font size:"), b.Edit(IDC_ENV_BASIC_FONT_SIZE));
        b.SetLayout(form, false);
    };
    fw::AddDialogTemplate(module, IDD_SETENV_COLORS, "Colours and fonts", build);
}
