/*
 * Checks the way that reads recorders from Palm database files in a folder instead of over a line.
 * The tests write such files, point a CHwPalmInfo at the folder and let Open list them; FindDevice
 * and SetToDevice then choose the one that AskForDevice and Rac answer from. Data that isn't there
 * comes back as zeros with result 1, so that a reception can go on. The last test needs no files
 * and covers the archive block, the registry and copying.
 */
#include "kernel/comm/HwPalmInfo.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/core/Path.h"
#include "framework/core/WinTypes.h"
#include "kernel/comm/tests/PdbTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace hwtest {
namespace {

class PalmInfoTest : public PdbTest {
protected:
    // Item 1 identifies the recorder, item 20 has 52 bytes, and 0x16 is the memory, asked for
    // below as command 22. The seed fills the data, so a test can tell whose file answered.
    static std::vector<uint8_t> Recorder(uint16_t type, uint16_t object, uint8_t seed) {
        PdbWriter w;
        w.Add(1, Ident(type, object));
        w.Add(20, Fill(52, seed));
        w.Add(0x16, MemBlock(0, 50, 1, Fill(50, seed)));
        return w.Bytes();
    }
    void Configure(CHwPalmInfo& palm) { palm.m_strFolder = fw::FromFsPath(dir.string()); }
    // Fills the folder: two recorders among files that are no databases of ours.
    void TwoRecorders() {
        // Written in reverse, so that the order of the list can't come from the order of creation;
        // the capital extension must count too.
        Write("b_second.PDB", Recorder(9, 77, 50));
        Write("a_first.pdb", Recorder(7, 42, 10));
        PdbWriter other;
        other.Add(1, Ident(5, 5));
        std::vector<uint8_t> foreign = other.Bytes();
        // Byte 60 begins the type field of a Palm database header; changing it makes an otherwise
        // complete database foreign.
        foreign[60] = 'X';
        Write("c_foreign.pdb", foreign);
        Write("d_notes.txt", Recorder(5, 6, 1));
        std::filesystem::create_directory(dir / "e_folder.pdb");
    }
};

TEST_F(PalmInfoTest, OpenListsTheRecordersOfTheFolder) {
    TwoRecorders();
    CHwPalmInfo palm;
    Configure(palm);
    ASSERT_EQ(palm.Open(), 1);
    EXPECT_EQ(palm.IsOpened(), 1);
    ASSERT_EQ(palm.GetConDevsCount(), 2);
    EXPECT_STREQ(palm.GetDevices()[0].name, "a_first.pdb");
    EXPECT_STREQ(palm.GetDevices()[1].name, "b_second.PDB");
    EXPECT_EQ(palm.GetCurrentDevice(), 0);

    WORD object = 0;
    EXPECT_EQ(palm.AskForDevice(&object), 7);
    EXPECT_EQ(object, 42);
    TRACTYPE t;
    ASSERT_EQ(palm.AskForDeviceEx(&t), 1);
    EXPECT_EQ(t.wTypeWord, 0x11);
    EXPECT_EQ(t.wFirmware, 0x22);

    // Finding a recorder also makes it the current one, so the following requests go to
    // b_second.PDB, filled with seed 50.
    EXPECT_EQ(palm.FindDevice(9, 77), 1);
    EXPECT_EQ(palm.AskForDevice(&object), 9);
    EXPECT_EQ(object, 77);
    std::vector<uint8_t> buf(52);
    ASSERT_EQ(palm.Rac(20, buf.data(), 0, 52), 1);
    EXPECT_EQ(buf, Fill(52, 50));

    EXPECT_EQ(palm.SetToDevice(0), 0);
    EXPECT_EQ(palm.AskForDevice(&object), 7);
    EXPECT_EQ(palm.SetToDevice(2), -1);
    EXPECT_EQ(messages.Count(), 0u);

    messages.Answer(IDOK);
    EXPECT_EQ(palm.FindDevice(9, 78), -1);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().TextUtf8(), "No data from the device at PDA");

    palm.Close();
    EXPECT_EQ(palm.IsOpened(), 0);
    EXPECT_EQ(palm.GetConDevsCount(), 0);
    EXPECT_EQ(palm.FindDevice(7, 42), -1);
}

