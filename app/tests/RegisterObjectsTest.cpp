// Objects of the network register: opening one by its number through each answer of the two
// questions, the automatic upgrade of the old objects the register lists, and a conversion whose
// patch fails.

#include "AppTestSupport.h"

#include "app/ProgramIds.h"
#include "app/RegisterObjects.h"
#include "framework/core/Path.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/base/PhProfile.h"
#include "kernel/base/PhTime.h"
#include "kernel/records/KorvuFilesel.h"
#include "kernel/records/KorvuTree.h"
#include "kernel/records/ObjectFile.h"
#include "kernel/records/ZuviDoc.h"
#include "kernel/records/tests/KorvuTestSupport.h"
#include "kernel/records/tests/OldObjectSupport.h"

#include <QApplication>
#include <QMdiArea>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace {

using apptest::ProgramCase;
using korvutest::Bytes;

// This and the next number index the dialog's Nodes() list in OpenViaRegister. They are not
// positions in m_register.stations, where the same "0815001" is element 0.
constexpr int kStation = 3;     // "0815001" with two transformers
constexpr int kBareStation = 4; // "0815002" without transformers

Bytes Read(const std::string& path) {
    return zuvitest::ReadBytes(path);
}

// Gives each test four folders of its own and a started program whose profile paths point at them:
// new objects in "data", the register's tables in "register", old objects in "oldDts" and "oldNn".
// The tests fill these folders, run a menu command and then read the resulting files back as raw
// bytes.
class RegisterObjects : public ProgramCase {
protected:
    // The base set-up comes first, then folders and paths, and the program starts last, so the
    // paths are already set while it starts. A fatal failure here keeps the test body from
    // running.
    void SetUp() override {
        ProgramCase::SetUp();
        for (const char* sub : {"data", "register", "oldDts", "oldNn"})
            std::filesystem::create_directory(m_files.File(sub));
        PhWriteProfileString("Paths", "Default Data", Dir("data"));
        PhWriteProfileString("Paths", "Default TVL", Dir("register"));
        PhWriteProfileString("Paths", "Old DTS", Dir("oldDts"));
        PhWriteProfileString("Paths", "Old NN", Dir("oldNn"));
        ASSERT_TRUE(Start({}, {[] {
                              testdev::RegisterClasses();
                              fw::RegisterClasses({RUNTIME_CLASS(CPhTime)});
                              return new CTestDeviceType;
                          }}));
    }
    // Dir yields the CString that the profile functions take, while In yields the UTF-8 path that
    // std::filesystem and the byte helpers take.
    CString Dir(const char* sub) const { return CString::FromUtf8(m_files.File(sub)); }
    std::string In(const char* sub, const std::string& name) const {
        return m_files.File(sub) + "/" + name;
    }
    int Windows() const { return int(Main()->MdiArea()->subWindowList().size()); }

    // Open by number: the node chosen in the object list, then the questions answered in turn.
    void OpenViaRegister(int node) {
        // The command blocks in its modal dialog, so the choice is made by the step in the list
        // while the dialog is up. The questions that follow are message boxes, whose answers the
        // caller must have queued before this call.
        fw::test::RunModal(
            [&] { return Command(ID_KEXAL_OPEN_VIA_REGISTER); }, {[node] {
                auto& dialog = *dynamic_cast<CKorvuFilesel*>(
                    CWnd::FromHandle(QApplication::activeModalWidget()));
                auto& tree = *dynamic_cast<CTreeCtrl*>(dialog.GetDlgItem(IDC_KORVU_TREE));
                // The selection goes through the tree handle stored in the node, so it does not
                // depend on the item's text or on which branches are expanded.
                tree.SelectItem(
                    static_cast<const CKorpolItem*>(dialog.Nodes().GetAt(node))->m_hTreeItem);
                fw::test::Click(dialog, IDOK);
            }});
        // Callers count windows and read files straight after this returns, so the settling is
        // done here once for all of them.
        Settle();
    }
    // The station's register record (328 bytes), as DTS.DAT holds it.
    static Bytes StationBytes(const DTSPOL& station) {
        // The array starts zeroed, so bytes the encoder may leave alone compare as zero.
        std::array<uint8_t, reg::kDtsPolSize> b{};
        reg::EncodeDtsPol(station, b);
        return Bytes(b.begin(), b.end());
    }
    // Follows the file's own layout: the header at the start gives extraOffset, and the
    // transformer list is decoded from there. The bytes must be a whole object file, since the
    // spans are built from bare pointers and carry no check against the vector's size.
    static EMEDOCTRAFS TrafsOf(const Bytes& file) {
        const EMEDOCHDR head =
            DecodeEmeDocHdr(std::span<const uint8_t, EMEDOCHDR_SIZE>(file.data(), EMEDOCHDR_SIZE));
        return DecodeEmeDocTrafs(std::span<const uint8_t, EMEDOCTRAFS_SIZE>(
            file.data() + head.extraOffset, EMEDOCTRAFS_SIZE));
    }

