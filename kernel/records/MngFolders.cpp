/*
 * Keeps the list of object folders as a flat array in tree order, where a folder's level and
 * position alone tell its parent, and reads and changes the object files in them. Load fills the
 * list from its log and Rescue builds it anew from markers on disk and registry entries; both end
 * in records that Save can write back. Callers name folders by index, and Insert and Remove shift
 * the indexes behind the place they change. CreateFiles keeps its own cache by folder, apart from
 * the list, while the free functions work straight on the disk.
 */
#include "kernel/records/MngFolders.h"

#include "framework/core/Archive.h"
#include "framework/core/ByteFields.h"
#include "framework/core/ChangeSeam.h"
#include "framework/core/File.h"
#include "framework/core/Numbers.h"
#include "framework/core/Path.h"
#include "kernel/base/PhProfile.h"
#include "kernel/records/EmeDocHdr.h"
#include "kernel/records/ObjectFile.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>

// The class name and schema number 0 go into every archive of these items, so changing either
// makes logs already written unreadable.
IMPLEMENT_SERIAL(CMngDirItem, CObject, 0)
IMPLEMENT_SERIAL(CMngFileItem, CObject, 0)

namespace {

constexpr const char* kConnect = "Paths\\Connect";
constexpr uint32_t kNameAt = EMEDOC_OBJREC_OFFSET + EMEOBJREC_NAME2; // 172
// Two seconds in nanoseconds. A file changed more recently than this is read again even if its
// status matches the cached one, since two quick changes can carry the same modification time.
constexpr int64_t kSettledNs = 2'000'000'000;

// The field starts as zeros and takes at most size - 1 bytes, so it always ends in a zero: of a
// 100-character text in an 80-byte field, 79 characters remain. Save keeps folders from being cut
// this way by asking Fits first.
void PutField(CArchive& ar, const CString& text, size_t size) {
    std::vector<char> field(size, 0);
    std::memcpy(field.data(), text.c_str(), std::min<size_t>(text.GetLength(), size - 1));
    ar.Write(field.data(), static_cast<unsigned>(size));
}

// A field without a closing zero is still bounded: strnlen stops at its size. A path filling all
// 80 bytes comes back with 80 characters, which Fits then refuses.
CString GetField(CArchive& ar, size_t size) {
    std::vector<char> field(size, 0);
    ar.Read(field.data(), static_cast<unsigned>(size));
    return CString(field.data(), static_cast<int>(strnlen(field.data(), size)));
}

CString Join(const char* folder, const char* name) {
    return CString(fw::FormatC("%s\\%s", folder ? folder : "", name).c_str());
}

// Setting bit 0x20 turns "K" (0x4B) into "k" (0x6B) and leaves "k" alone; no other byte gives the
// same letter, so this compares without regard to case and independently of the locale.
bool EndsWithKme(std::string_view name) {
    if (name.size() < 4) return false;
    const char* ext = name.data() + name.size() - 4;
    return ext[0] == '.' && (ext[1] | 0x20) == 'k' && (ext[2] | 0x20) == 'm' &&
           (ext[3] | 0x20) == 'e';
}

// The subfolders of a folder whose names do not begin with ".", in the order of their names.
std::vector<std::string> SubfolderNames(const std::string& fsFolder) {
    std::vector<std::string> names;
    // With the error code a folder that cannot be listed ends the loop instead of throwing; the
    // names found until then are returned.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(fsFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // is_directory follows links, so a link to a folder counts as a subfolder. That is why the
        // walks that use these names remember the folders they have visited.
        if (name.empty() || name[0] == '.' || !it->is_directory(typeError)) continue;
        names.push_back(name);
    }
    // The file system gives names in no fixed order; sorting makes repeated scans build the same
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// The identity of a folder, against walking a loop of links forever.
std::pair<uint64_t, uint64_t> FolderId(const std::string& fsFolder) {
    struct stat st {};
    // Folders whose status cannot be read all share {0, 0}, so a walk enters at most the first of
    // them.
    if (::stat(fsFolder.c_str(), &st) != 0) return {0, 0};
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::unique_ptr<CMngDirItem> DirItem(int32_t number, int32_t level, const char* path,
                                     const char* name) {
    auto item = std::make_unique<CMngDirItem>();
    item->m_nNumber = number;
    item->m_nLevel = level;
    item->m_strPath = path;
    item->m_strName = name;
    return item;
}

} // namespace

void CMngDirItem::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_nNumber << m_nLevel;
        PutField(ar, m_strPath, MNG_FIELD_SIZE);
        PutField(ar, m_strName, MNG_FIELD_SIZE);
        return;
    }
    // Everything is read into locals first, so an exception midway leaves the item as it was.
    int32_t number = 0, level = 0;
    ar >> number >> level;
    CString path = GetField(ar, MNG_FIELD_SIZE);
    CString name = GetField(ar, MNG_FIELD_SIZE);
    m_nNumber = number;
    m_nLevel = level;
    m_strPath = path;
    m_strName = name;
}

