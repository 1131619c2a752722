// Fonts from LOGFONT descriptions: face substitution, the two meanings of the height, weights
// and the metrics paint routines measure with.

#include "framework/gui/FontMap.h"
#include "framework/gui/PainterDC.h"

#include <QFontInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

LOGFONT Font(int height, const char* face, int weight = FW_NORMAL, BYTE pitch = 0) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = EASTEUROPE_CHARSET;
    lf.lfPitchAndFamily = pitch;
    // At most LF_FACESIZE - 1 bytes are copied into the zeroed structure, so the name always ends
    // with a zero.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Measures with a font on an image of the given resolution.
struct Measured {
    TEXTMETRIC tm{};
    int pixelSize = 0;
    CSize extent;
};
Measured Measure(const LOGFONT& lf, const char* text = "Ag", int dpi = 96) {
    QImage image(10, 10, QImage::Format_RGB32);
    // An inch is 0.0254 m, so dots per metre are dpi * 10000 / 254 in whole numbers: 96 gives 3779
    // and 600 gives 23622.
    image.setDotsPerMeterX(dpi * 10000 / 254);
    image.setDotsPerMeterY(dpi * 10000 / 254);
    fw::ImageDC dc(image);
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    // The results are copied into plain values, because the image, the DC and the font all end
    // with this call.
    Measured m;
    dc.GetTextMetrics(&m.tm);
    m.pixelSize = dc.CurrentQFont().pixelSize();
    m.extent = dc.GetTextExtent(text);
    return m;
}

TEST(FontTest, FacesLinuxLacksAreSubstituted) {
    struct Case {
        const char* face;
        BYTE pitch;
        const char* family;
    };
    // Known names are mapped by name. An empty or unknown one is decided by the pitch and family
    // bits: FF_ROMAN gives the serif face, FIXED_PITCH or FF_MODERN the monospaced one, and
    // anything else here the sans serif.
    const Case cases[] = {
        {"Helv", 0, "Liberation Sans"},
        {"MS Sans Serif", 0, "Liberation Sans"},
        {"arial", 0, "Liberation Sans"}, // names compare without regard to case
        {"System", 0, "Liberation Sans"},
        {"Small Fonts", 0, "Liberation Sans"},
        {"Times New Roman", 0, "Liberation Serif"},
        {"Courier New", 0, "Liberation Mono"},
        {"Courier", 0, "Liberation Mono"},
        {"", FF_ROMAN | VARIABLE_PITCH, "Liberation Serif"},
        {"", 0, "Liberation Sans"},
        {"No Such Face Anywhere", FIXED_PITCH, "Liberation Mono"},
        {"No Such Face Anywhere", FF_MODERN, "Liberation Mono"},
        {"No Such Face Anywhere", FF_SWISS, "Liberation Sans"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fw::SubstituteFace(c.face, c.pitch).toStdString(), c.family) << c.face;
        // and the family is there to draw with
        const QFont font = fw::MakeQFont(Font(-12, c.face, FW_NORMAL, c.pitch));
        // QFontInfo tells which font Qt really found, not which was asked for, so this also fails
        // on a machine without the Liberation fonts.
        EXPECT_EQ(QFontInfo(font).family().toStdString(), c.family) << c.face;
    }
}

TEST(FontTest, NegativeHeightIsTheCharacterHeightPositiveTheCell) {
    for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
        for (int h : {7, 10, 13, 20, 42}) {
            const Measured em = Measure(Font(-h, face));
            EXPECT_EQ(em.pixelSize, h) << face << " " << h;
            // The internal leading is the part of the cell above the em, so taking it from
            // tmHeight must give back the height asked for.
            EXPECT_EQ(em.tm.tmHeight - em.tm.tmInternalLeading, h) << face << " " << h;
            // The cell is taller than the em (at the smallest sizes rounding may eat the gap).
            EXPECT_GE(em.tm.tmHeight, h + (h >= 10 ? 1 : 0)) << face << " " << h;

            const Measured cell = Measure(Font(h, face));
            // Font sizes are whole pixels, so not each cell height can be hit exactly. The cell
            // may fall one pixel short but must not be larger: for 20, both 19 and 20 pass.
            EXPECT_LE(cell.tm.tmHeight, h) << face << " " << h;
            EXPECT_GE(cell.tm.tmHeight, h - 1) << face << " " << h;
            // The same number taken as a cell height must leave room for the leading, so the em
            // comes out smaller than with the negative height. From 10 pixels up, the difference
            // must be at least one.
            EXPECT_LE(cell.pixelSize, em.pixelSize - (h >= 10 ? 1 : 0)) << face << " " << h;
            EXPECT_EQ(cell.extent.cy, cell.tm.tmHeight) << face << " " << h;
        }
    }
}

TEST(FontTest, HeightsAreInPixelsOfTheDevice) {
    // A 10-point font as the system builds it for a device: -(10 * LOGPIXELSY / 72).
    const Measured screen = Measure(Font(-MulDiv(10, 96, 72), "Arial"), "Measure", 96);
    const Measured printer = Measure(Font(-MulDiv(10, 600, 72), "Arial"), "Measure", 600);
    // 960 / 72 is 13.3 and 6000 / 72 is 83.3; MulDiv rounds them to 13 and 83.
    EXPECT_EQ(screen.pixelSize, 13);
    EXPECT_EQ(printer.pixelSize, 83);
    // The text should widen with the pixel size, by about 6.4. The tolerance leaves room for
    // character widths rounded to whole pixels on the coarse screen.
    EXPECT_NEAR(double(printer.extent.cx) / screen.extent.cx, 83.0 / 13, 0.5);
}