TEST_F(PalmInfoTest, FolderWithoutDatabasesGivesNothingQuietly) {
    Write("c_foreign.txt", Recorder(1, 1, 1));
    CHwPalmInfo palm;
    Configure(palm);
    EXPECT_EQ(palm.Open(), 0);
    EXPECT_EQ(palm.IsOpened(), 0);
    palm.m_strFolder = fw::FromFsPath((dir / "missing").string());
    EXPECT_EQ(palm.Open(), 0);
    EXPECT_EQ(messages.Count(), 0u);
    std::vector<uint8_t> buf(4, 0xEE);
    // Without an open folder the request still returns 1; the status tells the difference, and the
    // buffer is zeroed.
    EXPECT_EQ(palm.Rac(20, buf.data(), 0, 4), 1);
    EXPECT_EQ(palm.GetStatus(), hw::kStatusNotOpen);
    EXPECT_EQ(buf, std::vector<uint8_t>(4, 0));
}

TEST_F(PalmInfoTest, RequestsAreAnsweredOrZeroed) {
    Write("one.pdb", Recorder(7, 42, 10));
    CHwPalmInfo palm;
    Configure(palm);
    ASSERT_EQ(palm.Open(), 1);

    // Memory through the request cycle: the echo, then the items.
    std::vector<uint8_t> mem = {0, 0, 0, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE};
    ASSERT_EQ(palm.Rac(22, mem.data(), 5, 9), 1);
    const std::vector<uint8_t> items = Fill(50, 10);
    // Address 3 and count 4 pick items 3 to 6 of the 50; the five request bytes come back
    // unchanged.
    EXPECT_EQ(mem, (std::vector<uint8_t>{0, 0, 0, 3, 4, items[3], items[4], items[5], items[6]}));
    ASSERT_EQ(palm.CardRac(22, mem.data(), 5, 9, 0), 1);

    // A command the handheld did not record: success, its answer zeroed.
    std::vector<uint8_t> skip(8, 0xEE);
    EXPECT_EQ(palm.Rac(38, skip.data(), 1, 8), 1);
    EXPECT_EQ(skip, std::vector<uint8_t>(8, 0));
    EXPECT_EQ(palm.Rac(5, skip.data(), 0, 8), 1);

    // Memory or pages that are missing: the reception goes on with zeros, no request bytes
    // posing as data, and the way leaves the status alone.
    std::vector<uint8_t> gone = {0, 0, 1, 0, 4, 0xEE, 0xEE, 0xEE, 0xEE};
    // Address 0x100 is 256, past the 50 stored bytes. The request bytes are zeroed as well.
    EXPECT_EQ(palm.Rac(22, gone.data(), 5, 9), 1);
    EXPECT_EQ(palm.GetStatus(), hw::kStatusOk);
    EXPECT_EQ(gone, std::vector<uint8_t>(9, 0));
    std::vector<uint8_t> page(129, 0xEE);
    page[0] = 0;
    EXPECT_EQ(palm.Rac(31, page.data(), 1, 129), 1);
    EXPECT_EQ(page, std::vector<uint8_t>(129, 0));
    EXPECT_EQ(palm.GetStatus(), hw::kStatusOk);
    EXPECT_EQ(palm.CaptureDevice(1), 1);
    EXPECT_EQ(palm.IsRemoteDevice(), 0);
}

TEST_F(PalmInfoTest, StoredBlockRegistryAndCopy) {
    CHwPalmInfo palm;
    palm.m_strFolder = "D:\\B";
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        palm.Serialize(ar);
        ar.Close();
    }
    // The stored form is a length byte, the characters, and zeros up to the fixed block size; the
    // folder here has 4 characters.
    std::vector<uint8_t> golden(hw::kStoredBlockSize, 0);
    const uint8_t front[] = {4, 'D', ':', '\\', 'B'};
    std::copy(std::begin(front), std::end(front), golden.begin());
    EXPECT_EQ(mem.Data(), golden);
    CMemFile in(std::vector<uint8_t>(mem.Data()));
    CArchive ar(&in, CArchive::load);
    CHwPalmInfo back;
    back.Serialize(ar);
    EXPECT_STREQ(back.m_strFolder, "D:\\B");

    CHwPalmInfo fresh;
    fresh.Init();
    EXPECT_STREQ(fresh.m_strFolder, "C:\\Palm\\xxx\\Backup");
    fresh.m_strFolder = "E:\\Sync";
    fresh.SaveToRegs("Communication\\Palm");
    CHwPalmInfo again;
    // Init reads back what SaveToRegs wrote, so the section named above has to be the one Init
    // uses.
    again.Init();
    EXPECT_STREQ(again.m_strFolder, "E:\\Sync");

    CHwPalmInfo copy;
    copy.Create(&again);
    EXPECT_STREQ(copy.m_strFolder, "E:\\Sync");
    CString text;
    copy.GetCommIdent(text);
    EXPECT_STREQ(text, "Palm");
    copy.GetCommName(text);
    EXPECT_STREQ(text, "E:\\Sync");
}

} // namespace
} // namespace hwtest
