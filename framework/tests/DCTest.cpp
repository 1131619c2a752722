// Device contexts on images: the drawing rules paint routines rely on, checked pixel by pixel,
// and the recording context of paint-routine tests.

#include "framework/core/CodePage.h"
#include "framework/core/RecordingDC.h"
#include "framework/gui/FontMap.h"
#include "framework/gui/PainterDC.h"
#include "framework/gui/QtText.h"
#include "framework/gui/Wnd.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Both constants carry a full alpha byte because At() sets that byte before it compares. A colour
// written with alpha 0 would match no pixel in Count() or Ink(); results of qRgb() have alpha 0xFF
// and compare directly.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// An image to paint on, white unless told otherwise.
struct Canvas {
    QImage image;
    explicit Canvas(int w = 40, int h = 40, QRgb fill = kWhite)
        : image(w, h, QImage::Format_RGB32) {
        // A new QImage has undefined pixels. Without this fill the counts and bounds taken later
        // would include leftovers of memory.
        image.fill(fill);
    }
    // The context lives for one callback only, so its selected objects, modes, origins and clip
    // are gone when Paint() returns. A test that paints twice has to set them up again in the
    // second callback.
    void Paint(const std::function<void(CDC&)>& draw) {
        fw::ImageDC dc(image);
        draw(dc);
    }
    // Forcing the alpha byte lets the result be compared with kBlack, kWhite or qRgb() whatever
    // the unused byte of the format holds. The coordinates must lie within the image, as
    // QImage::pixel() requires.
    QRgb At(int x, int y) const { return image.pixel(x, y) | 0xFF000000; }
    // qGray() weighs the channels as (11 r + 16 g + 5 b) / 32, so dark does not mean black. Pure
    // red gives 87 and pure blue 39, both dark, while yellow gives 215 and is light. Where the
    // colour itself matters, compare At() instead.
    bool Dark(int x, int y) const { return qGray(image.pixel(x, y)) < 128; }
    int Count(QRgb color) const {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) n += At(x, y) == color;
        }
        return n;
    }
    // The bounds of the pixels that differ from `background` (empty when none).
    QRect Ink(QRgb background = kWhite) const {
        // Uniting a null rectangle with a pixel gives just that pixel, so the box needs no
        // first-time case. It stays null, and equal to QRect(), when no pixel differs. Being only
        // bounds, it says nothing of holes inside; tests that need a solid area also use Count().
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (At(x, y) != background) box |= QRect(x, y, 1, 1);
            }
        }
        return box;
    }
};

// Builds the description of a font for CreateFontIndirect(). By the LOGFONT convention a negative
// height is the height of the characters and a positive one that of the whole cell. The escapement
// is in tenths of a degree, and the orientation gets the same value so that the letters turn
// together with their line.
LOGFONT Font(int height, int escapement = 0, const char* face = "Arial") {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.lfWeight = FW_NORMAL;
    // At most LF_FACESIZE - 1 characters are copied. strncpy() writes no terminator when the name
    // fills that space, but the last byte is still zero from the initialisation above.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// The right and bottom edges are exclusive: 0 to 10 covers columns 0 to 9, so 10 x 10 = 100
// pixels. The count shows that the area is solid and the bounds show where it lies; the inverted
// rectangle would upset both if it were normalised and filled.
TEST(DCTest, FillRectCoversExactlyItsWidthAndHeight) {
    Canvas c;
    CBrush black(RGB(0, 0, 0));
    c.Paint([&](CDC& dc) {
        const CRect r(0, 0, 10, 10);
        dc.FillRect(&r, &black);
        const CRect inverted(30, 30, 20, 20); // no area: nothing
        dc.FillRect(&inverted, &black);
    });
    EXPECT_EQ(c.Count(kBlack), 100);
    EXPECT_EQ(c.Ink(), QRect(0, 0, 10, 10));
}

// Each case starts from a white canvas and runs in its own direction, because leaving out the end
// point has to hold leftward and upward as well as rightward and downward.
TEST(DCTest, LinesLeaveOutTheirLastPoint) {
    struct Case {
        const char* what;
        CPoint from, to;
    };
    const Case cases[] = {
        {"right", {5, 5}, {25, 5}},       {"left", {25, 5}, {5, 5}},
        {"down", {5, 5}, {5, 25}},        {"up", {5, 25}, {5, 5}},
        {"diagonal", {5, 5}, {25, 25}},   {"back diagonal", {25, 25}, {5, 5}},
        {"shallow", {2, 30}, {37, 20}},   {"steep", {20, 2}, {12, 37}},
        {"one step", {10, 10}, {11, 10}},
    };
    for (const Case& k : cases) {
        Canvas c;
        c.Paint([&](CDC& dc) {
            dc.MoveTo(k.from);
            EXPECT_TRUE(dc.LineTo(k.to));
            // The position moves to the end point although that pixel is not drawn. A following
            // LineTo() then starts there and draws it, which is what joins lines without gaps or
            // doubled pixels.
            EXPECT_EQ(dc.GetCurrentPosition(), k.to) << k.what;
        });
        // The longer axis decides the number of pixels. The shallow case has dx = 35 and dy = -10,
        // so 35 pixels; the steep one has dx = -8 and dy = 35, again 35.
        const int steps = std::max(std::abs(k.to.x - k.from.x), std::abs(k.to.y - k.from.y));
        EXPECT_TRUE(c.Dark(k.from.x, k.from.y)) << k.what;
        EXPECT_FALSE(c.Dark(k.to.x, k.to.y)) << k.what;
        EXPECT_EQ(c.Count(kBlack), steps) << k.what; // one pixel per step, none twice
    }
}

TEST(DCTest, PolylineDrawsItsCornersButNotItsEnd) {
    Canvas c;
    c.Paint([&](CDC& dc) {
        const POINT pts[] = {{2, 2}, {20, 2}, {20, 20}, {2, 20}};
        dc.Polyline(pts, 4);
    });
    EXPECT_TRUE(c.Dark(2, 2));
    EXPECT_TRUE(c.Dark(20, 2));
    EXPECT_TRUE(c.Dark(20, 20));
    EXPECT_FALSE(c.Dark(2, 20));
    // Each of the three segments is 18 steps long and leaves out its own end, so the corners are
    // drawn as the first pixel of the next segment. Nothing follows the last point, hence 54
    // pixels and not 55.
    EXPECT_EQ(c.Count(kBlack), 18 * 3);
}

// The call spans 2 to 12 and 2 to 8 with exclusive right and bottom, that is 10 x 6 pixels. The
// pen takes its width from the inside on each edge: a width of 2 leaves (10 - 4) x (6 - 4) = 6 x 2
// for the brush. A width of 0 draws like a width of 1.
TEST(DCTest, RectangleKeepsItsFrameInside) {
    struct Case {
        int penStyle, penWidth;
        QRect frame;    // the pen's pixels, outer bounds
        QRect interior; // the brush's pixels
    };
    const Case cases[] = {
        {PS_SOLID, 1, QRect(2, 2, 10, 6), QRect(3, 3, 8, 4)},
        {PS_SOLID, 0, QRect(2, 2, 10, 6), QRect(3, 3, 8, 4)},
        {PS_SOLID, 2, QRect(2, 2, 10, 6), QRect(4, 4, 6, 2)},
        // without a pen the brush covers one column and one row less
        {PS_NULL, 1, QRect(), QRect(2, 2, 9, 5)},
    };
    for (const Case& k : cases) {
        Canvas c;
        CPen pen(k.penStyle, k.penWidth, RGB(0, 0, 0));
        CBrush red(RGB(255, 0, 0));
        c.Paint([&](CDC& dc) {
            dc.SelectObject(&pen);
            dc.SelectObject(&red);
            dc.Rectangle(2, 2, 12, 8);
        });
        // Without a pen there is no frame, and the ink is then the brush's area alone.
        EXPECT_EQ(c.Ink(), k.frame.isNull() ? k.interior : k.frame) << k.penWidth;
        // Ink() would include the black frame, so the bounds of the red pixels are gathered
        // separately. The count below then proves that the red area has no holes.
        QRect redBox;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                if (c.At(x, y) == qRgb(255, 0, 0)) redBox |= QRect(x, y, 1, 1);
            }
        }
        EXPECT_EQ(redBox, k.interior) << k.penWidth;
        EXPECT_EQ(c.Count(qRgb(255, 0, 0)), k.interior.width() * k.interior.height());
    }
}

