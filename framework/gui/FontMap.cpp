/*
 * Builds Qt fonts from LOGFONT descriptions. MakeQFont copies the face name, lets SubstituteFace
 * pick a family, sets the style and last the size. A cell height has no direct Qt counterpart, so
 * PixelSizeForCell searches for the pixel size that fits and keeps the result in a cache shared by
 * later calls.
 */
#include "framework/gui/FontMap.h"

#include "framework/core/GdiObjects.h"
#include "framework/gui/QtText.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintDevice>

#include <cmath>
#include <map>
#include <tuple>

namespace {

const char* const kSans = "Liberation Sans";
const char* const kSerif = "Liberation Serif";
const char* const kMono = "Liberation Mono";

struct Substitution {
    const char* face;
    const char* family;
};

// Faces the stored settings and the code name, by what they look like.
const Substitution kSubstitutions[] = {
    {"Helv", kSans},
    {"Helvetica", kSans},
    {"MS Sans Serif", kSans},
    {"MS Shell Dlg", kSans},
    {"MS Shell Dlg 2", kSans},
    {"Arial", kSans},
    {"Arial CE", kSans},
    {"Tahoma", kSans},
    {"Verdana", kSans},
    {"Segoe UI", kSans},
    {"System", kSans},
    {"Small Fonts", kSans},
    {"Times New Roman", kSerif},
    {"Times New Roman CE", kSerif},
    {"Times", kSerif},
    {"Tms Rmn", kSerif},
    {"MS Serif", kSerif},
    {"Roman", kSerif},
    {"Courier New", kMono},
    {"Courier New CE", kMono},
    {"Courier", kMono},
    {"Fixedsys", kMono},
    {"Terminal", kMono},
    {"Lucida Console", kMono},
};

// Compares without regard to ASCII case. The loop stops at the shorter name's end, and the last
// comparison then rejects a mere prefix, such as "Times" against "Times New Roman".
bool SameFace(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const char ca = (*a >= 'a' && *a <= 'z') ? char(*a - 32) : *a;
        const char cb = (*b >= 'a' && *b <= 'z') ? char(*b - 32) : *b;
        if (ca != cb) return false;
    }
    return *a == *b;
}

const char* ByPitchAndFamily(BYTE pitchAndFamily) {
    const BYTE family = pitchAndFamily & 0xF0;
    // Tested before the pitch, so a roman face stays serif even when its pitch bits say fixed.
    if (family == FF_ROMAN) return kSerif;
    if (family == FF_MODERN || (pitchAndFamily & 0x03) == FIXED_PITCH) return kMono;
    return kSans;
}

// Estimates the size from the font's height at 100 pixels, then corrects it by measuring with the
// whole-number metrics. The cache key holds what the measurement depends on here: family, weight,
// italic, cell and the device's resolution.
int PixelSizeForCell(const QFont& base, int cell, const QPaintDevice* device) {
    using Key = std::tuple<QString, int, bool, int, int>;
    static std::map<Key, int> cache;
    const int dpi = device ? device->logicalDpiY() : 0;
    const Key key{base.family(), base.weight(), base.italic(), cell, dpi};
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    auto cellOf = [&](int px) {
        QFont f(base);
        f.setPixelSize(px);
        const QFontMetrics m(f, device);
        return m.ascent() + m.descent();
    };
    QFont probe(base);
    probe.setPixelSize(100);
    const QFontMetricsF large(probe, device);
    const double ratio = (large.ascent() + large.descent()) / 100.0;
    // With a ratio of 1.25, a cell of 16 gives 12.8, so the search starts at 13. If 13 measures 17
    // high, the next loop steps down to 12.
    int px = std::max(1, static_cast<int>(std::lround(cell / (ratio > 0 ? ratio : 1.0))));
    // Integer metrics round: settle on the largest size whose cell does not exceed the request.
    for (int i = 0; i < 4 && px > 1 && cellOf(px) > cell; ++i) --px;
    for (int i = 0; i < 4 && cellOf(px + 1) <= cell; ++i) ++px;
    // The cache is emptied as a whole once it has passed 512 entries; sizes are then measured
    // again on demand.
    if (cache.size() > 512) cache.clear();
    cache.emplace(key, px);
    return px;
}

} // namespace

QString fw::SubstituteFace(const char* face, BYTE pitchAndFamily) {
    if (!face || !*face) return QString::fromLatin1(ByPitchAndFamily(pitchAndFamily));
    // The table comes before the installed fonts, so a listed face is replaced even where this
    // machine has it.
    for (const Substitution& s : kSubstitutions) {
        if (SameFace(face, s.face)) return QString::fromLatin1(s.family);
    }
    const QString name = ToQString(face);
    if (QFontDatabase::hasFamily(name)) return name;
    return QString::fromLatin1(ByPitchAndFamily(pitchAndFamily));
}

QFont fw::MakeQFont(const LOGFONT& lf, const QPaintDevice* device) {
    char face[LF_FACESIZE + 1] = {};
    // The buffer is zeroed and one longer than the field, so a name of LF_FACESIZE characters
    // still ends with a null.
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) face[i] = lf.lfFaceName[i];

    QFont font(SubstituteFace(face, lf.lfPitchAndFamily));
    const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 100, 900);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // Whole-pixel advances that add up, as the system's layouts (columns counted in character
    // widths) expect: no kerning, full hinting.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    // Sizes beyond any page are cut (a damaged setting must not ask for huge glyphs).
    constexpr int kLargest = 20000;
    if (lf.lfHeight < 0) {
        // Widened before the sign change, because negating the smallest 32-bit value would
        // overflow.
        font.setPixelSize(static_cast<int>(std::min<int64_t>(-int64_t(lf.lfHeight), kLargest)));
    } else {
        const int cell = lf.lfHeight == 0 ? 16 : std::min<int>(lf.lfHeight, kLargest);
        // The family, weight and slant must be set by now, since the measurement starts from this
        // font.
        font.setPixelSize(PixelSizeForCell(font, cell, device));
    }
    return font;
}