    // Reaches the disk only where a test calls Write; the upgrade test builds its own tables
    // instead.
    korvutest::Register m_register;
};

// Runs the same opening through a table of answers, each case starting from freshly made old data
// or none, and then opens objects that already have a window or a file.
TEST_F(RegisterObjects, OpeningByNumberFollowsTheAnswersToItsQuestions) {
    m_register.Write(m_files.File("register"));
    fw::test::ScriptedMessages messages;
    const std::string made = In("data", "0815001_75.kme");
    struct Case {
        const char* what;
        bool oldThere;
        // The size is also the number of messages expected. A final IDOK stands for acknowledging
        // the failure message, not for answering a question.
        std::vector<int> answers; // to 22184 (when old data is there), then 22185 or 22183
        // Covers both the window and the new file: either both appear or neither does.
        bool opened;
        bool converted; // else made empty
    };
    const Case cases[] = {
        {"old data, converted", true, {IDYES}, true, true},
        {"old data declined, empty object", true, {IDNO, IDYES}, true, false},
        {"old data declined, no object", true, {IDNO, IDNO}, false, false},
        {"no old data, empty object", false, {IDYES}, true, false},
        {"no old data, no object", false, {IDNO}, false, false},
        {"old data that cannot be converted", true, {IDYES, IDOK}, false, false},
    };
    for (const Case& c : cases) {
        // A new file left by the previous case would open without a question, and leftover old
        // data would change which question comes first, so all three files go.
        std::filesystem::remove(made);
        std::filesystem::remove(In("oldDts", "0815001.kme"));
        std::filesystem::remove(In("oldDts", "0815001.kne"));
        if (c.oldThere) oldtest::WriteOldObject(In("oldDts", "0815001"), 2, false);
        // Picks out just the last case: old data is there and accepted, yet nothing opens. The
        // valid file just written is replaced by three bytes.
        if (c.oldThere && !c.opened && c.answers.front() == IDYES)
            zuvitest::WriteBytes(In("oldDts", "0815001.kme"), {'1', '0', 0xFF}); // cut short
        // Taken after the cut, so the later comparison shows that a failed conversion leaves the
        // old file alone as well.
        const Bytes old = c.oldThere ? Read(In("oldDts", "0815001.kme")) : Bytes();
        messages.Clear();
        for (int a : c.answers) messages.Answer(a);
        // Measured for each case, so the check below is on the change in windows and not on an
        // assumed total.
        const int before = Windows();
        OpenViaRegister(kStation);
        EXPECT_EQ(messages.Count(), c.answers.size()) << c.what;
        if (c.answers.back() == IDOK) {
            EXPECT_EQ(messages.Last().TextUtf8(), "Cannot execute - unconsistent data.") << c.what;
        }
        EXPECT_EQ(Windows(), before + (c.opened ? 1 : 0)) << c.what;
        EXPECT_EQ(std::filesystem::exists(made), c.opened) << c.what;
        if (c.oldThere) {
            EXPECT_EQ(Read(In("oldDts", "0815001.kme")), old) << c.what;
        }
        if (!c.opened) continue;
        const Bytes file = Read(made);
        // The register's record is the object record, the station's transformers its list.
        const Bytes station = StationBytes(m_register.stations[0]);
        // Only the leading part of the record is compared: 236 - 84 = 152 of its 328 bytes.
        EXPECT_TRUE(std::equal(file.begin() + 84, file.begin() + 236, station.begin())) << c.what;
        EXPECT_EQ(TrafsOf(file).count, 2) << c.what;
        auto* object = dynamic_cast<CZuviDoc*>(Main()->GetActiveDocument());
        ASSERT_NE(object, nullptr) << c.what;
        // Counts the entries that are no devices and have a size above zero. An object made empty
        // gives 0, the converted one 2, which tells the two ways of opening apart.
        int records = 0;
        for (int i = 0; i < object->GetEmeCount(); ++i)
            if (!object->GetEme(i)->IsDevice() && object->GetEme(i)->m_dwSize > 0) ++records;
        EXPECT_EQ(records, c.converted ? 2 : 0) << c.what;
        // The object must be closed before the next case, or opening the same number would merely
        // bring this window forward.
        object->OnCloseDocument();
        Settle();
    }

    // Open again: the object's window comes forward, no second one, nothing asked.
    std::filesystem::remove(In("oldDts", "0815001.kme"));
    // The last case left no new file and the old one is gone, so the first opening of each station
    // asks exactly one question. That makes two messages for the three openings below.
    messages.Clear();
    messages.Answer({IDYES, IDYES}); // empty objects of both stations
    OpenViaRegister(kStation);
    // Remembered before the second station takes the front, so finding it active again shows that
    // it really was brought forward.
    CMDIChildWnd* first = Main()->MDIGetActive();
    OpenViaRegister(kBareStation);
    const int windows = Windows();
    OpenViaRegister(kStation);
    EXPECT_EQ(Windows(), windows);
    EXPECT_EQ(Main()->MDIGetActive(), first);
    EXPECT_EQ(messages.Count(), 2u);
    // The station without transformers got "Tr1" of 100.0.
    const EMEDOCTRAFS bare = TrafsOf(Read(In("data", "0815002_75.kme")));
    EXPECT_EQ(bare.count, 1);
    EXPECT_STREQ(bare.names[0], "Tr1");
    EXPECT_FLOAT_EQ(bare.values[0], 100.0f);
    // A file that is there opens without a question.
    m_app->CloseAllDocuments(FALSE);
    Settle();
    // The file comes from the empty object made above. The count of messages is still 2, and the
    // one window is this object's, as all the others were closed.
    OpenViaRegister(kStation);
    EXPECT_EQ(Windows(), 1);
    EXPECT_EQ(messages.Count(), 2u);
}

