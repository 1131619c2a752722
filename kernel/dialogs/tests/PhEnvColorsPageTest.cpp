/*
 * Tests the colours page of the settings sheet at three levels: the model that maps a list row to
 * a colour, the page inside a running sheet, and the painting of one list item. The page tests
 * fill the global settings with recognisable numbers, open the sheet and act on it from a step
 * passed to Run. Edits go to the sheet's own copy, and the global settings and the store change
 * only with OK. Answers for colour, font, file and message dialogs are queued in the order in
 * which the clicks will use them.
 */
#include "kernel/dialogs/PhEnvColorsPage.h"

#include "framework/core/Resources.h"
#include "framework/gui/ListBox.h"
#include "framework/gui/PainterDC.h"
#include "kernel/dialogs/PhPageFont.h"
#include "kernel/dialogs/tests/SetenvTestKit.h"
#include "kernel/look/PhEnvSheet.h"
#include "kernel/look/PhKscFile.h"

#include <QImage>
#include <QListWidget>
#include <QPalette>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gives the model a colour table in which each slot has its own number, so a wrong set or row
// shows in the value. The strings are registered because the labels are looked up in the
// resources.
class EnvColorsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        fw::RegisterResourceModule("EnvColorsPageTest").AddStrings(PhEnvSheetStrings());
        // Panel slot 3 becomes 0x103, slot 8 of the first scheme 0x1008 and slot 8 of the second
        // 0x2008; the cases below expect these.
        for (int i = 0; i < PH_PANEL_COLORS; ++i) colors_.panel[i] = 0x100 + i;
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < PH_SCHEME_COLORS; ++i) colors_.scheme[s][i] = 0x1000 * (s + 1) + i;
    }
    void TearDown() override { fw::UnregisterResourceModule("EnvColorsPageTest"); }

    PhColorSettings colors_;
};

TEST_F(EnvColorsPageTest, RadioButtonsSwitchSetCountLabelsAndColours) {
    ph::EnvColorsModel page(colors_);
    struct Case {
        int set, count;
        const char* lastLabel;
        COLORREF lastColor;
    };
    const Case cases[] = {{ph::ENV_SET_PANEL, 4, "Values", 0x103},
                          {ph::ENV_SET_GRAPH, 9, "Bolded other data", 0x1008},
                          {ph::ENV_SET_SIGNAL, 9, "Bolded other data", 0x2008}};
    EXPECT_EQ(page.ActSet(), ph::ENV_SET_PANEL);
    for (const Case& c : cases) {
        page.SetActObjType(c.set);
        ASSERT_EQ(page.Count(), c.count);
        EXPECT_EQ(page.Label(c.count - 1).str(), c.lastLabel);
        ASSERT_NE(page.Color(c.count - 1), nullptr);
        EXPECT_EQ(*page.Color(c.count - 1), c.lastColor);
        // The first index past the end and a negative one must both give null, so a list without a
        // selection can be passed on as it is.
        EXPECT_EQ(page.Color(c.count), nullptr);
        EXPECT_EQ(page.Color(-1), nullptr);
    }
    // Editing goes into the sheet's copy.
    page.SetActObjType(ph::ENV_SET_SIGNAL);
    *page.Color(0) = 0xFF;
    // The model works on the table it was constructed with, so a write through its pointer appears
    // here.
    EXPECT_EQ(colors_.scheme[1][0], 0xFFu);
    EXPECT_EQ(page.Label(0).str(), "Graph background");
}

TEST_F(EnvColorsPageTest, FontText) {
    LOGFONT font{};
    std::strcpy(font.lfFaceName, "Arial");
    // The blank before the comma is part of the expected text.
    EXPECT_EQ(ph::EnvColorsModel::FontText(font, 12).str(), "Arial , 12");
}

} // namespace

