/*
 * Runs the object manager's bar: m_folders is the source, and the tree and the file list are
 * rebuilt from it. A folder command that changes the folder list saves it and fills the tree anew,
 * because each tree item carries an index into that list. Selecting a folder sets m_strFilesPath
 * and m_pFiles, which then fill the file list. File commands join the selected names with
 * m_strFilesPath and read the folder again afterwards. Load has to run before CreateBar for the
 * saved folders to show, as CreateBar fills the tree but does not load.
 */
#include "kernel/records/PfObjectMng.h"

#include "framework/core/File.h"
#include "framework/core/Folders.h"
#include "framework/core/MessageService.h"
#include "framework/core/Path.h"
#include "framework/gui/FrameWnd.h"
#include "framework/gui/IconResources.h"
#include "framework/gui/ListCtrl.h"
#include "framework/gui/TreeCtrl.h"
#include "framework/gui/WinApp.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhModlMsg.h"
#include "kernel/base/PhProfile.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/MngDialogs.h"
#include "kernel/records/ObjectFile.h"
#include "kernel/records/ZuviDoc.h"
#include "kernel/records/ZuviViewRules.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

IMPLEMENT_DYNAMIC(CPfObjectMng, CDialogBar)

namespace {

constexpr int kNumberWidth = 80;
constexpr int kNameWidth = 150;
// OnSize also uses this margin in its literal numbers (10 is both side margins together), so they
// have to change along with it.
constexpr int kMargin = 5;

CString Join(const CString& folder, const char* name) {
    return folder + "\\" + name;
}

CString Lines(const std::vector<CString>& texts) {
    CString all;
    for (const CString& text : texts) {
        if (!all.IsEmpty()) all += "\n";
        all += text;
    }
    return all;
}

// The object document open on that object file, whichever way its path was written.
CKexalDoc* FindOpenObject(CKexalDocTemplate* tmpl, const CString& path) {
    if (!tmpl) return nullptr;
    // Both sides take the same way from node path to file-system path, so paths that differ only
    // in notation still compare equal.
    const std::string fsPath = fw::ToFsPath(kex::ObjectFilePath(kex::CutNodeExtension(path)));
    for (POSITION pos = tmpl->GetFirstDocPosition(); pos;) {
        auto* doc = dynamic_cast<CKexalDoc*>(tmpl->GetNextDoc(pos));
        if (doc && fw::ToFsPath(kex::ObjectFilePath(doc->m_strNodePath)) == fsPath) return doc;
    }
    return nullptr;
}

// The text loaded by `id` is itself the format string and has to hold the place for `detail`.
void Tell(unsigned id, const CString& detail, unsigned style = MB_OK | MB_ICONEXCLAMATION) {
    CString message;
    message.Format(LoadChars(id), detail.c_str());
    PropsMsg(message, style);
}

} // namespace

// The file array starts empty rather than null, so Files() and FillList work before a folder is
// chosen.
CPfObjectMng::CPfObjectMng(CString dirsLog)
    : m_folders(std::move(dirsLog)), m_pFiles(new CObArray) {}

CPfObjectMng::~CPfObjectMng() = default;

CString CPfObjectMng::DefaultDirsLog() {
    try {
        return fw::FromFsPath(fw::AppDataDir() + "/" + MNG_DIRS_LOG);
    } catch (const CException&) {
        // Not creatable now: named anyway; writing it tells the failure.
        return fw::FromFsPath(fw::XdgDataHome() + "/" + MNG_DIRS_LOG);
    }
}

// Null as long as the bar has no such control, which is why callers test the result.
CTreeCtrl* CPfObjectMng::Tree() const {
    return dynamic_cast<CTreeCtrl*>(GetDlgItem(IDC_MNG_TREE));
}

CListCtrl* CPfObjectMng::List() const {
    return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_MNG_LIST));
}

// A failed write is told here and goes no further: the caller carries on with the changed list in
// memory, and the next Save tries again.
void CPfObjectMng::Save() {
    try {
        m_folders.Save();
    } catch (const CFileException& e) {
        Tell(IDS_MNG_FILE_ERROR, CString::FromUtf8(e.what()));
    }
}

