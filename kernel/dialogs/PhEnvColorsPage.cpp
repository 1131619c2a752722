/*
 * Keeps an owner-drawn list of colour rows in step with one of three colour sets, and lets the
 * user change fonts and load or save colour files. The model turns a row number into a pointer
 * into the page's m_colors, so a chosen or loaded colour lands in the stored settings directly and
 * the list needs just a repaint. Changing the set alters the row count and labels, so then the
 * list is filled again. Rows are measured and drawn with the same page font. Of the font settings,
 * the basic size alone passes through DoDataExchange; the others are edited in place.
 */
#include "kernel/dialogs/PhEnvColorsPage.h"

#include "framework/core/DC.h"
#include "framework/gui/DataExchange.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/ListBox.h"
#include "framework/gui/OwnerDraw.h"
#include "framework/gui/PainterDC.h"
#include "framework/gui/QtColor.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhProfile.h"
#include "kernel/dialogs/PhChoose.h"
#include "kernel/dialogs/PhPageFont.h"
#include "kernel/look/PhEnvSheet.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

namespace ph {
namespace {

// Both texts hold the row labels, one field for each row.
constexpr unsigned IDS_PANEL_LABELS = 22129;
constexpr unsigned IDS_SCHEME_LABELS = 22130;

} // namespace

// The colours are held by reference, so the settings passed in must outlive the model. The page
// meets this by declaring m_colors before m_model, since members are destroyed in the reverse
// order.
EnvColorsModel::EnvColorsModel(PhColorSettings& colors) : colors_(colors) {
    LoadCharFld(IDS_PANEL_LABELS, panelLabels_);
    LoadCharFld(IDS_SCHEME_LABELS, schemeLabels_);
}

void EnvColorsModel::SetActObjType(int set) {
    // Any other number leaves the active set as it was, so set_ stays a valid choice for Color,
    // which indexes the schemes with it unchecked.
    if (set == ENV_SET_GRAPH || set == ENV_SET_SIGNAL || set == ENV_SET_PANEL) set_ = set;
}

CString EnvColorsModel::Label(int item) const {
    // The graph and signal schemes share one label list, so row 2 has the same label in both. The
    // bound is the list's own size, not Count(), because the labels come from a resource text that
    // may hold fewer fields than there are colours.
    const std::vector<CString>& labels = set_ == ENV_SET_PANEL ? panelLabels_ : schemeLabels_;
    if (item < 0 || static_cast<size_t>(item) >= labels.size()) return CString();
    return labels[item];
}

COLORREF* EnvColorsModel::Color(int item) {
    // The row count depends on the active set, so a row valid in one set can be out of range in
    // another. A list with no selection gives -1, which also ends here as null.
    if (item < 0 || item >= Count()) return nullptr;
    if (set_ == ENV_SET_PANEL) return &colors_.panel[item];
    // Here set_ can be just 0 or 1, the indexes of the graph and signal schemes.
    return &colors_.scheme[set_][item];
}

CString EnvColorsModel::FontText(const LOGFONT& font, int size) {
    CString text;
    // A face name may fill all LF_FACESIZE characters with no terminating zero, so its length is
    // measured within that limit. Face "Arial" with size 10 gives "Arial , 10".
    const CString face(font.lfFaceName, static_cast<int>(strnlen(font.lfFaceName, LF_FACESIZE)));
    text.Format("%s , %d", static_cast<const char*>(face), size);
    return text;
}

} // namespace ph

namespace {

// The index is the font number used throughout the page: 0 for the graph font, 1 for the print
// font, the same as in m_fonts.desc and m_fonts.size.
constexpr int kFontTextIds[2] = {IDC_ENV_GRAPH_FONT_TEXT, IDC_ENV_PRINT_FONT_TEXT};

QColor PaletteColor(QPalette::ColorRole role) {
    // The Active group is named explicitly, so rows keep their colours when the window loses the
    // focus.
    return QApplication::palette().color(QPalette::Active, role);
}

void BuildColors(fw::DialogBuilder& b) {
    // LBS_NOTIFY is needed for the double click to reach the page, and LBS_HASSTRINGS makes the
    // list keep the label strings although the page draws the rows.
    QWidget* list = b.ListBox(IDC_ENV_COLOR_LIST, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY |
                                                      LBS_NOINTEGRALHEIGHT | WS_VSCROLL |
                                                      WS_BORDER | WS_TABSTOP);
    list->setMinimumSize(220, 180);
    auto* sets = new QVBoxLayout;
    sets->addWidget(b.Radio(IDC_ENV_PANEL_COLORS, "Panel colours", true));
    sets->addWidget(b.Radio(IDC_ENV_GRAPH_COLORS, "Graph colours"));
    sets->addWidget(b.Radio(IDC_ENV_SIGNAL_COLORS, "Signal colours"));
    sets->addSpacing(8);
    sets->addWidget(b.Button(IDC_ENV_CHANGE_COLOR, "Change colour"));
    sets->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(list, 1);
    top->addLayout(sets);

    auto* fonts = new QGridLayout;
    fonts->addWidget(b.Label("Graph font:"), 0, 0);
    fonts->addWidget(b.Static(IDC_ENV_GRAPH_FONT_TEXT, ""), 0, 1);
    fonts->addWidget(b.Button(IDC_ENV_GRAPH_FONT, "Change"), 0, 2);
    fonts->addWidget(b.Label("Print font:"), 1, 0);
    fonts->addWidget(b.Static(IDC_ENV_PRINT_FONT_TEXT, ""), 1, 1);
    fonts->addWidget(b.Button(IDC_ENV_PRINT_FONT, "Change"), 1, 2);
    fonts->addWidget(b.Label("Common font size:"), 2, 0);
    fonts->addWidget(b.Edit(IDC_ENV_BASIC_FONT_SIZE), 2, 1);
    fonts->setColumnStretch(1, 1);

    auto* files = new QHBoxLayout;
    files->addWidget(b.Button(IDC_ENV_DEFAULT_COLORS, "Default colours"));
    files->addWidget(b.Button(IDC_ENV_COLORS_FROM_FILE, "From file"));
    files->addWidget(b.Button(IDC_ENV_COLORS_TO_FILE, "To file"));
    files->addStretch(1);

    auto* column = new QVBoxLayout;
    column->addLayout(top);
    column->addWidget(b.Group("Fonts", fonts));
    column->addLayout(files);
    b.SetLayout(column, false);
}

} // namespace