TEST(FontTest, WeightItalicAndUnderline) {
    const Measured normal = Measure(Font(-20, "Arial"), "Weighty text");
    const Measured bold = Measure(Font(-20, "Arial", FW_BOLD), "Weighty text");
    // The same text in the same size must come out wider in bold, which shows that the weight
    // reaches the drawn font and not only the metrics.
    EXPECT_GT(bold.extent.cx, normal.extent.cx);
    EXPECT_EQ(bold.tm.tmWeight, FW_BOLD);
    EXPECT_EQ(Measure(Font(-20, "Arial", 0)).tm.tmWeight, FW_NORMAL); // 0: the default

    LOGFONT lf = Font(-20, "Arial");
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    const QFont font = fw::MakeQFont(lf);
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_EQ(Measure(lf).tm.tmItalic, 1);
}

TEST(FontTest, MetricsAddUp) {
    const LOGFONT lf = Font(-16, "Arial");
    QImage image(10, 10, QImage::Format_RGB32);
    fw::ImageDC dc(image);
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_GT(tm.tmAscent, tm.tmDescent);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_GE(tm.tmExternalLeading, 0);
    EXPECT_EQ(tm.tmCharSet, EASTEUROPE_CHARSET);
    // Layouts count columns in character widths: advances add up, without kerning.
    const int c = dc.GetTextExtent("C").cx;
    EXPECT_EQ(dc.GetTextExtent("CCCCC").cx, 5 * c);
    // "AV" is a typical kerning pair: with kerning on, it would be narrower than the two letters
    // apart.
    EXPECT_EQ(dc.GetTextExtent("AV").cx, dc.GetTextExtent("A").cx + dc.GetTextExtent("V").cx);
    EXPECT_EQ(dc.GetTextExtent("").cx, 0);
    // System text is Windows-1250: "Čas" has three characters, the first a Czech letter.
    const CString cas("\xC8"
                      "as");
    // The literal is split after \xC8 because the "a" would otherwise be read as one more
    // hexadecimal digit. That byte has to be measured as one character, so the whole text is as
    // wide as its parts.
    EXPECT_EQ(dc.GetTextExtent(cas).cx,
              dc.GetTextExtent(CString("\xC8")).cx + dc.GetTextExtent("as").cx);
    EXPECT_GT(dc.GetTextExtent(CString("\xC8")).cx, 0);
}

TEST(FontTest, AbsurdHeightsAreBounded) {
    // INT_MIN has no positive counterpart in an int, so the sign cannot simply be flipped. At the
    // other end, a cell of one pixel must still give a font of at least one pixel.
    for (int h : {INT_MIN, INT_MAX, -1, 1}) {
        const QFont font = fw::MakeQFont(Font(h, "Arial"));
        EXPECT_GE(font.pixelSize(), 1) << h;
        EXPECT_LE(font.pixelSize(), 20000) << h;
    }
    const Measured none = Measure(Font(0, "Arial"));
    EXPECT_LE(none.tm.tmHeight, 16); // 0: a default cell of 16 pixels
    EXPECT_GE(none.tm.tmHeight, 15);
}

TEST(FontTest, FontObjectsKeepTheirDescription) {
    CFont font;
    EXPECT_FALSE(font.IsCreated());
    LOGFONT out{};
    // GetLogFont returns 0 for a font not created yet, and the size of the structure once there is
    // one.
    EXPECT_EQ(font.GetLogFont(&out), 0);
    ASSERT_TRUE(font.CreateFont(-11, 0, 900, 900, FW_BOLD, 0, 0, 0, EASTEUROPE_CHARSET,
                                OUT_STRING_PRECIS, CLIP_STROKE_PRECIS, DRAFT_QUALITY,
                                VARIABLE_PITCH | FF_SWISS,
                                "A face name far longer than the thirty-two bytes"));
    ASSERT_EQ(font.GetLogFont(&out), int(sizeof(LOGFONT)));
    EXPECT_EQ(out.lfHeight, -11);
    EXPECT_EQ(out.lfEscapement, 900);
    EXPECT_EQ(out.lfWeight, FW_BOLD);
    // LF_FACESIZE is 32, so 31 characters of the long name remain and the last byte holds the
    // zero.
    EXPECT_EQ(std::strlen(out.lfFaceName), size_t(LF_FACESIZE - 1)); // cut, terminated
    EXPECT_TRUE(font.DeleteObject());
    EXPECT_FALSE(font.IsCreated());

    LOGFONT unterminated;
    // Each byte becomes 'x', so the face name has no end of its own. CFont must put the zero into
    // the description it keeps, which LogFont gives back. The same object is reused here after
    // DeleteObject.
    std::memset(&unterminated, 'x', sizeof unterminated);
    ASSERT_TRUE(font.CreateFontIndirect(&unterminated));
    EXPECT_EQ(font.LogFont().lfFaceName[LF_FACESIZE - 1], 0);
}

} // namespace
