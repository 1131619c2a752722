/*
 * Checks the font settings and the fonts made from them. InitPhFonts loads the settings from the
 * profile and creates the basic font, which needs no device; CreatePhFonts adds the graph and
 * print fonts for one device context, sized by its resolution, and DestroyPhFonts removes those
 * again. GetPhFont returns null for a font that does not exist at the moment, and the tests use
 * this to follow the fonts' lifetime.
 */
#include "kernel/look/PhFonts.h"

#include "framework/core/GdiObjects.h"
#include "framework/core/RecordingDC.h"
#include "framework/gui/PainterDC.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/PhProfile.h"

#include <QImage>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class PhFontsFixture : public testing::Test {
protected:
    void SetUp() override { InitPhFonts(); }
    // The device fonts are global, so they are dropped here to let the next test begin without
    // them.
    void TearDown() override { DestroyPhFonts(); }

    fw::test::MemorySettings settings_;
};

} // namespace

TEST_F(PhFontsFixture, LoadGivesTheBasicFontAndDefaultDescriptions) {
    const PhFontSettings& f = GetPhFontSettings();
    EXPECT_EQ(f.basicSize, 7);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(f.size[i], 10);
        EXPECT_STREQ(f.desc[i].lfFaceName, "Arial");
        EXPECT_EQ(f.desc[i].lfWeight, FW_NORMAL);
        EXPECT_EQ(f.desc[i].lfCharSet, EASTEUROPE_CHARSET);
        // A description carries no height of its own; it is worked out from the size in points
        // when the font is created for a device.
        EXPECT_EQ(f.desc[i].lfHeight, 0);
    }
    CFont* basic = GetPhFont(PH_FONT_BASIC);
    ASSERT_NE(basic, nullptr);
    // The size goes in unchanged and positive, which a LOGFONT takes as the cell height. The
    // device fonts have negative heights, meaning the character height.
    EXPECT_EQ(basic->LogFont().lfHeight, 7);
    EXPECT_STREQ(basic->LogFont().lfFaceName, "Helv");
    EXPECT_EQ(basic->LogFont().lfCharSet, EASTEUROPE_CHARSET);
    // The device fonts are null until CreatePhFonts has run, and the plain numbers, which name no
    // font, give null too.
    for (int n :
         {PH_FONT_GRAPH, PH_FONT_GRAPH_TURNED, PH_FONT_PRINT, PH_FONT_PRINT_TITLE, 4, -1, 4095}) {
        EXPECT_EQ(GetPhFont(n), nullptr) << n;
    }
}

TEST_F(PhFontsFixture, StoredSettingsLoadAndSaveBack) {
    PhWriteProfileInt("Fonts", "Basic font size", 9);
    PhWriteProfileInt("Fonts\\Prints", "Size", 11);
    PhWriteProfileString("Fonts\\Graphics", "Name", "Courier New");
    InitPhFonts();
    PhFontSettings& f = GetPhFontSettings();
    EXPECT_EQ(f.basicSize, 9);
    EXPECT_EQ(f.size[PH_FONTDESC_PRINT], 11);
    // Each entry falls back on its own: only the name was stored for the graph font, so its size
    // keeps the default of 10.
    EXPECT_EQ(f.size[PH_FONTDESC_GRAPH], 10);
    EXPECT_STREQ(f.desc[PH_FONTDESC_GRAPH].lfFaceName, "Courier New");
    EXPECT_EQ(GetPhFont(PH_FONT_BASIC)->LogFont().lfHeight, 9);

    f.basicSize = 12;
    f.size[PH_FONTDESC_GRAPH] = 14;
    std::memset(f.desc[1].lfFaceName, 'x', LF_FACESIZE); // no terminating zero: cut at 32
    SavePhFonts();
    EXPECT_EQ(GetPhFont(PH_FONT_BASIC)->LogFont().lfHeight, 12); // re-created at once
    EXPECT_EQ(PhGetProfileInt("Fonts", "Basic font size", 0), 12u);
    EXPECT_EQ(PhGetProfileInt("Fonts\\Graphics", "Size", 0), 14u);
    EXPECT_EQ(PhGetProfileString("Fonts\\Prints", "Name", ""), CString(std::string(32, 'x')));
}

