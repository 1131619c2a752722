// The object commands: opening an object file (once), the names and records the network register
// gives objects, finding old-format objects, and patching a converted object file.

#include "AppTestSupport.h"

#include "app/ProgramIds.h"
#include "app/RegisterObjects.h"
#include "framework/core/Path.h"
#include "framework/gui/ListCtrl.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/Menu.h"
#include "framework/gui/RecentFileList.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/TreeCtrl.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "kernel/base/PhProfile.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/NewObjectDlg.h"
#include "kernel/records/PfObjectMng.h"
#include "kernel/records/ZuviDoc.h"

#include <QApplication>
#include <QMdiArea>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using apptest::ProgramCase;

// These cases drive the object commands of a started program and check what is left on disk, in
// the windows and in the recent file list; the last three call the register helpers directly
// instead. The command cases call Start first, queue a scripted file choice or run a modal dialog,
// and then look at the MDI windows, the object template's documents and the files. The helper
// cases build register records byte by byte and compare names, transformer lists and file bytes
// with fixed expectations. They share the temporary folder m_files, and object files are made
// there through a kernel document, so a patched file has the layout the kernel writes.
class ObjectCommands : public ProgramCase {
protected:
    // An object file made as the kernel writes it; a station with the list given.
    std::string NewObjectFile(const std::string& base, const EMEDOCTRAFS* trafs = nullptr) {
        CZuviDoc doc;
        // The document lives on the stack, so the framework must not delete it.
        doc.m_bAutoDelete = FALSE;
        doc.m_strNodePath = CString::FromUtf8(base);
        // The type goes into the object record before CreateNewFile writes it. Without a list the
        // type stays at its default and the file gets no extra block.
        if (trafs) doc.ObjectRecord().objectType = EMEOBJ_TYPE_STATION;
        uint8_t list[EMEDOCTRAFS_SIZE];
        if (trafs) EncodeEmeDocTrafs(*trafs, list);
        EXPECT_EQ(doc.CreateNewFile(trafs ? list : nullptr, trafs ? EMEDOCTRAFS_SIZE : 0), 1);
        return base + ".kme";
    }
    // Reads in binary so that offsets into the result are file offsets. A file that cannot be
    // opened gives an empty vector, not an error.
    static std::vector<uint8_t> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    }
    // Counts the MDI child windows, so it needs a main window: call it after Start.
    int Windows() const { return int(Main()->MdiArea()->subWindowList().size()); }
};

TEST_F(ObjectCommands, AnObjectOpensOnceAndTheRecentFilesKeepItsPathAsOpened) {
    ASSERT_TRUE(Start());
    const std::string path = NewObjectFile(m_files.File("Objekt_75"));
    fw::test::ScriptedDialogs dialogs;
    // The answer is queued first, because the dialog is asked for and answered while Command runs.
    dialogs.AnswerFile(path.c_str());
    Command(ID_FILE_OPEN);
    ASSERT_EQ(Windows(), 1);
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    CKexalDocTemplate* objects = m_app->GetTemplateViaType(KEXAL_DOCTYPE_OBJECT);
    // Walks the template's document list afresh at each call; GetNextDoc moves pos on and leaves
    // it null after the last one.
    const auto documents = [objects] {
        std::vector<CDocument*> docs;
        for (POSITION pos = objects->GetFirstDocPosition(); pos;)
            docs.push_back(objects->GetNextDoc(pos));
        return docs;
    };
    // Fatal on purpose: front() on an empty list would be undefined.
    ASSERT_EQ(documents().size(), 1u);
    CDocument* first = documents().front();
    CMDIChildWnd* firstWindow = Main()->MDIGetActive();
    ASSERT_NE(firstWindow, nullptr);
    EXPECT_EQ(first->GetPathName().ToUtf8(), path);
    EXPECT_EQ((*m_app->GetRecentFileList())[0].ToUtf8(), path);

    // Open again, with another window in front: its own window comes forward, no second one.
    const std::string other = NewObjectFile(m_files.File("other"));
    // With the second object active, the check of MDIGetActive below can succeed only if the
    // command brings the first window back.
    dialogs.AnswerFile(other.c_str());
    Command(ID_FILE_OPEN);
    ASSERT_EQ(Windows(), 2);
    dialogs.AnswerFile(path.c_str());
    Command(ID_FILE_OPEN);
    EXPECT_EQ(Windows(), 2);
    EXPECT_EQ(documents().size(), 2u);
    EXPECT_EQ(Main()->MDIGetActive(), firstWindow);
    EXPECT_EQ(Main()->GetActiveDocument(), first);
    // Activating a document that is already open adds nothing to the recent files: the order was
    // other, path before the command and stays so.
    EXPECT_EQ((*m_app->GetRecentFileList())[0].ToUtf8(), other);

    // A cancelled dialog opens nothing.
    dialogs.CancelFile();
    Command(ID_FILE_OPEN);
    EXPECT_EQ(Windows(), 2);
    EXPECT_EQ(documents().size(), 2u);
}

