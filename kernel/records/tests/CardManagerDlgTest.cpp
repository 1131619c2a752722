// The PC-card manager: its device lines as pure computation, and the dialog by control ids on
// a mailbox file in a private folder.

#include "kernel/records/CardManagerDlg.h"

#include "framework/gui/IconResources.h"
#include "framework/gui/ListCtrl.h"
#include "framework/tests/DialogTestKit.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/tests/CardTestSupport.h"
#include "kernel/records/DeviceType.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using hwtest::MailImage;
using hwtest::Pattern;

// Puts the variant number into the name, so the first column shows both which type was found by
// its id and which variant was handed over: type 32 with type word 2 reads "ZUKOR v2".
class NamedType final : public CDeviceType {
public:
    void GetDeviceTypeName(CString& name, int32_t variant) const override {
        name.Format("%s v%d", m_pszName, static_cast<int>(variant));
    }
};

// The registered device types of a test, removed at its end.
class TypesFixture {
public:
    // The table of device types is shared by the process, so types from an earlier test would
    // otherwise still answer to their ids here.
    TypesFixture() { fw::test::ClearDeviceTypes(); }
    // This body runs before the member types_ is destroyed, so the table is emptied while the
    // objects it points to still exist.
    ~TypesFixture() { fw::test::ClearDeviceTypes(); }
    CDeviceType* Add(int32_t id, const char* name, uint32_t icon) {
        // Constructing the object is what enters it in the table; no separate registration call is
        // needed. The fields set below must be filled before a line is made from the type.
        types_.push_back(std::make_unique<NamedType>());
        CDeviceType* type = types_.back().get();
        type->m_nTypeId = id;
        type->m_pszName = name;
        type->m_nDeviceIcon = icon;
        return type;
    }

private:
    std::vector<std::unique_ptr<CDeviceType>> types_;
};

// Takes the values in the order type id, variant, object number, function word, data bytes,
// commands and executed commands, so a case reads nearly like the line it should give.
TRACDEVINFO Device(WORD type, WORD typeWord, WORD object, WORD function, int32_t size,
                   int32_t records, int32_t executed) {
    TRACDEVINFO d;
    d.wDevType = type;
    d.wTypeWord = typeWord;
    d.wObjNumber = object;
    d.wFunction = function;
    d.nDataSize = size;
    d.nRecords = records;
    d.nExecuted = executed;
    return d;
}

TEST(CardDeviceLineTest, ColumnsFromTheDeviceRecord) {
    TypesFixture types;
    types.Add(32, "ZUKOR", 901);
    struct Case {
        TRACDEVINFO device;
        uint32_t icon;
        const char* columns[6];
    };
    // The lowest bit of the function word picks the text: 1 and 0x8003 give "Set", 0 and 2 give
    // "Data". Sizes come out as whole kilobytes rounded down: 1536 gives 1, 1023 gives 0 and 5 <<
    // 20 gives 5120. A size of -5 gives 0, where a plain right shift would give -1. Object numbers
    // are padded to five digits, the two counts to two.
    const Case cases[] = {
        {Device(32, 2, 42, 0, 1536, 3, 1), 901, {"ZUKOR v2", "00042", "Data", "1", "03", "01"}},
        {Device(32, 0, 65535, 1, 1023, 12, 12), 901, {"ZUKOR v0", "65535", "Set", "0", "12", "12"}},
        {Device(32, 1, 7, 0x8003, 5 << 20, 0, 0),
         901,
         {"ZUKOR v1", "00007", "Set", "5120", "00", "00"}},
        // Not registered: the default device icon and the type id.
        {Device(99, 4, 1, 2, -5, 1, 0),
         IDI_DEVTYPE_DEVICE,
         {"Type 99", "00001", "Data", "0", "01", "00"}},
    };
    for (const Case& c : cases) {
        const CardDeviceLine line = MakeCardDeviceLine(c.device);
        EXPECT_EQ(line.icon, c.icon);
        for (int i = 0; i < kCardManColumns; ++i) EXPECT_EQ(line.columns[i], c.columns[i]) << i;
    }
    // One registered and one unregistered type; the second line must still come out second, with
    // its fallback name.
    const TRACDEVINFO two[] = {cases[0].device, cases[3].device};
    const std::vector<CardDeviceLine> lines = MakeCardDeviceLines(two);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].columns[0], "Type 99");
    EXPECT_EQ(CardKilobytes(2047), 1);
    // 3 * 2^32 bytes divided by 2^10 is 3 * 2^22. The byte count does not fit in 32 bits, so this
    // fails if the value is narrowed before the division.
    EXPECT_EQ(CardKilobytes(int64_t{3} << 32), int64_t{3} << 22);
}

