/*
 * Edits a tree of quantity classes: selecting an item shows its texts in the edits and its colours
 * on owner-drawn buttons. Typed texts do not reach the model by themselves; ShownFields gathers
 * them, and they are handed over when the selection changes, before the user's export to a file,
 * and when the page is saved. Colours are different, being changed in place through pointers from
 * the model. Tree items hold indexes into the model's list, so after each load the tree is built
 * anew. Flags can also make the page import when shown and export when saved.
 */
#include "kernel/dialogs/PhEnvValuesPage.h"

#include "framework/core/DC.h"
#include "framework/gui/CommonControls.h"
#include "framework/gui/DataExchange.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/IconResources.h"
#include "framework/gui/OwnerDraw.h"
#include "framework/gui/TreeCtrl.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhProfile.h"
#include "kernel/dialogs/PhChoose.h"
#include "kernel/dialogs/PhPageFont.h"
#include "kernel/look/PhEnvSheet.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace {

using Model = ph::ValclassTreeModel;

// The scale button has the highest index, so one more is the count. A button's control ID is
// IDC_VAL_COLOR1 plus its index, and the handlers subtract it again.
constexpr int kButtons = Model::kScaleButton + 1; // 21015-21018 and the scale button 21019
constexpr COLORREF kFace = 0xC0C0C0;
constexpr COLORREF kLight = 0xFFFFFF;
constexpr COLORREF kShadow = 0x808080;
constexpr COLORREF kText = 0x000000;

// The edits of the class texts, in the order of ValFields after the id.
struct FieldEdit {
    int id;
    const char* label;
    CString ph::ValFields::*field;
};
// The layout, ShownFields and ShowFields all walk this table, so one entry is enough to have a
// text laid out, read and shown. The class id is absent because it is a static and cannot be
// typed.
constexpr FieldEdit kEdits[] = {
    {IDC_VAL_NAME, "Quantity name:", &ph::ValFields::name},
    {IDC_VAL_UNIT, "Quantity unit:", &ph::ValFields::unit},
    {IDC_VAL_LOCAL_NAME, "Local name:", &ph::ValFields::localName},
    {IDC_VAL_SCALE_NAME, "Scale name:", &ph::ValFields::scaleName},
    {IDC_VAL_SCALE_UNIT, "Scale unit:", &ph::ValFields::scaleUnit},
    {IDC_VAL_STEP, "Histogram step:", &ph::ValFields::step},
};

// Tree items hold their class's index in the model; the root holds kRoot.
DWORD_PTR ItemData(int index) {
    // Widening through the signed type preserves a negative index: -1 becomes all one bits and
    // ItemIndex turns it back into -1.
    return static_cast<DWORD_PTR>(static_cast<intptr_t>(index));
}
int ItemIndex(DWORD_PTR data) {
    return static_cast<int>(static_cast<intptr_t>(data));
}

void BuildValues(fw::DialogBuilder& b) {
    QWidget* tree = b.Tree(IDC_VAL_TREE, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                             TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP);
    tree->setMinimumSize(180, 260);

    auto* fields = new QGridLayout;
    fields->addWidget(b.Label("Class name:"), 0, 0);
    fields->addWidget(b.Static(IDC_VAL_ID, ""), 0, 1);
    // Row 0 is taken by the class id. The increment sits in the edit's call, after the label has
    // used the same row.
    int row = 1;
    for (const FieldEdit& e : kEdits) {
        fields->addWidget(b.Label(e.label), row, 0);
        fields->addWidget(b.Edit(e.id), row++, 1);
    }

    auto* buttons = new QGridLayout;
    for (int i = 0; i < kButtons; ++i) {
        QWidget* button = b.Button(IDC_VAL_COLOR1 + i, "", BS_OWNERDRAW | WS_TABSTOP);
        button->setMinimumSize(90, 22);
        // Two buttons to a row: button 3 goes to row 1, column 1, and button 4 to row 2, column 0.
        buttons->addWidget(button, i / 2, i % 2);
    }
    auto* switching = new QHBoxLayout;
    switching->addWidget(b.Label("Quantity colour switching:"));
    switching->addWidget(b.Spin(IDC_VAL_COLOR_SPIN, UDS_HORZ));
    switching->addStretch(1);
    auto* colours = new QVBoxLayout;
    colours->addLayout(buttons);
    colours->addLayout(switching);

    auto* files = new QHBoxLayout;
    files->addWidget(b.Button(IDC_VAL_DEFAULT, "Default setup"));
    files->addWidget(b.Button(IDC_VAL_TO_FILE, "To file"));
    files->addWidget(b.Button(IDC_VAL_FROM_FILE, "From file"));
    files->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(b.Group("Colours", colours));
    right->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(tree, 1);
    top->addLayout(right, 1);
    auto* column = new QVBoxLayout;
    column->addLayout(top);
    column->addLayout(files);
    b.SetLayout(column, false);
}