// The closing zero needs a byte of its own: 79 characters fit, 80 do not.
bool CMngDirItem::Fits() const {
    return m_strPath.GetLength() < static_cast<int>(MNG_FIELD_SIZE) &&
           m_strName.GetLength() < static_cast<int>(MNG_FIELD_SIZE);
}

void CMngFileItem::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_nNumber;
        // Storing ends both arrays with a zero in the item itself, not only in the bytes written.
        m_szFile[MNG_FIELD_SIZE - 1] = 0;
        m_szName[MNG_FIELD_SIZE - 1] = 0;
        ar.Write(m_szFile, MNG_FIELD_SIZE);
        ar.Write(m_szName, MNG_FIELD_SIZE);
        return;
    }
    int32_t number = 0;
    char file[MNG_FIELD_SIZE], name[MNG_FIELD_SIZE];
    ar >> number;
    ar.Read(file, MNG_FIELD_SIZE);
    ar.Read(name, MNG_FIELD_SIZE);
    m_nNumber = number;
    std::memcpy(m_szFile, file, MNG_FIELD_SIZE);
    std::memcpy(m_szName, name, MNG_FIELD_SIZE);
    // The file may hold 80 bytes without a zero; overwriting the last one lets both arrays be used
    // as C strings.
    m_szFile[MNG_FIELD_SIZE - 1] = 0;
    m_szName[MNG_FIELD_SIZE - 1] = 0;
}