namespace {

using namespace setenv_test;

// Fills the global settings after the base class has set up, with the same numbering as the model
// tests and with two fonts that differ in face and size, 10 and 11 points, so that swapped graph
// and print fonts would be noticed.
class ColorsPageTest : public SetenvFixture {
protected:
    void SetUp() override {
        SetenvFixture::SetUp();
        PhColorSettings& c = GetPhColorSettings();
        for (int i = 0; i < PH_PANEL_COLORS; ++i) c.panel[i] = 0x100 + i;
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < PH_SCHEME_COLORS; ++i) c.scheme[s][i] = 0x1000 * (s + 1) + i;
        PhFontSettings& f = GetPhFontSettings();
        for (int i = 0; i < 2; ++i) {
            f.desc[i] = LOGFONT{};
            std::strcpy(f.desc[i].lfFaceName, i == 0 ? "Arial" : "Courier New");
            f.size[i] = 10 + i;
        }
    }
    static CListBox* List() {
        auto* list = dynamic_cast<CListBox*>(Sheet().GetDlgItem(IDC_ENV_COLOR_LIST));
        // ASSERT cannot be used in a function that returns a value, so a missing list is reported
        // here and callers may get null; Listed guards its loop against that.
        EXPECT_NE(list, nullptr);
        return list;
    }
    static std::vector<std::string> Listed() {
        std::vector<std::string> labels;
        CListBox* list = List();
        for (int i = 0; list && i < list->GetCount(); ++i) {
            CString text;
            list->GetText(i, text);
            labels.push_back(text.str());
        }
        return labels;
    }
    static void DoubleClick(int item) {
        auto* widget = static_cast<QListWidget*>(fw::test::Widget(Sheet(), IDC_ENV_COLOR_LIST));
        // Selecting a row does not raise the double-click signal, so it is emitted by hand, after
        // the selection is in place as with a real double click.
        widget->setCurrentRow(item);
        emit widget->itemDoubleClicked(widget->item(item));
    }
};

TEST_F(ColorsPageTest, RadioButtonsListFourNineAndNineColoursWithTheirLabels) {
    Run(0, {[&] {
            ASSERT_TRUE(ShowTab(SETENV_PAGE_COLORS));
            const std::vector<std::string> panel = {"Panel background", "Lit edge", "Dark edge",
                                                    "Values"};
            EXPECT_EQ(Listed(), panel);
            auto* page = &dynamic_cast<CSetenvSheet&>(Sheet()).m_colors;
            EXPECT_EQ(page->GetCheckedRadioButton(IDC_ENV_PANEL_COLORS, IDC_ENV_SIGNAL_COLORS),
                      IDC_ENV_PANEL_COLORS);
            EXPECT_EQ(Text(IDC_ENV_GRAPH_FONT_TEXT).str(), "Arial , 10");
            EXPECT_EQ(Text(IDC_ENV_PRINT_FONT_TEXT).str(), "Courier New , 11");
            const std::vector<std::string> scheme = {
                "Graph background", "Curves", "Scale",   "Grid",
                "Grid zero",        "Cursor", "Pattern", "Other data",
                "Bolded other data"};
            Click(Sheet(), IDC_ENV_GRAPH_COLORS);
            EXPECT_EQ(Listed(), scheme);
            EXPECT_EQ(page->Model().ActSet(), ph::ENV_SET_GRAPH);
            Click(Sheet(), IDC_ENV_SIGNAL_COLORS);
            EXPECT_EQ(Listed(), scheme);
            EXPECT_EQ(page->Model().ActSet(), ph::ENV_SET_SIGNAL);
            Click(Sheet(), IDC_ENV_PANEL_COLORS);
            // Back to four entries: switching sets replaces the list and does not add to it.
            EXPECT_EQ(Listed().size(), 4u);

            // Items are as high as a "C" of the page's font.
            CFont font;
            ASSERT_TRUE(CreatePageFont(*page, font));
            CClientDC dc(page);
            dc.SelectObject(&font);
            // The height is measured with the page's own font and not given as a number, so the
            // check holds for whatever font the system supplies.
            EXPECT_EQ(List()->GetItemHeight(0), dc.GetTextExtent("C", 1).cy);
            Click(Sheet(), IDCANCEL);
        }});
}

TEST_F(ColorsPageTest, DoubleClickAndChangeColourEditTheCopyAndWithoutSelectionNothing) {
    // The first answer is for the double click and the second for the button. The click without a
    // selection must use neither, or the colours below would be off by one.
    dialogs_.AnswerColor(0xABCDEF);
    dialogs_.AnswerColor(0x010203);
    Run(0, {[&] {
            ASSERT_TRUE(ShowTab(SETENV_PAGE_COLORS));
            auto& page = dynamic_cast<CSetenvSheet&>(Sheet()).m_colors;
            Click(Sheet(), IDC_ENV_CHANGE_COLOR); // nothing selected: no dialog
            EXPECT_TRUE(dialogs_.ColorRequests().empty());
            Click(Sheet(), IDC_ENV_GRAPH_COLORS);
            DoubleClick(2);
            // Row 2 of the graph set is scheme[0][2]; row 8 of the signal set, changed below, is
            // scheme[1][8].
            EXPECT_EQ(page.m_colors.scheme[0][2], 0xABCDEFu);
            Click(Sheet(), IDC_ENV_SIGNAL_COLORS);
            List()->SetCurSel(8);
            Click(Sheet(), IDC_ENV_CHANGE_COLOR);
            EXPECT_EQ(page.m_colors.scheme[1][8], 0x010203u);
            EXPECT_EQ(GetPhColorSettings().scheme[1][8], 0x2008u); // only the sheet's copy
            Click(Sheet(), IDOK);
        }});
    ASSERT_EQ(dialogs_.ColorRequests().size(), 2u);
    // Each dialog opens on the colour the slot had: 0x1002 and 0x2008 come from the numbering in
    // SetUp.
    EXPECT_EQ(dialogs_.ColorRequests()[0].initial, 0x1002u);
    EXPECT_EQ(dialogs_.ColorRequests()[1].initial, 0x2008u);
    EXPECT_EQ(GetPhColorSettings().scheme[0][2], 0xABCDEFu);
    // After OK the colour is stored as six hexadecimal digits with the leading zero kept.
    EXPECT_EQ(StoredText("Colors\\Signal", "Additional hili"), "010203");
}