TEST(DCTest, EllipseStaysWithinItsRectangle) {
    Canvas c;
    CBrush blue(RGB(0, 0, 255));
    c.Paint([&](CDC& dc) {
        dc.SelectObject(&blue);
        dc.Ellipse(4, 6, 24, 30);
    });
    // The right and bottom coordinates are left out here too: 24 - 4 = 20 columns and 30 - 6 = 24
    // rows.
    EXPECT_EQ(c.Ink(), QRect(4, 6, 20, 24));
    EXPECT_EQ(c.At(14, 18), qRgb(0, 0, 255)); // filled with the brush
    EXPECT_TRUE(c.Dark(4, 18));               // the outline touches the left …
    EXPECT_TRUE(c.Dark(23, 18));              // … and the last column inside
}

TEST(DCTest, TextIsAnchoredAtTheTopLeftOfItsCell) {
    CFont font;
    const LOGFONT lf = Font(-20);
    font.CreateFontIndirect(&lf);
    struct Case {
        UINT align;
        // where the text cell lies relative to the anchor (50, 40), as offsets in cell units
        double left, top; // 0: at the anchor, -1: one width/height before it, -0.5: centred
    };
    const Case cases[] = {
        {TA_LEFT | TA_TOP, 0, 0},     {TA_RIGHT | TA_TOP, -1, 0},     {TA_CENTER | TA_TOP, -0.5, 0},
        {TA_LEFT | TA_BOTTOM, 0, -1}, {TA_RIGHT | TA_BOTTOM, -1, -1},
    };
    for (const Case& k : cases) {
        Canvas c(120, 90);
        CSize cell;
        c.Paint([&](CDC& dc) {
            dc.SelectObject(&font);
            dc.SetTextAlign(k.align);
            dc.SetBkMode(OPAQUE);
            dc.SetBkColor(RGB(255, 255, 0));
            // The extent depends on the selected font, so it is taken after SelectObject() and in
            // the same context that draws the text.
            cell = dc.GetTextExtent("Hlgy");
            dc.TextOut(50, 40, "Hlgy");
        });
        // The opaque background shows the cell exactly.
        const QRect expected(50 + int(k.left * cell.cx), 40 + int(k.top * cell.cy), cell.cx,
                             cell.cy);
        // The offsets in the expected cell are cut towards zero. A centred cell 37 pixels wide
        // starts at 50 + int(-18.5) = 32, which leaves 18 pixels before the anchor and 19 from the
        // anchor on; rounding the other way would be one pixel off for odd widths.
        EXPECT_EQ(c.Ink(), expected) << k.align;
        EXPECT_EQ(c.At(expected.left(), expected.top()), qRgb(255, 255, 0)) << k.align;
    }
}

TEST(DCTest, BaselineAlignmentPutsTheBaselineOnTheAnchor) {
    CFont font;
    const LOGFONT lf = Font(-30);
    font.CreateFontIndirect(&lf);
    Canvas c(120, 90);
    TEXTMETRIC tm{};
    c.Paint([&](CDC& dc) {
        dc.SelectObject(&font);
        dc.GetTextMetrics(&tm);
        // With an opaque background Ink() would measure the text cell. Transparent text leaves
        // only the glyphs, and the check is about those.
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_LEFT | TA_BASELINE);
        dc.TextOut(10, 60, "HHH");
    });
    const QRect ink = c.Ink();
    // The baseline lies at y = 60, so the lowest row of a capital is the one above it, 59. The
    // tolerance of 1 allows for how the font renders its edges.
    EXPECT_NEAR(ink.bottom(), 59, 1); // capitals sit on the baseline
    // The anchor is the baseline and the cell reaches tmAscent above it, so the letters may not
    // start higher than that, again with one pixel to spare.
    EXPECT_GT(ink.top(), 60 - tm.tmAscent - 1);
}

TEST(DCTest, OpaqueAndTransparentTextBackgrounds) {
    CFont font;
    const LOGFONT lf = Font(-16);
    font.CreateFontIndirect(&lf);
    // Paper, background and glyphs get three different colours, so each pixel count can be put
    // down to one of them.
    const QRgb paper = qRgb(0, 0, 255);
    for (int mode : {OPAQUE, TRANSPARENT}) {
        Canvas c(100, 40, paper);
        c.Paint([&](CDC& dc) {
            dc.SelectObject(&font);
            dc.SetBkMode(mode);
            dc.SetBkColor(RGB(255, 255, 0));
            dc.SetTextColor(RGB(255, 255, 255));
            dc.TextOut(5, 5, "Text");
        });
        // Comparing two truth values lets one line serve both modes: yellow must be present when
        // opaque and absent when transparent.
        EXPECT_EQ(c.Count(qRgb(255, 255, 0)) > 0, mode == OPAQUE) << mode;
        EXPECT_GT(c.Count(qRgb(255, 255, 255)), 0) << mode; // the glyphs in the text colour
        // The anchor is the top left corner of the cell, which no glyph reaches. It therefore
        // shows either the background colour or the untouched paper.
        EXPECT_EQ(c.At(5, 5) == paper, mode == TRANSPARENT) << mode;
    }
}