namespace mng {

int LoadDirLog(const char* folder, FILEMNGLOG* pLog) {
    std::vector<uint8_t> bytes;
    try {
        bytes = fw::ReadWholeFile(fw::ResolveFileCase(Join(folder, MNG_MARKER)));
    } catch (const CFileException&) {
        return 0;
    }
    // A marker that is too short counts as none, just like one that cannot be read, and *pLog is
    // left untouched. Bytes beyond the first 68 are ignored. With a null pLog the call only tests
    // for the marker.
    if (bytes.size() < FILEMNGLOG_SIZE) return 0;
    if (pLog) {
        pLog->dwNumber = fw::le::GetU32(bytes.data());
        fw::le::GetText(pLog->szName, bytes.data() + 4, MNG_LOGNAME_SIZE);
    }
    return 1;
}

// Only number and name are stored. Path and level are left out because Rescue and ConnectPath
// derive them from where the folder is found.
void SaveDirLog(const char* folder, const CMngDirItem& item) {
    uint8_t bytes[FILEMNGLOG_SIZE];
    fw::le::PutU32(bytes, static_cast<uint32_t>(item.m_nNumber));
    fw::le::PutText(bytes + 4, item.m_strName, MNG_LOGNAME_SIZE);
    fw::ReplaceFileContents(fw::ResolveFileCase(Join(folder, MNG_MARKER)), bytes, sizeof bytes);
}

bool SamePath(const char* a, const char* b) {
    const auto canonical = [](const char* path) {
        // Going through the file system form and back brings both paths to the same separators.
        // The loop below stops at one character, so a lone "/" is not stripped to nothing.
        std::string fs = fw::ToFsPath(path);
        while (fs.size() > 1 && fs.back() == '/') fs.pop_back();
        return fw::FromFsPath(fs);
    };
    return canonical(a).CompareNoCase(canonical(b)) == 0;
}

Folders::Folders(CString dirsLog) : m_dirsLog(std::move(dirsLog)), m_dirs(new CObArray) {}

int Folders::Count() const {
    return m_dirs->GetSize();
}

// An index outside the list, such as the -1 from Find or Selected, gives null, and several methods
// here rely on that. The cast needs no check: Load admits only CMngDirItem objects and Insert
// takes nothing else. The item still belongs to the list.
CMngDirItem* Folders::At(int index) const {
    return index >= 0 && index < Count() ? static_cast<CMngDirItem*>(m_dirs->GetAt(index))
                                         : nullptr;
}

int Folders::Find(const char* path) const {
    for (int i = 0; i < Count(); ++i)
        if (SamePath(At(i)->m_strPath, path)) return i;
    return -1;
}

int Folders::Selected() const {
    for (int i = 0; i < Count(); ++i)
        if (At(i)->m_nFlags & MNG_DIR_SELECTED) return i;
    return -1;
}

// An index outside the list, such as -1, just clears the selection. Other flag bits are kept.
void Folders::Select(int index) {
    for (int i = 0; i < Count(); ++i) At(i)->m_nFlags &= ~MNG_DIR_SELECTED;
    if (CMngDirItem* item = At(index)) item->m_nFlags |= MNG_DIR_SELECTED;
}

std::vector<CString> Folders::TakeUnwritable() {
    return std::exchange(m_unwritable, {});
}

bool Folders::Load() {
    // The old list is dropped before anything is read, so every failure below leaves an empty one.
    // Item pointers taken earlier must not be used after this.
    m_dirs.reset(new CObArray);
    std::vector<uint8_t> bytes;
    try {
        bytes = fw::ReadWholeFile(fw::ResolveFileCase(m_dirsLog));
    } catch (const CFileException&) {
        return false;
    }
    fw::OwnedObArray dirs(new CObArray);
    try {
        CMemFile file(std::move(bytes));
        CArchive ar(&file, CArchive::load);
        dirs->Serialize(ar);
        // The archive reads ahead in blocks; Flush sets the file back to the first byte not
        // consumed. Without it the position would not show whether bytes are left over.
        ar.Flush();
        if (file.GetPosition() != file.GetLength())
            throw CArchiveException(CArchiveException::generic, "bytes after the folders");
    } catch (const CException&) {
        return false;
    }
    // A tree: the root first and alone at level 0, each folder at most one level below the one
    // before it.
    std::unordered_set<const CObject*> seen;
    // An empty array is refused too, since a list needs its root.
    bool sound = dirs->GetSize() > 0;
    // Starting at -1 allows only level 0 for the first folder. Levels 0, 1, 2, 1 pass; 0, 2 fails
    // because 2 is more than one below 0; 0, 1, 0 fails because of its second root.
    int32_t previous = -1;
    for (int i = 0; i < dirs->GetSize() && sound; ++i) {
        // The cast turns away null entries and objects of other classes. The set turns away an
        // object listed twice, which an archive can express by a back reference and which would
        // give one item two places in the list.
        const auto* item = dynamic_cast<const CMngDirItem*>(dirs->GetAt(i));
        sound = item && seen.insert(item).second && item->m_nLevel >= 0 &&
                item->m_nLevel <= MNG_MAX_LEVEL && item->m_nLevel <= previous + 1 &&
                (i == 0) == (item->m_nLevel == 0);
        if (sound) previous = item->m_nLevel;
    }
    if (!sound) {
        fw::DeleteElements(*dirs);
        return false;
    }
    m_dirs = std::move(dirs);
    return true;
}

void Folders::Save() const {
    // A folder left out takes no level: the folders below it are written one level up each, so
    // that the list read back is still a tree.
    fw::OwnedObArray kept(new CObArray);
    std::vector<bool> leftOut; // by level, along the way down to the current folder
    for (int i = 0; i < Count(); ++i) {
        const CMngDirItem* item = At(i);
        const auto level = static_cast<size_t>(item->m_nLevel);
        // Shrinking drops the flags of deeper folders from the branch just left. Example: below a
        // root at level 0, a folder at level 1 does not fit and has a child at level 2. For the
        // child the flags are false, true, false; one is set above it, so it is written at level
        // 1.
        leftOut.resize(level + 1);
        leftOut[level] = !item->Fits();
        if (leftOut[level]) continue;
        // The level is changed in a copy, so the list in memory keeps its real levels and the
        // folder left out stays usable.
        auto copy = DirItem(item->m_nNumber, item->m_nLevel, item->m_strPath, item->m_strName);
        copy->m_nLevel -= static_cast<int32_t>(
            std::count(leftOut.begin(), leftOut.begin() + static_cast<ptrdiff_t>(level), true));
        kept->Add(copy.release());
    }
    CMemFile file;
    {
        // The archive must be closed before Detach, or bytes still in its buffer would be missing
        // from the file. The log on disk is replaced only after the whole image is built, so a
        // failure while storing leaves the old one.
        CArchive ar(&file, CArchive::store);
        kept->Serialize(ar);
        ar.Close();
    }
    const std::vector<uint8_t> bytes = file.Detach();
    fw::ReplaceFileContents(fw::ResolveFileCase(m_dirsLog), bytes.data(), bytes.size());
}

// Takes over the item, whose level the caller must have set to fit the parent. With levels 0, 1,
// 2, 1 and parent 1, the place moves past index 2 and stops at 3, where the level is no longer
// deeper than 1. Without a valid parent the item goes to the end. Indexes from the place on grow
// by one.
int Folders::Insert(std::unique_ptr<CMngDirItem> item, int parent) {
    int place = Count();
    if (const CMngDirItem* above = At(parent)) {
        place = parent + 1;
        while (place < Count() && At(place)->m_nLevel > above->m_nLevel) ++place;
    }
    // The path is noted while the item is still at hand; the next line gives up the pointer.
    if (!item->Fits()) m_unwritable.push_back(item->m_strPath);
    m_dirs->InsertAt(place, item.release());
    return place;
}

// Without a folder at `parent` the record gets level 0, which Load accepts only for the first one.
// The caller has to keep the level within MNG_MAX_LEVEL, as Load refuses a deeper list.
int Folders::AddBehind(int parent, int32_t number, const char* path, const char* name) {
    const CMngDirItem* above = At(parent);
    return Insert(DirItem(number, above ? above->m_nLevel + 1 : 0, path, name), parent);
}

// Changes the list only, not the disk or the registry. Removing index 1 from levels 0, 1, 2, 3, 1
// leaves 0, 1, 2, 1.
void Folders::Remove(int index) {
    const CMngDirItem* gone = At(index);
    if (!gone) return;
    // Folders listed below it (connected ones, which lie elsewhere) move up to its place.
    for (int i = index + 1; i < Count() && At(i)->m_nLevel > gone->m_nLevel; ++i) --At(i)->m_nLevel;
    // The loop above compares with the level of this item, so it is deleted only now; RemoveAt
    // then takes out its pointer.
    delete gone;
    m_dirs->RemoveAt(index);
}

void Folders::Rescue(const char* defaultName) {
    fw::DeleteElements(*m_dirs);
    m_unwritable.clear();
    // In the emptied list the root gets index 0, which the calls below use as the parent.
    Insert(DirItem(0, 0, PhGetProfilePath(PH_PATH_ROOT_DATA), "Kexal"), -1);
    const CString defaultData = PhGetProfilePath(PH_PATH_DEFAULT_DATA);
    if (!defaultData.IsEmpty()) {
        // Entered before the scan, so that the scan, should it meet this folder below the root,
        // finds it listed and does not add it twice.
        const int index = Insert(DirItem(0, 1, defaultData, defaultName), 0);
        try {
            SaveDirLog(defaultData, *At(index));
        } catch (const CFileException&) {
            // Listed all the same; its files show as in any folder.
        }
    }
    // The order matters: a connected folder can hang below one that the scan of the root finds,
    // and RescueConnected skips entries whose parent is not yet listed.
    RescueSubDirs(0);
    RescueConnected();
}

void Folders::RescueSubDirs(int parent) {
    std::set<std::pair<uint64_t, uint64_t>> walked;
    // (folder index, depth) pairs still to scan, in tree order.
    std::function<void(int)> scan = [&](int index) {
        const CString folder = At(index)->m_strPath;
        const std::string fsFolder = fw::ToFsPath(folder);
        // A folder reached a second time, by a link for instance, ends the descent here.
        if (!walked.insert(FolderId(fsFolder)).second) return;
        for (const std::string& name : SubfolderNames(fsFolder)) {
            const CString sub = Join(folder, fw::FromFsPath(name));
            FILEMNGLOG log;
            if (!LoadDirLog(sub, &log)) continue; // only marked folders are scanned further
            // A folder already listed is not added again but is still scanned for marked folders
            // inside it.
            int found = Find(sub);
            if (found < 0) {
                // At the deepest level the subfolder is neither listed nor scanned, since Load
                // would refuse the list.
                if (At(index)->m_nLevel >= MNG_MAX_LEVEL) continue;
                found = Insert(DirItem(static_cast<int32_t>(log.dwNumber), At(index)->m_nLevel + 1,
                                       sub, log.szName),
                               index);
            }
            scan(found);
        }
    };
    if (At(parent)) scan(parent);
}

void Folders::RescueConnected() {
    for (int n = 1;; ++n) {
        const CString sub = PhGetProfileString(kConnect, fw::FormatC("SubDir%d", n).c_str(), "");
        // The first empty "SubDir<n>" ends the search, so entries behind a gap would not be seen.
        if (sub.IsEmpty()) break;
        FILEMNGLOG log;
        // Passes over folders that lost their marker and those already listed, such as ones the
        // scan of the root found.
        if (!LoadDirLog(sub, &log) || Find(sub) >= 0) continue;
        const CString main = PhGetProfileString(kConnect, fw::FormatC("MainDir%d", n).c_str(), "");
        if (main.IsEmpty()) {
            // Level 1 at the end of the list means directly below the root, whose subtree is the
            // whole list.
            Insert(DirItem(static_cast<int32_t>(log.dwNumber), 1, sub, log.szName), -1);
            continue;
        }
        // The parent must already be listed: entry 3 can hang below the folder of entry 2, but not
        // the other way round.
        const int parent = Find(main);
        if (parent < 0 || At(parent)->m_nLevel >= MNG_MAX_LEVEL) continue;
        Insert(
            DirItem(static_cast<int32_t>(log.dwNumber), At(parent)->m_nLevel + 1, sub, log.szName),
            parent);
    }
}

int Folders::FreeConnectSlot() const {
    // Counting from 1 fills the lowest gap, which keeps the entries within reach of
    // RescueConnected.
    int n = 1;
    while (!PhGetProfileString(kConnect, fw::FormatC("SubDir%d", n).c_str(), "").IsEmpty()) ++n;
    return n;
}

void Folders::ConnectPath(const char* path, int parent) {
    // An unknown parent is replaced by the root; with an empty list there is nothing to hang
    // folders below, and the call does nothing.
    if (!At(parent)) parent = 0;
    if (!At(parent)) return;
    // The tree is walked once: a loop of links would bring it back to a folder walked.
    std::set<std::pair<uint64_t, uint64_t>> walked;
    std::function<void(const std::string&, int)> walk = [&](const std::string& fs, int under) {
        if (!walked.insert(FolderId(fs)).second) return;
        const CString here = fw::FromFsPath(fs);
        FILEMNGLOG log;
        if (LoadDirLog(here, &log)) {
            const int found = Find(here);
            if (found >= 0) {
                // Already listed: it gets no second registry entry but becomes the parent of the
                // marked folders below it.
                under = found;
            } else if (At(under)->m_nLevel < MNG_MAX_LEVEL) {
                const int parentIndex = under;
                under = Insert(DirItem(static_cast<int32_t>(log.dwNumber),
                                       At(parentIndex)->m_nLevel + 1, here, log.szName),
                               parentIndex);
                // The parent's index is still good after Insert, which puts the new record behind
                // it. The slot is looked up anew for each folder because the one before has just
                // been used.
                const int n = FreeConnectSlot();
                PhWriteProfileString(kConnect, fw::FormatC("SubDir%d", n).c_str(), here);
                PhWriteProfileString(kConnect, fw::FormatC("MainDir%d", n).c_str(),
                                     At(parentIndex)->m_nLevel > 0 ? At(parentIndex)->m_strPath
                                                                   : CString());
            } else {
                // At the deepest level the whole branch is given up, subfolders included.
                return;
            }
        }
        // Unlike the scan in Rescue, this goes through unmarked folders as well. If "a" is
        // unmarked and "a/b" is marked, "b" hangs below the nearest listed folder above "a".
        for (const std::string& name : SubfolderNames(fs)) walk(fs + "/" + name, under);
    };
    walk(fw::ToFsPath(path), parent);
}

namespace {

// An object file open under its shared lock, read in place.
class LockedReader final : public CFile {
public:
    // A short read counts as failure, so a file that ends inside the record is refused. pread
    // leaves the file position alone.
    bool ReadWhole(uint64_t offset, void* data, size_t size) const {
        return ::pread(m_fd, data, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
    }
};

// The object name (name 2) of an object file, read under its shared lock, and the file's status
// as it was read; false when the file cannot be opened or holds no whole object record. A
// rollback file left beside it is put back first (the object file's own recovery).
bool ReadObjectName(int dirFd, const std::string& fsName, const char* folder,
                    const CString& systemName, bool rollbackLeft, CString& objectName,
                    struct stat& st) {
    const CString path = CString(folder) + "\\" + systemName;
    uint8_t record[EMEOBJREC_SIZE];
    try {
        // With a rollback file present the object file class has to open the file, because its
        // recovery puts the old contents back; otherwise the quicker reader will do.
        if (rollbackLeft) {
            const CString node = Join(folder, systemName.Left(systemName.GetLength() - 4));
            kex::CObjectFile file(node, kex::CObjectFile::read, path);
            file.ReadAt(EMEDOC_OBJREC_OFFSET, record, sizeof record);
            file.Close();
            // The status is taken after the recovery, which may have changed size and time. An
            // earlier one would not match at the next listing.
            if (::stat(fw::ToFsPath(path).c_str(), &st) != 0) return false;
        } else {
            LockedReader file;
            if (!file.OpenLockedAt(dirFd, fsName, path, CFile::modeRead | CFile::typeBinary,
                                   nullptr, fw::kLockWaitMs, &st))
                return false;
            const bool whole =
                S_ISREG(st.st_mode) && file.ReadWhole(EMEDOC_OBJREC_OFFSET, record, sizeof record);
            file.Close();
            if (!whole) return false;
        }
    } catch (const CException&) {
        return false;
    }
    // name2 may fill its field without a closing zero, so its length is bounded by the field.
    const EMEOBJREC objrec = DecodeEmeObjRec(record);
    objectName =
        CString(objrec.name2, static_cast<int>(strnlen(objrec.name2, sizeof objrec.name2)));
    return true;
}

} // namespace

std::vector<ObjectFileInfo> Folders::CreateFiles(const char* folder) {
    std::vector<ObjectFileInfo> files;
    const std::string fsFolder = fw::ToFsPath(folder);
    // The directory stays open to the end, because its descriptor serves the status checks and
    // file openings below.
    DIR* dir = ::opendir(fsFolder.empty() ? "." : fsFolder.c_str());
    if (!dir) {
        // What was cached for a folder that can no longer be opened is forgotten.
        m_cache.erase(fsFolder);
        return files;
    }
    // One pass over the folder: the object files, and the rollback files left beside them.
    std::vector<std::string> names;
    std::unordered_set<std::string> rollbacks;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' || name[0] == 0) continue;
        const size_t length = std::strlen(name);
        if (EndsWithKme(std::string_view(name, length)))
            names.emplace_back(name, length);
        else if (length > 4 && std::memcmp(name + length - 4, "._KJ", 4) == 0)
            rollbacks.emplace(name, length);
    }
    FolderCache& known = m_cache[fsFolder];
    // The names in their order: as the last listing found when the folder gave the same names
    // in the same order.
    if (names != known.read) {
        // The sorted copy is made before `names` is moved away. Comparing the unsorted names first
        // saves the sort when the folder is unchanged.
        known.sorted = names;
        std::sort(known.sorted.begin(), known.sorted.end());
        known.read = std::move(names);
    }
    const int64_t nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // With equal size, inode and time, a file changed at second 10 is read again at second 11 but
    // taken from the cache at 12.5. A time in the future gives a negative age, so that file is
    // read again.
    const auto settledSame = [nowNs](const Cached& was, const struct stat& st) {
        const int64_t mtimeNs = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
        return was.size == static_cast<uint64_t>(st.st_size) &&
               was.inode == static_cast<uint64_t>(st.st_ino) && was.mtimeSec == st.st_mtim.tv_sec &&
               was.mtimeNsec == st.st_mtim.tv_nsec && nowNs - mtimeNs > kSettledNs;
    };
    // The records read before are walked in step with the sorted names. Those used again close
    // up in place; those of files no longer listed (or no longer readable) are dropped; records
    // read now are merged in at the end.
    std::vector<Cached>& records = known.files;
    std::vector<Cached> added;
    files.reserve(known.sorted.size());
    // `was` walks the old records, `kept` marks where the next one used again goes. With records
    // a, b, c and names a, c, d, all old files unchanged, a stays, b is passed over, c moves to
    // the second place and d goes to `added`; the erase cuts the rest and the merge gives a, c, d.
    auto kept = records.begin();
    auto was = records.begin();
    for (const std::string& name : known.sorted) {
        // Starts as unequal, so that a name counts as unknown once the old records are used up.
        int compared = 1;
        while (was != records.end() && (compared = was->name.compare(name)) < 0) ++was;
        struct stat st {};
        if (was != records.end() && compared == 0) {
            // Known: the file's status tells whether its record can be used again.
            if (::fstatat(::dirfd(dir), name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))
                continue;
            if (settledSame(*was, st)) {
                files.push_back({was->file, was->objectName});
                // The result was copied in the line above, before the record is moved. A record
                // already in its place is not moved onto itself.
                if (kept != was) *kept = std::move(*was);
                ++kept;
                ++was;
                continue;
            }
        }
        // For "X.kme" this looks for "X._KJ" among the names gathered in the same pass, sparing a
        // disk check for each file.
        const bool rollbackLeft =
            !rollbacks.empty() && rollbacks.count(name.substr(0, name.size() - 4) + "._KJ") != 0;
        const CString systemName = fw::FromFsPath(name);
        CString objectName;
        if (!ReadObjectName(::dirfd(dir), name, folder, systemName, rollbackLeft, objectName, st))
            continue; // unreadable: left out
        // The entry keeps the status that came with the reading, not the one checked before it, so
        // that status and name belong together.
        Cached entry{name,
                     static_cast<uint64_t>(st.st_size),
                     static_cast<uint64_t>(st.st_ino),
                     st.st_mtim.tv_sec,
                     st.st_mtim.tv_nsec,
                     systemName.Left(systemName.Find('.')),
                     std::move(objectName)};
        files.push_back({entry.file, entry.objectName});
        added.push_back(std::move(entry));
    }
    records.erase(kept, records.end());
    if (!added.empty()) {
        std::vector<Cached> merged;
        // Both parts are in name order already, so one linear merge restores the order that the
        // next walk depends on.
        merged.reserve(records.size() + added.size());
        std::merge(std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()),
                   std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
                   std::back_inserter(merged),
                   [](const Cached& a, const Cached& b) { return a.name < b.name; });
        records = std::move(merged);
    }
    ::closedir(dir);
    return files;
}

