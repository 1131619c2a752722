#pragma once
// The object manager's folders and files, without windows. Object folders are disk folders
// marked by "KexalMng.log"; the list of known folders is kept in "Objdirs.log"; connected folder
// trees are named in the registry ("Paths\Connect": "SubDir<n>" from 1 without gaps, and
// "MainDir<n>", the folder it hangs below, absent below the root).
//
// CMngDirItem archive (168 bytes): i32 folder number | i32 level | path[80] | name[80].
// CMngFileItem archive (164 bytes): i32 number (0) | file name[80] | object name[80].
// "KexalMng.log" (FILEMNGLOG, 68 bytes): u32 folder number | name[64], zero-terminated.
// "Objdirs.log": the folder array's own archive: a count (u16, or FF FF and a u32), the first
// folder with its class (FF FF 00 00 0B 00 "CMngDirItem"), every later one as 01 80, then its
// 168 bytes.
//
// A folder whose path does not fit its 80-byte field would name another folder once cut: it is
// listed and used as long as the list lives, but never written.

#include "framework/core/ObArray.h"
#include "framework/core/Object.h"
#include "framework/core/String.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fw {
struct TreeItemHandle;
} // namespace fw

inline constexpr size_t MNG_FIELD_SIZE = 80;
inline constexpr size_t MNG_LOGNAME_SIZE = 64;
inline constexpr size_t FILEMNGLOG_SIZE = 68;
inline constexpr int32_t MNG_DIR_SELECTED = 0x100;
inline constexpr int MNG_MAX_LEVEL = 63;
// Folder and object names take this many characters.
inline constexpr int MNG_NAME_MAX = 63;

inline constexpr const char* MNG_DIRS_LOG = "Objdirs.log";
inline constexpr const char* MNG_MARKER = "KexalMng.log";

class CMngDirItem : public CObject {
    DECLARE_SERIAL(CMngDirItem)
public:
    void Serialize(CArchive& ar) override;
    // Whether path and name fit their 80-byte fields.
    bool Fits() const;

    int32_t m_nNumber = 0;
    int32_t m_nLevel = 0;
    CString m_strPath;
    CString m_strName;
    int32_t m_nFlags = 0;                      // MNG_DIR_SELECTED; never stored
    fw::TreeItemHandle* m_hTreeItem = nullptr; // never stored
};

class CMngFileItem : public CObject {
    DECLARE_SERIAL(CMngFileItem)
public:
    void Serialize(CArchive& ar) override;

    int32_t m_nNumber = 0;
    char m_szFile[MNG_FIELD_SIZE] = {}; // the file's name without extension
    char m_szName[MNG_FIELD_SIZE] = {}; // name 2 of its object record
    int m_nListItem = -1;               // never stored
};

struct FILEMNGLOG {
    uint32_t dwNumber = 0;
    char szName[MNG_LOGNAME_SIZE] = {};
};

namespace mng {

// The marker of a folder: 1 when it is there and reads whole.
int LoadDirLog(const char* folder, FILEMNGLOG* pLog);
// Writes the marker anew from the folder's number and name (cut to 63 characters). Throws
// CFileException.
void SaveDirLog(const char* folder, const CMngDirItem& item);

// Whether two paths name one folder or file: either separator, letter case ignored, trailing
// separators left out.
bool SamePath(const char* a, const char* b);

// One object file of a folder, as CreateFiles reads it.
struct ObjectFileInfo {
    CString file;       // the name without extension (cut at its first ".")
    CString objectName; // name 2
};

// The list of known folders, in tree order (each folder followed by its subtree).
class Folders {
public:
    // `dirsLog`: the path of "Objdirs.log".
    explicit Folders(CString dirsLog);

    // The list from "Objdirs.log"; false (the list empty) when it cannot be read whole or its
    // folders form no tree.
    bool Load();
    // Writes the list (the folders that fit their fields). Throws CFileException.
    void Save() const;
    // The list anew: the root ("Kexal", the data root), "Default" (the "Default Data" folder,
    // its marker written), every marked folder below the root, and the connected folders.
    void Rescue(const char* defaultName);
    // Every marked folder in the folder tree of `path` (the folder itself included) below its
    // nearest marked ancestor there, or below the folder at `parent`; each one added is named in
    // the first free "SubDir<n>" (and "MainDir<n>" for one not below the root).
    void ConnectPath(const char* path, int parent);
    // A new folder record behind the subtree of the one at `parent`; its index.
    int AddBehind(int parent, int32_t number, const char* path, const char* name);
    // Removes a folder record; the folders below it move up one level into its place.
    void Remove(int index);

    int Count() const;
    CMngDirItem* At(int index) const;
    // The index of the folder of that path (letter case ignored), or -1.
    int Find(const char* path) const;
    // The selected folder's index (or -1); selecting clears every other folder's flag.
    int Selected() const;
    void Select(int index);

    // The folders that entered the list since the last call and cannot be written (their paths
    // too long); the list is emptied.
    std::vector<CString> TakeUnwritable();

    // The object files of a folder: every "*.kme" (any letter case) whose name does not begin
    // with "."; the object name read from its object record under the file's lock. Files that
    // cannot be read are left out. A record read before is used again while the file's size,
    // inode and modification time (to the nanosecond) are the same and that time lies over 2 s
    // back.
    std::vector<ObjectFileInfo> CreateFiles(const char* folder);

private:
    struct Cached {
        std::string name; // as the file system names it
        uint64_t size = 0;
        uint64_t inode = 0;
        int64_t mtimeSec = 0;
        long mtimeNsec = 0;
        CString file; // the name without extension
        CString objectName;
    };
    // What the last listing of a folder read. An unchanged folder gives its names in the same
    // order again: their sorted order is then known, and the records are walked beside them.
    struct FolderCache {
        std::vector<std::string> read;   // the object files' names, in the folder's own order
        std::vector<std::string> sorted; // the same names in their order
        std::vector<Cached> files;       // the records, in the order of their names
    };
    int Insert(std::unique_ptr<CMngDirItem> item, int parent);
    void RescueSubDirs(int parent);
    void RescueConnected();
    int FreeConnectSlot() const;

    CString m_dirsLog;
    fw::OwnedObArray m_dirs;
    std::vector<CString> m_unwritable;
    // By folder, as the file system names it.
    std::map<std::string, FolderCache> m_cache;
};

// The number of "*.kme" files of a folder and their size in bytes.
void CountObjectFiles(const char* folder, int& count, uint64_t& bytes);

// Deletes the object files (names without extension) of a folder, each with its rollback file
// and working copy, each under its exclusive lock; one that `isOpen` names, or that cannot be
// locked or removed, stays. The names that stayed.
std::vector<CString> DeleteObjectFiles(const char* folder, const std::vector<CString>& files,
                                       const std::function<bool(const CString& path)>& isOpen);

// Writes name 2 (the object record's 64 bytes at file offset 172) of an object file in place,
// under its exclusive lock, after a rollback file left there was put back. Throws
// CFileException.
void RenameObject(const char* folder, const char* file, const char* name);

} // namespace mng