TEST(DCTest, EscapementTurnsTextAboutItsAnchor) {
    CSize cell;
    // Turned by 90 degrees the text runs upward and its top faces left; by 270 it runs
    // downward and its top faces right; by 180 it runs leftward upside down.
    for (int tenths : {0, 900, 1800, 2700}) {
        Canvas c(140, 140);
        CFont font;
        const LOGFONT lf = Font(-14, tenths);
        font.CreateFontIndirect(&lf);
        c.Paint([&](CDC& dc) {
            dc.SelectObject(&font);
            dc.SetBkMode(OPAQUE);
            dc.SetBkColor(RGB(0, 255, 0));
            // The extent is measured along the text and does not change with the escapement: cx
            // stays the length of the word even when it runs upward. The expected rectangles below
            // swap the two sides themselves.
            cell = dc.GetTextExtent("Turned");
            dc.TextOut(60, 60, "Turned");
        });
        const int w = cell.cx, h = cell.cy;
        QRect expected;
        // The cell turns counter-clockwise about (60, 60). Taking a cell of 40 x 16 as an example,
        // 900 gives QRect(60, 20, 16, 40): the length now reaches 40 pixels up from the anchor,
        // and the height extends 16 to the right.
        switch (tenths) {
        case 0:
            expected = QRect(60, 60, w, h);
            break;
        case 900:
            expected = QRect(60, 60 - w, h, w);
            break;
        case 1800:
            expected = QRect(60 - w, 60 - h, w, h);
            break;
        case 2700:
            expected = QRect(60 - h, 60, h, w);
            break;
        }
        const QRect ink = c.Ink();
        // A turned cell can have its edges rounded to the neighbouring pixel, so each side may be
        // off by one.
        EXPECT_NEAR(ink.left(), expected.left(), 1) << tenths;
        EXPECT_NEAR(ink.right(), expected.right(), 1) << tenths;
        EXPECT_NEAR(ink.top(), expected.top(), 1) << tenths;
        EXPECT_NEAR(ink.bottom(), expected.bottom(), 1) << tenths;
    }
}

// The dash lengths in pixels are fixed: 18 on and 6 off for PS_DASH, 3 and 3 for PS_DOT, and 9, 6,
// 3, 6 for PS_DASHDOT. The longest period is 24, so the 30 pixels compared contain each pattern
// once in full and the start of its repeat.
TEST(DCTest, PenStyles) {
    struct Case {
        int style;
        const char* pattern; // the first pixels of a horizontal line: '#' drawn, '.' not
    };
    const Case cases[] = {
        {PS_SOLID, "##############################"},
        {PS_DASH, "##################......######"},
        {PS_DOT, "###...###...###...###...###..."},
        {PS_DASHDOT, "#########......###......######"},
        {PS_NULL, ".............................."},
    };
    for (const Case& k : cases) {
        Canvas c(40, 5);
        CPen pen(k.style, 1, RGB(0, 0, 0));
        c.Paint([&](CDC& dc) {
            dc.SelectObject(&pen);
            // An opaque background would paint the gaps in the background colour. Transparent mode
            // leaves them white, which reads as '.' below.
            dc.SetBkMode(TRANSPARENT);
            dc.MoveTo(0, 2);
            dc.LineTo(40, 2);
        });
        std::string got;
        for (int x = 0; x < 30; ++x) got += c.Dark(x, 2) ? '#' : '.';
        EXPECT_EQ(got, k.pattern) << k.style;
    }
}

TEST(DCTest, DashGapsTakeTheBackgroundColourWhenOpaque) {
    Canvas c(40, 5);
    CPen pen(PS_DOT, 1, RGB(0, 0, 0));
    c.Paint([&](CDC& dc) {
        dc.SelectObject(&pen);
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(RGB(255, 0, 0));
        dc.MoveTo(0, 2);
        dc.LineTo(12, 2);
    });
    EXPECT_EQ(c.At(0, 2), kBlack);
    EXPECT_EQ(c.At(3, 2), qRgb(255, 0, 0));
    // The dots run 0 to 2 and 6 to 8 with gaps of three between. Pixel 12 is the end point of the
    // line and gets neither the pen nor the gap colour.
    EXPECT_EQ(c.At(12, 2), kWhite);
}

TEST(DCTest, WidePensAreThick) {
    Canvas c(40, 20);
    CPen pen(PS_DASH, 3, RGB(0, 0, 0)); // a wide styled pen draws solid
    c.Paint([&](CDC& dc) {
        dc.SelectObject(&pen);
        dc.MoveTo(5, 10);
        dc.LineTo(35, 10);
    });
    // The range stays three pixels clear of both ends, so the shape of the line's ends does not
    // matter. A dash of 18 pixels from x = 5 would leave a gap at 23 to 28, inside the range, so
    // unbroken columns show that the style was dropped.
    for (int x = 8; x < 32; ++x) {
        EXPECT_TRUE(c.Dark(x, 9) && c.Dark(x, 10) && c.Dark(x, 11)) << x;
        EXPECT_FALSE(c.Dark(x, 7) || c.Dark(x, 13)) << x;
    }
}

TEST(DCTest, HatchBrushes) {
    // Which pixels of a 16 x 16 fill a hatch sets, as a rule on (x, y).
    struct Case {
        int hatch;
        // Given a drawn pixel and any other one, tells whether both lie on the same hatch line.
        // The rule fixes the direction of the lines but not their offset, so the test does not
        // depend on where the pattern begins.
        std::function<bool(int, int, int, int)> sameLine; // two pixels on one hatch line
    };
    const Case cases[] = {
        {HS_HORIZONTAL, [](int, int y, int, int y2) { return y == y2; }},
        {HS_VERTICAL, [](int x, int, int x2, int) { return x == x2; }},
        // "\": down from left to right, x - y constant
        {HS_FDIAGONAL, [](int x, int y, int x2, int y2) { return x - y == x2 - y2; }},
        // "/": up from left to right, x + y constant
        {HS_BDIAGONAL, [](int x, int y, int x2, int y2) { return x + y == x2 + y2; }},
    };
    for (const Case& k : cases) {
        Canvas c(16, 16);
        CBrush brush(k.hatch, RGB(0, 0, 0));
        c.Paint([&](CDC& dc) {
            // Transparent mode keeps the gaps white, so that only pixels of the hatch lines count
            // as dark.
            dc.SetBkMode(TRANSPARENT);
            const CRect r(0, 0, 16, 16);
            dc.FillRect(&r, &brush);
        });
        const int set = c.Count(kBlack);
        EXPECT_GT(set, 0) << k.hatch;
        // A hatch is mostly gaps. This bound rejects a solid fill, which would satisfy every check
        // on whole lines below.
        EXPECT_LT(set, 16 * 16 / 2) << k.hatch;
        // Every drawn pixel's whole line is drawn, with a period of 8.
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                if (!c.Dark(x, y)) continue;
                for (int y2 = 0; y2 < 16; ++y2) {
                    for (int x2 = 0; x2 < 16; ++x2) {
                        if (k.sameLine(x, y, x2, y2)) {
                            // The assertion ends the test at the first wrong pixel; the loops
                            // compare each drawn pixel with all 256 and would otherwise repeat the
                            // same failure many times.
                            ASSERT_TRUE(c.Dark(x2, y2)) << k.hatch << " " << x2 << "," << y2;
                        }
                    }
                }
                // Moving by 8 columns, wrapped at 16, must meet a drawn pixel again: x = 3 looks
                // at 11 and x = 11 looks at 3.
                EXPECT_TRUE(c.Dark((x + 8) % 16, y) || k.hatch == HS_HORIZONTAL) << k.hatch;
            }
        }
    }
}

TEST(DCTest, HatchBackgroundFollowsTheBackgroundMode) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
        for (int hatch : {HS_CROSS, HS_DIAGCROSS}) {
            Canvas c(16, 16, qRgb(0, 0, 255));
            CBrush brush(hatch, RGB(0, 0, 0));
            c.Paint([&](CDC& dc) {
                dc.SetBkMode(mode);
                dc.SetBkColor(RGB(255, 255, 0));
                const CRect r(0, 0, 16, 16);
                dc.FillRect(&r, &brush);
            });
            const int black = c.Count(kBlack);
            // More than 16 black pixels means more than one full line of the 16 x 16 area.
            EXPECT_GT(black, 16) << hatch;
            const QRgb gaps = mode == OPAQUE ? qRgb(255, 255, 0) : qRgb(0, 0, 255);
            // The lines and the gaps together must make up all 256 pixels. A third colour, or a
            // gap left unfilled in opaque mode, breaks the sum.
            EXPECT_EQ(c.Count(gaps), 256 - black) << mode << " " << hatch;
        }
    }
}