TEST_F(PhFontsFixture, DeviceFontsFollowTheResolution) {
    GetPhFontSettings().size[PH_FONTDESC_PRINT] = 11;
    struct Case {
        int dpi;
        LONG graph, print, title;
    };
    // -(points * dpi / 72) rounded; the title is 11 * 3 / 2 = 16 points.
    const Case cases[] = {{96, -13, -15, -21}, {600, -83, -92, -133}, {72, -10, -11, -16}};
    // At 96 dpi the graph font of 10 points gives 13.3, so -13; the print font of 11 gives 14.7,
    // so -15; the title of 16 gives 21.3, so -21.
    for (const Case& c : cases) {
        fw::RecordingDC::Device device;
        device.logPixels = c.dpi;
        fw::RecordingDC dc(device);
        CreatePhFonts(&dc);
        // These refer to the fonts of this pass; the next CreatePhFonts replaces them, so they are
        // fetched anew each time.
        const LOGFONT& graph = GetPhFont(PH_FONT_GRAPH)->LogFont();
        const LOGFONT& turned = GetPhFont(PH_FONT_GRAPH_TURNED)->LogFont();
        const LOGFONT& print = GetPhFont(PH_FONT_PRINT)->LogFont();
        const LOGFONT& title = GetPhFont(PH_FONT_PRINT_TITLE)->LogFont();
        EXPECT_EQ(graph.lfHeight, c.graph) << c.dpi;
        EXPECT_EQ(graph.lfEscapement, 0);
        EXPECT_EQ(turned.lfHeight, c.graph);
        // Angles are in tenths of a degree, so 900 is a quarter turn counterclockwise, for text
        // that runs upwards.
        EXPECT_EQ(turned.lfEscapement, 900);
        EXPECT_EQ(turned.lfOrientation, 900);
        EXPECT_EQ(print.lfHeight, c.print);
        EXPECT_EQ(print.lfWeight, FW_NORMAL);
        EXPECT_EQ(title.lfHeight, c.title);
        EXPECT_EQ(title.lfWeight, FW_BOLD);
        EXPECT_STREQ(title.lfFaceName, "Arial");
    }
    // Whole-number division drops the half of 16.5 points.
    EXPECT_EQ(ph::PrintTitlePoints(11), 16);
}

TEST_F(PhFontsFixture, FontsForAnImageAndAPdfPrinter) {
    QImage image(40, 40, QImage::Format_RGB32);
    // Qt counts dots per metre: 3780 * 0.0254 is 96.01 dpi.
    image.setDotsPerMeterY(3780); // 96 dpi
    image.setDotsPerMeterX(3780);
    {
        fw::ImageDC dc(image);
        // The scope creates the fonts for dc and destroys them at the end of the block. Declared
        // after dc, it is destroyed before it.
        CPhFontsScope fonts(dc);
        EXPECT_EQ(GetPhFont(PH_FONT_GRAPH)->LogFont().lfHeight, -13);
    }
    EXPECT_EQ(GetPhFont(PH_FONT_GRAPH), nullptr); // the scope destroyed them

    fw::test::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.File("fonts.pdf")));
    printer.setResolution(600);
    fw::PrinterDC dc(printer);
    CPhFontsScope fonts(dc);
    EXPECT_EQ(GetPhFont(PH_FONT_GRAPH)->LogFont().lfHeight, -83);
    // The print size is the default 10 here, so the title has 15 points and a height of -125.
    EXPECT_EQ(GetPhFont(PH_FONT_PRINT_TITLE)->LogFont().lfHeight, -MulDiv(15, 600, 72));
}

TEST_F(PhFontsFixture, ContextWithoutResolutionCountsAsScreenAndRecreationReplaces) {
    CDC plain; // reports no resolution
    CreatePhFonts(&plain);
    // 96 dpi is assumed when the context reports nothing: 10 * 96 / 72 = 13.3. The 300 dpi context
    // below gives 41.7, so -42.
    EXPECT_EQ(GetPhFont(PH_FONT_GRAPH)->LogFont().lfHeight, -13);
    fw::RecordingDC::Device device;
    device.logPixels = 300;
    fw::RecordingDC dc(device);
    CreatePhFonts(&dc); // a second call replaces the fonts (nothing leaks: sanitizers watch)
    EXPECT_EQ(GetPhFont(PH_FONT_GRAPH)->LogFont().lfHeight, -42);
    DestroyPhFonts();
    EXPECT_EQ(GetPhFont(PH_FONT_PRINT), nullptr);
    EXPECT_NE(GetPhFont(PH_FONT_BASIC), nullptr);
}