// Opens no file and takes no lock, so the count can be higher than the list from CreateFiles,
// which leaves out files it cannot read. A folder that cannot be listed gives 0 and 0.
void CountObjectFiles(const char* folder, int& count, uint64_t& bytes) {
    count = 0;
    bytes = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(fw::ToFsPath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code sizeError;
        if (!EndsWithKme(name) || !it->is_regular_file(sizeError)) continue;
        ++count;
        bytes += it->file_size(sizeError);
    }
}

std::vector<CString> DeleteObjectFiles(const char* folder, const std::vector<CString>& files,
                                       const std::function<bool(const CString& path)>& isOpen) {
    std::vector<CString> stayed;
    for (const CString& file : files) {
        const CString node = Join(folder, file);
        const CString path = kex::ObjectFilePath(node);
        // An empty `isOpen` is allowed and skips this test.
        if (isOpen && isOpen(path)) {
            stayed.push_back(file);
            continue;
        }
        try {
            // The object stays open while its files are removed, so its lock is held until all are
            // gone. An exception affects only this file; the loop goes on with the next.
            kex::CObjectFile object(node, kex::CObjectFile::write);
            fw::SeamRemove(object.Path());
            for (const CString& aside : {kex::ObjectRollbackPath(node), kex::ObjectCopyPath(node)})
                if (CFile::Exists(aside)) fw::SeamRemove(aside);
            object.Close();
        } catch (const CException&) {
            stayed.push_back(file);
        }
    }
    return stayed;
}

// Writing changes the file's modification time, by which CreateFiles notices that the name must be
// read again.
void RenameObject(const char* folder, const char* file, const char* name) {
    // The field is all zeros and at most 63 of its 64 bytes are filled, so the name is always
    // closed and nothing of a longer old name remains behind it. A null name writes an empty one.
    char field[sizeof EMEOBJREC::name2] = {};
    if (name) std::strncpy(field, name, MNG_NAME_MAX);
    kex::CObjectFile object(Join(folder, file), kex::CObjectFile::write);
    // A rollback file names its file by the object record: none of its own here, the one left
    // was put back on opening.
    object.WriteAt(kNameAt, field, sizeof field);
    object.File().Flush();
    object.Close();
}

} // namespace mng