// The root: a small bold reference mark; a class: a curve over its axis.
void DrawRootIcon(QPainter& p, const QRect& r) {
    // One unit is a sixteenth of the icon's width, so the drawing scales: at 32 pixels a unit is 2
    // pixels.
    const qreal u = r.width() / 16.0;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), u));
    p.setBrush(QColor(255, 220, 96));
    p.drawRect(QRectF(r.left() + 2 * u, r.top() + 3 * u, 12 * u, 10 * u));
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(QRectF(r.left() + 5 * u, r.top() + 6 * u, 6 * u, 4 * u));
}

void DrawClassIcon(QPainter& p, const QRect& r) {
    const qreal u = r.width() / 16.0;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(96, 96, 96), u));
    p.drawLine(QPointF(r.left() + u, r.top() + 8 * u), QPointF(r.left() + 15 * u, r.top() + 8 * u));
    // The curve meets the axis at 1, 8 and 15 units. As y grows downwards, the first arc rises
    // above the axis and the second dips below it.
    QPainterPath curve(QPointF(r.left() + u, r.top() + 8 * u));
    curve.cubicTo(QPointF(r.left() + 4 * u, r.top()), QPointF(r.left() + 6 * u, r.top()),
                  QPointF(r.left() + 8 * u, r.top() + 8 * u));
    curve.cubicTo(QPointF(r.left() + 10 * u, r.top() + 16 * u),
                  QPointF(r.left() + 12 * u, r.top() + 16 * u),
                  QPointF(r.left() + 15 * u, r.top() + 8 * u));
    p.setPen(QPen(QColor(0, 128, 0), 1.5 * u));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
}

} // namespace

void PaintValColorButton(CDC& dc, const RECT& rect, const COLORREF* color, const char* label,
                         bool pressed) {
    dc.FillSolidRect(&rect, kFace);
    // A button without a colour is left as a plain face with no edge, circle or label, so it looks
    // absent.
    if (!color) return;
    // Swapping the light and shadow edges makes the pressed button look sunken.
    dc.Draw3dRect(&rect, pressed ? kShadow : kLight, pressed ? kLight : kShadow);
    // A button 22 high gets a circle of 15, with 3 pixels above it and 4 below. At a height of 7
    // or less the circle is left out.
    const int d = (rect.bottom - rect.top) - 7;
    if (d > 0) {
        CBrush brush(*color);
        CPen pen(PS_SOLID, 1, *color);
        CBrush* oldBrush = dc.SelectObject(&brush);
        CPen* oldPen = dc.SelectObject(&pen);
        const int x = rect.left + 6;
        const int y = rect.top + 3;
        dc.Ellipse(x, y, x + d, y + d);
        // The local pen and brush must be out of the context before the block ends and destroys
        // them.
        if (oldPen) dc.SelectObject(oldPen);
        if (oldBrush) dc.SelectObject(oldBrush);
    }
    RECT text = rect;
    // Keeps the right-aligned label 4 pixels off the edge. DT_NOPREFIX below lets an ampersand in
    // a label print as itself, and DT_VCENTER works only together with DT_SINGLELINE.
    text.right -= 4;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kText);
    dc.DrawText(CString(label ? label : ""), &text,
                DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void AddSetenvValuesTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_SETENV_VALUES, "Quantities", BuildValues);
    // The drawings are registered under the IDs that OnInitDialog loads for the tree's image list.
    fw::AddIconDrawing(module, IDI_VAL_ROOT, DrawRootIcon);
    fw::AddIconDrawing(module, IDI_VAL_CLASS, DrawClassIcon);
}

BEGIN_MESSAGE_MAP(CSetenvValuesPage, CPropertyPage)
ON_NOTIFY(TVN_SELCHANGING, IDC_VAL_TREE, OnSelchanging)
ON_CONTROL_RANGE(BN_CLICKED, IDC_VAL_COLOR1, IDC_VAL_SCALE_COLOR, OnColorButton)
ON_BN_CLICKED(IDC_VAL_DEFAULT, OnDefaultSetup)
ON_BN_CLICKED(IDC_VAL_FROM_FILE, OnFromFile)
ON_BN_CLICKED(IDC_VAL_TO_FILE, OnToFile)
END_MESSAGE_MAP()