void CPfObjectMng::TellUnwritable() {
    const std::vector<CString> paths = m_folders.TakeUnwritable();
    if (!paths.empty()) Tell(IDS_MNG_TOO_LONG, Lines(paths));
}

void CPfObjectMng::Load() {
    if (m_folders.Load()) return;
    // After a "no" nothing is written, so the unreadable log stays on disk as it is.
    if (PropsMsg(IDS_MNG_REBUILD_ASK, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    m_folders.Rescue(LoadChars(IDS_MNG_DEFAULT));
    Save();
    TellUnwritable();
}

// The image lists are members because the controls are given pointers to them. Each holds a single
// picture, hence image 0 for every folder and file. FillTree comes last: it also fills the file
// list when a folder is selected, and by then the columns have to exist.
int CPfObjectMng::CreateBar(CFrameWnd* pFrame) {
    if (!Create(pFrame, IDD_MNG_BAR, CBRS_LEFT | CBRS_BORDER_RIGHT, ID_MNG_BAR)) return 0;
    const QIcon folder = fw::LoadIconResource(EME_ICON_HEADING);
    m_treeImages.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
    m_treeImages.Add(folder);
    m_largeImages.Create(32, 32, ILC_COLOR32 | ILC_MASK, 1, 0);
    m_largeImages.Add(folder);
    m_smallImages.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
    m_smallImages.Add(folder);
    if (CTreeCtrl* tree = Tree()) tree->SetImageList(&m_treeImages);
    if (CListCtrl* list = List()) {
        list->SetImageList(&m_largeImages, LVSIL_NORMAL);
        list->SetImageList(&m_smallImages, LVSIL_SMALL);
        list->InsertColumn(0, LoadChars(IDS_MNG_COL_NUMBER), LVCFMT_LEFT, kNumberWidth);
        list->InsertColumn(1, LoadChars(IDS_MNG_COL_NAME), LVCFMT_LEFT, kNameWidth);
    }
    FillTree();
    return 1;
}

void CPfObjectMng::OnSize(UINT nType, int cx, int cy) {
    CDialogBar::OnSize(nType, cx, cy);
    if (cx < kMargin || cy < kMargin) return;
    // Splits the height in two halves with a gap of 4. At 200 x 400 the tree takes y 5 to 198
    // (height 193) and the list y 202 to 395 (height 193), both 190 wide.
    if (CTreeCtrl* tree = Tree()) tree->MoveWindow(kMargin, kMargin, cx - 10, cy / 2 - 7);
    if (CListCtrl* list = List())
        list->MoveWindow(kMargin, cy / 2 + 2, cx - 10, cy - kMargin - (cy / 2 + 2));
}

// ---- the tree and the list --------------------------------------------------------------------

void CPfObjectMng::FillTree() {
    CTreeCtrl* tree = Tree();
    if (!tree) return;
    tree->DeleteAllItems();
    std::vector<int> levels;
    for (int i = 0; i < m_folders.Count(); ++i) levels.push_back(m_folders.At(i)->m_nLevel);
    // For each folder the index of its parent, negative for one at the top. The loop below takes
    // the parent's tree handle from the same list, so a parent has to stand before its children.
    const std::vector<int> parents = kex::TreeParents(levels);
    for (int i = 0; i < m_folders.Count(); ++i) {
        CMngDirItem* item = m_folders.At(i);
        const int parent = parents[static_cast<size_t>(i)];
        // The item's parameter is the folder's index, which OnSelchanging reads back. Inserting or
        // removing a folder shifts the indices, so the tree must then be filled again.
        item->m_hTreeItem = tree->InsertItem(
            TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, item->m_strName, 0, 0, 0, 0,
            i, parent >= 0 ? m_folders.At(parent)->m_hTreeItem : TVI_ROOT, TVI_LAST);
    }
    // Done in a loop of its own, since an item can only be expanded once its children are in the
    // tree.
    for (int i = 0; i < m_folders.Count(); ++i)
        if (m_folders.At(i)->m_nLevel == 0) tree->Expand(m_folders.At(i)->m_hTreeItem, TVE_EXPAND);
    // The files are listed by a direct call, whether or not selecting the item sends a
    // notification. With no folder selected the file list keeps its content; OnDeleteDir therefore
    // empties it beforehand.
    const int selected = m_folders.Selected();
    if (selected >= 0) {
        tree->SelectItem(m_folders.At(selected)->m_hTreeItem);
        tree->EnsureVisible(m_folders.At(selected)->m_hTreeItem);
        OnTreeChanged(m_folders.At(selected));
    }
}

void CPfObjectMng::OnSelchanging(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    const int index = static_cast<int>(nm->itemNew.lParam);
    // Covers both a change to no item and an index for which there is no folder.
    if (!nm->itemNew.hItem || !m_folders.At(index)) return;
    m_folders.Select(index);
    OnTreeChanged(m_folders.At(index));
}

void CPfObjectMng::OnTreeChanged(const CMngDirItem* pItem) {
    if (!pItem) return;
    // A folder entry without a path stands for the default data folder.
    CreateFiles(pItem->m_strPath.IsEmpty() ? PhGetProfilePath(PH_PATH_DEFAULT_DATA)
                                           : pItem->m_strPath);
    FillList();
}

void CPfObjectMng::CreateFiles(const char* path) {
    m_strFilesPath = path;
    // Until FillList runs, the lines of the list still point to the items of the former array.
    // Callers therefore call FillList directly after this method, before anything sorts or reads
    // the list.
    m_pFiles.reset(new CObArray);
    for (const mng::ObjectFileInfo& info : m_folders.CreateFiles(path)) {
        auto* item = new CMngFileItem;
        std::strncpy(item->m_szFile, info.file, MNG_FIELD_SIZE - 1);
        std::strncpy(item->m_szName, info.objectName, MNG_FIELD_SIZE - 1);
        m_pFiles->Add(item);
    }
}

void CPfObjectMng::FillList() {
    CListCtrl* list = List();
    if (!list) return;
    list->DeleteAllItems();
    for (int i = 0; i < m_pFiles->GetSize(); ++i) {
        auto* item = static_cast<CMngFileItem*>(m_pFiles->GetAt(i));
        item->m_nListItem = list->InsertItem(i, item->m_szFile, 0);
        list->SetItemText(item->m_nListItem, 1, item->m_szName);
        // Sorting moves the lines away from the array's order, so CompFunc and SelectedFiles get
        // from a line to its file through this pointer, not through the line's number.
        list->SetItemData(item->m_nListItem, reinterpret_cast<DWORD_PTR>(item));
    }
}

int CPfObjectMng::CompFunc(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
    const auto* a = reinterpret_cast<const CMngFileItem*>(lParam1);
    const auto* b = reinterpret_cast<const CMngFileItem*>(lParam2);
    if (!a || !b) return 0;
    // Column 0 compares the file names, any other column the object names.
    return lParamSort == 0 ? CString(a->m_szFile).CompareNoCase(b->m_szFile)
                           : CString(a->m_szName).CompareNoCase(b->m_szName);
}

void CPfObjectMng::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // The order is ascending on each click; a second click on the same column does not reverse it.
    // FillList goes back to the array's order.
    if (CListCtrl* list = List()) list->SortItems(CompFunc, static_cast<DWORD_PTR>(nm->iSubItem));
}

void CPfObjectMng::RefreshFiles() {
    if (m_strFilesPath.IsEmpty()) return;
    // Passed as a copy: CreateFiles assigns m_strFilesPath and goes on using `path`, which must
    // not point into that same string.
    CreateFiles(CString(m_strFilesPath));
    FillList();
}

std::vector<CString> CPfObjectMng::SelectedFiles() const {
    std::vector<CString> files;
    CListCtrl* list = List();
    if (!list) return files;
    for (int i = list->GetNextItem(-1, LVNI_SELECTED); i >= 0;
         i = list->GetNextItem(i, LVNI_SELECTED)) {
        if (const auto* item = reinterpret_cast<const CMngFileItem*>(list->GetItemData(i)))
            files.emplace_back(item->m_szFile);
    }
    return files;
}

BOOL CPfObjectMng::IsDirSelected() const {
    return m_folders.Selected() >= 0;
}

BOOL CPfObjectMng::IsFileSelected() const {
    CListCtrl* list = List();
    return list && list->GetNextItem(-1, LVNI_SELECTED) >= 0;
}

// ---- folder commands --------------------------------------------------------------------------

void CPfObjectMng::OnNewDir() {
    // With nothing selected the new folder goes under entry 0; an empty list has no such entry,
    // and the command does nothing.
    const int parent = std::max(m_folders.Selected(), 0);
    const CMngDirItem* above = m_folders.At(parent);
    if (!above) return;
    // For an entry without a path, new folders are made in the root data folder, whereas
    // OnTreeChanged lists the files of the default data folder.
    const CString parentPath =
        above->m_strPath.IsEmpty() ? PhGetProfilePath(PH_PATH_ROOT_DATA) : above->m_strPath;
    CMngNewDirDlg dlg;
    dlg.m_strParent = parentPath;
    if (dlg.DoModal() != IDOK || dlg.m_strDir.IsEmpty() || dlg.m_strName.IsEmpty()) return;
    const CString path = Join(parentPath, dlg.m_strDir);
    std::error_code ec;
    const std::filesystem::path fsPath = fw::ToFsPath(path);
    // False means either a failure or a folder that is already there. The second test tells them
    // apart, and an existing folder can be taken over after a question.
    if (!std::filesystem::create_directory(fsPath, ec)) {
        if (!std::filesystem::is_directory(fsPath)) {
            PropsMsg(IDS_MNG_CANNOT_CREATE, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (PropsMsg(IDS_MNG_DIR_EXISTS, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
    // A folder taken over may already be in the list. It then gets the new name and number 0 in
    // place, instead of a second entry with the same path.
    int index = m_folders.Find(path);
    if (index < 0) {
        index = m_folders.AddBehind(parent, 0, path, dlg.m_strName);
    } else {
        m_folders.At(index)->m_nNumber = 0;
        m_folders.At(index)->m_strName = dlg.m_strName;
    }
    // If this write fails, the user is told but the folder stays in the list, as it does exist on
    // disk.
    try {
        mng::SaveDirLog(path, *m_folders.At(index));
    } catch (const CFileException& e) {
        Tell(IDS_MNG_FILE_ERROR, CString::FromUtf8(e.what()));
    }
    Save();
    FillTree();
    TellUnwritable();
}

void CPfObjectMng::OnConnectDir() {
    const int parent = std::max(m_folders.Selected(), 0);
    const CMngDirItem* above = m_folders.At(parent);
    if (!above) return;
    CMngAppendDirDlg dlg;
    dlg.m_strParent = above->m_strPath;
    if (dlg.DoModal() != IDOK || dlg.m_strPath.IsEmpty()) return;
    m_folders.ConnectPath(dlg.m_strPath, parent);
    // The tree is filled again before the message appears, so the user reads it with the new
    // folders already in view.
    Save();
    FillTree();
    TellUnwritable();
}

void CPfObjectMng::OnDeleteDir() {
    const int index = m_folders.Selected();
    CMngDirItem* item = m_folders.At(index);
    // The root holds the tree: it stays.
    if (!item || item->m_nLevel == 0) return;
    if (PropsMsg(IDS_MNG_DELETEDIR_ASK, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    const std::string folder = fw::ToFsPath(item->m_strPath);
    // The marker file has to go first, because the removal below takes only an empty folder. If
    // other files are left in it, the removal fails, the folder's log is written again and the
    // entry stays in the list.
    std::error_code ec;
    std::filesystem::remove(fw::ToFsPath(fw::ResolveFileCase(Join(item->m_strPath, MNG_MARKER))),
                            ec);
    if (!std::filesystem::remove(folder, ec)) {
        PropsMsg(IDS_MNG_NOT_EMPTY, MB_OK | MB_ICONEXCLAMATION);
        try {
            mng::SaveDirLog(item->m_strPath, *item);
        } catch (const CFileException& e) {
            Tell(IDS_MNG_FILE_ERROR, CString::FromUtf8(e.what()));
        }
        return;
    }
    // `item` must not be used after this call, as its entry is gone from the list.
    m_folders.Remove(index);
    Save();
    // The files shown belonged to the removed folder. They are cleared before FillTree, which
    // lists files again only if a folder is still selected.
    m_pFiles.reset(new CObArray);
    m_strFilesPath.Empty();
    FillList();
    FillTree();
}

void CPfObjectMng::OnPropsDir() {
    const CMngDirItem* item = m_folders.At(m_folders.Selected());
    if (!item) return;
    int count = 0;
    uint64_t bytes = 0;
    mng::CountObjectFiles(item->m_strPath, count, bytes);
    CMngDirPropsDlg dlg;
    dlg.m_strName = item->m_strName;
    dlg.m_strPath = item->m_strPath;
    dlg.m_strCount.Format("%d", count);
    // Whole kilobytes, rounded down: 2047 bytes show as 1 KB and 1023 bytes as 0 KB.
    dlg.m_strSize.Format("%d KB", static_cast<int>(bytes / 1024));
    dlg.DoModal();
}

void CPfObjectMng::OnUpgradeDir() {
    const CMngDirItem* item = m_folders.At(m_folders.Selected());
    if (!item) return;
    CMngUpgradeDlg dlg;
    dlg.m_strSource = PhGetProfilePath(PH_PATH_IMPORT);
    dlg.m_strTarget = item->m_strPath;
    if (dlg.DoModal() != IDOK) return;
    const CString source = dlg.m_strSource, target = dlg.m_strTarget;

    // The names are collected before the first conversion, so files written meanwhile cannot enter
    // the walk, even when source and target are the same folder. A source that cannot be read
    // gives an empty list, and nothing is converted.
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(fw::ToFsPath(source), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The ending counts in either letter case and needs a name before it: "a.KME" is taken,
        // ".kme" alone is not.
        if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".kme") == 0)
            names.push_back(name);
    }
    // A directory is walked in no fixed order; sorting makes the progress and any messages come in
    // the order of the names.
    std::sort(names.begin(), names.end());

    CUpgFilesMsg progress;
    progress.Create();
    // The former progress window is kept and put back after the loop. A cancelled run leaves by
    // `break`, so it gets there too.
    CPhModlMsg* previous = PhSetModlMsg(&progress);
    unsigned done = 0;
    for (const std::string& name : names) {
        if (progress.UserTrack()) break; // cancelled: the next file is not converted
        const CString base = fw::FromFsPath(name.substr(0, name.size() - 4));
        // Counts each file looked at, including those skipped below.
        progress.SetInt(++done, 1, 0);
        progress.SetText(base, 0);
        const CString node = Join(source, base);
        char tag[2] = {};
        // A file that cannot be opened, locked or read in full gets a zero as its first tag byte,
        // so a half-read tag does not pass for a known one. The file object ends with this block
        // and is closed before UpgradeDocument works on the same node.
        try {
            CFile file;
            if (!file.OpenLocked(kex::ObjectFilePath(node), CFile::modeRead | CFile::typeBinary) ||
                file.Read(tag, 2) != 2)
                tag[0] = 0;
        } catch (const CFileException&) {
            tag[0] = 0;
        }
        // Already of the current generation: passed over without a message, so the command can be
        // run again on the same folder.
        if (std::memcmp(tag, EMEDOC_TAG_CURRENT, 2) == 0) continue;
        if (std::memcmp(tag, EMEDOC_TAG_PREVIOUS, 2) != 0) {
            PropsMsg(IDS_ZUVI_UNKNOWN_VERSION, MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        CZuviDoc doc;
        // The document lives on the stack, so the framework must not delete it.
        doc.m_bAutoDelete = FALSE;
        if (doc.UpgradeDocument(node, Join(target, base)) == 0)
            PropsMsg(IDS_ZUVI_UPGRADE_FAILED, MB_OK | MB_ICONEXCLAMATION);
    }
    PhSetModlMsg(previous);
    progress.Destroy();
    // The target may be the folder now shown, and its list would otherwise miss the converted
    // files.
    RefreshFiles();
}

// ---- file commands ----------------------------------------------------------------------------

int CPfObjectMng::OnNewFile() {
    const CString folder =
        m_strFilesPath.IsEmpty() ? PhGetProfilePath(PH_PATH_DEFAULT_DATA) : m_strFilesPath;
    CZuviDoc doc;
    doc.m_bAutoDelete = FALSE;
    // Only a starting path made from the resource's default name, set before OnNewDocument runs.
    // If that returns false, the list is left as it is.
    doc.m_strNodePath = Join(folder, LoadChars(IDS_MNG_NEW_OBJECT));
    if (!doc.OnNewDocument()) return 0;
    RefreshFiles();
    return 1;
}

int CPfObjectMng::OnOpenFile() {
    CKexalDocTemplate* tmpl = CKexalDoc::GetDeviceTemplate(KEXAL_DOCTYPE_OBJECT);
    const std::vector<CString> files = SelectedFiles();
    if (!tmpl || files.empty()) return 0;
    // Opens just the first of the selected files. The list's names carry no ending, so it is added
    // here.
    const CString path = Join(m_strFilesPath, files.front()) + ".kme";
    // An object that is already open gets its view brought to the front instead of a second
    // document on the same file.
    if (CKexalDoc* open = FindOpenObject(tmpl, path)) {
        open->ActivateDefView();
        return 1;
    }
    // The path as it is (the file system minds letter case) into the recent files.
    return tmpl->OpenDocumentFile(path) ? 1 : 0;
}

void CPfObjectMng::OnDeleteFile() {
    const std::vector<CString> files = SelectedFiles();
    if (files.empty()) return;
    if (PropsMsg(IDS_MNG_DELETEFILES_ASK, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    CKexalDocTemplate* tmpl = CKexalDoc::GetDeviceTemplate(KEXAL_DOCTYPE_OBJECT);
    // Lets DeleteObjectFiles ask, by path, whether an object is open in a window. Without a
    // template, FindOpenObject finds nothing and no file counts as open.
    const auto isOpen = [tmpl](const CString& path) {
        return FindOpenObject(tmpl, path) != nullptr;
    };
    const std::vector<CString> stayed = mng::DeleteObjectFiles(m_strFilesPath, files, isOpen);
    if (!stayed.empty()) Tell(IDS_MNG_STAYED, Lines(stayed));
    RefreshFiles();
}

void CPfObjectMng::OnPropsFile() {
    const std::vector<CString> files = SelectedFiles();
    if (files.empty()) return;
    CString name;
    // The selection gives only file names, so the object name is looked up in the array the list
    // was filled from.
    for (int i = 0; i < m_pFiles->GetSize(); ++i) {
        const auto* item = static_cast<const CMngFileItem*>(m_pFiles->GetAt(i));
        if (files.front() == item->m_szFile) name = item->m_szName;
    }
    CMngFilePropsDlg dlg;
    dlg.m_strFile = files.front();
    dlg.m_strName = name;
    // An unchanged name ends here, so pressing OK without an edit writes nothing.
    if (dlg.DoModal() != IDOK || dlg.m_strName == name) return;
    try {
        mng::RenameObject(m_strFilesPath, files.front(), dlg.m_strName);
    } catch (const CFileException& e) {
        Tell(IDS_MNG_FILE_ERROR, CString::FromUtf8(e.what()));
    }
    // Read again also after a failed rename, so the list shows the names the files really hold.
    RefreshFiles();
}
