/*
 * Lets the user edit a list of header texts as the lines of one edit, with a read-only column of
 * labels beside it. OnInitDialog joins the list into text and attaches the key and scroll hooks,
 * and OnOK cuts the text back into the same list. Line number is the only link between a label, a
 * text and a list entry, so both sides must keep the same order.
 */
#include "kernel/dialogs/PhPrintTitlesDlg.h"

#include "framework/gui/Controls.h"
#include "framework/gui/DialogTemplates.h"
#include "kernel/look/PhPrintHeader.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

void BuildPrintTitles(fw::DialogBuilder& b) {
    auto* row = new QHBoxLayout;
    row->addWidget(b.Edit(IDC_PH_PT_LABELS, ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL), 1);
    row->addWidget(b.Edit(IDC_PH_PT_TEMPLATES, ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL), 2);
    auto* column = new QVBoxLayout;
    column->addLayout(row);
    column->addLayout(b.OkCancel("Execute", "Cancel"));
    b.SetLayout(column, /*okCancel=*/false);
}

// Null when the control is missing or its widget is not a QPlainTextEdit; OnInitDialog then leaves
// the hooks out.
QPlainTextEdit* EditWidget(CWnd* control) {
    return control ? qobject_cast<QPlainTextEdit*>(control->m_hWnd) : nullptr;
}

} // namespace

// Enter in the template edit and the scrolling of the label edit with it.
class CPhPrintTitlesDlg::Hooks final : public QObject {
public:
    Hooks(QPlainTextEdit* templates, QPlainTextEdit* labels) : templates_(templates) {
        templates->installEventFilter(this);
        // One way only: scrolling the labels does not move the templates.
        QObject::connect(templates->verticalScrollBar(), &QScrollBar::valueChanged,
                         labels->verticalScrollBar(), &QScrollBar::setValue);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != templates_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        QTextCursor cursor = templates_->textCursor();
        const QTextBlock next = cursor.block().next();
        // The last line has no next block: the cursor stays where it is and the key is still
        // swallowed.
        if (next.isValid()) {
            cursor.setPosition(next.position());
            templates_->setTextCursor(cursor);
        }
        return true; // never a line break, never the default button
    }

private:
    QPlainTextEdit* templates_;
};

void AddPhPrintTitlesTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_PH_PRINTTITLES, "Print titles setup", BuildPrintTitles);
}

CPhPrintTitlesDlg::CPhPrintTitlesDlg(std::vector<CString>& titles, CWnd* pParentWnd)
    : CDialog(IDD_PH_PRINTTITLES, pParentWnd), m_titles(titles) {}

// Defined here, where Hooks is complete: the header only declares it, and unique_ptr needs the
// full type to delete it.
CPhPrintTitlesDlg::~CPhPrintTitlesDlg() = default;

BOOL CPhPrintTitlesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CString labels, templates;
    for (int i = 0; i < PH_PRINT_KINDS; ++i) {
        if (i > 0) labels += "\r\n";
        labels += ph::PrintKindLabel(i);
    }
    for (size_t i = 0; i < m_titles.size(); ++i) {
        if (i > 0) templates += "\r\n";
        templates += m_titles[i];
    }
    SetDlgItemText(IDC_PH_PT_LABELS, labels);
    SetDlgItemText(IDC_PH_PT_TEMPLATES, templates);
    QPlainTextEdit* t = EditWidget(GetDlgItem(IDC_PH_PT_TEMPLATES));
    QPlainTextEdit* l = EditWidget(GetDlgItem(IDC_PH_PT_LABELS));
    if (t && l) m_hooks = std::make_unique<Hooks>(t, l);
    return TRUE;
}

void CPhPrintTitlesDlg::OnOK() {
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_PH_PT_TEMPLATES));
    for (size_t i = 0; i < m_titles.size(); ++i) {
        char line[PH_PRINT_TITLE_MAX];
        const int n = edit ? edit->GetLine(static_cast<int>(i), line, PH_PRINT_TITLE_MAX) : 0;
        // Takes the length GetLine returned, so the text does not depend on a terminating zero.
        m_titles[i] = CString(line, n);
    }
    EndDialog(IDOK);
}
