/*
 * Edits a list of comments as one multi-line text in which line i belongs to buffer i, beside a
 * read-only list of labels that scrolls along. Two entry functions collect labels and buffers, one
 * from a graph's values and one from given lists, and run the same dialog. Saving writes straight
 * into the callers' buffers, which must therefore outlive the dialog; cancelling leaves them
 * untouched. Everything depends on the line count staying fixed, so breaks are removed from the
 * texts and Return only moves the caret.
 */
#include "kernel/dialogs/PhCmtsDlg.h"

#include "framework/core/ObArray.h"
#include "framework/gui/ControlPlace.h"
#include "framework/gui/DialogTemplates.h"
#include "kernel/model/PhValue.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

void BuildComments(fw::DialogBuilder& b) {
    auto* grid = new QGridLayout;
    grid->addWidget(b.Label("Curve"), 0, 0);
    grid->addWidget(b.Label("Comment"), 0, 1);
    grid->addWidget(b.Edit(IDC_PH_CMT_LABELS, ES_MULTILINE | ES_READONLY), 1, 0);
    // the comment edit is made here at run time
    grid->addWidget(b.Static(IDC_PH_CMT_PLACE, ""), 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(1, 1);
    auto* column = new QVBoxLayout;
    column->addLayout(grid, 1);
    column->addLayout(b.OkCancel("Save", "Cancel"));
    b.SetLayout(column, /*okCancel=*/false);
}

// Saving clears and refills kPhCommentSize bytes in each value's comment, so the dialog's size and
// the value's must agree.
static_assert(CPhValue::kCommentSize == kPhCommentSize);

CString JoinLines(const std::vector<CString>& lines) {
    CString text;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Breaks go between entries only, so an empty comment still keeps its own line.
        if (i) text += "\r\n";
        text += lines[i];
    }
    return text;
}

} // namespace

void AddPhCommentsTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_PH_COMMENTS, "Curve comments", BuildComments);
}

namespace ph {

std::vector<CPhValue*> CommentedValues(const CObArray* values, int all) {
    std::vector<CPhValue*> out;
    if (!values) return out;
    for (int i = 0; i < values->GetSize(); ++i) {
        auto* value = dynamic_cast<CPhValue*>(values->GetAt(i));
        // Values flagged as taking no comment are left out even when `all` is set; bit values are
        // left out only without it. The order of the array is kept.
        if (!value || (value->m_dwFlags & PH_VAL_NOCOMMENT)) continue;
        if (!all && (value->m_dwFlags & PH_VAL_BITS)) continue;
        out.push_back(value);
    }
    return out;
}

// Reads at most `max` characters, so a full buffer without a terminator is not overrun. Null text
// or a negative `max` gives an empty line. Each break character becomes one space: "a\r\nb" turns
// into a, two spaces, b.
CString CommentLine(const char* text, int max) {
    if (!text) return CString();
    CString line(text, static_cast<int>(strnlen(text, static_cast<size_t>(std::max(0, max)))));
    // a line break inside would move every later comment to the wrong line
    for (int i = 0; i < line.GetLength(); ++i)
        if (line[i] == '\r' || line[i] == '\n') line.SetAt(i, ' ');
    return line;
}

} // namespace ph

// --- CPhCommentEdit

void CPhCommentEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Return is kept from the edit's own key handling, since a new line would shift the later
    // comments to other curves.
    if (nChar != VK_RETURN) {
        CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    // to the start of the next line; on the last line the caret stays
    const int next = LineIndex(LineFromChar(-1) + 1);
    if (next >= 0) SetSel(next, next);
}

void CPhCommentEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Backspace passes even on a full line, so that it can be shortened; other characters are
    // dropped there, as OnOK reads back no more than kPhCommentChars.
    if (nChar != VK_BACK && LineLength(-1) >= kPhCommentChars) return;
    CEdit::OnChar(nChar, nRepCnt, nFlags);
}

// --- CPhCommentsDlg

BEGIN_MESSAGE_MAP(CPhCommentsDlg, CDialog)
ON_EN_VSCROLL(IDC_PH_CMT_EDIT, OnCommentScroll)
END_MESSAGE_MAP()

CPhCommentsDlg::CPhCommentsDlg(std::vector<CString> labels, std::vector<char*> buffers,
                               CWnd* pParentWnd)
    : CDialog(IDD_PH_COMMENTS, pParentWnd), m_labels(std::move(labels)),
      m_buffers(std::move(buffers)) {}

BOOL CPhCommentsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL;
    constexpr DWORD style = kEdit | ES_MULTILINE | ES_AUTOVSCROLL;
    CWnd* place = GetDlgItem(IDC_PH_CMT_PLACE);
    // The template holds only a placeholder; the edit is created with an empty rectangle and gets
    // its position from it.
    if (m_wndComments.Create(style, CRect(), this, IDC_PH_CMT_EDIT) && place)
        fw::PutInPlaceOf(m_wndComments, *place);

    std::vector<CString> labels;
    for (const CString& label : m_labels)
        labels.push_back(ph::CommentLine(label, label.GetLength()));
    SetDlgItemText(IDC_PH_CMT_LABELS, JoinLines(labels));
    std::vector<CString> comments;
    for (const char* buffer : m_buffers)
        comments.push_back(ph::CommentLine(buffer, kPhCommentChars));
    m_wndComments.SetWindowText(JoinLines(comments));
    m_wndComments.SetSel(0, 0);
    GotoDlgCtrl(&m_wndComments);
    return FALSE; // the focus is set
}

void CPhCommentsDlg::OnCommentScroll() {
    auto* labels = dynamic_cast<CEdit*>(GetDlgItem(IDC_PH_CMT_LABELS));
    // A scroll notice can come while the edit has no window yet.
    if (!labels || !m_wndComments.GetSafeHwnd()) return;
    labels->LineScroll(m_wndComments.GetFirstVisibleLine() - labels->GetFirstVisibleLine());
}

void CPhCommentsDlg::OnOK() {
    for (size_t i = 0; i < m_buffers.size(); ++i) {
        char* buffer = m_buffers[i];
        // A null buffer is skipped but still owns its line, so the later indexes stay right.
        if (!buffer) continue;
        char line[kPhCommentSize] = {};
        const int n = m_wndComments.GetLine(static_cast<int>(i), line, kPhCommentChars);
        // Clearing the whole buffer first leaves no tail of a longer old comment behind the new
        // text.
        std::memset(buffer, 0, kPhCommentSize);
        std::memcpy(buffer, line, static_cast<size_t>(std::clamp(n, 0, kPhCommentChars)));
    }
    EndDialog(IDOK);
}

int EditGraphPozn(CObArray* values, int all) {
    std::vector<CString> labels;
    std::vector<char*> buffers;
    // Both lists grow together, so equal indexes mean the same value. The buffers point into the
    // values themselves, which must stay alive until the dialog ends.
    for (CPhValue* value : ph::CommentedValues(values, all)) {
        labels.push_back(ph::CommentLine(value->m_szName, CPhValue::kNameSize));
        buffers.push_back(value->m_szComment);
    }
    CPhCommentsDlg dlg(std::move(labels), std::move(buffers));
    return static_cast<int>(dlg.DoModal());
}

// Labels are copied, but of the buffers only the pointers are: each one that is not null must have
// room for kPhCommentSize bytes. Label i names buffer i.
int EditSettingsPozn(std::span<const CString> labels, std::span<char* const> buffers) {
    CPhCommentsDlg dlg(std::vector<CString>(labels.begin(), labels.end()),
                       std::vector<char*>(buffers.begin(), buffers.end()));
    return static_cast<int>(dlg.DoModal());
}