TEST_F(ObjectCommands, TheObjectMenuListsTheLastFourObjectsAndOpensOneOfThem) {
    ASSERT_TRUE(Start());
    std::vector<std::string> paths;
    for (const char* name : {"A_75", "B_75", "C_75", "D_75", "E_75"}) {
        paths.push_back(NewObjectFile(m_files.File(name)));
        // Entered in the list directly, without opening, so the window count after the menu
        // command comes from that command alone.
        m_app->AddToRecentFileList(CString::FromUtf8(paths.back()));
    }
    CMenu* object = Main()->GetMenu()->GetSubMenu(0);
    ASSERT_NE(object, nullptr);
    // The entries are written into the menu when its items are updated; before that it does not
    // show the five files just added.
    fw::UpdateMenuItems(object);
    // Newest first, the oldest gone.
    std::vector<std::string> listed;
    for (UINT i = 0; i < object->GetMenuItemCount(); ++i) {
        const UINT id = object->GetMenuItemID(static_cast<int>(i));
        // Skips the other items of the menu; the 16 ids from ID_FILE_MRU_FILE1 are the range for
        // recent files.
        if (id < ID_FILE_MRU_FILE1 || id > ID_FILE_MRU_FILE1 + 15) continue;
        // The ids must run on without a gap, since the id's distance from the first one selects
        // the file.
        EXPECT_EQ(id, ID_FILE_MRU_FILE1 + listed.size());
        CString text;
        object->GetMenuString(id, text, MF_BYCOMMAND);
        listed.push_back(text.ToUtf8());
    }
    ASSERT_EQ(listed.size(), 4u);
    // Newest first means counting back from the end of paths: entry 0 is paths[4] (E_75), entry 3
    // is paths[1] (B_75), and A_75 has dropped out. The path is searched for within the text,
    // which may hold more than the path.
    for (size_t i = 0; i < listed.size(); ++i)
        EXPECT_NE(listed[i].find(paths[paths.size() - 1 - i]), std::string::npos) << listed[i];

    // The second entry opens its object in its window.
    Command(ID_FILE_MRU_FILE1 + 1);
    Settle();
    ASSERT_EQ(Windows(), 1);
    ASSERT_NE(Main()->GetActiveDocument(), nullptr);
    // Entry 1 is the second newest, D_75, which is paths[3].
    EXPECT_EQ(Main()->GetActiveDocument()->GetPathName().ToUtf8(), paths[3]);
}

