#pragma once
// The object manager's dialogs, its context menu 20002 ("Directories", "Files"), its progress
// window of a folder's upgrade and its messages.

#include "framework/core/Resources.h"
#include "framework/core/String.h"
#include "framework/gui/Dialog.h"
#include "kernel/base/PhDlgModlMsg.h"

#include <span>

inline constexpr UINT IDD_MNG_BAR = 20143;
inline constexpr int IDC_MNG_TREE = 21088;
inline constexpr int IDC_MNG_LIST = 21089;
inline constexpr UINT IDD_MNG_NEWDIR = 20144;
inline constexpr UINT IDD_MNG_DIRPROPS = 20145;
inline constexpr UINT IDD_MNG_FILEPROPS = 20146;
inline constexpr UINT IDD_MNG_APPENDDIR = 20147;
inline constexpr UINT IDD_MNG_UPGRADE = 20177;
inline constexpr UINT IDD_MNG_UPGPROGRESS = 20178;
inline constexpr int IDC_MNG_PARENT = 21090;  // the parent's path; the upgrade's source
inline constexpr int IDC_MNG_DIRNAME = 21091; // the folder on disk; the path appended; the target
inline constexpr int IDC_MNG_SHOWN = 21092;   // the name shown
inline constexpr int IDC_MNG_NAME = 21094;
inline constexpr int IDC_MNG_PATH = 21095;
inline constexpr int IDC_MNG_COUNT = 21096;
inline constexpr int IDC_MNG_SIZE = 21097;
inline constexpr int IDC_MNG_PROGRESS_FILE = 21028;
inline constexpr int IDC_MNG_PROGRESS_COUNT = 21098;

// The manager's commands and its bar.
inline constexpr UINT IDR_MNG_MENU = 20002;
inline constexpr int MNG_MENU_DIRS = 0;
inline constexpr int MNG_MENU_FILES = 1;
inline constexpr UINT ID_MNG_BAR = 48011;
inline constexpr UINT ID_MNG_NEWDIR = 48157;
inline constexpr UINT ID_MNG_DELETEDIR = 48158;
inline constexpr UINT ID_MNG_UPGRADEDIR = 48159;
inline constexpr UINT ID_MNG_PROPSDIR = 48160;
inline constexpr UINT ID_MNG_NEWFILE = 48161;
inline constexpr UINT ID_MNG_OPENFILE = 48162;
inline constexpr UINT ID_MNG_DELETEFILE = 48163;
inline constexpr UINT ID_MNG_PROPSFILE = 48164;
inline constexpr UINT ID_MNG_CONNECTDIR = 48212;

inline constexpr unsigned IDS_MNG_DEFAULT = 22186;
inline constexpr unsigned IDS_MNG_REBUILD_ASK = 22187;
inline constexpr unsigned IDS_MNG_COL_NUMBER = 22188;
inline constexpr unsigned IDS_MNG_COL_NAME = 22189;
inline constexpr unsigned IDS_MNG_NOT_EMPTY = 22190;
inline constexpr unsigned IDS_MNG_DELETEDIR_ASK = 22191;
inline constexpr unsigned IDS_MNG_DELETEFILES_ASK = 22192;
inline constexpr unsigned IDS_MNG_DIR_EXISTS = 22193;
inline constexpr unsigned IDS_MNG_CANNOT_CREATE = 22194;
inline constexpr unsigned IDS_MNG_NEW_OBJECT = 22255;
inline constexpr unsigned IDS_MNG_TOO_LONG = 22282;
inline constexpr unsigned IDS_MNG_STAYED = 22283;
inline constexpr unsigned IDS_MNG_BAD_DIRNAME = 22284;
inline constexpr unsigned IDS_MNG_FILE_ERROR = 22285;

// The templates, the menu and the messages in a module.
void AddObjectManagerResources(fw::ResourceModule& module);

// Whether a folder name can be made in the parent: not beginning with ".", no "\" or "/".
bool IsFolderNameUsable(const char* name);

// "New object manager directory": the parent's path, the folder's name on disk and the name
// shown. OK refuses a name on disk that would not name one folder in the parent.
class CMngNewDirDlg : public CDialog {
public:
    explicit CMngNewDirDlg(CWnd* pParentWnd = nullptr);
    CString m_strParent;
    CString m_strDir;
    CString m_strName;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// "Append directory": the parent's path and the path to append.
class CMngAppendDirDlg : public CDialog {
public:
    explicit CMngAppendDirDlg(CWnd* pParentWnd = nullptr);
    CString m_strParent;
    CString m_strPath;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// "Object manager directory properties": name, path, the number of object files and their size.
class CMngDirPropsDlg : public CDialog {
public:
    explicit CMngDirPropsDlg(CWnd* pParentWnd = nullptr);
    CString m_strName;
    CString m_strPath;
    CString m_strCount;
    CString m_strSize;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// "Object properties": the object file's number and its object name (at most 63 characters).
class CMngFilePropsDlg : public CDialog {
public:
    explicit CMngFilePropsDlg(CWnd* pParentWnd = nullptr);
    CString m_strFile;
    CString m_strName;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// "Upgrade": the folder the old objects come from and the folder they go to.
class CMngUpgradeDlg : public CDialog {
public:
    explicit CMngUpgradeDlg(CWnd* pParentWnd = nullptr);
    CString m_strSource;
    CString m_strTarget;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// The progress of a folder's upgrade: field 0 the file's name, field 1 the running count.
class CUpgFilesMsg : public CPhDlgModlMsg {
    DECLARE_DYNAMIC(CUpgFilesMsg)
public:
    CUpgFilesMsg();
};