class CardManagerTest : public hwtest::CardTest {
protected:
    // The members are already constructed when this body runs: types_ has emptied the table, and
    // the type added at the end is the only one in it.
    CardManagerTest() {
        AddCardManagerTemplate(*templates_);
        (*templates_).AddStrings(CardManagerStrings());
        fw::AddIconDrawing(*templates_, IDI_DEVTYPE_DEVICE,
                           [](QPainter& p, const QRect& r) { p.fillRect(r, Qt::blue); });
        // The dialog and the menu command take no path; they find the mailbox through these
        // profile entries, which must therefore be written before either of them starts.
        PhWriteProfileString("Communication\\Memory card", "File name", fw::FromFsPath(path));
        PhWriteProfileInt("Communication\\Memory card", "Card", 0);
        types_.Add(32, "ZUKOR", IDI_DEVTYPE_DEVICE);
    }

    // Two devices: object 5 with 1536 data bytes in two commands (one executed), and the
    // settings device object 42 with 10 bytes in one command.
    std::vector<uint8_t> TwoDevices() {
        MailImage img;
        const uint32_t t1 = img.AddDevice({5, 32, 1, 0, 0});
        const uint32_t t2 = img.AddDevice({42, 32, 3, 0, hw::kDevFunctionSet});
        // Data is appended after both devices are in place, and the returned offset goes into the
        // command records below.
        const uint32_t d1 = img.Append(Pattern(1536, 1));
        const uint32_t d2 = img.Append(Pattern(10, 2));
        // The two commands share one data block without a gap: the first covers 1000 bytes from
        // d1, the second the 536 bytes from d1 + 1000, together the 1536 appended.
        img.SetRecord(t1, 0, {1, 0, 0, hw::kRacExecuted, 0, d1, 1000});
        img.SetRecord(t1, 1, {2, 0, 0, 0, 0, d1 + 1000, 536});
        img.SetRecord(t2, 0, {7, 10, 0, 0, 0, d2, 10});
        // Here a device is named by its index, 0 or 1, and not by the value AddDevice returned.
        // The counts must match the records set above: two for the first device, one for the
        // second.
        img.SetRecords(0, 2);
        img.SetRecords(1, 1);
        return img.Final();
    }
    // EXPECT_NE does not stop the test, so a missing list is reported and the caller goes on with
    // an empty control instead of a null reference.
    static CListCtrl& List(CDialog& dlg) {
        auto* list = dynamic_cast<CListCtrl*>(dlg.GetDlgItem(IDC_CARDMAN_LIST));
        EXPECT_NE(list, nullptr);
        static CListCtrl none;
        return list ? *list : none;
    }
    // Each line's columns joined by tabs.
    static std::vector<CString> Lines(CDialog& dlg) {
        std::vector<CString> out;
        CListCtrl& list = List(dlg);
        for (int i = 0; i < list.GetItemCount(); ++i) {
            CString text;
            for (int c = 0; c < list.GetColumnCount(); ++c) {
                if (c) text += "\t";
                text += list.GetItemText(i, c);
            }
            out.push_back(text);
        }
        return out;
    }
    // Sets the state of every line, so an earlier selection is cleared along with the new choice.
    // With -1 no line matches and nothing stays selected.
    static void Select(CDialog& dlg, int line) {
        CListCtrl& list = List(dlg);
        for (int i = 0; i < list.GetItemCount(); ++i)
            list.SetItemState(i, i == line ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    static CString Text(const CDialog& dlg, int id) {
        CString text;
        dlg.GetDlgItemText(id, text);
        return text;
    }

    fw::test::TemplateModule templates_{"CardManagerTest"};
    TypesFixture types_;
};

TEST_F(CardManagerTest, ShowsTheDevicesAndTheCardSpace) {
    const std::vector<uint8_t> image = TwoDevices();
    WriteImage(image);
    CCardManager dlg;
    // The devices are counted before the window exists, which lets a caller find out that there is
    // nothing to show without creating it.
    ASSERT_EQ(dlg.GetDeviceCount(), 2);
    ASSERT_TRUE(dlg.Create(IDD_CARDMANAGER));
    const std::vector<CString> expected = {"ZUKOR v1\t00005\tData\t1\t02\t01",
                                           "ZUKOR v3\t00042\tSet\t0\t01\t00"};
    EXPECT_EQ(Lines(dlg), expected);
    // A report view with the six titles, their widths and the 16 x 16 device icons.
    CListCtrl& list = List(dlg);
    EXPECT_EQ(list.GetStyle() & LVS_TYPEMASK, LVS_REPORT);
    ASSERT_EQ(list.GetColumnCount(), kCardManColumns);
    const char* titles[] = {"Device type", "Object no.", "Function",
                            "Size KB",     "Commands",   "Executed"};
    for (int c = 0; c < kCardManColumns; ++c) {
        EXPECT_EQ(list.GetColumnHeading(c), titles[c]);
        EXPECT_EQ(list.GetColumnWidth(c), kCardManColumnWidths[size_t(c)]);
    }
    ASSERT_NE(list.GetImageList(LVSIL_SMALL), nullptr);
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL)->GetIconSize(), CSize(16, 16));
    EXPECT_EQ(list.GetImageList(LVSIL_NORMAL)->GetIconSize(), CSize(32, 32));
    // Both devices have the same icon id, yet the image list holds one image per line, and line i
    // uses image i.
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL)->GetImageCount(), 2);
    EXPECT_EQ(list.GetItemImage(0), 0);
    EXPECT_EQ(list.GetItemImage(1), 1);
    // The card's size is taken as the mailbox file plus the space still free, so the free field
    // comes down to freeSpace / 1024. Both are whole kilobytes.
    const int64_t limit = static_cast<int64_t>(image.size() + freeSpace);
    const int64_t end = static_cast<int64_t>(image.size());
    CString size, free;
    size.Format("%ld", static_cast<long>(limit / 1024));
    free.Format("%ld", static_cast<long>((limit - end) / 1024));
    EXPECT_EQ(Text(dlg, IDC_CARDMAN_SIZE), size);
    EXPECT_EQ(Text(dlg, IDC_CARDMAN_FREE), free);
    EXPECT_EQ(messages.Count(), 0u);
    dlg.DestroyWindow();
}