BOOL CSetenvValuesPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CreatePageFont(*this, m_font);
    // Dropping an earlier list first makes the image indexes start at 0 again if the page's window
    // is created anew.
    m_images.DeleteImageList();
    m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
    // The order fixes the indexes FillTree uses: 0 for the root, 1 for a class.
    m_images.Add(fw::LoadIconResource(IDI_VAL_ROOT));
    m_images.Add(fw::LoadIconResource(IDI_VAL_CLASS));
    if (auto* tree = dynamic_cast<CTreeCtrl*>(GetDlgItem(IDC_VAL_TREE)))
        tree->SetImageList(&m_images);
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_VAL_COLOR_SPIN))) {
        // The four positions, 0 to 3, are passed to the model as the colour page.
        spin->SetRange(0, 3);
        spin->SetPos(0);
    }
    // The model must be filled before the tree and the edits, which merely display it.
    m_model.FillViaIni();
    FillTree();
    ShowFields(m_model.Fields());
    // Comes last because a successful import shows its own result in the tree and edits, replacing
    // what was just filled in.
    if (m_nFlags & PH_VALPAGE_LOAD_ON_SHOW) Import(m_strFile);
    return TRUE;
}

void CSetenvValuesPage::FillTree() {
    auto* tree = dynamic_cast<CTreeCtrl*>(GetDlgItem(IDC_VAL_TREE));
    if (!tree) return;
    tree->DeleteAllItems();
    constexpr UINT kMask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    HTREEITEM root = tree->InsertItem(kMask | TVIF_STATE, "Reference", 0, 0, TVIS_BOLD, TVIS_BOLD,
                                      ItemData(Model::kRoot), TVI_ROOT, TVI_LAST);
    const auto& items = m_model.Items();
    std::vector<HTREEITEM> handles;
    handles.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        // Parents come before their classes (the model keeps tree order).
        const int parent = items[i].parent;
        // handles[i] belongs to model item i, so a parent's index must be smaller than its
        // child's, or this would read past the end. With item 0 under the root and item 1 having
        // parent 0, item 1 goes under handles[0].
        HTREEITEM under = parent == Model::kRoot ? root : handles[static_cast<size_t>(parent)];
        handles.push_back(tree->InsertItem(kMask, items[i].text, 1, 1, 0, 0,
                                           ItemData(static_cast<int>(i)), under, TVI_LAST));
    }
    tree->Expand(root, TVE_EXPAND);
}

ph::ValFields CSetenvValuesPage::ShownFields() const {
    ph::ValFields shown;
    GetDlgItemText(IDC_VAL_ID, shown.id);
    // The member pointer selects which text of the struct receives this edit's content.
    for (const FieldEdit& e : kEdits) GetDlgItemText(e.id, shown.*e.field);
    return shown;
}

void CSetenvValuesPage::ShowFields(const ph::ValFields& fields) {
    SetDlgItemText(IDC_VAL_ID, fields.id);
    for (const FieldEdit& e : kEdits) SetDlgItemText(e.id, fields.*e.field);
}

void CSetenvValuesPage::RepaintButtons() {
    // All buttons are repainted, as a new class or colour page can change the colour and label of
    // each.
    for (int i = 0; i < kButtons; ++i)
        if (CWnd* button = GetDlgItem(IDC_VAL_COLOR1 + i)) button->Invalidate();
}

void CSetenvValuesPage::OnSelchanging(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    auto* tree = dynamic_cast<CTreeCtrl*>(GetDlgItem(IDC_VAL_TREE));
    // Without a tree or a new item the root counts as selected.
    const int index = tree && nm && nm->itemNew.hItem
                          ? ItemIndex(tree->GetItemData(nm->itemNew.hItem))
                          : Model::kRoot;
    // The edits still hold the class being left, and they are read before ShowFields overwrites
    // them. Select receives those texts together with the new index and returns the texts to show
    // next.
    ShowFields(m_model.Select(index, ShownFields()));
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_VAL_COLOR_SPIN)))
        spin->SetPos(0);
    RepaintButtons();
    // Zero permits the selection change; a nonzero result would block it.
    if (pResult) *pResult = 0;
}