TEST(DCTest, SelectObjectReturnsThePreviousObject) {
    fw::RecordingDC dc;
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    // This pen is only declared and has no style, width or colour yet, which is what makes the
    // context refuse it below.
    CPen unmade;
    CPen* stock = dc.GetCurrentPen();
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(dc.SelectObject(&red), stock);
    EXPECT_EQ(dc.SelectObject(&blue), &red);
    EXPECT_EQ(dc.SelectObject(&unmade), nullptr); // not created: refused, blue stays
    EXPECT_EQ(dc.GetCurrentPen(), &blue);
    // The pointer to the base class goes through the general form of SelectObject(), which must
    // still recognise a pen and return the pen it replaces.
    EXPECT_EQ(dc.SelectObject(static_cast<CGdiObject*>(stock)), &blue);
    // Pens and brushes are held separately. The pen changes above have left the default white
    // brush in place, and it is the brush that comes back here.
    EXPECT_EQ(dc.SelectStockObject(NULL_BRUSH), fw::StockObject(WHITE_BRUSH));
    CBrush brush(RGB(1, 2, 3));
    EXPECT_EQ(dc.SelectObject(&brush), fw::StockObject(NULL_BRUSH));
}

TEST(DCTest, ADeletedSelectedObjectStillDrawsSafely) {
    Canvas c(20, 5);
    c.Paint([&](CDC& dc) {
        CPen* old = nullptr;
        {
            CPen red(PS_SOLID, 1, RGB(255, 0, 0));
            old = dc.SelectObject(&red);
        } // the pen is gone while selected: the context keeps its description
        // Drawn after the pen's destructor has run, this line must still come out red.
        dc.MoveTo(0, 2);
        dc.LineTo(10, 2);
        // The old pen is the context's default one, not a local of the inner block, so it can be
        // selected again. The second half of the line is then black.
        dc.SelectObject(old);
        dc.MoveTo(10, 2);
        dc.LineTo(20, 2);
    });
    EXPECT_EQ(c.At(0, 2), qRgb(255, 0, 0));
    EXPECT_EQ(c.At(15, 2), kBlack);
}

// Saved states form a stack, and SaveDC() returns the level of the state it saved. A negative
// argument to RestoreDC() counts back from the top, a positive one names a level and drops
// everything saved after it.
TEST(DCTest, SaveAndRestoreTheState) {
    fw::RecordingDC dc;
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    const int first = dc.SaveDC();
    dc.SelectObject(&red);
    dc.SetTextColor(RGB(1, 2, 3));
    dc.SetBkMode(TRANSPARENT);
    dc.IntersectClipRect(0, 0, 10, 10);
    const int second = dc.SaveDC();
    dc.SetTextColor(RGB(4, 5, 6));
    EXPECT_EQ(second, first + 1);

    // Pops the second level. The text colour set after that save is lost, while the pen, the
    // colour and the clip set before it remain.
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetCurrentPen(), &red);
    EXPECT_TRUE(dc.RestoreDC(first));
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_NE(dc.GetCurrentPen(), &red);
    CRect box;
    dc.GetClipBox(&box);
    // The clip was narrowed to 10 x 10 after the first save, so restoring that level must widen it
    // again to the whole surface, which is 800 x 600 for a recording context made without a device
    // description.
    EXPECT_EQ(box, CRect(0, 0, 800, 600));
    EXPECT_FALSE(dc.RestoreDC(first)); // already popped
    EXPECT_FALSE(dc.RestoreDC(-1));
    // Levels do not start at 0, so this value names no state even when the stack is not empty.
    EXPECT_FALSE(dc.RestoreDC(0));
}

TEST(DCTest, ClippingNarrowsAndRestoreWidens) {
    Canvas c;
    CBrush black(RGB(0, 0, 0));
    c.Paint([&](CDC& dc) {
        const CRect all(0, 0, 40, 40);
        const int saved = dc.SaveDC();
        EXPECT_EQ(dc.IntersectClipRect(5, 5, 20, 20), SIMPLEREGION);
        // Each call intersects with the clip already set and cannot widen it: 5 to 20 with 10 to
        // 40 leaves 10 to 20 across, and 5 to 20 with 0 to 15 leaves 5 to 15 down.
        EXPECT_EQ(dc.IntersectClipRect(10, 0, 40, 15), SIMPLEREGION);
        CRect box;
        dc.GetClipBox(&box);
        EXPECT_EQ(box, CRect(10, 5, 20, 15));
        dc.FillRect(&all, &black);
        dc.RestoreDC(saved);
        const CRect corner(38, 38, 40, 40);
        // The corner lies outside the earlier clip, so its 2 x 2 pixels appear only if RestoreDC()
        // has lifted it. They are the 4 in the count below.
        dc.FillRect(&corner, &black);
        EXPECT_EQ(dc.IntersectClipRect(0, 0, 1, 1), SIMPLEREGION);
        // The two clips do not overlap. The result is an empty region, reported as NULLREGION and
        // not as an error.
        EXPECT_EQ(dc.IntersectClipRect(5, 5, 6, 6), NULLREGION);
    });
    EXPECT_EQ(c.Count(kBlack), 10 * 10 + 4);
    EXPECT_TRUE(c.Dark(10, 5));
    EXPECT_FALSE(c.Dark(20, 14));
}

TEST(DCTest, OriginsMapLogicalToDeviceUnits) {
    Canvas c;
    CBrush black(RGB(0, 0, 0));
    c.Paint([&](CDC& dc) {
        EXPECT_EQ(dc.SetMapMode(MM_TEXT), MM_TEXT);
        // A return of 0 means refusal. The mode stays MM_TEXT, and the mapping checked below
        // relies on that.
        EXPECT_EQ(dc.SetMapMode(2), 0); // no other mapping mode
        dc.SetViewportOrg(10, 10);
        dc.SetWindowOrg(3, 0);
        // A device coordinate is the logical one less the window origin plus the viewport origin.
        // The left edge goes to 3 - 3 + 10 = 10 and the right one to 8 - 3 + 10 = 15, so the fill
        // lands on 10 to 14 both ways.
        const CRect r(3, 0, 8, 5);
        dc.FillRect(&r, &black);
        CPoint p(3, 0);
        dc.LPtoDP(&p);
        EXPECT_EQ(p, CPoint(10, 10));
        dc.DPtoLP(&p);
        EXPECT_EQ(p, CPoint(3, 0));
        dc.IntersectClipRect(3, 0, 5, 2);
        CRect box;
        dc.GetClipBox(&box);
        // The clip is given and reported in logical units, so the same numbers come back although
        // the device rectangle is 10 to 12 by 10 to 12.
        EXPECT_EQ(box, CRect(3, 0, 5, 2));
    });
    EXPECT_EQ(c.Ink(), QRect(10, 10, 5, 5));
}