void PaintEnvColorItem(CDC& dc, const RECT& rect, COLORREF color, const char* label,
                       bool selected) {
    const int h = rect.bottom - rect.top;
    dc.FillSolidRect(&rect,
                     fw::ToColorRef(PaletteColor(selected ? QPalette::Highlight : QPalette::Base)));
    // In a row 16 high the circle is 12 wide and spans left + 16 to left + 28, and the label
    // starts at left + 32. A row of 4 or less gets no circle but still its label.
    const int d = h - 4;
    if (d > 0) {
        CBrush brush(color);
        CPen pen(PS_SOLID, 1, color);
        CBrush* oldBrush = dc.SelectObject(&brush);
        CPen* oldPen = dc.SelectObject(&pen);
        const int x = rect.left + h;
        const int y = rect.top + 2;
        dc.Ellipse(x, y, x + d, y + d);
        // The pen and brush are locals of this block, so the old ones must be selected back before
        // these are destroyed.
        if (oldPen) dc.SelectObject(oldPen);
        if (oldBrush) dc.SelectObject(oldBrush);
    }
    // Without this the text would paint its own background over the row's fill.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(
        fw::ToColorRef(PaletteColor(selected ? QPalette::HighlightedText : QPalette::Text)));
    const CString text(label ? label : "");
    dc.TextOut(rect.left + 2 * h, rect.top, text, text.GetLength());
}

BEGIN_MESSAGE_MAP(CSetenvColorsPage, CPropertyPage)
ON_BN_CLICKED(IDC_ENV_PANEL_COLORS, OnPanelColors)
ON_BN_CLICKED(IDC_ENV_GRAPH_COLORS, OnGraphColors)
ON_BN_CLICKED(IDC_ENV_SIGNAL_COLORS, OnSignalColors)
ON_BN_CLICKED(IDC_ENV_CHANGE_COLOR, SetColorItem)
ON_LBN_DBLCLK(IDC_ENV_COLOR_LIST, SetColorItem)
ON_BN_CLICKED(IDC_ENV_GRAPH_FONT, OnGraphFont)
ON_BN_CLICKED(IDC_ENV_PRINT_FONT, OnPrintFont)
ON_BN_CLICKED(IDC_ENV_DEFAULT_COLORS, OnDefaultColors)
ON_BN_CLICKED(IDC_ENV_COLORS_FROM_FILE, OnColorsFromFile)
ON_BN_CLICKED(IDC_ENV_COLORS_TO_FILE, OnColorsToFile)
END_MESSAGE_MAP()

BOOL CSetenvColorsPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CreatePageFont(*this, m_font);
    // The set is chosen before the list is filled, because Count() and Label() answer for the
    // active set. The radio button is then checked to match it.
    m_model.SetActObjType(ph::ENV_SET_PANEL);
    FillList();
    CheckRadioButton(IDC_ENV_PANEL_COLORS, IDC_ENV_SIGNAL_COLORS, IDC_ENV_PANEL_COLORS);
    SetFontText(0);
    SetFontText(1);
    return TRUE;
}

void CSetenvColorsPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ENV_BASIC_FONT_SIZE, m_fonts.basicSize);
    // The check follows its own exchange directly, so that a refused number is tied to this edit.
    DDV_MinMaxInt(pDX, m_fonts.basicSize, PH_BASIC_FONT_MIN, PH_BASIC_FONT_MAX);
}

void CSetenvColorsPage::FillList() {
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_ENV_COLOR_LIST));
    if (!list) return;
    // Emptying the list also drops the selection, so after a change of set SetColorItem does
    // nothing until a row is picked.
    list->ResetContent();
    for (int i = 0; i < m_model.Count(); ++i) list->AddString(m_model.Label(i));
}