void CSetenvValuesPage::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    // Scroll messages from any other control go to the base class.
    if (fw::ScrollSource(pScrollBar) != GetDlgItem(IDC_VAL_COLOR_SPIN)) {
        CPropertyPage::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    // This code carries the spin's position in nPos; other codes, such as the one ending a scroll,
    // are ignored.
    if (nSBCode != SB_THUMBPOSITION) return;
    m_model.SetColorPage(static_cast<int>(nPos));
    RepaintButtons();
}

void CSetenvValuesPage::OnColorButton(UINT nID) {
    // The message map admits just the button IDs, so the index runs from 0 to kButtons - 1. Null
    // means the button has no colour now, and the click does nothing.
    COLORREF* color = m_model.ButtonColor(static_cast<int>(nID) - IDC_VAL_COLOR1);
    if (!color) return;
    if (SetColorValue(color) != 1) return;
    if (CWnd* button = GetDlgItem(static_cast<int>(nID))) button->Invalidate();
}

void CSetenvValuesPage::OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct) {
    if (nIDCtl < IDC_VAL_COLOR1 || nIDCtl > IDC_VAL_SCALE_COLOR || !lpDrawItemStruct ||
        !lpDrawItemStruct->hDC) {
        CPropertyPage::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    CDC& dc = *lpDrawItemStruct->hDC;
    CFont* old = m_font.IsCreated() ? dc.SelectObject(&m_font) : nullptr;
    const int button = nIDCtl - IDC_VAL_COLOR1;
    // Colour and label are asked from the model at each drawing, so invalidating a button is
    // enough to show a change.
    PaintValColorButton(dc, lpDrawItemStruct->rcItem, m_model.ButtonColor(button),
                        m_model.ButtonLabel(button),
                        (lpDrawItemStruct->itemState & ODS_SELECTED) != 0);
    if (old) dc.SelectObject(old);
}

void CSetenvValuesPage::AfterLoad() {
    // Reached after a load that counted as successful, yet the model may still hold an error text;
    // the user is told and the loaded data stays.
    if (!m_model.LastError().IsEmpty()) {
        CString text = GetCaption();
        text += "|";
        text += m_model.LastError();
        PropsMsg(text, MB_OK | MB_ICONEXCLAMATION);
    }
    // Import can be called without a window; then the model alone changes and there are no
    // controls to refresh.
    if (!IsCreated()) return;
    // The old items carry indexes into the list before the load, so they cannot be kept.
    FillTree();
    ShowFields(m_model.Fields());
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_VAL_COLOR_SPIN)))
        spin->SetPos(0);
    RepaintButtons();
    Invalidate();
}

int CSetenvValuesPage::Import(const char* name) {
    CString path;
    if (name && *name) {
        path = ph::ProgramFolderFile(name);
    } else {
        // Serves as the starting folder and is replaced by the chosen file.
        path = PhGetProfilePath(PH_PATH_PROGRAM);
        if (!AskFileName(path, IDS_PH_FILTER_QUANTITIES, 1, 0)) return 0;
    }
    // A failed load returns without a message and leaves the controls untouched.
    if (!m_model.Import(path)) return 0;
    AfterLoad();
    return 1;
}

int CSetenvValuesPage::Export(const char* name) {
    CString path;
    if (name && *name) {
        path = ph::ProgramFolderFile(name);
    } else {
        path = PhGetProfilePath(PH_PATH_EXPORT);
        if (!AskFileName(path, IDS_PH_FILTER_QUANTITIES, 1, 0)) return 0;
    }
    // Writes the model, not the edits, so a caller that wants freshly typed texts in the file must
    // hand them to the model first.
    if (!m_model.Export(path)) {
        PhCannotWriteMsg(path);
        return 0;
    }
    return 1;
}

void CSetenvValuesPage::OnDefaultSetup() {
    // The model finds the default setup itself, so no file is asked for, and the page is refreshed
    // just when the load worked.
    if (m_model.ImportDefault()) AfterLoad();
}

void CSetenvValuesPage::OnFromFile() {
    Import(nullptr);
}

void CSetenvValuesPage::OnToFile() {
    // The file holds what the page shows, the class being edited included.
    m_model.ReadBack(ShownFields());
    Export(nullptr);
}

void CSetenvValuesPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    // Nothing is done when the page is being filled, as OnInitDialog and the selection handler put
    // the texts into the edits.
    if (!pDX->m_bSaveAndValidate) return;
    // Saving comes before the export, so the file includes the class still being edited. The
    // export's result is not used, so a cancelled or failed export does not hold up the page.
    m_model.SaveData(ShownFields());
    if (m_nFlags & PH_VALPAGE_EXPORT_ON_SAVE) Export(nullptr);
}