TEST(DCTest, XorPenDrawnTwiceLeavesNoTrace) {
    Canvas c(40, 10, qRgb(10, 200, 30));
    const QImage before = c.image.copy();
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    c.Paint([&](CDC& dc) {
        dc.SelectObject(&pen);
        EXPECT_EQ(dc.SetROP2(R2_XORPEN), R2_COPYPEN);
        dc.MoveTo(5, 5);
        dc.LineTo(35, 5);
    });
    // Each channel is flipped by 255: 10 becomes 245, 200 becomes 55 and 30 becomes 225.
    EXPECT_EQ(c.At(10, 5), qRgb(245, 55, 225)); // exclusive-or with white
    c.Paint([&](CDC& dc) {
        // This is a new context, so the pen and the raster operation have to be set again. The
        // second line must hit exactly the pixels of the first, since a pixel touched only once
        // would stay inverted.
        dc.SelectObject(&pen);
        dc.SetROP2(R2_XORPEN);
        dc.MoveTo(5, 5);
        dc.LineTo(35, 5);
        const CRect r(0, 0, 4, 4);
        dc.InvertRect(&r);
        dc.InvertRect(&r);
    });
    EXPECT_EQ(c.image, before);
}

TEST(DCTest, DeviceCapsOfAnImage) {
    QImage image(300, 150, QImage::Format_RGB32);
    // 11811 dots per metre times 0.0254 is 299.9994, so the resolution has to be rounded; cutting
    // off the fraction would report 299.
    image.setDotsPerMeterX(11811); // 300 dpi
    image.setDotsPerMeterY(11811);
    fw::ImageDC dc(image);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 300);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 300);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 300);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 150);
    EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), image.widthMM());
    EXPECT_NEAR(dc.GetDeviceCaps(HORZSIZE), 25, 1); // an inch
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
    // The physical page size is a matter for printers, and an image reports 0 for it.
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 0);
    EXPECT_FALSE(dc.IsPrinting());
}

TEST(DCTest, DrawTextAlignsInItsRectangle) {
    CFont font;
    const LOGFONT lf = Font(-14);
    font.CreateFontIndirect(&lf);
    struct Case {
        UINT format;
        bool right, centre, vcentre, bottom;
    };
    const Case cases[] = {
        {DT_SINGLELINE, false, false, false, false},
        {DT_SINGLELINE | DT_RIGHT, true, false, false, false},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, false, true, true, false},
        {DT_SINGLELINE | DT_CENTER | DT_BOTTOM | DT_NOPREFIX, false, true, false, true},
    };
    for (const Case& k : cases) {
        Canvas c(200, 60);
        CSize cell;
        const CRect r(10, 10, 190, 50);
        c.Paint([&](CDC& dc) {
            dc.SelectObject(&font);
            // The background mode is left at its default, which is opaque. The red cell therefore
            // shows the exact place of the text, and Ink() can measure it.
            dc.SetBkColor(RGB(255, 0, 0));
            cell = dc.GetTextExtent("Label");
            // DrawText() takes a rectangle it may change, so it gets a copy. The expected place is
            // worked out from the original.
            CRect box = r;
            EXPECT_EQ(dc.DrawText("Label", &box, k.format), cell.cy);
        });
        // With a cell 40 x 16 in this rectangle of 180 x 40, right alignment gives x = 190 - 40 =
        // 150, centring gives x = 10 + 140 / 2 = 80 and y = 10 + 24 / 2 = 22, and the bottom gives
        // y = 50 - 16 = 34.
        const int x = k.right    ? r.right - cell.cx
                      : k.centre ? r.left + (r.Width() - cell.cx) / 2
                                 : r.left;
        const int y = k.vcentre  ? r.top + (r.Height() - cell.cy) / 2
                      : k.bottom ? r.bottom - cell.cy
                                 : r.top;
        EXPECT_EQ(c.Ink(), QRect(x, y, cell.cx, cell.cy)) << k.format;
    }
}

TEST(DCTest, DrawTextMeasuresClipsAndDropsMnemonicMarks) {
    CFont font;
    const LOGFONT lf = Font(-14);
    font.CreateFontIndirect(&lf);
    Canvas c(200, 80);
    c.Paint([&](CDC& dc) {
        dc.SelectObject(&font);
        const CSize file = dc.GetTextExtent("File & more");
        CRect calc(5, 5, 6, 6);
        // A single ampersand is a mnemonic mark and takes no width, a doubled one stands for one
        // visible ampersand, so the text measures like "File & more". DT_CALCRECT only resizes the
        // rectangle; anything drawn here at x = 5 would spoil the check of the left ink edge at
        // the end.
        EXPECT_EQ(dc.DrawText("&File && more", &calc, DT_CALCRECT | DT_SINGLELINE), file.cy);
        EXPECT_EQ(calc, CRect(5, 5, 5 + file.cx, 5 + file.cy));
        CRect two(0, 0, 0, 0);
        // The carriage return and line feed together make one line break, so the height is two
        // lines. The width is that of the longest line.
        dc.DrawText("one\r\nlonger two", &two, DT_CALCRECT);
        EXPECT_EQ(two.Height(), 2 * file.cy);
        EXPECT_EQ(two.Width(), dc.GetTextExtent("longer two").cx);

        dc.SetBkColor(RGB(255, 0, 0));
        CRect narrow(10, 40, 30, 70);
        // The text is wider than the 20 pixels it is given. The opaque background shows that the
        // output fills columns 10 to 29 and stops there.
        dc.DrawText("Wide text here", &narrow, DT_SINGLELINE);
    });
    const QRect ink = c.Ink();
    EXPECT_EQ(ink.left(), 10);
    EXPECT_EQ(ink.right(), 29); // clipped to the rectangle
}

