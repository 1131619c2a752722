/*
 * Lets the user pick quantities of one class, a graph step and an automatic range for an
 * occurrence rate graph. OnInitDialog fills the class list, ShowClass fills the quantities and
 * step for the chosen class, and OnOK gathers the choice into m_indexes, m_fStep and m_bCut. Item
 * data links rows to their sources: a class row holds an index into m_classes, a quantity row the
 * value's index in the presentation. The Create button follows the quantity selection throughout.
 */
#include "kernel/records/HistogramDlg.h"

#include "framework/core/Numbers.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/ListBox.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/look/PhValClass.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhValue.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

// The length is bounded by the field size, so a class text that fills its field without a
// terminating zero is not read past its end.
CString ClassOf(const CPhValue& value) {
    return CString(value.m_szClass,
                   static_cast<int>(strnlen(value.m_szClass, CPhValue::kClassSize)));
}

// The size must be that of the whole field; the text ends at the first zero or there.
CString FieldText(const char* field, size_t size) {
    return CString(field, static_cast<int>(strnlen(field, size)));
}

void BuildHistogram(fw::DialogBuilder& b) {
    auto* grid = new QGridLayout;
    grid->addWidget(b.Label("Quantities' class"), 0, 0);
    grid->addWidget(b.Label("Quantity"), 0, 1);
    QWidget* classes =
        b.ListBox(IDC_HISTO_CLASSES, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP);
    classes->setMinimumSize(160, 140);
    grid->addWidget(classes, 1, 0);
    // Multiple selection is why this list is read with GetSelCount and GetSel, while the class
    // list uses GetCurSel. LBS_NOTIFY lets both lists report selection changes to the message map.
    QWidget* quantities = b.ListBox(IDC_HISTO_QUANTITIES, LBS_NOTIFY | LBS_MULTIPLESEL |
                                                              WS_VSCROLL | WS_BORDER | WS_TABSTOP);
    quantities->setMinimumSize(160, 140);
    grid->addWidget(quantities, 1, 1);
    auto* column = new QVBoxLayout;
    column->addLayout(grid);
    auto* step = new QGridLayout;
    step->addWidget(b.Label("Graph step:"), 0, 0);
    step->addWidget(b.Edit(IDC_HISTO_STEP), 0, 1);
    column->addLayout(step);
    column->addWidget(b.CheckBox(IDC_HISTO_AUTORANGE, "Automatic range of X-axe"));
    column->addLayout(b.OkCancel("Create", "Cancel"));
    b.SetLayout(column, /*okCancel=*/false);
}

} // namespace

void AddHistogramTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_TRADA_HISTOGRAM, "Occurrence rate", BuildHistogram);
}

namespace kex {

// Classes come in the order of their first value, which becomes the order of the class list.
std::vector<CString> DistinctValueClasses(const CPhPresentation& pres) {
    std::vector<CString> classes;
    for (int i = 0; i < pres.GetValueCount(); ++i) {
        const CPhValue* value = pres.GetValue(i);
        if (!value) continue;
        const CString cls = ClassOf(*value);
        if (std::find(classes.begin(), classes.end(), cls) == classes.end()) classes.push_back(cls);
    }
    return classes;
}

// The results are positions in the presentation, not in the class, and never point at a null
// value; ShowClass relies on that.
std::vector<int> ValuesOfClass(const CPhPresentation& pres, const char* classId) {
    std::vector<int> indexes;
    for (int i = 0; i < pres.GetValueCount(); ++i) {
        const CPhValue* value = pres.GetValue(i);
        if (value && value->IsFromClass(classId)) indexes.push_back(i);
    }
    return indexes;
}

float ParseHistoStep(const CString& text) {
    size_t rest = 0;
    const std::optional<double> step = fw::ParseDoubleC(text.c_str(), &rest);
    // Text that gives no number falls back to 1.0, the step ShowClass also starts from.
    return step ? static_cast<float>(*step) : 1.0f;
}

} // namespace kex

BEGIN_MESSAGE_MAP(CHistogramDlg, CDialog)
ON_LBN_SELCHANGE(IDC_HISTO_CLASSES, OnClassChange)
ON_LBN_SELCHANGE(IDC_HISTO_QUANTITIES, OnQuantityChange)
END_MESSAGE_MAP()