// Covers the reasons to convert or to skip in one run, then repeats the command with the results
// in place and once more without the station table.
TEST_F(RegisterObjects, AutomaticUpgradeConvertsWhatHasNoNewFileOnce) {
    // Stations: 00123 (old as 123), 0456 (old, and a new file already), 789 (no old object);
    // networks: NN1 number 3 (old).
    std::vector<DTSPOL> stations = {korvutest::Station("00123", "A"),
                                    korvutest::Station("0456", "B"),
                                    korvutest::Station("789", "C")};
    // The table is the bare records one after another with no header: three stations give 3 * 328
    // = 984 bytes.
    Bytes dts;
    for (const DTSPOL& s : stations) {
        const Bytes b = StationBytes(s);
        dts.insert(dts.end(), b.begin(), b.end());
    }
    NNPOL network = korvutest::Network("NN1", 3);
    std::array<uint8_t, reg::kNnPolSize> nn{};
    reg::EncodeNnPol(network, nn);
    korvutest::WriteFile(In("register", "DTS.DAT"), dts);
    korvutest::WriteFile(In("register", "NN.DAT"), Bytes(nn.begin(), nn.end()));
    // The old object lacks the register's leading zeros, but the new file checked below keeps
    // them: "123" becomes "00123_75.kme".
    oldtest::WriteOldObject(In("oldDts", "123"), 1, false);
    oldtest::WriteOldObject(In("oldDts", "0456"), 1, false);
    oldtest::WriteOldObject(In("oldNn", "NN1"), 1, false);
    {
        CZuviDoc existing;
        // The document lives on the stack, so the framework must not delete it when it closes.
        existing.m_bAutoDelete = FALSE;
        // The path has no extension; the file read back below is this path with ".kme".
        existing.m_strNodePath = CString::FromUtf8(In("data", "0456_75"));
        ASSERT_EQ(existing.CreateNewFile(nullptr, 0), 1);
    }
    // Read after the document's scope has ended, so these are the file's final bytes.
    const Bytes kept = Read(In("data", "0456_75.kme"));

    Command(ID_KEXAL_AUTO_UPGRADE);
    EXPECT_EQ(Windows(), 0);
    const Bytes station = Read(In("data", "00123_75.kme"));
    // An empty result must stop the test here, because the next lines step 84 bytes and more into
    // the vector.
    ASSERT_FALSE(station.empty());
    const Bytes record = StationBytes(stations[0]);
    EXPECT_TRUE(std::equal(station.begin() + 84, station.begin() + 236, record.begin()));
    EXPECT_EQ(TrafsOf(station).count, 1);
    EXPECT_STREQ(TrafsOf(station).names[0], "Tr1");
    EXPECT_FLOAT_EQ(TrafsOf(station).values[0], 100.0f);
    EXPECT_EQ(Read(In("data", "0456_75.kme")), kept);
    // Opening by number can make an empty object, but the upgrade makes none for a station without
    // old data.
    EXPECT_FALSE(std::filesystem::exists(In("data", "789_75.kme")));
    // The network's number is written with two digits: 3 gives "_03".
    const Bytes net = Read(In("data", "NN1_03.kme"));
    ASSERT_FALSE(net.empty());
    EXPECT_TRUE(std::equal(net.begin() + 84, net.begin() + 236, nn.begin()));

    // A second run converts nothing.
    Command(ID_KEXAL_AUTO_UPGRADE);
    // Both objects now have a new file, the same condition that kept 0456 from being converted in
    // the first run.
    EXPECT_EQ(Read(In("data", "00123_75.kme")), station);
    EXPECT_EQ(Read(In("data", "NN1_03.kme")), net);

    // Without DTS.DAT the networks are still converted.
    std::filesystem::remove(In("register", "DTS.DAT"));
    // Removed so that finding it again can only be the work of the next run.
    std::filesystem::remove(In("data", "NN1_03.kme"));
    Command(ID_KEXAL_AUTO_UPGRADE);
    EXPECT_TRUE(std::filesystem::exists(In("data", "NN1_03.kme")));
}

