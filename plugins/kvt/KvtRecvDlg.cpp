/*
 * Carries a record's fields through a modal dialog as text and back. The caller's fields are
 * copied in, shown as text on opening and parsed into a second copy on OK; that copy replaces the
 * dialog's fields, and then the caller's, only when every number has passed. The 1 A or 5 A choice
 * is a separate flag while the dialog is open and is packed into the current transformer's primary
 * again when the texts are read.
 */
#include "plugins/kvt/KvtRecvDlg.h"

#include "framework/core/Numbers.h"
#include "framework/gui/DialogTemplates.h"
#include "kernel/base/PhMessages.h"
#include "plugins/kvt/KvtTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <optional>
#include <string_view>

BEGIN_MESSAGE_MAP(CKvtRecvDlg, CDialog)
ON_BN_CLICKED(IDC_KVT_RECV_SECONDARY, OnSecondary)
END_MESSAGE_MAP()

namespace {

constexpr int kCtChars = 8;
constexpr int kNameChars = 31;
constexpr unsigned kErrorStyle = 1;

// The leading number of a text, as "%ld" reads it.
std::optional<long> LeadingNumber(const CString& text, int chars = -1) {
    std::string_view s(text.c_str());
    if (chars >= 0 && s.size() > static_cast<size_t>(chars))
        s = s.substr(0, static_cast<size_t>(chars));
    size_t rest = 0;
    return fw::ParseLongC(s, 10, &rest);
}

void BuildDialog(fw::DialogBuilder& b) {
    auto* grid = new QGridLayout;
    grid->addWidget(b.Label("Evidenční číslo objektu:"), 0, 0);
    grid->addWidget(b.Static(IDC_KVT_RECV_OBJECT, ""), 0, 1, 1, 2);
    grid->addWidget(b.Label("Název měření"), 1, 0);
    grid->addWidget(b.Edit(IDC_KVT_RECV_NAME), 1, 1, 1, 2);
    grid->addWidget(b.Label("Převod MTP:"), 2, 0);
    grid->addWidget(b.Edit(IDC_KVT_RECV_CT), 2, 1);
    grid->addWidget(b.Button(IDC_KVT_RECV_SECONDARY, "1"), 2, 2);
    grid->addWidget(b.Label("Převod MTN:"), 3, 0);
    grid->addWidget(b.Edit(IDC_KVT_RECV_VT), 3, 1);
    grid->addWidget(b.Label("Nom. výkon:"), 4, 0);
    grid->addWidget(b.Edit(IDC_KVT_RECV_POWER), 4, 1);
    grid->addWidget(b.Label("kW"), 4, 2);
    auto* question = new QVBoxLayout;
    question->addWidget(b.Label("Přijmout"));
    question->addWidget(b.Label("data ?"));
    auto* all = new QVBoxLayout;
    all->addLayout(grid);
    all->addLayout(question);
    // The button row with its own captions is already part of this layout, hence okCancel is false
    // below.
    all->addLayout(b.OkCancel("Přijmi", "Storno"));
    b.SetLayout(all, /*okCancel=*/false);
}

} // namespace

namespace kvt {

unsigned ReadRecvFields(const CString& name, const CString& ct, bool fiveAmps, const CString& vt,
                        const CString& power, KvtRecvFields& fields) {
    const std::optional<long> primary = LeadingNumber(ct, kCtChars);
    // The upper limit keeps bit 31 free for the flag: 200 with a 5 A secondary is stored as
    // 0x800000C8.
    if (!primary || *primary < 1 || *primary > 0x7FFFFFFF) return IDS_KVT_BAD_COEFFICIENT;
    fields.ctPrimary = static_cast<uint32_t>(*primary) | (fiveAmps ? KVT_CT_FIVE_AMPS : 0);
    const std::optional<long> kw = LeadingNumber(power);
    // Checked before the cast, because int16_t holds no more than 32767.
    if (!kw || *kw < 0 || *kw > 32767) return IDS_KVT_BAD_POWER;
    fields.nominalPower = static_cast<int16_t>(*kw);
    const std::optional<long> vtPrimary = LeadingNumber(vt);
    if (!vtPrimary || *vtPrimary < 0 || *vtPrimary > 0xFFFFFFFFL) return IDS_KVT_BAD_COEFFICIENT;
    fields.vtPrimary = static_cast<uint32_t>(*vtPrimary);
    fields.name = name.Left(kNameChars);
    return 0;
}

} // namespace kvt

CKvtRecvDlg::CKvtRecvDlg(const KvtRecvFields& fields, CWnd* pParent)
    : CDialog(IDD_KVT_RECEIVE, pParent), m_fields(fields) {}

BOOL CKvtRecvDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_KVT_RECV_OBJECT, m_fields.objectCode);
    SetDlgItemText(IDC_KVT_RECV_NAME, m_fields.name);
    uint32_t primary = m_fields.ctPrimary;
    m_bFiveAmps = (primary & KVT_CT_FIVE_AMPS) != 0;
    // With the flag left in, a primary of 200 at 5 A would show as 2147483848.
    primary &= ~KVT_CT_FIVE_AMPS;
    SetDlgItemText(IDC_KVT_RECV_SECONDARY, m_bFiveAmps ? "5" : "1");
    CString text;
    text.Format("%u", primary);
    SetDlgItemText(IDC_KVT_RECV_CT, text);
    text.Format("%d", int{m_fields.nominalPower});
    SetDlgItemText(IDC_KVT_RECV_POWER, text);
    text.Format("%u", m_fields.vtPrimary);
    SetDlgItemText(IDC_KVT_RECV_VT, text);
    // Disabled for input only: OnOK still reads this text back, so it must hold a valid number.
    if (CWnd* vt = GetDlgItem(IDC_KVT_RECV_VT)) vt->EnableWindow(FALSE);
    return TRUE;
}

void CKvtRecvDlg::OnSecondary() {
    m_bFiveAmps = !m_bFiveAmps;
    SetDlgItemText(IDC_KVT_RECV_SECONDARY, m_bFiveAmps ? "5" : "1");
}

void CKvtRecvDlg::OnOK() {
    CString name, ct, vt, power;
    GetDlgItemText(IDC_KVT_RECV_NAME, name);
    GetDlgItemText(IDC_KVT_RECV_CT, ct);
    GetDlgItemText(IDC_KVT_RECV_VT, vt);
    GetDlgItemText(IDC_KVT_RECV_POWER, power);
    // Reading stops at the first bad field with earlier ones already written, so it works on a
    // copy. Starting from m_fields keeps the object code, which is not read back.
    KvtRecvFields read = m_fields;
    if (const unsigned error = kvt::ReadRecvFields(name, ct, m_bFiveAmps, vt, power, read)) {
        PropsMsg(error, kErrorStyle);
        // Leaving without the base OnOK keeps the dialog open for a correction.
        return;
    }
    m_fields = read;
    CDialog::OnOK();
}

// On cancel the caller's fields stay as they were.
bool RunKvtRecvDialogModal(KvtRecvFields& fields) {
    CKvtRecvDlg dlg(fields);
    if (dlg.DoModal() != IDOK) return false;
    fields = dlg.m_fields;
    return true;
}

void AddKvtRecvTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_KVT_RECEIVE, "Příjem z přístroje", BuildDialog);
}