TEST_F(ObjectCommands, ANewObjectIsMadeInTheDataFolderAndOpened) {
    PhWriteProfileString("Paths", "Default Data", CString::FromUtf8(m_files.Path()));
    ASSERT_TRUE(Start());
    std::string proposed;
    // RunModal runs the command, which blocks in the dialog, and the step given with it acts on
    // that dialog meanwhile. The step must end the dialog, here with IDOK, or the command would
    // not return.
    fw::test::RunModal([&] { return Command(ID_FILE_NEW); }, {[&] {
                           CWnd& dialog = *CWnd::FromHandle(QApplication::activeModalWidget());
                           CString number;
                           dialog.GetDlgItem(IDC_NEWOBJ_NUMBER)->GetWindowText(number);
                           // Read before the field is overwritten, to keep the number the dialog
                           // itself put there.
                           proposed = number.str();
                           dialog.GetDlgItem(IDC_NEWOBJ_NUMBER)->SetWindowText("Nova_75");
                           dialog.GetDlgItem(IDC_NEWOBJ_NAME)->SetWindowText("Nádraží");
                           fw::test::Click(dialog, IDOK);
                       }});
    EXPECT_EQ(proposed, "NOVY");
    const std::string made = m_files.File("Nova_75.kme");
    EXPECT_TRUE(std::ifstream(made).good());
    ASSERT_EQ(Windows(), 1);
    ASSERT_NE(Main()->GetActiveDocument(), nullptr);
    EXPECT_EQ(fw::ToFsPath(Main()->GetActiveDocument()->GetPathName()), made);
    // The recent files keep the path as it was made.
    EXPECT_EQ(fw::ToFsPath((*m_app->GetRecentFileList())[0]), made);

    // Cancelled: nothing made, no window, no document left.
    fw::test::RunModal([&] { return Command(ID_FILE_NEW); },
                       {[&] { QApplication::activeModalWidget()->close(); }});
    // The one window is still that of Nova_75.
    EXPECT_EQ(Windows(), 1);
    int documents = 0;
    CKexalDocTemplate* objects = m_app->GetTemplateViaType(KEXAL_DOCTYPE_OBJECT);
    // Counts documents as well as windows, since a cancelled command could leave a document that
    // has no window.
    for (POSITION pos = objects->GetFirstDocPosition(); pos; objects->GetNextDoc(pos)) ++documents;
    EXPECT_EQ(documents, 1);
}

TEST_F(ObjectCommands, NewInTheMenuMakesTheObjectInTheManagersFolderOrWithItsBarHiddenInTheData) {
    // A folder apart from the manager's own, so that the place of the new file tells which of the
    // two ways the command took.
    std::filesystem::create_directory(m_files.File("data"));
    PhWriteProfileString("Paths", "Default Data", CString::FromUtf8(m_files.File("data")));
    ASSERT_TRUE(Start());
    EXPECT_TRUE(IsEnabled(ID_KEXAL_NEW_OBJECT_FILE));
    // The new-object dialog that the command brings, given a number; the number it proposed.
    const auto make = [&](const char* number) {
        std::string proposed;
        fw::test::RunModal(
            [&] {
                Command(ID_KEXAL_NEW_OBJECT_FILE);
                // With the bar hidden the dialog comes from a posted command, so the messages must
                // be handled here, while RunModal still waits for the dialog.
                Settle();
                return 0;
            },
            {[&] {
                CWnd& dialog = *CWnd::FromHandle(QApplication::activeModalWidget());
                CString text;
                dialog.GetDlgItem(IDC_NEWOBJ_NUMBER)->GetWindowText(text);
                proposed = text.str();
                dialog.GetDlgItem(IDC_NEWOBJ_NUMBER)->SetWindowText(number);
                fw::test::Click(dialog, IDOK);
            }});
        return proposed;
    };

    // The bar shows: the object file goes into its selected folder, listed there, no window.
    CPfObjectMng& manager = Main()->ObjectMng();
    ASSERT_TRUE(manager.IsWindowVisible());
    // Guards At(0) below, which needs a folder in the list.
    ASSERT_GT(manager.Folders().Count(), 0);
    manager.Tree()->SelectItem(manager.Folders().At(0)->m_hTreeItem);
    Settle();
    // The selection has to have reached the manager before the command runs, because its folder
    // decides where the file goes.
    ASSERT_EQ(fw::ToFsPath(manager.FilesPath()), m_files.Path());
    make("Bar_75");
    EXPECT_TRUE(std::ifstream(m_files.File("Bar_75.kme")).good());
    EXPECT_FALSE(std::ifstream(m_files.File("data/Bar_75.kme")).good());
    EXPECT_EQ(manager.List()->GetItemCount(), 1);
    EXPECT_EQ(Windows(), 0);

    // Hidden: the new object of the data folder (57600), posted, in its own window.
    Command(ID_KEXAL_OBJECT_BAR);
    Settle();
    ASSERT_FALSE(manager.IsWindowVisible());
    // The proposal is checked for this way only; the call for the bar ignores it.
    EXPECT_EQ(make("Menu_75"), "NOVY");
    EXPECT_TRUE(std::ifstream(m_files.File("data/Menu_75.kme")).good());
    EXPECT_EQ(Windows(), 1);
}