TEST_F(CardManagerTest, ErasingDevicesAsksAndTheLastClosesTheDialog) {
    WriteImage(TwoDevices());
    CCardManager dlg;
    ASSERT_TRUE(dlg.Create(IDD_CARDMANAGER));

    // Nothing chosen: no question, nothing erased.
    Select(dlg, -1);
    fw::test::Click(dlg, IDC_CARDMAN_ERASEDEV);
    EXPECT_EQ(messages.Count(), 0u);

    Select(dlg, 0);
    // The answer has to be set before the click, because the question is asked and answered while
    // the click is being handled.
    messages.Answer(IDNO);
    fw::test::Click(dlg, IDC_CARDMAN_ERASEDEV);
    EXPECT_EQ(messages.Last().TextUtf8(), "Delete all data of selected device ?");
    EXPECT_EQ(messages.Last().style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(Lines(dlg).size(), 2u);

    messages.Answer(IDYES);
    fw::test::Click(dlg, IDC_CARDMAN_ERASEDEV);
    const std::vector<CString> left = {"ZUKOR v3\t00042\tSet\t0\t01\t00"};
    EXPECT_EQ(Lines(dlg), left);
    EXPECT_EQ(dlg.GetEndCode(), 0);

    // The remaining device's data is still on the card.
    {
        // A second reader opens the file on its own and is closed again before the next erase.
        // Object 42 is now found at index 0, and its command 7 still yields the 10 bytes written
        // with seed 2.
        CHwCardInfo card;
        Configure(card, 0);
        ASSERT_EQ(card.Open(), 1);
        ASSERT_EQ(card.FindDevice(32, 42), 0);
        EXPECT_EQ(Answer(card, 7, 10), Pattern(10, 2));
        card.Close();
    }

    Select(dlg, 0);
    messages.Answer(IDYES);
    fw::test::Click(dlg, IDC_CARDMAN_ERASEDEV);
    // With no device left the dialog ends itself. It was made with Create, so the end code is only
    // recorded and the window still has to be destroyed.
    EXPECT_EQ(dlg.GetEndCode(), IDCANCEL);
    dlg.DestroyWindow();
}

TEST_F(CardManagerTest, ErasingTheCardDeletesTheMailboxOnYesOnly) {
    WriteImage(TwoDevices());
    CCardManager dlg;
    ASSERT_TRUE(dlg.Create(IDD_CARDMANAGER));
    messages.Answer(IDNO);
    fw::test::Click(dlg, IDC_CARDMAN_ERASECARD);
    EXPECT_EQ(messages.Last().TextUtf8(), "Delete all data at PC-card ?");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(dlg.GetEndCode(), 0);

    messages.Answer(IDYES);
    fw::test::Click(dlg, IDC_CARDMAN_ERASECARD);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(dlg.GetEndCode(), IDOK);
    dlg.DestroyWindow();
}

TEST_F(CardManagerTest, CancelEndsWithOneAndCloseWithTwo) {
    WriteImage(TwoDevices());
    // IDOK is 1 and IDCANCEL is 2. Each pass uses a new dialog, so the end code of the first
    // cannot pass for that of the second.
    for (const auto& [command, code] : {std::pair{IDOK, IDOK}, std::pair{IDCANCEL, IDCANCEL}}) {
        CCardManager dlg;
        ASSERT_TRUE(dlg.Create(IDD_CARDMANAGER));
        dlg.OnCommand(static_cast<WPARAM>(command), 0);
        EXPECT_EQ(dlg.GetEndCode(), code);
        EXPECT_TRUE(std::filesystem::exists(path));
        dlg.DestroyWindow();
    }
}

TEST_F(CardManagerTest, CommandShowsOnlyNoDataWithoutDevices) {
    // No mailbox file, then a mailbox without devices.
    for (bool withFile : {false, true}) {
        // The pass without a file has to come first, since the file written here stays in the
        // folder.
        if (withFile) WriteImage(MailImage().Final());
        messages.Clear();
        messages.Answer(IDOK);
        ProcessCardManager();
        ASSERT_EQ(messages.Count(), 1u) << withFile;
        EXPECT_EQ(messages.Last().CaptionUtf8(), "Communication");
        EXPECT_EQ(messages.Last().TextUtf8(), "No data at the PC-card");
        EXPECT_EQ(messages.Last().style, MB_OK | MB_ICONEXCLAMATION);
    }
}

TEST_F(CardManagerTest, CommandRunsTheDialogUntilCancel) {
    WriteImage(TwoDevices());
    // Set only inside the step below. If the step does not run, or finds no dialog, the flag stays
    // false and the test fails at the end.
    bool shown = false;
    fw::test::RunModal(
        [] {
            ProcessCardManager();
            return INT_PTR{0};
        },
        {[&shown] {
            // The step runs while ProcessCardManager is inside its modal loop, so the dialog is
            // reached through the active modal widget. Clicking IDOK ends the loop and lets the
            // command return.
            auto* dlg = dynamic_cast<CDialog*>(CWnd::FromHandle(QApplication::activeModalWidget()));
            ASSERT_NE(dlg, nullptr);
            shown = Lines(*dlg).size() == 2;
            fw::test::Click(*dlg, IDOK);
        }});
    EXPECT_TRUE(shown);
    EXPECT_EQ(messages.Count(), 0u);
}

} // namespace
