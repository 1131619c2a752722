#pragma once
// CPfObjectMng: the object manager, a bar at the left of the main window with the tree of the
// object folders above and the object files of the selected folder below. The folders' and
// files' logic lives in mng::Folders (MngFolders.h); the bar shows it and runs the commands. The
// main frame creates the bar, forwards the tree's selection change, the list's column click and
// double click, shows the context menu 20002 and forwards its commands (their states through
// IsDirSelected and IsFileSelected).

#include "framework/core/ObArray.h"
#include "framework/gui/DialogBar.h"
#include "framework/gui/ImageList.h"
#include "kernel/records/MngFolders.h"

class CFrameWnd;
class CListCtrl;
class CTreeCtrl;

class CPfObjectMng : public CDialogBar {
    DECLARE_DYNAMIC(CPfObjectMng)
public:
    // `dirsLog`: where "Objdirs.log" lies (the user's data folder unless given).
    explicit CPfObjectMng(CString dirsLog = DefaultDirsLog());
    ~CPfObjectMng() override;
    static CString DefaultDirsLog();

    // The folder list from "Objdirs.log"; when it cannot be read, asks whether to rebuild it
    // (and writes it then).
    void Load();
    // The bar in the frame with the folders and the selected folder's files; 1, or 0.
    int CreateBar(CFrameWnd* pFrame);

    // What the frame forwards.
    void OnSelchanging(NMHDR* pNMHDR, LRESULT* pResult);
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNewDir();
    void OnConnectDir();
    void OnDeleteDir();
    void OnUpgradeDir();
    void OnPropsDir();
    int OnOpenFile();
    int OnNewFile();
    void OnDeleteFile();
    void OnPropsFile();
    BOOL IsDirSelected() const;
    BOOL IsFileSelected() const;

    // The tree from the folder list; the selected folder's files.
    void FillTree();
    void OnTreeChanged(const CMngDirItem* pItem);
    void CreateFiles(const char* path);
    void FillList();
    // Lines by a column's text, letter case ignored (lParamSort: the column).
    static int CompFunc(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
    void OnSize(UINT nType, int cx, int cy) override;

    mng::Folders& Folders() { return m_folders; }
    const CString& FilesPath() const { return m_strFilesPath; }
    const CObArray& Files() const { return *m_pFiles; }
    CTreeCtrl* Tree() const;
    CListCtrl* List() const;

private:
    void Save();
    // One message naming the folders that entered the list and cannot be kept in it.
    void TellUnwritable();
    void RefreshFiles();
    std::vector<CString> SelectedFiles() const;

    mng::Folders m_folders;
    fw::OwnedObArray m_pFiles;
    CString m_strFilesPath;
    CImageList m_treeImages;
    CImageList m_largeImages;
    CImageList m_smallImages;
};
