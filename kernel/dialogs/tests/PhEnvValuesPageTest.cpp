/*
 * Exercises the quantities tab of the setup sheet: a tree of classes, the fields and colour
 * buttons of the selected class, and import and export of scheme files. Selecting another class
 * takes the typed fields into the model and shows the new record, while leaving the tab writes the
 * model to the settings, even if the sheet is cancelled later. The tests therefore change the
 * selection or the tab before they look at a result. The last test paints a colour button directly
 * into an image and needs no sheet.
 */
#include "kernel/dialogs/PhEnvValuesPage.h"

#include "framework/gui/CommonControls.h"
#include "framework/gui/PainterDC.h"
#include "kernel/dialogs/tests/SetenvTestKit.h"

#include <QAbstractButton>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace setenv_test;
using Model = ph::ValclassTreeModel;

class ValuesPageTest : public SetenvFixture {
protected:
    // The base fixture has to be set up first; the classes are stored before a sheet opens, since
    // the page shows what it finds in the settings.
    void SetUp() override {
        SetenvFixture::SetUp();
        StoreClasses();
    }

    // Gives null after a recorded failure when the open sheet has another type; the callers use
    // the result unchecked.
    static CSetenvValuesPage* Page() {
        auto* sheet = dynamic_cast<CSetenvSheet*>(&Sheet());
        EXPECT_NE(sheet, nullptr);
        return sheet ? &sheet->m_values : nullptr;
    }
    static CSpinButtonCtrl* Spin() {
        auto* spin = dynamic_cast<CSpinButtonCtrl*>(Sheet().GetDlgItem(IDC_VAL_COLOR_SPIN));
        EXPECT_NE(spin, nullptr);
        return spin;
    }
    // A colour button as it is painted now.
    static QImage Render(int id) {
        QWidget* button = fw::test::Widget(Sheet(), id);
        QImage image(button->size(), QImage::Format_RGB32);
        // Black is not a colour the tests expect as background, so a pixel the button fails to
        // paint shows up in the comparison.
        image.fill(Qt::black);
        button->render(&image);
        return image;
    }
    static bool AllOf(const QImage& image, QColor color) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != color) return false;
        return true;
    }
    // A scheme file in the program folder: entries of (id, depth), then the end entry.
    std::string WriteScheme(const char* name,
                            std::initializer_list<std::pair<const char*, int32_t>> entries) {
        std::vector<uint8_t> bytes;
        auto entry = [&bytes](const char* id, int32_t depth) {
            const size_t at = bytes.size();
            // The new entry is zero-filled, which also ends the id, as only its characters are
            // copied. The id must therefore be shorter than its field.
            bytes.resize(at + ph::KSN_ENTRY_SIZE, 0);
            std::memcpy(&bytes[at], id, std::strlen(id));
            // The depth follows the id field as four bytes, lowest first: 3 becomes 03 00 00 00,
            // and the -1 of the end entry becomes FF FF FF FF. Shifting the unsigned value keeps
            // this the same on any byte order.
            for (int i = 0; i < 4; ++i)
                bytes[at + VALCLASSID_SIZE + i] =
                    static_cast<uint8_t>(static_cast<uint32_t>(depth) >> (8 * i));
        };
        for (const auto& [id, depth] : entries) entry(id, depth);
        entry("end", -1);
        const std::string path = program_.File(name);
        WriteBytes(path, bytes);
        return path;
    }
};