TEST(DCTest, FillSolidRectAndDraw3dRect) {
    Canvas c(20, 20);
    c.Paint([&](CDC& dc) {
        dc.FillSolidRect(2, 2, 10, 10, RGB(0, 255, 0));
        // The fill colour stays behind as the background colour, so opaque text or hatches drawn
        // afterwards would use it.
        EXPECT_EQ(dc.GetBkColor(), RGB(0, 255, 0)); // as the class framework leaves it
        const CRect r(2, 2, 12, 12);
        dc.Draw3dRect(&r, RGB(255, 255, 255), RGB(128, 128, 128));
        // Drawing the four edges must not leave one of their colours behind as the background
        // colour.
        EXPECT_EQ(dc.GetBkColor(), RGB(0, 255, 0));
    });
    EXPECT_EQ(c.At(2, 2), kWhite);
    EXPECT_EQ(c.At(10, 2), kWhite);
    // The top left colour covers the top row and left column, but the corners (11, 2) and (2, 11)
    // belong to the bottom right colour. The white edge is told from the canvas by the green that
    // was filled there first.
    EXPECT_EQ(c.At(11, 2), qRgb(128, 128, 128));
    EXPECT_EQ(c.At(2, 11), qRgb(128, 128, 128));
    EXPECT_EQ(c.At(11, 11), qRgb(128, 128, 128));
    EXPECT_EQ(c.At(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(c.At(12, 12), kWhite);
}

TEST(DCTest, PolygonFillsInsideItsOutline) {
    Canvas c;
    CBrush red(RGB(255, 0, 0));
    c.Paint([&](CDC& dc) {
        dc.SelectObject(&red);
        const POINT square[] = {{5, 5}, {25, 5}, {25, 25}, {5, 25}};
        EXPECT_TRUE(dc.Polygon(square, 4));
        EXPECT_FALSE(dc.Polygon(square, 1));
    });
    // Corners at 5 and 25 are both drawn, giving 21 pixels a side. In a closed outline the end of
    // each edge is the start of the next, so no corner is left out as the last point of Polyline()
    // is.
    EXPECT_EQ(c.Ink(), QRect(5, 5, 21, 21)); // a closed outline includes every corner
    EXPECT_EQ(c.At(15, 15), qRgb(255, 0, 0));
    EXPECT_EQ(c.At(25, 25), kBlack);
}

TEST(DCTest, RecordingContextLogsCallsAndMeasuresByRule) {
    // The checks at the end read these values back: 300 dots per inch, a surface of 2480 x 3508
    // pixels, a printer, and 2 colours.
    fw::RecordingDC dc(fw::RecordingDC::Device{300, CSize(2480, 3508), TRUE, 2});
    CPen pen(PS_DASH, 1, RGB(0, 0, 255));
    CBrush hatch(HS_CROSS, RGB(0, 0, 0));
    CFont font;
    const LOGFONT lf = Font(-20, 900);
    font.CreateFontIndirect(&lf);
    CPen* old = dc.SelectObject(&pen);
    dc.SelectObject(&hatch);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 0, 0));
    dc.MoveTo(1, 2);
    dc.LineTo(3, 4);
    const POINT pts[] = {{0, 0}, {5, 6}};
    dc.Polyline(pts, 2);
    dc.Rectangle(0, 0, 10, 10);
    const CRect r(1, 1, 5, 5);
    dc.FillRect(&r, &hatch);
    // The string literal is split because "a" is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    dc.TextOut(7, 8,
               CString("\xC8"
                       "as")); // Windows-1250 text, logged as UTF-8
    CRect box(0, 0, 100, 20);
    dc.DrawText("Hi", &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    dc.FillSolidRect(0, 0, 2, 2, RGB(9, 9, 9));
    dc.SelectObject(old);
    // Colours are logged as COLORREF values with blue in the high byte, so RGB(0, 0, 255) reads
    // 0xFF0000. The DrawText flags 0x20, 0x01 and 0x04 add up to 0x25, and the rectangle is logged
    // as passed in. Log entries are compared as whole strings, so a change of their format breaks
    // tests that list calls.
    EXPECT_THAT(dc.Calls(),
                testing::ElementsAre(
                    "SelectObject(pen 1,1,0xFF0000)", "SelectObject(brush 2,0x000000,4)",
                    "SelectObject(font -20,400,900,Arial)", "SetBkMode(1)",
                    "SetTextColor(0x0000FF)", "MoveTo(1,2)", "LineTo(3,4)", "Polyline(0,0 5,6)",
                    "Rectangle(0,0,10,10)", "FillRect(1,1,5,5 brush 2,0x000000,4)",
                    "TextOut(7,8,\"\xC4\x8C"
                    "as\")",
                    "DrawText(\"Hi\",0,0,100,20,0x25)", "FillSolidRect(0,0,2,2,0x090909)",
                    "SelectObject(pen 0,1,0x000000)"));
    EXPECT_EQ(dc.GetBkColor(), RGB(9, 9, 9));
    // Four characters of 10 pixels each, half the font height of 20. The numbers come from a rule,
    // so they do not depend on the fonts installed, and the escapement of 900 does not swap them.
    EXPECT_EQ(dc.GetTextExtent("abcd"), CSize(40, 20));
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    EXPECT_EQ(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 20);
    EXPECT_TRUE(dc.IsPrinting());
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 300);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 2480);
    // 2480 / 300 x 25.4 is 209.97 millimetres, rounded to 210.
    EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 210);
    EXPECT_EQ(dc.GetDeviceCaps(NUMCOLORS), 2);
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
}

TEST(DCTest, FarOffCoordinatesAreHarmless) {
    Canvas c(40, 40);
    CPen wide(PS_SOLID, INT_MAX, RGB(0, 0, 255));
    c.Paint([&](CDC& dc) {
        dc.SetViewportOrg(INT_MAX, INT_MIN);
        // The second offset takes the sum of the origins past the range of int, and the rectangle
        // after it adds further extremes on top.
        dc.OffsetViewportOrg(INT_MAX, INT_MIN);
        dc.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
        dc.SetViewportOrg(0, 0);
        // A line towards a far-off point: only its visible part is laid.
        dc.MoveTo(0, 20);
        dc.LineTo(INT_MAX, 20);
        dc.MoveTo(INT_MIN, INT_MIN);
        // This line spans 2^32 - 1 steps on each axis, more than an int holds. Its pixels have x =
        // y, which is why (5, 5) is checked below.
        dc.LineTo(INT_MAX, INT_MAX);
        dc.SelectObject(&wide);
        // A frame is drawn inside its rectangle, so a pen this wide covers the whole 10 x 10 area
        // and its centre shows the pen colour.
        dc.Rectangle(30, 30, 40, 40);
        // Only the return from these conversions matters; the resulting point is not compared with
        // anything.
        CPoint p(INT_MAX, INT_MIN);
        dc.DPtoLP(&p);
        dc.LPtoDP(&p);
    });
    EXPECT_TRUE(c.Dark(0, 20));
    EXPECT_TRUE(c.Dark(39, 20));
    EXPECT_TRUE(c.Dark(5, 5)); // on the diagonal
    EXPECT_EQ(c.At(35, 35), qRgb(0, 0, 255));
}

// A widget that paints through a context in its paint event.
class PaintedWidget final : public QWidget {
protected:
    // Qt allows painting on a widget only while its paint event runs, so the context is created
    // here and ends with the event.
    void paintEvent(QPaintEvent*) override {
        fw::PainterDC dc(this);
        CBrush black(RGB(0, 0, 0));
        const CRect r(2, 3, 12, 13);
        dc.FillRect(&r, &black);
    }
};

TEST(DCTest, WindowContexts) {
    PaintedWidget widget;
    widget.resize(30, 30);
    widget.setAutoFillBackground(true);
    widget.setPalette(QPalette(Qt::white));
    // grab() renders the widget into a pixmap and so runs paintEvent() without showing a window.
    // The image is converted to the 32-bit format to have a known layout for reading pixels.
    const QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect ink;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (qGray(shot.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
        }
    }
    EXPECT_EQ(ink, QRect(2, 3, 10, 10));

    // Outside a paint event a window's context measures on the window's screen.
    QWidget plain;
    plain.resize(50, 40);
    CWnd wnd;
    ASSERT_TRUE(wnd.Attach(&plain));
    CClientDC dc(&wnd);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), plain.logicalDpiY());
    // The resolution is the window's own width, not that of its screen.
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 50);
    EXPECT_GT(dc.GetTextExtent("abc").cx, 0);
    dc.MoveTo(0, 0);
    EXPECT_TRUE(dc.LineTo(10, 10)); // asks for a repaint instead of drawing
    // A context for no window still has to measure text, so that code may ask for sizes before a
    // window exists.
    CClientDC none(nullptr);
    EXPECT_EQ(none.GetTextExtent("abc").cy > 0, true);
}

} // namespace