void CSetenvColorsPage::RepaintList() {
    // A repaint is enough after a colour change, as OnDrawItem reads each colour from the model
    // again. The selection is kept, unlike with FillList.
    if (CWnd* list = GetDlgItem(IDC_ENV_COLOR_LIST)) list->Invalidate();
}

void CSetenvColorsPage::OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct) {
    if (nIDCtl != IDC_ENV_COLOR_LIST || !lpMeasureItemStruct) {
        CPropertyPage::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
        return;
    }
    // An owner-drawn list may ask for its row height while the dialog is being created, before
    // OnInitDialog has made the font, so it is made here on demand.
    if (!m_font.IsCreated()) CreatePageFont(*this, m_font);
    CClientDC dc(this);
    CFont* old = m_font.IsCreated() ? dc.SelectObject(&m_font) : nullptr;
    const CSize size = dc.GetTextExtent("C", 1);
    if (old) dc.SelectObject(old);
    // The height is never 0, even if the text measures as nothing.
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(size.cy > 0 ? size.cy : 1);
}

void CSetenvColorsPage::OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct) {
    if (nIDCtl != IDC_ENV_COLOR_LIST || !lpDrawItemStruct || !lpDrawItemStruct->hDC) {
        CPropertyPage::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    // An empty list can ask for drawing with item ID -1, which becomes a negative row here; Color
    // then gives null and nothing is painted.
    const int item = static_cast<int>(lpDrawItemStruct->itemID);
    const COLORREF* color = m_model.Color(item);
    if (!color) return;
    CDC& dc = *lpDrawItemStruct->hDC;
    CFont* old = m_font.IsCreated() ? dc.SelectObject(&m_font) : nullptr;
    PaintEnvColorItem(dc, lpDrawItemStruct->rcItem, *color, m_model.Label(item),
                      (lpDrawItemStruct->itemState & ODS_SELECTED) != 0);
    // The drawing context belongs to the list, so it gets its former font back.
    if (old) dc.SelectObject(old);
}

void CSetenvColorsPage::OnPanelColors() {
    m_model.SetActObjType(ph::ENV_SET_PANEL);
    FillList();
}

void CSetenvColorsPage::OnGraphColors() {
    m_model.SetActObjType(ph::ENV_SET_GRAPH);
    FillList();
}

void CSetenvColorsPage::OnSignalColors() {
    m_model.SetActObjType(ph::ENV_SET_SIGNAL);
    FillList();
}

void CSetenvColorsPage::SetColorItem() {
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_ENV_COLOR_LIST));
    if (!list) return;
    // The pointer leads into m_colors, so SetColorValue edits the stored colour itself; the result
    // 1 is what calls for a repaint.
    COLORREF* color = m_model.Color(list->GetCurSel());
    if (!color) return;
    if (SetColorValue(color) == 1) RepaintList();
}

void CSetenvColorsPage::SetFontText(int font) {
    // The font number is not checked, so callers must pass 0 or 1.
    SetDlgItemText(kFontTextIds[font],
                   ph::EnvColorsModel::FontText(m_fonts.desc[font], m_fonts.size[font]));
}

void CSetenvColorsPage::SetFontItem(int font) {
    // Size and description are handed over by address and updated there; the shown text is renewed
    // after IDOK alone.
    if (SetFontValue(&m_fonts.size[font], &m_fonts.desc[font]) == IDOK) SetFontText(font);
}

int CSetenvColorsPage::Import(const char* name) {
    int loaded = 0;
    if (name && *name) {
        // A given name goes to the loader as it stands, while the branch below passes the full
        // path the user chose.
        loaded = ph::ImportEnvColors(name, m_colors);
    } else {
        CString path = PhGetProfilePath(PH_PATH_PROGRAM);
        // The path goes in as the starting folder and comes back as the chosen file.
        if (!AskFileName(path, IDS_PH_FILTER_COLORS, 1, 0)) return 0;
        loaded = ph::ImportEnvColorsFile(path, m_colors);
    }
    if (loaded) RepaintList();
    return loaded;
}

int CSetenvColorsPage::Export(const char* name) {
    CString path;
    if (name && *name) {
        path = ph::ProgramFolderFile(name);
    } else {
        path = PhGetProfilePath(PH_PATH_EXPORT);
        if (!AskFileName(path, IDS_PH_FILTER_COLORS, 1, 0)) return 0;
    }
    // The file receives m_colors as it is at this moment, including changes made on the page and
    // not yet confirmed with the sheet.
    if (ph::ExportEnvColorsFile(path, m_colors)) return 1;
    PhCannotWriteMsg(path);
    return 0;
}

void CSetenvColorsPage::OnDefaultColors() {
    // Giving a name skips the file dialog. The result is ignored, so if the file cannot be read
    // the colours simply stay.
    Import("Default.ksc");
}

void CSetenvColorsPage::OnColorsFromFile() {
    Import(nullptr);
}

void CSetenvColorsPage::OnColorsToFile() {
    Export(nullptr);
}

void AddSetenvColorsTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_SETENV_COLORS, "Colours and fonts", BuildColors);
}
