/*
 * Lets the user pick among the panels that are not shown, and puts picks into the presentation's
 * shown slots. The dialog fills its list from PanelChoiceItems and only collects panel indexes;
 * the presentation itself is changed by AppendShownPanels and ReplaceShownPanel, which check the
 * indexes again. All of them judge "shown" by the first m_nShownPanels entries of m_nShownIdx.
 */
#include "kernel/dialogs/PhPanelSelDlg.h"

#include "framework/gui/DialogTemplates.h"
#include "framework/gui/ListBox.h"
#include "kernel/base/PhMessages.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPresentation.h"

#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

void BuildPanelSel(fw::DialogBuilder& b, bool multiple) {
    auto* column = new QVBoxLayout;
    DWORD style = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    if (multiple) style |= LBS_MULTIPLESEL;
    QWidget* list = b.ListBox(IDC_PH_PANEL_LIST, style);
    list->setMinimumSize(220, 140);
    column->addWidget(list, 1);
    if (multiple) column->addWidget(b.Static(IDC_PH_PANEL_TEXT, ""));
    column->addLayout(b.OkCancel("Display", "Cancel"));
    b.SetLayout(column, /*okCancel=*/false);
}

// The count is clamped, so a value out of range cannot carry the search past kMaxShownPanels
// entries.
bool IsShownPanel(const CPhPresentation& pres, int index) {
    const int shown = std::clamp(pres.m_nShownPanels, 0, CPhPresentation::kMaxShownPanels);
    return std::find(pres.m_nShownIdx, pres.m_nShownIdx + shown, index) != pres.m_nShownIdx + shown;
}

} // namespace

std::vector<int> ph::PanelChoiceItems(const CPhPresentation& pres) {
    std::vector<int> items;
    for (int i = 0; i < pres.GetPanelCount(); ++i)
        if (pres.GetPanel(i) && !IsShownPanel(pres, i)) items.push_back(i);
    return items;
}

int ph::PanelFreePlaces(const CPhPresentation& pres) {
    return CPhPresentation::kMaxShownPanels -
           std::clamp(pres.m_nShownPanels, 0, CPhPresentation::kMaxShownPanels);
}

// The fixed one-panel text also serves for 0 places; the number is formatted in from 2 on.
CString ph::PanelChoiceText(int freePlaces) {
    if (freePlaces < 2) return LoadChars(IDS_PH_ONE_PANEL);
    CString text;
    text.Format(LoadChars(IDS_PH_MAX_PANELS), freePlaces);
    return text;
}

// Clearing the selection first leaves just the appended panels selected for ShowSelectedItems. The
// free places and the shown list are looked at anew for each index, so a duplicate is skipped:
// with 2 of 4 places taken, {5, 5, 7} puts 5 in slot 2 and 7 in slot 3 and returns 2.
int ph::AppendShownPanels(CPhPresentation& pres, std::span<const int> chosen) {
    pres.UnselectAll();
    int added = 0;
    for (int index : chosen) {
        if (PanelFreePlaces(pres) < 1) break;
        if (!pres.GetPanel(index) || IsShownPanel(pres, index)) continue;
        pres.m_nShownIdx[pres.m_nShownPanels++] = index;
        pres.SelectPanel(index, 1);
        ++added;
    }
    pres.ShowSelectedItems(1);
    return added;
}

bool ph::ReplaceShownPanel(CPhPresentation& pres, int slot, int chosen) {
    const int shown = std::clamp(pres.m_nShownPanels, 0, CPhPresentation::kMaxShownPanels);
    // Refused before anything changes. The panel already in the slot counts as shown, so it cannot
    // replace itself.
    if (slot < 0 || slot >= shown || !pres.GetPanel(chosen) || IsShownPanel(pres, chosen))
        return false;
    pres.UnselectAll();
    // The old panel has to be selected and hidden while the slot still holds its index; the next
    // assignment overwrites it.
    pres.SelectPanel(pres.m_nShownIdx[slot], 1);
    pres.ShowSelectedItems(0);
    pres.m_nShownIdx[slot] = chosen;
    pres.SelectPanel(chosen, 1);
    pres.ShowSelectedItems(1);
    return true;
}

void AddPhPanelSelTemplates(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_PH_PANEL_SEL, "Display panel",
                          [](fw::DialogBuilder& b) { BuildPanelSel(b, false); });
    fw::AddDialogTemplate(module, IDD_PH_PANELS_SEL, "Display panels",
                          [](fw::DialogBuilder& b) { BuildPanelSel(b, true); });
}

BEGIN_MESSAGE_MAP(CPhPanelSelDlg, CDialog)
ON_LBN_DBLCLK(IDC_PH_PANEL_LIST, OnListDblClk)
END_MESSAGE_MAP()

CPhPanelSelDlg::CPhPanelSelDlg(CPhPresentation* pres, bool multiple, CWnd* pParentWnd)
    : CDialog(multiple ? IDD_PH_PANELS_SEL : IDD_PH_PANEL_SEL, pParentWnd), m_pPres(pres),
      m_bMultiple(multiple) {}

BOOL CPhPanelSelDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_PH_PANEL_LIST));
    if (!m_pPres || !list) return TRUE;
    for (int index : ph::PanelChoiceItems(*m_pPres)) {
        const char* name = m_pPres->GetPanel(index)->m_szName;
        // The length is bounded by the field size, so a name that fills its array without a
        // terminator is still read correctly.
        const int item = list->AddString(CString(name, int(strnlen(name, CPhPanel::kNameSize))));
        // Rows and panel indexes differ once shown panels are left out: of panels 0 to 4 with 0
        // and 2 shown, rows 0, 1, 2 carry 1, 3, 4.
        list->SetItemData(item, static_cast<DWORD_PTR>(index));
    }
    if (m_bMultiple) {
        m_nFree = ph::PanelFreePlaces(*m_pPres);
        SetDlgItemText(IDC_PH_PANEL_TEXT, ph::PanelChoiceText(m_nFree));
    } else if (list->GetCount() > 0) {
        list->SetCurSel(0);
    }
    return TRUE;
}

void CPhPanelSelDlg::OnOK() {
    m_chosen.clear();
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_PH_PANEL_LIST));
    if (!list) {
        EndDialog(IDCANCEL);
        return;
    }
    if (m_bMultiple) {
        // Rows are taken from the top until the places found at opening are used up; further
        // selected rows are dropped without a message.
        for (int i = 0; i < list->GetCount() && int(m_chosen.size()) < m_nFree; ++i)
            if (list->GetSel(i) > 0) m_chosen.push_back(int(list->GetItemData(i)));
    } else if (const int cur = list->GetCurSel(); cur >= 0) {
        m_chosen.push_back(int(list->GetItemData(cur)));
    }
    // An empty choice ends as a cancel, so IDOK guarantees at least one index in m_chosen.
    EndDialog(m_chosen.empty() ? IDCANCEL : IDOK);
}

void CPhPanelSelDlg::OnListDblClk() {
    OnOK();
}