// One-pixel lines go straight into 32-bit images; every other image goes through the painter.
// Both must give the same pixels, under an origin and a clip rectangle too.
TEST(DCTest, OnePixelLinesAreTheSameWrittenDirectlyOrPainted) {
    // The same calls run on both images, and only the pixel format differs. In device units the
    // clip is 3 to 52 by 2 to 36; several points lie beyond it on different sides, so segments are
    // cut at their start, at their end or both.
    const auto draw = [](CDC& dc) {
        dc.SetViewportOrg(3, 2);
        dc.IntersectClipRect(0, 0, 50, 35);
        CPen pen(PS_SOLID, 1, RGB(200, 10, 30));
        CPen* old = dc.SelectObject(&pen);
        const POINT pts[] = {{0, 0}, {57, 13}, {20, 39}, {20, 5}, {-9, 30}, {45, 30}, {60, -4}};
        dc.Polyline(pts, 7);
        dc.MoveTo(1, 38);
        dc.LineTo(49, 1);
        // The pen is local to the lambda, so the previous one is selected again before it is
        // destroyed.
        dc.SelectObject(old);
    };
    QImage direct(64, 48, QImage::Format_RGB32);
    // 24 bits a pixel rules out the direct path and sends the lines through the painter.
    QImage painted(64, 48, QImage::Format_RGB888);
    for (QImage* image : {&direct, &painted}) {
        image->fill(Qt::white);
        fw::ImageDC dc(*image);
        draw(dc);
    }
    // Images of these two formats do not compare equal as they stand, so the painted one is
    // converted first.
    EXPECT_EQ(direct, painted.convertToFormat(QImage::Format_RGB32));
    EXPECT_GT(direct.pixel(3, 2), 0u); // something was drawn at the origin
}

namespace {

// The pixels of a one-pixel segment by its definition: point i of n is a + round(i / n * (b - a))
// with halves upward, for i = 0 .. n - 1.
void ReferenceSegment(QImage& image, QPoint a, QPoint b, QRgb color) {
    const int64_t dx = b.x() - a.x(), dy = b.y() - a.y();
    // The longer axis advances one pixel per step. When both points are the same, n is 0 and the
    // loop draws nothing, which also keeps the division below from dividing by zero.
    const int64_t n = std::max(std::abs(dx), std::abs(dy));
    for (int64_t i = 0; i < n; ++i) {
        auto at = [&](int64_t d) {
            // Multiplying before dividing keeps exact halves exact. For d = 2 and n = 4, step 1
            // gives 0.5 and rounds to 1; for d = -2 it gives -0.5 and rounds to 0. Halves go to
            // the larger coordinate in both directions, so a segment and its reverse may use
            // different pixels.
            const double exact = double(i) * double(d) / double(n);
            return static_cast<int64_t>(std::floor(exact + 0.5));
        };
        const int x = static_cast<int>(a.x() + at(dx)), y = static_cast<int>(a.y() + at(dy));
        // Points outside are skipped one by one. The positions of the visible pixels therefore
        // still follow from the full segment, not from a shortened one.
        if (image.rect().contains(x, y)) image.setPixel(x, y, color);
    }
}

} // namespace

// Segments of every direction and slope, inside the image and reaching far beyond it, lie on
// the pixels their definition gives.
TEST(DCTest, OnePixelLinesLieWhereTheirRoundingPutsThem) {
    // The fixed seed repeats the same points on each run with the same standard library. Another
    // library may turn the same random numbers into other points.
    std::mt19937 rng(16);
    std::uniform_int_distribution<int> near(-20, 100), far(-5000, 5000);
    for (int k = 0; k < 400; ++k) {
        // Every fourth segment takes its ends from the wide range, 100 of the 400. The others stay
        // around the 80 x 80 image, where many ends fall inside or just past an edge.
        auto pick = [&] { return k % 4 == 3 ? far(rng) : near(rng); };
        const QPoint a(pick(), pick()), b(pick(), pick());
        Canvas canvas(80, 80);
        canvas.Paint([&](CDC& dc) {
            CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
            CPen* old = dc.SelectObject(&pen);
            dc.MoveTo(a.x(), a.y());
            dc.LineTo(b.x(), b.y());
            dc.SelectObject(old);
        });
        QImage expected(80, 80, QImage::Format_RGB32);
        expected.fill(kWhite);
        ReferenceSegment(expected, a, b, kBlack);
        ASSERT_EQ(canvas.image, expected)
            << "from " << a.x() << "," << a.y() << " to " << b.x() << "," << b.y();
    }
}

// A pen path in one call gives the pixels of its moves and lines made one by one, whatever the
// path, the pen and the target; the recording context logs the single calls.
TEST(DCTest, PenPathsInOneCallDrawAsTheirMovesAndLines) {
    struct Path {
        const char* what;
        std::vector<POINT> points;
        std::vector<BYTE> types;
    };
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> y(-30, 90);
    Path noisy{"noisy", {}, {}};
    for (int x = -5; x < 75; x += 1) {
        noisy.points.push_back({x, y(rng)});
        // A new part of the path starts at x = -5, 0, 17, 34, 51 and 68, and the other points
        // continue a line. The first type must be a move here, or the path would begin at the
        // position the test set before.
        noisy.types.push_back(x == -5 || x % 17 == 0 ? PT_MOVETO : PT_LINETO);
    }
    const Path paths[] = {
        {"smooth",
         {{0, 30}, {10, 28}, {20, 25}, {30, 24}, {40, 26}, {50, 31}, {60, 35}},
         {PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO, PT_LINETO, PT_LINETO, PT_LINETO}},
        {"flat with a gap",
         {{0, 10}, {30, 10}, {40, 10}, {64, 10}},
         {PT_MOVETO, PT_LINETO, PT_MOVETO, PT_LINETO}},
        {"spikes beyond the edges",
         {{5, 20}, {6, -4000}, {7, 20}, {8, 9000}, {9, 20}},
         {PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO, PT_LINETO}},
        {"from the current position", {{30, 30}, {50, 5}}, {PT_LINETO, PT_LINETO}},
        noisy,
    };
    // One row per way a pen can reach the pixels: dashes with and without filled gaps,
    // exclusive-or, an image that goes through the painter, and a wide pen. Exclusive-or is the
    // strictest, since a pixel drawn once too often flips back.
    struct Pen {
        const char* what;
        int style, width, rop, bkMode;
        QImage::Format format;
    };
    const Pen pens[] = {
        {"solid", PS_SOLID, 1, R2_COPYPEN, TRANSPARENT, QImage::Format_RGB32},
        {"dashed on opaque gaps", PS_DASH, 1, R2_COPYPEN, OPAQUE, QImage::Format_RGB32},
        {"dotted", PS_DOT, 1, R2_COPYPEN, TRANSPARENT, QImage::Format_RGB32},
        {"xor", PS_SOLID, 1, R2_XORPEN, TRANSPARENT, QImage::Format_RGB32},
        {"painted image", PS_SOLID, 1, R2_COPYPEN, TRANSPARENT, QImage::Format_RGB888},
        {"wide", PS_SOLID, 3, R2_COPYPEN, TRANSPARENT, QImage::Format_RGB32},
    };
    for (const Path& path : paths) {
        for (const Pen& pen : pens) {
            auto draw = [&](CDC& dc, bool oneCall) {
                dc.SetViewportOrg(4, 3);
                dc.IntersectClipRect(-2, -1, 60, 50);
                dc.SetROP2(pen.rop);
                dc.SetBkMode(pen.bkMode);
                dc.SetBkColor(RGB(0, 200, 0));
                CPen p(pen.style, pen.width, RGB(200, 10, 30));
                CPen* old = dc.SelectObject(&p);
                // The path without a leading move starts from here. Both ways of drawing need the
                // same starting position to be comparable.
                dc.MoveTo(12, 44);
                if (oneCall) {
                    EXPECT_TRUE(dc.PolyDraw(path.points.data(), path.types.data(),
                                            static_cast<int>(path.points.size())));
                } else {
                    for (size_t i = 0; i < path.points.size(); ++i) {
                        if (path.types[i] == PT_MOVETO)
                            dc.MoveTo(path.points[i]);
                        else
                            dc.LineTo(path.points[i]);
                    }
                }
                // The position ends at the last point even when the clip hides it, and it must be
                // the same after one call as after many.
                EXPECT_EQ(dc.GetCurrentPosition(), CPoint(path.points.back()));
                dc.SelectObject(old);
            };
            QImage single(72, 56, pen.format), whole(72, 56, pen.format);
            for (QImage* image : {&single, &whole}) {
                image->fill(QColor(250, 240, 230));
                fw::ImageDC dc(*image);
                // Comparing the address picks the way of drawing: the second image gets the single
                // call, the first the separate moves and lines.
                draw(dc, image == &whole);
            }
            EXPECT_EQ(whole, single) << path.what << ", " << pen.what;
        }
        fw::RecordingDC one, steps;
        for (size_t i = 0; i < path.points.size(); ++i) {
            if (path.types[i] == PT_MOVETO)
                steps.MoveTo(path.points[i]);
            else
                steps.LineTo(path.points[i]);
        }
        // The log must hold the moves and lines themselves, so a paint routine can change between
        // the two ways without changing what its tests expect.
        one.PolyDraw(path.points.data(), path.types.data(), static_cast<int>(path.points.size()));
        EXPECT_EQ(one.Calls(), steps.Calls()) << path.what;
    }
    const POINT pt{1, 1};
    const BYTE bezier = 0x04;
    fw::RecordingDC dc;
    // Point types other than moves and lines are refused. The call fails before anything is
    // logged, so the log stays empty.
    EXPECT_FALSE(dc.PolyDraw(&pt, &bezier, 1));
    EXPECT_TRUE(dc.Calls().empty());
}

