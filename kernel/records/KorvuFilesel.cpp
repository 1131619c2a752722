/*
 * Runs the object selection dialog over a flat node list that is either restored from the preset
 * or built from the register tables. Each tree item carries its node's list index, by which the
 * notification handlers get back to the node and update its state bits. Selecting an item reads
 * its record at once and fills the result members, so closing with Select has nothing left to
 * compute. GetObjectViaKorvu ties this together: it shows the dialog, stores the node states and
 * copies the results out.
 */
#include "kernel/records/KorvuFilesel.h"

#include "framework/core/Exceptions.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/IconResources.h"
#include "kernel/records/KorvuTree.h"
#include "kernel/records/ObjectIcons.h"

#include <QVBoxLayout>

#include <cstring>
#include <vector>

BEGIN_MESSAGE_MAP(CKorvuFilesel, CDialog)
ON_NOTIFY(TVN_SELCHANGED, IDC_KORVU_TREE, OnSelchanged)
ON_NOTIFY(TVN_ITEMEXPANDED, IDC_KORVU_TREE, OnItemExpanded)
END_MESSAGE_MAP()

namespace {

// The index comes from an item's lParam, so a value outside the list gives null instead of a bad
// access.
CKorpolItem* NodeAt(const CObArray& nodes, int index) {
    return index >= 0 && index < nodes.GetSize() ? static_cast<CKorpolItem*>(nodes.GetAt(index))
                                                 : nullptr;
}

// The object number becomes part of a file name, and a separator in it would point into another
// folder. An empty number passes this test.
bool NamesAFile(const char* number) {
    return std::strpbrk(number, "\\/") == nullptr;
}

} // namespace

void AddKorvuFileselTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_KORVU_FILESEL, "Object list", [](fw::DialogBuilder& b) {
        auto* column = new QVBoxLayout;
        column->addWidget(b.Tree(IDC_KORVU_TREE, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                                     TVS_SHOWSELALWAYS));
        column->addLayout(b.OkCancel("Select", "Cancel"));
        b.SetLayout(column, /*okCancel=*/false);
    });
}

// The list starts as an empty array, not null, so Nodes() and the loops over it work before
// OnInitDialog has loaded anything.
CKorvuFilesel::CKorvuFilesel(const char* registerFolder, const char* dataFolder, CWnd* pParentWnd)
    : CDialog(IDD_KORVU_FILESEL, pParentWnd), m_strRegister(registerFolder ? registerFolder : ""),
      m_strData(dataFolder ? dataFolder : ""), m_pNodes(new CObArray) {}

CTreeCtrl* CKorvuFilesel::Tree() const {
    return dynamic_cast<CTreeCtrl*>(GetDlgItem(IDC_KORVU_TREE));
}

void CKorvuFilesel::LoadPreset() {
    m_pNodes = reg::LoadKorvuPreset(m_strRegister);
    // When a table cannot be read this still gives an array, only an empty one, so m_pNodes stays
    // usable.
    if (!m_pNodes) m_pNodes = reg::BuildKorvuTree(m_strRegister);
}

bool CKorvuFilesel::SavePreset() {
    try {
        reg::SaveKorvuPreset(m_strRegister, *m_pNodes);
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

// A station (3) with an object file gets image 5 and a network (4) gets 6; without one they keep 3
// and 4. Each call for such a node reads the register and looks in the data folder, which is why
// CreateTree avoids it under closed villages.
int CKorvuFilesel::ImageOf(const CKorpolItem& node) const {
    if (node.m_nKind != KORVU_STATION && node.m_nKind != KORVU_NETWORK) return node.m_nKind;
    DTSPOL record;
    const bool hasFile = reg::ReadKorvuRecord(m_strRegister, node, record) &&
                         reg::KorvuFileExists(m_strData, record);
    return node.m_nKind + (hasFile ? 2 : 0);
}

void CKorvuFilesel::CreateTree() {
    CTreeCtrl* tree = Tree();
    if (!tree) return;
    tree->DeleteAllItems();
    // Because the list is in tree order, the parent of a node at level n is the latest item at
    // level n - 1: a station (3) hangs under lastAt[2], its village.
    std::vector<HTREEITEM> lastAt(4, nullptr); // the last item inserted at each level
    bool villageOpen = false;
    for (int i = 0; i < m_pNodes->GetSize(); ++i) {
        CKorpolItem* node = NodeAt(*m_pNodes, i);
        const int level = reg::KorvuLevelOf(node->m_nKind);
        if (node->m_nKind == KORVU_VILLAGE) villageOpen = (node->m_dwState & KORVU_EXPANDED) != 0;
        // Files are looked for only below villages that are open.
        const int image =
            node->m_nKind >= KORVU_STATION && !villageOpen ? node->m_nKind : ImageOf(*node);
        const HTREEITEM parent = level > 0 && lastAt[level - 1] ? lastAt[level - 1] : TVI_ROOT;
        // The list index i goes in as lParam. The list must therefore keep its order while the
        // tree shows it.
        node->m_hTreeItem =
            tree->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                             node->m_szText, image, image, 0, 0, i, parent, TVI_LAST);
        lastAt[level] = node->m_hTreeItem;
    }
    // Branches are opened in a second pass, when their children have been inserted; an item
    // without children has nothing to expand.
    for (int i = 0; i < m_pNodes->GetSize(); ++i) {
        CKorpolItem* node = NodeAt(*m_pNodes, i);
        if (node->m_nKind == KORVU_ROOT || (node->m_dwState & KORVU_EXPANDED))
            tree->Expand(node->m_hTreeItem, TVE_EXPAND);
    }
    for (int i = 0; i < m_pNodes->GetSize(); ++i) {
        CKorpolItem* node = NodeAt(*m_pNodes, i);
        if (node->m_dwState & KORVU_CHOSEN) {
            tree->SelectItem(node->m_hTreeItem);
            tree->EnsureVisible(node->m_hTreeItem);
            break;
        }
    }
}

BOOL CKorvuFilesel::OnInitDialog() {
    CDialog::OnInitDialog();
    // Select is disabled before the tree is filled, because restoring the stored choice selects an
    // item and OnSelchanged may then enable the button.
    if (CWnd* select = GetDlgItem(IDOK)) select->EnableWindow(FALSE);
    // The icons are added in ascending resource order, so that the number ImageOf returns is also
    // the index in this list.
    m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, KORVU_ICON_COUNT, 0);
    for (int i = 0; i < KORVU_ICON_COUNT; ++i)
        m_images.Add(fw::LoadIconResource(IDI_KORVU_ROOT + static_cast<unsigned>(i)));
    if (CTreeCtrl* tree = Tree()) tree->SetImageList(&m_images);
    LoadPreset();
    CreateTree();
    return TRUE;
}