CHistogramDlg::CHistogramDlg(const CPhPresentation& graph, CWnd* pParentWnd)
    : CDialog(IDD_TRADA_HISTOGRAM, pParentWnd), m_graph(graph) {}

BOOL CHistogramDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_HISTO_CLASSES));
    // Disabled before the early return, so the button starts off even when no list can be filled.
    if (CWnd* create = GetDlgItem(IDOK)) create->EnableWindow(FALSE);
    if (!list) return TRUE;
    BeginEnumValClasses();
    for (const CString& cls : kex::DistinctValueClasses(m_graph)) {
        const VALCLASSID* record = EnumValueClassId(cls);
        if (!record) continue; // a class the table does not know is not offered
        const int item = list->AddString(FieldText(record->localName, sizeof record->localName));
        // The size before push_back is the index this class is about to take. If the second of
        // three classes is unknown to the table, the first gets 0 and the third gets 1, so the
        // skipped class leaves no gap.
        list->SetItemData(item, m_classes.size());
        m_classes.push_back(cls);
    }
    EndEnumValClasses();
    if (list->GetCount() > 0) {
        list->SetCurSel(0);
        // Called directly, because a Windows list box reports the user's selection changes and not
        // those made by SetCurSel. It comes after EndEnumValClasses since ShowClass does a table
        // look-up and ends it itself.
        ShowClass(0);
    }
    return TRUE;
}

void CHistogramDlg::ShowClass(int item) {
    auto* classes = dynamic_cast<CListBox*>(GetDlgItem(IDC_HISTO_CLASSES));
    auto* quantities = dynamic_cast<CListBox*>(GetDlgItem(IDC_HISTO_QUANTITIES));
    // An empty selection arrives as a negative index from GetCurSel and stops here.
    if (!classes || !quantities || item < 0 || item >= classes->GetCount()) return;
    const size_t index = classes->GetItemData(item);
    if (index >= m_classes.size()) return;
    const CString& cls = m_classes[index];
    // Clearing the rows drops the previous class's selection too, so quantities of two classes
    // cannot be mixed.
    quantities->ResetContent();
    for (int v : kex::ValuesOfClass(m_graph, cls)) {
        const CPhValue* value = m_graph.GetValue(v);
        const int line = quantities->AddString(FieldText(value->m_szName, CPhValue::kNameSize));
        quantities->SetItemData(line, static_cast<DWORD_PTR>(v));
    }
    // Stays when the table has no record for the class. The step is passed on through the edit
    // field, so OnOK reads back the text shown there, edited or not.
    CString step = "1.0";
    if (const VALCLASSID* record = EnumValueClassId(cls)) step.Format("%.1f", record->histoStep);
    EndEnumValClasses();
    SetDlgItemText(IDC_HISTO_STEP, step);
    // Refilling leaves nothing selected, so the Create button has to be brought back in line here.
    OnQuantityChange();
}

void CHistogramDlg::OnClassChange() {
    if (auto* classes = dynamic_cast<CListBox*>(GetDlgItem(IDC_HISTO_CLASSES)))
        ShowClass(classes->GetCurSel());
}

void CHistogramDlg::OnQuantityChange() {
    auto* quantities = dynamic_cast<CListBox*>(GetDlgItem(IDC_HISTO_QUANTITIES));
    if (CWnd* create = GetDlgItem(IDOK))
        create->EnableWindow(quantities && quantities->GetSelCount() > 0);
}

void CHistogramDlg::OnOK() {
    auto* quantities = dynamic_cast<CListBox*>(GetDlgItem(IDC_HISTO_QUANTITIES));
    // Emptied first, so indexes from an earlier call are not added to.
    m_indexes.clear();
    if (quantities) {
        // Rows are visited from the top, and a negative error result from GetSel counts as not
        // selected.
        for (int i = 0; i < quantities->GetCount(); ++i)
            if (quantities->GetSel(i) > 0)
                m_indexes.push_back(static_cast<int>(quantities->GetItemData(i)));
    }
    if (m_indexes.empty()) return; // Create stays disabled until a quantity is chosen
    CString step;
    GetDlgItemText(IDC_HISTO_STEP, step);
    m_fStep = kex::ParseHistoStep(step);
    m_bCut = IsDlgButtonChecked(IDC_HISTO_AUTORANGE) ? 1 : 0;
    // All results are in members by now, so the caller can read them once the controls are gone.
    EndDialog(IDOK);
}