TEST_F(ColorsPageTest, AFontChangeShowsFaceAndSizeAndCancelAfterAllOfItKeepsEverything) {
    InitPhColors(); // the store's own colours (empty: the defaults)
    InitPhFonts();
    // The state to return to is taken after the settings were loaded and before the sheet opens.
    const PhColorSettings colors = GetPhColorSettings();
    const int graphSize = GetPhFontSettings().size[0];
    dialogs_.AnswerFont("DejaVu Sans", 12);
    dialogs_.AnswerColor(0x00FF00);
    const std::string ksc = program_.File("Default.ksc");
    PhColorSettings other = colors;
    // The file differs from the current colours in this one entry, so finding it in the sheet
    // shows that the defaults button read the file.
    other.panel[0] = 0x0000FF;
    SavePhKscFile(fw::FromFsPath(ksc), other);
    Run(0, {[&] {
            ASSERT_TRUE(ShowTab(SETENV_PAGE_COLORS));
            Click(Sheet(), IDC_ENV_GRAPH_FONT);
            EXPECT_EQ(Text(IDC_ENV_GRAPH_FONT_TEXT).str(), "DejaVu Sans , 12");
            List()->SetCurSel(1);
            Click(Sheet(), IDC_ENV_CHANGE_COLOR);
            Click(Sheet(), IDC_ENV_DEFAULT_COLORS);
            EXPECT_EQ(dynamic_cast<CSetenvSheet&>(Sheet()).m_colors.m_colors.panel[0], 0x0000FFu);
            Type(IDC_ENV_BASIC_FONT_SIZE, "20");
            // Another tab is shown before Cancel, so the edits must also be dropped when their
            // page is not the visible one.
            ASSERT_TRUE(ShowTab(SETENV_PAGE_PATHS));
            Click(Sheet(), IDCANCEL);
        }});
    EXPECT_EQ(GetPhColorSettings(), colors);
    EXPECT_EQ(GetPhFontSettings().size[0], graphSize);
    EXPECT_STREQ(GetPhFontSettings().desc[0].lfFaceName, "Arial");
    // A missing entry is a stricter result than an unchanged one: Cancel must not write even the
    // old values.
    EXPECT_EQ(StoredText("Colors", "Panel bk"), "<missing>");
    EXPECT_EQ(StoredText("Colors", "Panel hili"), "<missing>");
    EXPECT_EQ(StoredText("Fonts\\Graphics", "Name"), "<missing>");
    EXPECT_EQ(StoredText("Fonts", "Basic font size"), "<missing>");
}