void CKorvuFilesel::OnSelchanged(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    CKorpolItem* chosen = NodeAt(*m_pNodes, static_cast<int>(nm->itemNew.lParam));
    if (!nm->itemNew.hItem || !chosen) return;
    // Clearing the bit everywhere first keeps at most one node chosen, which is what the preset
    // stores.
    for (int i = 0; i < m_pNodes->GetSize(); ++i) NodeAt(*m_pNodes, i)->m_dwState &= ~KORVU_CHOSEN;
    chosen->m_dwState |= KORVU_CHOSEN;
    // The old results go before the new record is tried, so a headquarters, unit or village leaves
    // them empty and Select disabled.
    m_strObjNum.Empty();
    m_strFileName.Empty();
    m_record = DTSPOL{};
    bool usable = false;
    // Read into a local, because ReadKorvuRecord may have filled the record before it returns
    // false.
    DTSPOL record;
    if (reg::ReadKorvuRecord(m_strRegister, *chosen, record) && NamesAFile(record.szObjNumber)) {
        m_record = record;
        m_strObjNum = record.szObjNumber;
        m_strFileName = reg::KorvuFileName(record);
        usable = true;
    }
    if (CWnd* select = GetDlgItem(IDOK)) select->EnableWindow(usable ? TRUE : FALSE);
}

void CKorvuFilesel::RefreshVillage(int index) {
    CTreeCtrl* tree = Tree();
    for (int i = index + 1; i < m_pNodes->GetSize(); ++i) {
        CKorpolItem* node = NodeAt(*m_pNodes, i);
        // The village's descendants follow it directly, so the first node at level 2 or above ends
        // the walk.
        if (node->m_nLevel <= reg::KorvuLevelOf(KORVU_VILLAGE)) break;
        const int image = ImageOf(*node);
        if (tree && node->m_hTreeItem) tree->SetItemImage(node->m_hTreeItem, image, image);
    }
}

void CKorvuFilesel::OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    const int index = static_cast<int>(nm->itemNew.lParam);
    CKorpolItem* node = NodeAt(*m_pNodes, index);
    if (!node) return;
    if (nm->action == TVE_EXPAND) {
        node->m_dwState |= KORVU_EXPANDED;
        // CreateTree gave the stations and networks of a closed village their plain images; the
        // file check is made up for when the village opens.
        if (node->m_nKind == KORVU_VILLAGE) RefreshVillage(index);
    } else {
        node->m_dwState &= ~KORVU_EXPANDED;
    }
}

void CKorvuFilesel::OnOK() {
    EndDialog(IDOK);
}

int GetObjectViaKorvu(const char* registerFolder, const char* dataFolder, DTSPOL* pRecord,
                      CString* pFileName, CString* pObjNum) {
    CKorvuFilesel dlg(registerFolder, dataFolder);
    const INT_PTR result = dlg.DoModal();
    // Saved before the result is looked at, so cancelling keeps the branches and the choice too. A
    // failed save does not affect the result.
    dlg.SavePreset();
    if (result != IDOK) return 0;
    if (pRecord) *pRecord = dlg.m_record;
    if (pFileName) *pFileName = dlg.m_strFileName;
    if (pObjNum) *pObjNum = dlg.m_strObjNum;
    return dlg.m_record.wType == reg::kStationType ? 1 : 2;
}