TEST_F(ValuesPageTest, ShowsTheClassesUnderABoldExpandedRootAndTheRootShowsNothing) {
    Run(0, {[&] {
            ASSERT_TRUE(ShowTab(SETENV_PAGE_VALUES));
            // Each pair is a depth and a label. The stored subclasses appear by their last
            // component, so Power\Cin is shown as "Cin" under "Power".
            const std::vector<std::pair<int, std::string>> shape = {
                {0, "Reference"}, {1, "Power"}, {2, "Cin"}, {2, "Lin"}, {1, "Volt"}};
            EXPECT_EQ(TreeShape(), shape);
            CTreeCtrl* tree = Tree();
            HTREEITEM root = tree->GetRootItem();
            EXPECT_EQ(tree->GetItemState(root, TVIS_BOLD | TVIS_EXPANDED),
                      TVIS_BOLD | TVIS_EXPANDED);
            int image = -1, selected = -1;
            tree->GetItemImage(root, image, selected);
            // Image 0 marks the root and image 1 a class.
            EXPECT_EQ(image, 0);
            tree->GetItemImage(Item("Lin"), image, selected);
            EXPECT_EQ(image, 1);
            ASSERT_NE(tree->GetImageList(), nullptr);
            EXPECT_EQ(tree->GetImageList()->GetImageCount(), 2);
            EXPECT_FALSE(tree->GetImageList()->GetIcon(0).isNull());
            EXPECT_FALSE(tree->GetImageList()->GetIcon(1).isNull());
            // Each class item holds its index in the model.
            const auto& items = Page()->Model().Items();
            EXPECT_EQ(items[tree->GetItemData(Item("Lin"))].text.str(), "Lin");
            EXPECT_EQ(items[tree->GetItemData(Item("Volt"))].text.str(), "Volt");
            int lower = -1, upper = -1;
            Spin()->GetRange(lower, upper);
            EXPECT_EQ(lower, 0);
            EXPECT_EQ(upper, 3);
            EXPECT_EQ(Spin()->GetPos(), 0);

            Select("Power");
            EXPECT_EQ(Text(IDC_VAL_ID).str(), "Power");
            EXPECT_EQ(Text(IDC_VAL_NAME).str(), "P");
            EXPECT_EQ(Text(IDC_VAL_SCALE_NAME).str(), "kW");
            EXPECT_EQ(Text(IDC_VAL_STEP).str(), "0.25");
            // A selected class gives its buttons something other than plain grey; this is the
            // counterpart of the root check below, where the whole button must be grey.
            EXPECT_FALSE(AllOf(Render(IDC_VAL_COLOR1), QColor(0xC0, 0xC0, 0xC0)));

            Select("Reference");
            for (int id : {IDC_VAL_ID, IDC_VAL_NAME, IDC_VAL_UNIT, IDC_VAL_LOCAL_NAME,
                           IDC_VAL_SCALE_NAME, IDC_VAL_SCALE_UNIT, IDC_VAL_STEP})
                EXPECT_TRUE(Text(id).IsEmpty()) << id;
            // The colour buttons have consecutive ids, so the loop reaches each of them up to the
            // scale colour.
            for (int id = IDC_VAL_COLOR1; id <= IDC_VAL_SCALE_COLOR; ++id) {
                EXPECT_TRUE(AllOf(Render(id), QColor(0xC0, 0xC0, 0xC0))) << id;
                Click(Sheet(), id); // nothing to edit: no colour dialog
            }
            Click(Sheet(), IDCANCEL);
        }});
    EXPECT_TRUE(dialogs_.ColorRequests().empty());
}

TEST_F(ValuesPageTest, UpDownAtTwoMakesTheFirstButtonEditColourNine) {
    dialogs_.AnswerColor(0x123456);
    Run(0, {[&] {
            ASSERT_TRUE(ShowTab(SETENV_PAGE_VALUES));
            Select("Power");
            // Each press moves the buttons on by four colours: position 0 starts at colour 1,
            // position 1 at 5 and position 2 at 9.
            Spin()->Press(+1);
            Spin()->Press(+1);
            EXPECT_EQ(Page()->Model().ButtonLabel(0).str(), "P9");
            Click(Sheet(), IDC_VAL_COLOR1);
            const VALCLASSID* power = Page()->Model().CurrentRecord();
            ASSERT_NE(power, nullptr);
            // Colour numbers count from one but the array from zero, so colour 9 is element 8; the
            // settings name it "Color9".
            EXPECT_EQ(power->colors[8], 0x123456u);
            // Another class starts again at its first colours.
            Select("Volt");
            EXPECT_EQ(Spin()->GetPos(), 0);
            EXPECT_EQ(Page()->Model().ColorNumber(0), 1);
            ASSERT_TRUE(ShowTab(SETENV_PAGE_PATHS)); // the page's data are saved on leaving it
            Click(Sheet(), IDCANCEL);
        }});
    ASSERT_EQ(dialogs_.ColorRequests().size(), 1u);
    EXPECT_EQ(dialogs_.ColorRequests()[0].initial, 0x00FF00u);
    EXPECT_EQ(StoredClassValue("Power", "Color9"), "123456");
}

