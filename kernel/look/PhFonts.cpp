/*
 * Keeps the font settings and the GDI fonts made from them in one shared state. InitPhFonts must
 * run first: it fills the settings from the profile and creates the basic font, which SavePhFonts
 * later rebuilds. The device fonts have a shorter life, from CreatePhFonts to DestroyPhFonts, and
 * take the settings as they are at creation, so a changed face or size shows only after the next
 * CreatePhFonts.
 */
#include "kernel/look/PhFonts.h"

#include "framework/core/DC.h"
#include "framework/core/GdiObjects.h"
#include "kernel/base/PhProfile.h"

#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kSection = "Fonts";
constexpr const char* kDescSections[2] = {"Fonts\\Graphics", "Fonts\\Prints"};
constexpr const char* kDefaultFace = "Arial";
constexpr const char* kBasicFace = "Helv";
constexpr int kDefaultDpi = 96;

struct FontState {
    PhFontSettings settings;
    CFont basic;
    std::array<std::unique_ptr<CFont>, 4> device;
};

FontState& State() {
    static FontState state;
    return state;
}

void ClearDesc(LOGFONT& lf) {
    lf = LOGFONT{};
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = EASTEUROPE_CHARSET;
}

void SetFace(LOGFONT& lf, const char* face) {
    // Zeroing the field and copying at most its size less one keeps a terminating zero however
    // long the face name is.
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
}

// The basic font: a cell height of the basic size in logical units.
void CreateBasicFont() {
    FontState& s = State();
    LOGFONT lf;
    ClearDesc(lf);
    lf.lfHeight = s.settings.basicSize;
    SetFace(lf, kBasicFace);
    // The same CFont object is reused at each save, so the old GDI font has to go before a new one
    // is attached. A pointer from GetPhFont stays valid, but its font handle changes.
    s.basic.DeleteObject();
    s.basic.CreateFontIndirect(&lf);
}

std::unique_ptr<CFont> MakeDeviceFont(const LOGFONT& desc, int points, int dpi, LONG escapement,
                                      LONG weight) {
    LOGFONT lf = desc;
    lf.lfHeight = ph::FontHeightForPoints(points, dpi);
    // Overrides the height of the description, whose own lfHeight plays no part; the size in
    // points is kept beside it.
    lf.lfEscapement = escapement;
    // Both angles are set alike because GDI's compatible graphics mode expects escapement and
    // orientation to be equal. The unit is a tenth of a degree, so 900 is a quarter turn.
    lf.lfOrientation = escapement;
    lf.lfWeight = weight;
    auto font = std::make_unique<CFont>();
    font->CreateFontIndirect(&lf);
    return font;
}

} // namespace

int ph::FontHeightForPoints(int points, int dpiY) {
    // The minus sign makes GDI match the character height instead of the cell height. 10 points at
    // 96 dpi give 960 / 72 = 13.33, hence -13; the 15-point title that goes with it gives -20.
    return -MulDiv(points, dpiY, 72);
}

PhFontSettings& GetPhFontSettings() {
    return State().settings;
}

void InitPhFonts() {
    FontState& s = State();
    s.settings.basicSize = static_cast<int>(PhGetProfileInt(kSection, "Basic font size", 7));
    CreateBasicFont();
    for (int i = 0; i < 2; ++i) {
        LOGFONT& lf = s.settings.desc[i];
        ClearDesc(lf);
        s.settings.size[i] = static_cast<int>(PhGetProfileInt(kDescSections[i], "Size", 10));
        SetFace(lf, PhGetProfileString(kDescSections[i], "Name", kDefaultFace));
    }
    for (auto& font : s.device) font.reset();
}

void SavePhFonts() {
    FontState& s = State();
    PhProfileBatch batch;
    PhWriteProfileInt(kSection, "Basic font size", s.settings.basicSize);
    for (int i = 0; i < 2; ++i) {
        PhWriteProfileInt(kDescSections[i], "Size", s.settings.size[i]);
        // The face field may lack its terminating zero when a caller filled it whole.
        const LOGFONT& lf = s.settings.desc[i];
        const CString face(lf.lfFaceName, static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE)));
        PhWriteProfileString(kDescSections[i], "Name", face);
    }
    batch.Commit();
    CreateBasicFont();
}

void CreatePhFonts(CDC* pDC) {
    FontState& s = State();
    int dpi = pDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 0;
    if (dpi <= 0) dpi = kDefaultDpi;
    const PhFontSettings& f = s.settings;
    const int graph = f.size[PH_FONTDESC_GRAPH];
    const int print = f.size[PH_FONTDESC_PRINT];
    // Each assignment deletes the font held before, so pointers that GetPhFont returned for device
    // fonts are dead after this call, as they are after DestroyPhFonts.
    s.device[PH_FONT_GRAPH] = MakeDeviceFont(f.desc[0], graph, dpi, 0, f.desc[0].lfWeight);
    s.device[PH_FONT_GRAPH_TURNED] = MakeDeviceFont(f.desc[0], graph, dpi, 900, f.desc[0].lfWeight);
    s.device[PH_FONT_PRINT] = MakeDeviceFont(f.desc[1], print, dpi, 0, f.desc[1].lfWeight);
    s.device[PH_FONT_PRINT_TITLE] =
        MakeDeviceFont(f.desc[1], ph::PrintTitlePoints(print), dpi, 0, FW_BOLD);
}

void DestroyPhFonts() {
    for (auto& font : State().device) font.reset();
}

CFont* GetPhFont(int number) {
    FontState& s = State();
    // The basic font lies outside the device array, so its number is tested first; before
    // InitPhFonts has created it the answer is null.
    if (number == PH_FONT_BASIC) return s.basic.IsCreated() ? &s.basic : nullptr;
    if (number >= 0 && number < static_cast<int>(s.device.size())) return s.device[number].get();
    return nullptr;
}
