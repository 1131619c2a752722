// The object manager's folders and files without windows: "Objdirs.log" byte for byte, the list
// rebuilt from the marked folders and the connected ones, connecting a folder tree, paths too
// long for their fields, the object files of a folder (and when a record read before is used
// again), deleting object files, and renaming an object in place.

#include "kernel/records/MngFolders.h"

#include "framework/core/File.h"
#include "framework/core/Object.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/PhProfile.h"
#include "kernel/records/EmeDocHdr.h"
#include "kernel/records/ObjectFile.h"
#include "kernel/records/ObjectRollback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Read(const std::string& path) {
    return fw::ReadWholeFile(path.c_str());
}

// Rewrites an existing file in place, so it keeps its inode. The tests of kept records rely on
// this when only size and time are to tell whether a file has changed.
void Write(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The head area of an object file (no entry list: the manager reads only the object record).
Bytes ObjectFile(const char* name2, size_t size = 400) {
    // The object record starts at 84 and name 2 lies 88 bytes into it, at 172. The zero fill ends
    // the name. The record is 152 bytes long and ends at 236, so a file of 100 bytes breaks off
    // inside it.
    Bytes bytes(size, 0);
    bytes[0] = '2';
    bytes[1] = '0';
    std::memcpy(bytes.data() + 84 + 88, name2, std::strlen(name2));
    return bytes;
}

// The stream operator makes a failed comparison print entries as level and name, such as
// "2:Lhota".
struct Entry {
    int level;
    std::string name;
    friend bool operator==(const Entry&, const Entry&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Entry& e) {
        return out << e.level << ":" << e.name;
    }
};

// Flattens the list in its own order; with the levels this is enough to tell which folder hangs
// below which.
std::vector<Entry> Entries(const mng::Folders& folders) {
    std::vector<Entry> out;
    for (int i = 0; i < folders.Count(); ++i)
        out.push_back({folders.At(i)->m_nLevel, folders.At(i)->m_strName.c_str()});
    return out;
}

// Joins file name and object name, as in "4711=Substation", so one comparison covers the
// selection, the order and the record read.
std::vector<std::string> Files(const std::vector<mng::ObjectFileInfo>& files) {
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(std::string(f.file) + "=" + f.objectName.c_str());
    return out;
}

// The default folder is placed below the root on purpose: a rebuild can reach it both from its
// setting and by scanning. The folder list itself lies beside the root, outside the scanned tree.
class MngFolders : public ::testing::Test {
protected:
    void SetUp() override {
        fw::RegisterFrameworkClasses();
        fw::RegisterClasses({RUNTIME_CLASS(CMngDirItem)});
        std::filesystem::create_directories(dir_.File("root"));
        PhWriteProfileString("Paths", "Root Data", dir_.File("root").c_str());
        PhWriteProfileString("Paths", "Default Data", dir_.File("root/default").c_str());
        std::filesystem::create_directories(dir_.File("root/default"));
    }
    // A marked folder (made with its parents).
    void Mark(const std::string& relative, const char* name, uint32_t number = 0) {
        std::filesystem::create_directories(dir_.File(relative));
        CMngDirItem item;
        item.m_nNumber = static_cast<int32_t>(number);
        item.m_strName = name;
        mng::SaveDirLog(dir_.File(relative).c_str(), item);
    }
    std::string Log() const { return dir_.File("Objdirs.log"); }
    fw::test::MemorySettings settings_;
    fw::test::TempDir dir_;
};

TEST_F(MngFolders, TheFolderListIsTheArraysOwnArchive) {
    mng::Folders folders(Log().c_str());
    // The first argument is the index of the parent. With -1 the entry becomes the root at level
    // 0, and behind index 0 the next one gets level 1; the second argument is the number stored
    // with it.
    folders.AddBehind(-1, 0, "C:\\Data", "Kexal");
    folders.AddBehind(0, 7, "C:\\Data\\Jih", "Jih");
    folders.Save();
    // The low byte comes first: a count of 2, the tag 0xFFFF for a class not met before, schema 0,
    // and the length 11 of the class name.
    Bytes expected = {2, 0, 0xFF, 0xFF, 0, 0, 11, 0};
    const std::string cls = "CMngDirItem";
    expected.insert(expected.end(), cls.begin(), cls.end());
    // A record takes 168 bytes: number and level in 4 bytes each, then path and name in fields of
    // 80 padded with zeros.
    const auto record = [&](uint32_t number, uint32_t level, const char* path, const char* name) {
        for (uint32_t v : {number, level})
            for (int i = 0; i < 4; ++i) expected.push_back(static_cast<uint8_t>(v >> (8 * i)));
        for (const char* text : {path, name}) {
            Bytes field(80, 0);
            std::memcpy(field.data(), text, std::strlen(text));
            expected.insert(expected.end(), field.begin(), field.end());
        }
    };
    record(0, 0, "C:\\Data", "Kexal");
    expected.insert(expected.end(), {0x01, 0x80});
    record(7, 1, "C:\\Data\\Jih", "Jih");
    // That is 8 + 11 for the header and class name, 168 for the first record, and 2 + 168 for the
    // second, which refers back to the class by 0x8001.
    ASSERT_EQ(expected.size(), 357u);
    EXPECT_EQ(Read(Log()), expected);

    mng::Folders again(Log().c_str());
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(Entries(again), (std::vector<Entry>{{0, "Kexal"}, {1, "Jih"}}));
    EXPECT_EQ(again.At(1)->m_nNumber, 7);
    EXPECT_EQ(again.At(1)->m_strPath, "C:\\Data\\Jih");

    // A list that does not read whole, or whose folders form no tree, is none.
    const auto withLevels = [&](int32_t first, int32_t second) {
        Bytes bytes = expected;
        for (int i = 0; i < 4; ++i) {
            // The level follows the 4-byte number, so it lies at 23 in the first record and at 193
            // in the second.
            bytes[8 + 11 + 4 + i] = static_cast<uint8_t>(first >> (8 * i));
            bytes[8 + 11 + 168 + 2 + 4 + i] = static_cast<uint8_t>(second >> (8 * i));
        }
        return bytes;
    };
    // Writing the levels that are already there must change nothing, which shows that the two
    // positions are right before they are used for damage.
    ASSERT_EQ(withLevels(0, 1), expected);
    // The first three do not read as a list: one byte short, no entries, an unknown class. The
    // others break the tree: a first entry that is not at level 0, a step from 0 to 2, a second
    // root, a negative level and one far too deep.
    for (const Bytes& bad :
         {Bytes(expected.begin(), expected.end() - 1), Bytes{0, 0},
          Bytes{1, 0, 0xFF, 0xFF, 0, 0, 3, 0, 'X', 'Y', 'Z'}, withLevels(1, 1), withLevels(0, 2),
          withLevels(0, 0), withLevels(0, -1), withLevels(0, 64)}) {
        Write(Log(), bad);
        EXPECT_FALSE(again.Load());
        // The object had two entries from the earlier load, so a failed load has to clear them and
        // not just report failure.
        EXPECT_EQ(again.Count(), 0);
    }
}

TEST_F(MngFolders, ARebuildListsTheMarkedFoldersBelowTheRootAndTheConnectedOnes) {
    Mark("root/jih", "Jih", 3);
    Mark("root/jih/lhota", "Lhota");
    std::filesystem::create_directories(dir_.File("root/unmarked/inner"));
    Mark("root/unmarked/inner/lost", "Lost"); // below an unmarked folder: not scanned
    Mark("root/.hidden", "Hidden");
    Mark("root/sever", "Sever");
    Mark("far/east", "East");
    Mark("far/west", "West");
    Mark("far/none", "None");
    // Connected: below "Jih" (found), below a folder not listed (dropped), below the root, and
    // "Jih" itself again (listed once).
    const char* connect = "Paths\\Connect";
    PhWriteProfileString(connect, "SubDir1", dir_.File("far/east").c_str());
    // The parent is written in capitals although the folder is "jih": paths are matched without
    // regard to letter case, so "East" still finds its place.
    PhWriteProfileString(connect, "MainDir1", (dir_.File("root") + "/JIH").c_str());
    PhWriteProfileString(connect, "SubDir2", dir_.File("far/none").c_str());
    PhWriteProfileString(connect, "MainDir2", dir_.File("nowhere").c_str());
    // There is no MainDir3, and a connected folder without a parent entry goes below the root.
    PhWriteProfileString(connect, "SubDir3", dir_.File("far/west").c_str());
    PhWriteProfileString(connect, "SubDir4", dir_.File("root/jih").c_str());

    mng::Folders folders(Log().c_str());
    folders.Rescue("Default");
    // The default folder comes first below the root, then the scanned folders. A connected folder
    // follows the scanned children of its parent, as "East" does behind "Lhota" and "West" behind
    // "Sever".
    EXPECT_EQ(Entries(folders), (std::vector<Entry>{{0, "Kexal"},
                                                    {1, "Default"},
                                                    {1, "Jih"},
                                                    {2, "Lhota"},
                                                    {2, "East"},
                                                    {1, "Sever"},
                                                    {1, "West"}}));
    // The number comes from the folder's marker, so a rebuild does not lose it.
    EXPECT_EQ(folders.At(2)->m_nNumber, 3);
    // The default folder's marker was written, and it is found once although it lies below the
    // root too.
    FILEMNGLOG log;
    ASSERT_EQ(mng::LoadDirLog(dir_.File("root/default").c_str(), &log), 1);
    EXPECT_EQ(std::string(log.szName), "Default");
    EXPECT_TRUE(folders.TakeUnwritable().empty());
}

TEST_F(MngFolders, ConnectingATreeHangsItsMarkedFoldersBelowTheirNearestMarkedAncestor) {
    Mark("tree", "Tree");
    std::filesystem::create_directories(dir_.File("tree/a/b"));
    Mark("tree/a/b/deep", "Deep"); // two levels below, unmarked ones between
    Mark("tree/a/b/deep/deeper", "Deeper");
    Mark("other/x/y", "Y");
    mng::Folders folders(Log().c_str());
    folders.Rescue("Default");
    const int defaultIndex = folders.Find(dir_.File("root/default").c_str());
    ASSERT_EQ(defaultIndex, 1);
    folders.ConnectPath(dir_.File("tree").c_str(), defaultIndex);
    // Neither "other" nor "x" is marked, so "Y" hangs directly below the chosen parent, here the
    // root, and gets level 1.
    folders.ConnectPath(dir_.File("other").c_str(), 0);
    EXPECT_EQ(
        Entries(folders),
        (std::vector<Entry>{
            {0, "Kexal"}, {1, "Default"}, {2, "Tree"}, {3, "Deep"}, {4, "Deeper"}, {1, "Y"}}));
    // Each marked folder found gets its own numbered pair, with its nearest listed ancestor as
    // MainDir. "Deep" therefore names "tree" and not the unmarked "a/b", and "Y" has number 4
    // behind the three folders of the first tree.
    const char* connect = "Paths\\Connect";
    EXPECT_EQ(PhGetProfileString(connect, "SubDir1", ""), CString(dir_.File("tree").c_str()));
    EXPECT_EQ(PhGetProfileString(connect, "MainDir1", ""),
              CString(dir_.File("root/default").c_str()));
    EXPECT_EQ(PhGetProfileString(connect, "SubDir2", ""),
              CString(dir_.File("tree/a/b/deep").c_str()));
    EXPECT_EQ(PhGetProfileString(connect, "MainDir2", ""), CString(dir_.File("tree").c_str()));
    EXPECT_EQ(PhGetProfileString(connect, "SubDir4", ""), CString(dir_.File("other/x/y").c_str()));
    EXPECT_EQ(PhGetProfileString(connect, "MainDir4", ""), ""); // below the root
    // A rebuild finds them again where they were.
    mng::Folders rebuilt(Log().c_str());
    // This list starts from the markers and the stored pairs, so equal entries show that the pairs
    // hold enough to restore the nesting.
    rebuilt.Rescue("Default");
    EXPECT_EQ(Entries(rebuilt), Entries(folders));

    // A folder taken out of the list leaves the ones below it in its place, a list that reads
    // back.
    rebuilt.Remove(2);
    // "Deep" moves from level 3 to 2 and "Deeper" from 4 to 3. Without that shift "Deep" would
    // follow "Default" at level 1 with a gap, and a list with a gap does not load.
    EXPECT_EQ(
        Entries(rebuilt),
        (std::vector<Entry>{{0, "Kexal"}, {1, "Default"}, {2, "Deep"}, {3, "Deeper"}, {1, "Y"}}));
    rebuilt.Save();
    mng::Folders back(Log().c_str());
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(Entries(back), Entries(rebuilt));
}

TEST_F(MngFolders, AFolderWhosePathDoesNotFitIsUsedButNotWritten) {
    // Ninety letters are longer than the field by themselves, so the test does not depend on where
    // the temporary folder lies.
    const std::string longName(90, 'l');
    Mark("root/" + longName, "Long");
    mng::Folders folders(Log().c_str());
    folders.Rescue("Default");
    ASSERT_EQ(Entries(folders), (std::vector<Entry>{{0, "Kexal"}, {1, "Default"}, {1, "Long"}}));
    // The path field has 80 bytes including the terminator, which leaves 79 characters.
    EXPECT_GT(folders.At(2)->m_strPath.GetLength(), 79);
    const std::vector<CString> told = folders.TakeUnwritable();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(mng::SamePath(told[0], dir_.File("root/" + longName).c_str())) << told[0];
    EXPECT_TRUE(folders.TakeUnwritable().empty()); // told once
    // A connected folder below it is written in its place.
    folders.AddBehind(2, 5, dir_.File("far").c_str(), "Far");
    // In memory "Far" is at level 2 below "Long". As "Long" is left out of the file, "Far" has to
    // be written at level 1; with level 2 it would read back as a folder below "Default".
    folders.Save();
    mng::Folders back(Log().c_str());
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(Entries(back), (std::vector<Entry>{{0, "Kexal"}, {1, "Default"}, {1, "Far"}}));
    // Saving did not alter the list in memory: "Far" is still at index 3 and "Long" at 2, which is
    // used next.
    folders.Remove(3);
    // Its files are listed all the same.
    Write(dir_.File("root/" + longName + "/1.kme"), ObjectFile("One"));
    EXPECT_EQ(Files(folders.CreateFiles(folders.At(2)->m_strPath)),
              (std::vector<std::string>{"1=One"}));
}

TEST_F(MngFolders, TheFilesOfAFolderAreItsReadableObjectFiles) {
    const std::string folder = dir_.File("root/default");
    Write(folder + "/4711.kme", ObjectFile("Substation"));
    Write(folder + "/0815.KME", ObjectFile("Upper case"));
    Write(folder + "/a.b.kme", ObjectFile("Dotted"));
    Write(folder + "/.hidden.kme", ObjectFile("Hidden"));
    Write(folder + "/cut.kme", Bytes(100, 0)); // no whole object record
    Write(folder + "/other.txt", ObjectFile("Text"));
    std::filesystem::create_directory(folder + "/dir.kme");
    mng::Folders folders(Log().c_str());
    // The names come back sorted and end at the first dot, so "a.b.kme" is listed as "a". The
    // extension counts in either letter case; the hidden file, the directory, the cut file and the
    // text file are passed over.
    EXPECT_EQ(Files(folders.CreateFiles(folder.c_str())),
              (std::vector<std::string>{"0815=Upper case", "4711=Substation", "a=Dotted"}));

    int count = 0;
    uint64_t bytes = 0;
    // Counting goes by name alone and opens up a wider set than the list: the hidden file and the
    // cut one are included, the directory and the text file are not. That gives 5 files with 4 *
    // 400 + 100 = 1700 bytes.
    mng::CountObjectFiles(folder.c_str(), count, bytes);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(bytes, 4 * 400u + 100u);
}

TEST_F(MngFolders, ARecordReadBeforeIsUsedOnlyWhileTheFileIsAsItWasAndSettled) {
    const std::string path = dir_.File("root/default/4711.kme");
    Write(path, ObjectFile("First"));
    // Two records of one size and one modification time, to the nanosecond: only the old time
    // stands for a file that is no longer being written.
    const auto setTime = [&](time_t sec, long nsec) {
        // The first entry is the access time and the second the modification time; both are set
        // alike.
        const timespec times[2] = {{sec, nsec}, {sec, nsec}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    // A minute ago is well beyond the two seconds in which a file still counts as being written.
    const time_t old = ::time(nullptr) - 60;
    setTime(old, 123456789);
    mng::Folders folders(Log().c_str());
    const std::string folderPath = dir_.File("root/default");
    EXPECT_EQ(Files(folders.CreateFiles(folderPath.c_str())),
              (std::vector<std::string>{"4711=First"}));
    // Size, inode and modification time end up as before, so the stale "First" expected next
    // proves that the record was kept and the file not read again.
    Write(path, ObjectFile("Other"));
    setTime(old, 123456789);
    EXPECT_EQ(Files(folders.CreateFiles(folderPath.c_str())),
              (std::vector<std::string>{"4711=First"}));
    setTime(old, 123456790); // a nanosecond later
    EXPECT_EQ(Files(folders.CreateFiles(folderPath.c_str())),
              (std::vector<std::string>{"4711=Other"}));
    // A file changed within the last two seconds is read again every time.
    Write(path, ObjectFile("Fresh"));
    const time_t now = ::time(nullptr);
    setTime(now, 0);
    EXPECT_EQ(Files(folders.CreateFiles(folderPath.c_str())),
              (std::vector<std::string>{"4711=Fresh"}));
    // Again the same size and time as in the last listing. For an older file this would bring back
    // the kept record, but here the recent time forces a new read.
    Write(path, ObjectFile("Fresher"));
    setTime(now, 0);
    EXPECT_EQ(Files(folders.CreateFiles(folderPath.c_str())),
              (std::vector<std::string>{"4711=Fresher"}));
}

TEST_F(MngFolders, RecordsReadBeforeStayWithTheirFilesAsTheFolderChanges) {
    const std::string folder = dir_.File("root/default");
    const time_t old = ::time(nullptr) - 60;
    const auto put = [&](const std::string& file, const Bytes& bytes, long nsec = 0) {
        const std::string path = folder + "/" + file + ".kme";
        // Writing under another name and renaming it over the old file gives the path a new inode,
        // whereas the rewrite below keeps the inode.
        Write(path + ".new", bytes);
        std::filesystem::rename(path + ".new", path);
        const timespec times[2] = {{old, nsec}, {old, nsec}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    // Rewritten in place with the same size and time: only a record read again shows the change.
    const auto rewrite = [&](const std::string& file, const char* name2) {
        const std::string path = folder + "/" + file + ".kme";
        Write(path, ObjectFile(name2));
        const timespec times[2] = {{old, 0}, {old, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    for (const char* file : {"b", "d", "f", "h"}) put(file, ObjectFile(file));
    mng::Folders folders(Log().c_str());
    EXPECT_EQ(Files(folders.CreateFiles(folder.c_str())),
              (std::vector<std::string>{"b=b", "d=d", "f=f", "h=h"}));

    rewrite("b", "b changed");
    std::filesystem::remove(folder + "/d.kme");
    put("a", ObjectFile("a"));
    put("e", ObjectFile("e"));
    put("z", ObjectFile("z"));
    put("f", Bytes(100, 0));              // unreadable now
    put("h", ObjectFile("h changed"), 1); // a nanosecond later
    // "a" and "e" now stand between the old names, so kept records must be matched by name and not
    // by position. "b" shows its old name because its rewrite left inode, size and time alone, "h"
    // is read again for its new time, and "f" drops out as unreadable.
    const std::vector<std::string> changed{"a=a", "b=b", "e=e", "h=h changed", "z=z"};
    EXPECT_EQ(Files(folders.CreateFiles(folder.c_str())), changed);
    // A second listing without any change must give the same result, also with the unreadable "f"
    // still in the folder.
    EXPECT_EQ(Files(folders.CreateFiles(folder.c_str())), changed);

    // The same names in the same order: the unreadable file is tried again, a file put in
    // another's place (a new inode, same size and time) is read again.
    put("f", ObjectFile("f whole"));
    put("e", ObjectFile("e replaced"));
    // In contrast to "e", this file keeps its inode, so the listing below still expects the old
    // "z=z".
    rewrite("z", "z changed");
    EXPECT_EQ(Files(folders.CreateFiles(folder.c_str())),
              (std::vector<std::string>{"a=a", "b=b", "e=e replaced", "f=f whole", "h=h changed",
                                        "z=z"}));
    // A folder that cannot be read any more leaves no records behind.
    std::filesystem::rename(folder, folder + ".away");
    // While the folder is away the list is empty, and that listing also drops the records kept for
    // it.
    EXPECT_TRUE(folders.CreateFiles(folder.c_str()).empty());
    std::filesystem::rename(folder + ".away", folder);
    // Moving the folder away and back changed neither inode, size nor time of its files. That "b"
    // and "z" now show their rewritten names is due only to the dropped records.
    EXPECT_EQ(Files(folders.CreateFiles(folder.c_str())),
              (std::vector<std::string>{"a=a", "b=b changed", "e=e replaced", "f=f whole",
                                        "h=h changed", "z=z changed"}));
}

TEST_F(MngFolders, DeletingTakesTheFileWithItsRollbackFileAndWorkingCopy) {
    const std::string folder = dir_.File("root/default");
    for (const char* name : {"1", "2", "3"}) Write(folder + "/" + name + ".kme", ObjectFile(name));
    // The "._KM" file is the working copy and "._KJ" the rollback file; both belong to object 1
    // and have to go with it.
    Write(folder + "/1._KM", Bytes(4, 0));
    Write(folder + "/1._KJ", Bytes(4, 0));
    const std::vector<CString> stayed =
        mng::DeleteObjectFiles(folder.c_str(), {"1", "2", "missing"}, [&](const CString& path) {
            // Answering true keeps a file from being deleted, here that of object 2.
            return mng::SamePath(path, (folder + "/2.kme").c_str());
        });
    // The names returned are those not deleted, in the order asked for: "2" was held back by the
    // callback, and "missing" has no file.
    EXPECT_EQ(stayed, (std::vector<CString>{"2", "missing"}));
    for (const char* gone : {"/1.kme", "/1._KM", "/1._KJ"})
        EXPECT_FALSE(std::filesystem::exists(folder + gone)) << gone;
    EXPECT_TRUE(std::filesystem::exists(folder + "/2.kme"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/3.kme"));
}

TEST_F(MngFolders, ARenameWritesOnlyName2) {
    const std::string folder = dir_.File("root/default");
    Bytes file = ObjectFile("Old name", 700);
    // The object record ends at 84 + 152 = 236. The running pattern behind it would show a write
    // that goes too far.
    for (size_t i = 236; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i);
    std::memset(file.data() + 84 + 24, 'N', 30); // name 1 stays
    Write(folder + "/4711.kme", file);
    // Name 2 has 64 bytes, from 172 to 235, so of the 70 characters 63 fit in front of the
    // terminator.
    mng::RenameObject(folder.c_str(), "4711", std::string(70, 'x').c_str());
    Bytes expected = file;
    std::memset(expected.data() + 172, 'x', 63); // cut to 63 characters and terminated
    expected[235] = 0;
    const Bytes now = Read(folder + "/4711.kme");
    EXPECT_EQ(now, expected);

    // A rollback file left by an operation on this file is put back first.
    kex::RollbackImage image;
    {
        // The identity ties the image to this very file. The inner block closes the file again
        // before the rename has to open it.
        CFile f((folder + "/4711.kme").c_str(), CFile::modeRead);
        image.identity = f.GetIdentity();
    }
    std::memcpy(image.objectRecord, now.data() + 84, 152);
    image.length = now.size();
    // These bytes exist only in the image; the file itself has the running pattern at 400. Finding
    // 0xEE there afterwards shows that the image was put back.
    image.ranges.push_back({400, Bytes(10, 0xEE)});
    Write(folder + "/4711._KJ", kex::EncodeRollback(image));
    mng::RenameObject(folder.c_str(), "4711", "New");
    const Bytes after = Read(folder + "/4711.kme");
    EXPECT_EQ(Bytes(after.begin() + 400, after.begin() + 410), Bytes(10, 0xEE));
    // The text ends behind "New", although the field was full of "x" before.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data() + 172)), "New");
    // The rollback file goes once it has been used; left behind, it could be put back over later
    // changes.
    EXPECT_FALSE(std::filesystem::exists(folder + "/4711._KJ"));
}

TEST_F(MngFolders, AnInterruptedChangeIsPutBackBeforeTheObjectNameIsListed) {
    const std::string folder = dir_.File("root/default");
    const Bytes file = ObjectFile("Half written", 700);
    Write(folder + "/4711.kme", file);
    kex::RollbackImage image;
    {
        CFile f((folder + "/4711.kme").c_str(), CFile::modeRead);
        image.identity = f.GetIdentity();
    }
    std::memcpy(image.objectRecord, file.data() + 84, 152);
    image.length = file.size();
    // The image covers the whole 64-byte name field. With only the six letters of "Before" put
    // back, the rest of "Half written" would remain and the name would read "Beforeritten".
    Bytes before(64, 0);
    std::memcpy(before.data(), "Before", 6);
    image.ranges.push_back({172, before});
    Write(folder + "/4711._KJ", kex::EncodeRollback(image));
    mng::Folders folders(Log().c_str());
    // Merely listing the folder applies the image, so the name shown is the one from before the
    // interrupted change and not the one found in the file.
    EXPECT_EQ(Files(folders.CreateFiles(folder.c_str())),
              (std::vector<std::string>{"4711=Before"}));
    EXPECT_FALSE(std::filesystem::exists(folder + "/4711._KJ"));
}

} // namespace