// Creates a valid object file, blocks writing to it with a lock, and expects FinishConversion to
// report 0 and to remove the file.
TEST_F(RegisterObjects, AConversionWhosePatchFailsLeavesNoObjectFile) {
    const std::string base = In("data", "ABC_75");
    {
        CZuviDoc made;
        made.m_bAutoDelete = FALSE;
        made.m_strNodePath = CString::FromUtf8(base);
        EMEDOCTRAFS list;
        uint8_t bytes[EMEDOCTRAFS_SIZE];
        // The default list is encoded into the new file, so it already has a transformer block
        // when the patch is tried.
        EncodeEmeDocTrafs(list, bytes);
        ASSERT_EQ(made.CreateNewFile(bytes, EMEDOCTRAFS_SIZE), 1);
    }
    std::array<uint8_t, reg::kDtsPolSize> raw{};
    raw[4] = 75;
    const kexal::RegisterRecord record = kexal::StationRecord(raw);
    DTSPOL bare;
    const EMEDOCTRAFS trafs = kexal::StationTrafos(bare);
    // Another program holds the file while the patch would go in.
    const int fd = ::open((base + ".kme").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A shared flock conflicts with an exclusive one taken through another open of the file, even
    // within the same process, so the test can play the other program itself. Closing the
    // descriptor releases it.
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    EXPECT_EQ(kexal::FinishConversion(CString::FromUtf8(base), record, &trafs), 0);
    ::close(fd);
    // The file existed before the call, as CreateNewFile returned 1, so its absence shows that the
    // failed conversion cleaned up.
    EXPECT_FALSE(std::filesystem::exists(base + ".kme"));
}

} // namespace