TEST_F(ValuesPageTest, ASubClassGivenItsParentsScaleNameWritesNoScaleName) {
    // Lives outside the run because the stored values are read after the sheet has closed. It is
    // filled only in the middle of the run, so that the page still loads its classes from the
    // fixture's settings.
    std::optional<fw::test::MemorySettings> fresh;
    Run(0, {[&] {
            ASSERT_TRUE(ShowTab(SETENV_PAGE_VALUES));
            Select("Cin");
            EXPECT_EQ(Text(IDC_VAL_SCALE_NAME).str(), "kvar");
            Type(IDC_VAL_SCALE_NAME, "kW");
            // Moving away takes the typed name into Cin's record before the settings are replaced.
            Select("Power");
            // From here on only what the page writes is in the store.
            fresh.emplace();
            ASSERT_TRUE(ShowTab(SETENV_PAGE_PATHS));
            Click(Sheet(), IDCANCEL);
        }});
    EXPECT_EQ(StoredClassValue("Power\\Cin", "Name"), "Pc");
    // A subclass stores a scale name only where it differs from its parent's. Cin loaded "kvar",
    // but with "kW" it equals Power, so the entry must be absent and not merely empty.
    EXPECT_EQ(StoredClassValue("Power\\Cin", "Scale name"), "<missing>");
    EXPECT_EQ(StoredClassValue("Power\\Cin", "Scale color"), "<missing>");
    EXPECT_EQ(StoredClassValue("Power", "Scale name"), "kW");
    EXPECT_EQ(StoredClassValue("Power\\Lin", "Name"), "Pl");
}

TEST_F(ValuesPageTest, AStepTypedAsTextStoresOneAndSmallStepsSurviveClickingThrough) {
    Run(0, {[&] {
            ASSERT_TRUE(ShowTab(SETENV_PAGE_VALUES));
            // Each change of selection reads the fields back into the record being left. A step of
            // 0.04 would be lost here if that round trip rounded it to fewer digits.
            for (const char* text : {"Power", "Volt", "Cin", "Lin", "Power", "Volt"}) Select(text);
            EXPECT_EQ(Text(IDC_VAL_STEP).str(), "0.04");
            // Text that is no number becomes a step of 1 once the class is left; the field shows
            // it when Volt is selected again.
            Type(IDC_VAL_STEP, "abc");
            Select("Power");
            EXPECT_EQ(Text(IDC_VAL_STEP).str(), "0.25");
            Select("Volt");
            EXPECT_EQ(Text(IDC_VAL_STEP).str(), "1");
            ASSERT_TRUE(ShowTab(SETENV_PAGE_PATHS));
            Click(Sheet(), IDCANCEL);
        }});
    // Written when the page was left, though the sheet was then cancelled.
    EXPECT_EQ(StoredClassValue("Volt", "Histo step"), "1.000000");
    EXPECT_EQ(StoredClassValue("Power", "Histo step"), "0.250000");
}

TEST_F(ValuesPageTest, DefaultSetupShowsWholeIdsAndReopeningShowsLastComponents) {
    WriteDefaultScheme();
    Run(0, {[&] {
            ASSERT_TRUE(ShowTab(SETENV_PAGE_VALUES));
            Select("Power");
            Type(IDC_VAL_NAME, "typed"); // not read back into the loaded tree
            Click(Sheet(), IDC_VAL_DEFAULT);
            // After loading a scheme the labels are whole ids such as "Power.Cin". Only a sheet
            // opened afresh shows last components, as the second run checks.
            const std::vector<std::pair<int, std::string>> loaded = {
                {0, "Reference"}, {1, "Power"}, {2, "Power.Cin"}, {2, "Power.Lin"}, {1, "Volt"}};
            EXPECT_EQ(TreeShape(), loaded);
            EXPECT_TRUE(Text(IDC_VAL_NAME).IsEmpty());
            // Going to another class and back fills the name field from the loaded record, which
            // must hold "P" and not the text typed before loading.
            Select("Power.Cin");
            Select("Power");
            EXPECT_EQ(Text(IDC_VAL_NAME).str(), "P");
            Click(Sheet(), IDOK);
        }});
    Run(0, {[&] {
            ASSERT_TRUE(ShowTab(SETENV_PAGE_VALUES));
            const std::vector<std::pair<int, std::string>> reopened = {
                {0, "Reference"}, {1, "Power"}, {2, "Cin"}, {2, "Lin"}, {1, "Volt"}};
            EXPECT_EQ(TreeShape(), reopened);
            Click(Sheet(), IDCANCEL);
        }});
    EXPECT_EQ(StoredClassValue("Power", "Name"), "P");
}

