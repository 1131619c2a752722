// The open-by-network-number dialog as the user works it: the tree with the object files' marks,
// Select only for a station or a network whose record still names it, what comes back, and the
// branches and the choice kept for the next time, also after Cancel.

#include "kernel/records/KorvuFilesel.h"

#include "framework/tests/DialogTestKit.h"
#include "framework/tests/TreeTestKit.h"
#include "framework/testsupport/TempDir.h"
#include "framework/testsupport/TemplateModule.h"
#include "kernel/records/KorvuTree.h"
#include "kernel/records/ObjectIcons.h"
#include "kernel/records/tests/KorvuTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>

namespace {

using namespace korvutest;

// Node indexes of the test register's tree.
constexpr int kLhota = 2, kStation = 3, kNetwork = 5, kBor = 7;

CKorvuFilesel& Dialog() {
    return *dynamic_cast<CKorvuFilesel*>(CWnd::FromHandle(QApplication::activeModalWidget()));
}
CTreeCtrl& Tree() {
    return *dynamic_cast<CTreeCtrl*>(Dialog().GetDlgItem(IDC_KORVU_TREE));
}
const CKorpolItem& NodeOf(int index) {
    return *static_cast<const CKorpolItem*>(Dialog().Nodes().GetAt(index));
}
int ImageOf(int index) {
    int image = 0, selected = 0;
    Tree().GetItemImage(NodeOf(index).m_hTreeItem, image, selected);
    return image;
}
bool SelectEnabled() {
    return Dialog().GetDlgItem(IDOK)->IsWindowEnabled();
}
void Choose(int index) {
    Tree().SelectItem(NodeOf(index).m_hTreeItem);
}

class KorvuFilesel : public ::testing::Test {
protected:
    void SetUp() override {
        fw::RegisterFrameworkClasses();
        fw::RegisterClasses({RUNTIME_CLASS(CKorpolItem)});
        AddKorvuFileselTemplate(*module_);
        AddObjectIcons(*module_);
        register_.Write(Folder());
    }
    std::string Folder() const { return regDir_.Path(); }
    std::string Data() const { return dataDir_.Path(); }
    int Run(std::deque<std::function<void()>> steps) {
        return static_cast<int>(fw::test::RunModal(
            [&] {
                return GetObjectViaKorvu(Folder().c_str(), Data().c_str(), &record_, &file_,
                                         &number_);
            },
            std::move(steps)));
    }
    fw::test::TemplateModule module_{"KorvuFileselTest"};
    fw::test::TempDir regDir_, dataDir_;
    Register register_;
    DTSPOL record_;
    CString file_, number_;
};

TEST_F(KorvuFilesel, AStationOrANetworkIsChosenWithItsRecordAndFileName) {
    const int station = Run({[] {
        EXPECT_FALSE(SelectEnabled());
        EXPECT_EQ(ImageOf(0), 0);
        EXPECT_EQ(ImageOf(kLhota), 2);
        Choose(kLhota);
        EXPECT_FALSE(SelectEnabled()); // a village
        Choose(kStation);
        EXPECT_TRUE(SelectEnabled());
        fw::test::Click(Dialog(), IDOK);
    }});
    EXPECT_EQ(station, 1);
    EXPECT_EQ(file_, "0815001_75");
    EXPECT_EQ(number_, "0815001");
    EXPECT_EQ(std::string(record_.szName2), "U mlyna");
    EXPECT_EQ(record_.nTrafos, 2);

    // The next time the choice is where it was left; a network gives 2.
    const int network = Run({[] {
        EXPECT_EQ(Tree().GetSelectedItem(), NodeOf(kStation).m_hTreeItem);
        EXPECT_TRUE(SelectEnabled());
        Choose(kNetwork);
        fw::test::Click(Dialog(), IDOK);
    }});
    EXPECT_EQ(network, 2);
    EXPECT_EQ(file_, "0815001_03");
    EXPECT_EQ(record_.wType, 3);
}

TEST_F(KorvuFilesel, AnOpenVillageMarksItsStationsWithAnObjectFile) {
    WriteFile(Data() + "/0815001_75.KME", Bytes(16, 0));
    Run({[] {
        // Lhota is shut: its files were not looked for.
        EXPECT_EQ(ImageOf(kStation), 3);
        CTreeCtrl& tree = Tree();
        fw::test::TreeDoubleClick(
            tree, fw::test::PointOn(tree, NodeOf(kLhota).m_hTreeItem, TVHT_ONITEMLABEL));
        EXPECT_EQ(tree.GetItemState(NodeOf(kLhota).m_hTreeItem, TVIS_EXPANDED), TVIS_EXPANDED);
        EXPECT_EQ(ImageOf(kStation), 5); // its object file is there
        EXPECT_EQ(ImageOf(kStation + 1), 3);
        EXPECT_EQ(ImageOf(kNetwork), 4);
        fw::test::Click(Dialog(), IDCANCEL);
    }});
    // Stored though cancelled: the village open, and shown so the next time with its marks.
    const fw::OwnedObArray stored = reg::LoadKorvuPreset(Folder().c_str());
    ASSERT_TRUE(stored);
    EXPECT_EQ(static_cast<CKorpolItem*>(stored->GetAt(kLhota))->m_dwState & KORVU_EXPANDED,
              KORVU_EXPANDED);
    EXPECT_EQ(Run({[] {
                  EXPECT_EQ(ImageOf(kStation), 5);
                  EXPECT_EQ(Tree().GetItemState(NodeOf(kLhota).m_hTreeItem, TVIS_EXPANDED),
                            TVIS_EXPANDED);
                  fw::test::Click(Dialog(), IDCANCEL);
              }}),
              0);
}

TEST_F(KorvuFilesel, ANodeThatNoLongerNamesItsPlaceCannotBeSelected) {
    Run({[] {
        Choose(kNetwork);
        fw::test::Click(Dialog(), IDCANCEL);
    }});
    // The tables change after the nodes were stored: the old offsets name other records.
    std::swap(register_.stations[0], register_.stations[1]);
    std::strcpy(register_.networks[0].szObjNumber, "1/2");
    register_.Write(Folder());
    Run({[] {
        EXPECT_EQ(Tree().GetSelectedItem(), NodeOf(kNetwork).m_hTreeItem);
        EXPECT_FALSE(SelectEnabled()); // the record's object number no longer gives the caption
        Choose(kStation);
        EXPECT_FALSE(SelectEnabled()); // another station lies at its offset now
        Choose(kStation + 1);
        EXPECT_FALSE(SelectEnabled());
        fw::test::Click(Dialog(), IDCANCEL);
    }});
    // Built anew (as after an import), the network whose object number would name a folder
    // cannot be selected either.
    std::filesystem::remove(Folder() + "/PRESET.DAT");
    Run({[] {
        Choose(kNetwork);
        EXPECT_EQ(std::string(NodeOf(kNetwork).m_szText), "1/2 Sit NN (3)");
        EXPECT_FALSE(SelectEnabled());
        Choose(kStation);
        EXPECT_TRUE(SelectEnabled());
        fw::test::Click(Dialog(), IDCANCEL);
    }});
}

TEST_F(KorvuFilesel, ADamagedPresetBuildsTheTreeFromTheTables) {
    WriteFile(Folder() + "/PRESET.DAT", Bytes{5, 0, 0xFF, 0xFF});
    Run({[] {
        EXPECT_EQ(Dialog().Nodes().GetSize(), 9);
        EXPECT_EQ(std::string(NodeOf(kBor).m_szText), "Bor");
        fw::test::Click(Dialog(), IDCANCEL);
    }});
    EXPECT_TRUE(reg::LoadKorvuPreset(Folder().c_str()));
}

} // namespace