TEST_F(ObjectCommands, RegisterRecordsNameTheirObjects) {
    // One register record in its raw parts, and the object name expected from it.
    struct Case {
        const char* what;
        std::vector<uint8_t> token; // bytes at 152
        uint16_t code;
        const char* name; // null: no name
    };
    const Case cases[] = {
        {"a station", {'A', 'B', 'C'}, 75, "ABC_75"},
        {"a one-digit code", {'0', '1', '2'}, 5, "012_05"},
        {"twelve bytes without zero",
         {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'A', 'B'},
         75,
         "1234567890A_75"},
        {"a folder in the token", {'.', '.', '/', 'x'}, 75, nullptr},
        {"a backslash", {'a', '\\', 'b'}, 75, nullptr},
        {"no token", {}, 75, nullptr},
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so a token shorter than twelve bytes is ended by a zero and the
        // code's high byte at 5 is 0.
        std::array<uint8_t, reg::kDtsPolSize> bytes{};
        bytes[4] = static_cast<uint8_t>(c.code);
        std::copy(c.token.begin(), c.token.end(), bytes.begin() + 152);
        // The token field is bytes 152 to 163. With twelve characters and no zero, a reader that
        // looked for an end would run on into this 9. The expected name keeps eleven of them:
        // 1234567890AB with code 75 gives 1234567890A_75.
        bytes[164] = 9; // a transformer count right behind the token
        const kexal::RegisterRecord record = kexal::StationRecord(bytes);
        const auto name = kexal::RegisterObjectName(record.token, record.code);
        EXPECT_EQ(name.has_value(), c.name != nullptr) << c.what;
        // Both are tested, so a wrong presence is reported above without reading an empty optional
        // or a null name.
        if (name && c.name) {
            EXPECT_EQ(name->str(), c.name) << c.what;
        }
        EXPECT_TRUE(
            std::equal(record.objectRecord.begin(), record.objectRecord.end(), bytes.begin()))
            << c.what;
    }

    // A station without transformers gets "Tr1" of 100.0, in its record too.
    DTSPOL bare;
    // StationTrafos takes the record by reference and fills it in, so the list and the record
    // agree afterwards.
    EMEDOCTRAFS trafs = kexal::StationTrafos(bare);
    EXPECT_EQ(trafs.count, 1);
    EXPECT_STREQ(trafs.names[0], "Tr1");
    EXPECT_FLOAT_EQ(trafs.values[0], 100.0f);
    EXPECT_EQ(bare.nTrafos, 1);
    EXPECT_STREQ(bare.szTrafo[0], "Tr1");
    DTSPOL two;
    two.nTrafos = 2;
    std::strcpy(two.szTrafo[0], "T1");
    std::strcpy(two.szTrafo[1], "T2");
    two.fTrafo[0] = 400.0f;
    two.fTrafo[1] = 630.5f;
    // A station that has transformers keeps its own names and values; the default is not added to
    // them.
    trafs = kexal::StationTrafos(two);
    EXPECT_EQ(trafs.count, 2);
    EXPECT_STREQ(trafs.names[1], "T2");
    EXPECT_FLOAT_EQ(trafs.values[1], 630.5f);
}