TEST_F(ValuesPageTest, ADamagedSchemeGivesOneMessageAndTheClassesBeforeIt) {
    // The third entry jumps from depth 1 to depth 3, so it has no parent at depth 2. Loading stops
    // there and keeps A and A.B.
    const std::string damaged = WriteScheme("bad.ksn", {{"A", 0}, {"A.B", 1}, {"A.B.C.D", 3}});
    // The three answers serve the three clicks in order: cancelled, a missing file, the damaged
    // file.
    dialogs_.CancelFile();
    dialogs_.AnswerFile(program_.File("missing.ksn").c_str());
    dialogs_.AnswerFile(damaged.c_str());
    Run(0, {[&] {
            ASSERT_TRUE(ShowTab(SETENV_PAGE_VALUES));
            // Taken before the first click so that the cancelled and the missing file can be
            // compared with an untouched tree.
            const auto before = TreeShape();
            // A cancelled choice and a file that is not there change nothing and say nothing.
            Click(Sheet(), IDC_VAL_FROM_FILE);
            Click(Sheet(), IDC_VAL_FROM_FILE);
            EXPECT_EQ(TreeShape(), before);
            EXPECT_EQ(messages_.Count(), 0u);
            messages_.Answer(IDOK);
            Click(Sheet(), IDC_VAL_FROM_FILE);
            ASSERT_EQ(messages_.Count(), 1u);
            EXPECT_EQ(messages_.Last().CaptionUtf8(), "Quantities");
            EXPECT_NE(messages_.Last().TextUtf8().find("damaged"), std::string::npos);
            const std::vector<std::pair<int, std::string>> kept = {
                {0, "Reference"}, {1, "A"}, {2, "A.B"}};
            EXPECT_EQ(TreeShape(), kept);
            Click(Sheet(), IDCANCEL);
        }});
    ASSERT_EQ(dialogs_.FileRequests().size(), 3u);
    const fw::FileDialogRequest& asked = dialogs_.FileRequests()[0];
    EXPECT_EQ(asked.filterText.str(), "Quantity setup|*.ksn|");
    // Import starts in the program folder, whereas export starts in the export folder.
    EXPECT_EQ(asked.initialDir.str(), fw::FromFsPath(program_.Path()).str());
}

TEST_F(ValuesPageTest, ToFileWritesWhatThePageShowsAndAFailedWriteIsReported) {
    const std::string written = export_.File("q.ksn");
    const std::string missingFolder = export_.File("no/such/folder/q.ksn");
    dialogs_.AnswerFile(written.c_str());
    dialogs_.AnswerFile(missingFolder.c_str());
    dialogs_.AnswerFile(written.c_str());
    std::vector<uint8_t> first;
    Run(0, {[&] {
            ASSERT_TRUE(ShowTab(SETENV_PAGE_VALUES));
            Select("Volt");
            // Volt stays selected, so the export itself has to take the field that is still being
            // edited.
            Type(IDC_VAL_UNIT, "kV");
            Click(Sheet(), IDC_VAL_TO_FILE);
            const ph::KsnScheme scheme = ph::ReadKsnFile(fw::FromFsPath(written));
            ASSERT_EQ(scheme.classes.size(), 4u);
            // Classes are written in tree order, Power, Cin, Lin, Volt, which puts Volt at index
            // 3.
            EXPECT_STREQ(scheme.classes[3].record.unit, "kV");
            first = ReadBytes(written);

            messages_.Answer(IDOK);
            Click(Sheet(), IDC_VAL_TO_FILE);
            ASSERT_EQ(messages_.Count(), 1u);
            EXPECT_EQ(messages_.Last().CaptionUtf8(), "Export");
            EXPECT_NE(messages_.Last().TextUtf8().find("no/such/folder/q.ksn"), std::string::npos);

            // A different unit makes the new scheme differ from the file on disk, so equal bytes
            // afterwards mean that the old file was really kept.
            Type(IDC_VAL_UNIT, "MV");
            messages_.Answer(IDOK);
            {
                // The limit makes the write fail partway though the path is good. The block ends
                // it right after the click, before the results are read.
                const FileSizeLimit full(100); // less than a scheme of four classes
                Click(Sheet(), IDC_VAL_TO_FILE);
            }
            EXPECT_EQ(messages_.Count(), 2u);
            // A failed export must not leave an existing file shortened or half replaced.
            EXPECT_EQ(ReadBytes(written), first);
            Click(Sheet(), IDCANCEL);
        }});
    EXPECT_EQ(dialogs_.FileRequests()[0].initialDir.str(), fw::FromFsPath(export_.Path()).str());
}