// Text is shaped once for its width and its drawing: on a table of texts, fonts and alignments
// it gives the pixels of the text measured by QFontMetrics and drawn by QPainter::drawText from
// its baseline, its cell filled first when opaque.
TEST(DCTest, TextLandsOnThePixelsOfQPainterDrawText) {
    // The table has kerned pairs, spaces at both ends, a single character and an empty text.
    // Spaces count towards the width, which shows in the opaque cell and in the right and centred
    // alignments.
    const char* const texts[] = {"0",          "230.5 V",   "PwOff     ", "   padded   ",
                                 "AVAWAV Ta.", "-1.234E-5", "x",          ""};
    // The source text is UTF-8 while the context takes Windows-1250 bytes, so it is converted
    // first. The reference below converts the same bytes back to a QString.
    const std::string czech = fw::Utf8ToCp1250("Měření žluťoučký kůň");
    struct Look {
        int height, weight, escapement;
        BYTE italic;
        const char* face;
    };
    const Look looks[] = {{-13, FW_NORMAL, 0, 0, "Arial"},
                          {-9, FW_BOLD, 0, 0, "Liberation Sans"},
                          {-30, FW_NORMAL, 0, 1, "Arial"},
                          {-16, FW_NORMAL, 900, 0, "Arial"}};
    const UINT aligns[] = {TA_LEFT | TA_TOP, TA_CENTER | TA_BASELINE, TA_RIGHT | TA_BOTTOM};
    std::vector<std::string> all(std::begin(texts), std::end(texts));
    all.push_back(czech);
    for (const std::string& text : all) {
        for (const Look& look : looks) {
            for (const UINT align : aligns) {
                for (const int mode : {OPAQUE, TRANSPARENT}) {
                    LOGFONT lf = Font(look.height, look.escapement, look.face);
                    lf.lfWeight = look.weight;
                    lf.lfItalic = look.italic;
                    QImage ours(200, 120, QImage::Format_RGB32), reference = ours;
                    ours.fill(Qt::white);
                    reference.fill(Qt::white);
                    {
                        // The block ends the context before the images are compared, and the
                        // painter below ends in the same way.
                        fw::ImageDC dc(ours);
                        CFont font;
                        font.CreateFontIndirect(&lf);
                        CFont* old = dc.SelectObject(&font);
                        dc.SetTextAlign(align);
                        dc.SetBkMode(mode);
                        dc.SetBkColor(RGB(200, 220, 0));
                        dc.SetTextColor(RGB(10, 20, 150));
                        dc.TextOut(100, 60, text.c_str(), static_cast<int>(text.size()));
                        dc.SelectObject(old);
                    }
                    {
                        QPainter p(&reference);
                        // The font and its metrics are made for the reference image, so both sides
                        // resolve the size at the same resolution.
                        const QFont font = fw::MakeQFont(lf, &reference);
                        const QFontMetrics m(font, &reference);
                        const QString s = fw::ToQString(CString(text));
                        const int width = m.horizontalAdvance(s);
                        // The cell is ascent plus descent, without the spacing between lines.
                        const int ascent = m.ascent(), height = m.ascent() + m.descent();
                        int left = 0, top = 0;
                        // The alignment flags share bits: TA_CENTER contains the bit of TA_RIGHT,
                        // and TA_BASELINE that of TA_BOTTOM. The wider value has to be compared in
                        // full and tested first, or centred text would be taken for right-aligned.
                        if ((align & TA_CENTER) == TA_CENTER)
                            left = -width / 2;
                        else if (align & TA_RIGHT)
                            left = -width;
                        if ((align & TA_BASELINE) == TA_BASELINE)
                            top = -ascent;
                        else if (align & TA_BOTTOM)
                            top = -height;
                        // Moving the origin to the anchor before turning makes the text rotate
                        // about the anchor. In the other order the anchor itself would be swung
                        // away.
                        p.translate(100, 60);
                        // Escapement counts tenths of a degree counter-clockwise, while QPainter
                        // turns clockwise for positive angles, so 900 becomes -90.
                        if (look.escapement) p.rotate(-look.escapement / 10.0);
                        // The cell is filled before the text, which it would otherwise cover.
                        if (mode == OPAQUE)
                            p.fillRect(QRect(left, top, width, height), QColor(200, 220, 0));
                        p.setFont(font);
                        p.setPen(QColor(10, 20, 150));
                        // drawText() takes a point on the baseline, hence the ascent added to the
                        // top of the cell. With TA_BASELINE the two cancel out and the baseline
                        // lies on the anchor.
                        p.drawText(QPoint(left, top + ascent), s);
                    }
                    EXPECT_EQ(ours, reference)
                        << '"' << text << "\" " << look.face << " " << look.height << " align "
                        << align << " mode " << mode;
                }
            }
        }
    }
}