// The four file answers serve, in order, one load, a good save, a save into a folder that does not
// exist and a save that runs out of room.
TEST_F(ColorsPageTest, ColourFilesFromAndToFileAndAFailedWriteKeepsTheOldFile) {
    PhColorSettings other = GetPhColorSettings();
    other.scheme[1][0] = 0x445566;
    const std::string source = program_.File("mine.ksc");
    SavePhKscFile(fw::FromFsPath(source), other);
    const std::string target = export_.File("out.ksc");
    const std::string missingFolder = export_.File("gone/out.ksc");
    dialogs_.AnswerFile(source.c_str());
    dialogs_.AnswerFile(target.c_str());
    dialogs_.AnswerFile(missingFolder.c_str());
    dialogs_.AnswerFile(target.c_str());
    Run(0, {[&] {
            ASSERT_TRUE(ShowTab(SETENV_PAGE_COLORS));
            auto& page = dynamic_cast<CSetenvSheet&>(Sheet()).m_colors;
            Click(Sheet(), IDC_ENV_COLORS_FROM_FILE);
            EXPECT_EQ(page.m_colors, other);
            Click(Sheet(), IDC_ENV_COLORS_TO_FILE);
            const std::vector<uint8_t> written = ReadBytes(target);
            // The saved bytes are those of the colours just loaded, so loading and saving both
            // work on the sheet's copy.
            EXPECT_EQ(written, ph::EncodeKsc(other));

            // The answer to the error message is queued before the click, because the message
            // comes up while the click is being handled.
            messages_.Answer(IDOK);
            Click(Sheet(), IDC_ENV_COLORS_TO_FILE);
            ASSERT_EQ(messages_.Count(), 1u);
            EXPECT_EQ(messages_.Last().TextUtf8(),
                      "Cannot write the file " + fw::FromFsPath(missingFolder).str());

            // With a changed colour a completed write would give different bytes, so equal bytes
            // afterwards prove that the old file was kept.
            page.m_colors.panel[0] = 0x778899;
            messages_.Answer(IDOK);
            {
                // The limit lasts only for this block, so it covers the one save and not the
                // reading that follows.
                const FileSizeLimit full(40); // less than the 88 bytes
                Click(Sheet(), IDC_ENV_COLORS_TO_FILE);
            }
            EXPECT_EQ(messages_.Count(), 2u);
            EXPECT_EQ(ReadBytes(target), written);
            Click(Sheet(), IDCANCEL);
        }});
    ASSERT_EQ(dialogs_.FileRequests().size(), 4u);
    EXPECT_EQ(dialogs_.FileRequests()[0].filterText.str(), "Colour setup|*.ksc|");
    EXPECT_EQ(dialogs_.FileRequests()[0].initialDir.str(), fw::FromFsPath(program_.Path()).str());
    EXPECT_EQ(dialogs_.FileRequests()[1].initialDir.str(), fw::FromFsPath(export_.Path()).str());
    EXPECT_TRUE(dialogs_.FileRequests()[1].open); // the open form for both directions
}

// Paints one item unselected and selected and probes single pixels. The item is the middle third
// of an image 48 pixels high, so painting outside its rectangle would show.
TEST(EnvColorItemPaint, CircleAtOneHeightLabelAtTwoInTheSelectionColoursWhenSelected) {
    constexpr int w = 160, h = 16, top = 16;
    const RECT rect{0, top, w, top + h};
    const QPalette palette = QApplication::palette();
    struct Case {
        bool selected;
        QColor back;
    };
    const Case cases[] = {{false, palette.color(QPalette::Active, QPalette::Base)},
                          {true, palette.color(QPalette::Active, QPalette::Highlight)}};
    for (const Case& c : cases) {
        QImage image(w, 3 * h, QImage::Format_RGB32);
        image.fill(QColor(1, 2, 3));
        {
            // The device context is closed at the end of this block, so painting has finished
            // before the pixels are read.
            fw::PainterDC dc(&image);
            PaintEnvColorItem(dc, rect, RGB(255, 0, 0), "Curves", c.selected);
        }
        EXPECT_EQ(image.pixelColor(0, top), c.back) << c.selected;
        EXPECT_EQ(image.pixelColor(w - 1, top + h - 1), c.back);
        EXPECT_EQ(image.pixelColor(0, top - 1), QColor(1, 2, 3)); // only the item's rectangle
        // The circle: diameter h - 4 from x = h, y = top + 2.
        const int d = h - 4;
        EXPECT_EQ(image.pixelColor(h + d / 2, top + 2 + d / 2), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(h - 1, top + 2 + d / 2), c.back);
        EXPECT_EQ(image.pixelColor(h + d, top + 2 + d / 2), c.back);
        EXPECT_EQ(image.pixelColor(h + d / 2, top + 1), c.back);
        // The label starts at 2h: nothing between the circle and it, some text after it.
        const QColor text = palette.color(QPalette::Active,
                                          c.selected ? QPalette::HighlightedText : QPalette::Text);
        // Scans column by column from x 28, just right of the circle. The break leaves only the
        // inner loop; the outer one stops because firstText is no longer negative.
        int firstText = -1;
        for (int x = h + d; x < w && firstText < 0; ++x)
            for (int y = top; y < top + h; ++y)
                if (image.pixelColor(x, y) != c.back) {
                    firstText = x;
                    break;
                }
        ASSERT_GE(firstText, 2 * h) << c.selected;
        // The label starts at x 32, and up to three pixels are allowed for the blank space at the
        // left of the first letter.
        EXPECT_LE(firstText, 2 * h + 3);
        // Smoothed letter edges can blend into the background, so a single pixel in the exact text
        // colour is enough.
        bool textColour = false;
        for (int x = 2 * h; x < w && !textColour; ++x)
            for (int y = top; y < top + h; ++y)
                if (image.pixelColor(x, y) == text) textColour = true;
        EXPECT_TRUE(textColour) << c.selected;
    }
}

} // namespace