// Checks single pixels of the painted button. Without a colour it is grey all over with no frame;
// with one it has a raised frame that reverses when pressed, a circle on the left and a label on
// the right.
TEST(ValColorButtonPaint, GreyWithoutAClassElseFrameCircleAndLabelPressedReversed) {
    constexpr int w = 90, h = 23;
    const RECT rect{0, 0, w, h};
    const COLORREF red = RGB(255, 0, 0);
    auto paint = [&](const COLORREF* color, bool pressed) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::black);
        fw::PainterDC dc(&image);
        PaintValColorButton(dc, rect, color, "P9", pressed);
        return image;
    };
    const QColor grey(0xC0, 0xC0, 0xC0), white(Qt::white), shadow(0x80, 0x80, 0x80);

    const QImage none = paint(nullptr, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(none.pixelColor(x, y), grey) << x << "," << y;

    const QImage up = paint(&red, false);
    EXPECT_EQ(up.pixelColor(0, 0), white);
    EXPECT_EQ(up.pixelColor(w / 2, 0), white);
    EXPECT_EQ(up.pixelColor(0, h / 2), white);
    EXPECT_EQ(up.pixelColor(w - 1, h / 2), shadow);
    EXPECT_EQ(up.pixelColor(w / 2, h - 1), shadow);
    // The circle: from x = 6 and y = 3, diameter h - 7 = 16.
    const int d = h - 7;
    // With d = 16 the centre is at x = 14, y = 11. The circle's top is at y = 3, and the pixels
    // just outside it, at y = 2, x = 5 and x = 23, must still be grey.
    EXPECT_EQ(up.pixelColor(6 + d / 2, 3 + d / 2), QColor(Qt::red));
    EXPECT_EQ(up.pixelColor(6 + d / 2, 3), QColor(Qt::red));
    EXPECT_EQ(up.pixelColor(6 + d / 2, 2), grey);
    EXPECT_EQ(up.pixelColor(5, 3 + d / 2), grey);
    EXPECT_EQ(up.pixelColor(6 + d + 1, 3 + d / 2), grey);
    // The label: dark pixels right-aligned, ending 4 pixels before the right edge.
    int rightmost = -1, top = h, bottom = -1;
    // The search begins at x = 24, past the circle, and skips the frame. The grey face has
    // lightness 192 and the shadow 128, so the limit of 96 leaves only the dark strokes of the
    // text.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 6 + d + 2; x < w - 1; ++x)
            if (up.pixelColor(x, y).lightness() < 96) {
                rightmost = std::max(rightmost, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(rightmost, 0) << "no label";
    // At width 90 the last dark pixel may lie from x = 82 to 85; the slack allows for blank space
    // at the side of a glyph.
    EXPECT_LE(rightmost, w - 5);
    EXPECT_GE(rightmost, w - 8);
    // The sum of top and bottom is twice the middle, so a difference of 3 lets the label sit one
    // and a half pixels off centre.
    EXPECT_LE(std::abs((top + bottom) - (h - 1)), 3) << top << ".." << bottom; // centred

    const QImage down = paint(&red, true);
    EXPECT_EQ(down.pixelColor(0, 0), shadow);
    EXPECT_EQ(down.pixelColor(w - 1, h / 2), white);
    EXPECT_EQ(down.pixelColor(w / 2, h - 1), white);
    // The circle stays where it was when the button is pressed; only the frame changes.
    EXPECT_EQ(down.pixelColor(6 + d / 2, 3 + d / 2), QColor(Qt::red));
}

} // namespace
