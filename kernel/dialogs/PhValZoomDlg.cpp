/*
 * Lets the user type the start and end of the span a value graph shows, and hands the pair back
 * only when both fields parse. A global object installs the runner with the value graph when the
 * program's globals are constructed, so the graph reaches the dialog without naming it. The runner
 * gives the dialog a copy of the values, and the fields are filled from that copy. Execute parses
 * the fields into it, and the caller's values are replaced only after IDOK.
 */
#include "kernel/dialogs/PhValZoomDlg.h"

#include "framework/core/Numbers.h"
#include "framework/gui/DialogTemplates.h"

#include <QGridLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// The most characters of a field that are read.
constexpr size_t kFieldChars = 30;

void BuildValZoom(fw::DialogBuilder& b) {
    auto* grid = new QGridLayout;
    grid->addWidget(b.Label("Start:"), 0, 0);
    grid->addWidget(b.Edit(IDC_PH_VALZOOM_START), 0, 1);
    grid->addWidget(b.Label("End:"), 1, 0);
    grid->addWidget(b.Edit(IDC_PH_VALZOOM_END), 1, 1);
    grid->addLayout(b.OkCancel("Execute", "Cancel"), 2, 0, 1, 2);
    b.SetLayout(grid, /*okCancel=*/false);
}

// The leading number of a field as "%f" reads it; nothing for none or one that is not finite.
std::optional<float> ReadField(const CString& text) {
    const char* s = text;
    const std::string_view typed(s, strnlen(s, kFieldChars));
    size_t rest = 0;
    const std::optional<double> number = fw::ParseDoubleC(typed, &rest);
    if (!number) return std::nullopt;
    const auto v = static_cast<float>(*number);
    // Finiteness is tested after narrowing, because a number such as 1e39 is a finite double but
    // too large for a float.
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// The value graph's manual zoom runs this dialog wherever the windowed kernel is loaded.
const struct InstallDialog {
    InstallDialog() { ph::InstallValZoomDialog(ph::RunValZoomDialog); }
} g_installDialog;

} // namespace

void AddPhValZoomTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_PH_VALZOOM, "Manual zoom", BuildValZoom);
}

namespace ph {

CString ValZoomFieldText(float v) {
    CString text;
    text.Format("%.1f", static_cast<double>(v));
    return text;
}

bool ValZoomReadFields(CString& start, CString& end, ValZoomValues& values) {
    const std::optional<float> from = ReadField(start);
    if (from) {
        values.from = *from;
    } else {
        start = ValZoomFieldText(values.from);
    }
    const std::optional<float> to = ReadField(end);
    if (!to) {
        end = ValZoomFieldText(values.to);
        return false;
    }
    // The end field is handled before this return so that one press of Execute rewrites both
    // fields when neither holds a number.
    if (!from) return false;
    values.to = *to;
    // With limits 0 and 10, typed values of -5 and 50 become 0 and 10.
    values.from = std::max(values.from, values.smallest);
    values.to = std::min(values.to, values.largest);
    return true;
}

bool RunValZoomDialog(ValZoomValues& values) {
    CPhValZoomDlg dlg(values);
    if (dlg.DoModal() != IDOK) return false;
    values = dlg.m_values;
    return true;
}

} // namespace ph

CPhValZoomDlg::CPhValZoomDlg(const ph::ValZoomValues& values, CWnd* pParentWnd)
    : CDialog(IDD_PH_VALZOOM, pParentWnd), m_values(values) {}

BOOL CPhValZoomDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_PH_VALZOOM_START, ph::ValZoomFieldText(m_values.from));
    SetDlgItemText(IDC_PH_VALZOOM_END, ph::ValZoomFieldText(m_values.to));
    return TRUE;
}

void CPhValZoomDlg::OnOK() {
    CString start;
    CString end;
    GetDlgItemText(IDC_PH_VALZOOM_START, start);
    GetDlgItemText(IDC_PH_VALZOOM_END, end);
    // The reading rewrites its arguments in place, so the typed texts are kept for comparison. A
    // field that parsed keeps what the user typed: "3.14159" is not replaced by "3.1".
    const CString typedStart = start;
    const CString typedEnd = end;
    const bool done = ph::ValZoomReadFields(start, end, m_values);
    if (!(start == typedStart)) SetDlgItemText(IDC_PH_VALZOOM_START, start);
    if (!(end == typedEnd)) SetDlgItemText(IDC_PH_VALZOOM_END, end);
    if (done) EndDialog(IDOK);
}