TEST_F(ObjectCommands, OldObjectsAreFoundWithLeadingZerosDroppedAndWithoutRegardToCase) {
    struct Case {
        const char* what;
        const char* token;
        std::vector<const char*> files; // in the old folder
        const char* found;              // file name found, null: none
    };
    // The token is tried as it stands, then with one leading zero less each time, and the first
    // file found wins: 00123, 0123, 123. A token such as 123 has no zero to drop, so 23.kme is not
    // reached.
    const Case cases[] = {
        {"the whole token", "00123", {"00123.kme", "123.kme"}, "00123"},
        {"one zero less", "00123", {"0123.kme", "123.kme"}, "0123"},
        {"all zeros less", "00123", {"123.kme"}, "123"},
        {"upper-case extension", "00123", {"123.KME"}, "123"},
        {"not beginning with 0: tried once", "123", {"23.kme"}, nullptr},
        {"none", "0456", {"123.kme"}, nullptr},
    };
    for (const Case& c : cases) {
        // A new folder for each case, or a file from an earlier one could be found.
        fw::test::TempDir old;
        for (const char* f : c.files) std::ofstream(old.File(f)) << "old";
        // A known text, to show that a search without result leaves the caller's string alone.
        CString base = "unchanged";
        const int found = kexal::FindOldObject(base, c.token, CString::FromUtf8(old.Path()));
        EXPECT_EQ(found, c.found ? 1 : 0) << c.what;
        // On success the base is the full path without its extension, so 123.KME and 123.kme both
        // give 123.
        EXPECT_EQ(c.found ? fw::ToFsPath(base) : base.ToUtf8(),
                  c.found ? old.File(c.found) : std::string("unchanged"))
            << c.what;
    }
}

TEST_F(ObjectCommands, AConvertedObjectFileGetsTheRegisterRecordAndTheStationsList) {
    std::array<uint8_t, reg::kDtsPolSize> bytes{};
    // Multiples of 7 modulo 256 repeat only after 256 bytes, so a record written at a shifted
    // offset would not match.
    for (size_t i = 0; i < reg::kObjectRecordSize; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    // Bytes 4 and 5 hold the code, low byte first: 75 and 0 make 75. The pattern would have left
    // 28 and 35 there.
    bytes[4] = 75;
    bytes[5] = 0;
    kexal::RegisterRecord record = kexal::StationRecord(bytes);
    EMEDOCTRAFS trafs = kexal::StationTrafos(record.dts);

    // Makes the file with room for a list, which the patch then overwrites in place.
    EMEDOCTRAFS placeholder;
    const std::string station = NewObjectFile(m_files.File("ABC_75"), &placeholder);
    const std::vector<uint8_t> before = Bytes(station);
    ASSERT_TRUE(
        kexal::PatchConvertedObject(CString::FromUtf8(m_files.File("ABC_75")), record, &trafs));
    const std::vector<uint8_t> after = Bytes(station);
    // Fatal, because the comparisons below use fixed offsets into both vectors; it also shows that
    // patching does not lengthen the file.
    ASSERT_EQ(after.size(), before.size());
    // The object record takes the 152 bytes from 84 up to, not including, 236.
    EXPECT_TRUE(std::equal(after.begin() + 84, after.begin() + 236, bytes.begin()));
    EXPECT_EQ(DecodeEmeDocTrafs(std::span<const uint8_t, EMEDOCTRAFS_SIZE>(
                                    after.data() + EMEDOC_EXTRA_OFFSET, EMEDOCTRAFS_SIZE))
                  .count,
              1);
    // Everything else stays.
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 84, before.begin()));
    // Bytes 236 to 527 are in neither of these two comparisons; of the list, the decoded count is
    // checked above.
    EXPECT_TRUE(std::equal(after.begin() + 528, after.end(), before.begin() + 528));

    // A file without a place for the list is not patched at all.
    const std::string bare = NewObjectFile(m_files.File("NOLIST_75"));
    const std::vector<uint8_t> unpatched = Bytes(bare);
    EXPECT_FALSE(
        kexal::PatchConvertedObject(CString::FromUtf8(m_files.File("NOLIST_75")), record, &trafs));
    // The record must be untouched too, so the missing place has to be noticed before the first
    // write.
    EXPECT_EQ(Bytes(bare), unpatched);
    // A network has no list: its record alone.
    EXPECT_TRUE(
        kexal::PatchConvertedObject(CString::FromUtf8(m_files.File("NOLIST_75")), record, nullptr));
    // The same file and record are accepted once no list is passed, so it was the list alone that
    // made the call before fail.
    const std::vector<uint8_t> network = Bytes(bare);
    EXPECT_TRUE(std::equal(network.begin() + 84, network.begin() + 236, bytes.begin()));
}

} // namespace
