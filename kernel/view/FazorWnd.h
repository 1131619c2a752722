#pragma once
// CFazorWnd: the floating "Vector graph" window of a presentation view. It draws the phasor
// diagram at the view's cursor: the three phase voltages at 0, 120 and 240 degrees and the three
// currents turned from them by the power factor's angle, each group scaled to its largest sample.
// The arithmetic is in PhFazorMath.h; the two paint routines below draw it through a CDC.
//
// The window deletes itself once it is destroyed (by the view's command, its system menu or with
// the view); the view only forgets it (IPhCursorView::OnFazorDestroyed).

#include "framework/core/Resources.h"
#include "framework/gui/Wnd.h"
#include "kernel/view/PhFazorMath.h"
#include "kernel/model/PhValue.h"

#include <array>
#include <span>

class CDC;
class CFont;
class CPhPresentation;
class IPhCursorView;

// "Vector graph"
inline constexpr unsigned IDS_PH_FAZOR_TITLE = 22254;
inline constexpr unsigned IDI_PH_FAZOR = 20069;
// The window's size on opening.
inline constexpr int kFazorWndWidth = 200;
inline constexpr int kFazorWndHeight = 220;

// The kernel string table entries of the phasor window, for its registration.
std::span<const fw::StringResource> FazorWndStrings();

// The shared fonts and colours the diagram paints with on one context.
struct PhFazorGdi {
    CFont* font0 = nullptr;         // graph font 0 (null: the font selected in the context)
    COLORREF background = 0xFFFFFF; // the scheme's "Backgnd" (colour 32)
    COLORREF value = 0;             // the scheme's "Value" (33): phasors of missing values
    COLORREF scale = 0;             // the scheme's "Scale" (34): the dial
};

namespace ph {

// The samples at the cursor and the two scales.
struct FazorSamples {
    std::array<float, 4> voltages{};
    std::array<float, 4> currents{};
    std::array<float, 4> factors{};
    float voltageScale = 0.0f;
    float currentScale = 0.0f;
};

// The shared fonts and colours in force: graph font 0 (while the device fonts exist, between
// CreatePhFonts and DestroyPhFonts) and the current scheme's colours 32, 33 and 34.
PhFazorGdi CurrentFazorGdi();

// Each sample the value's sample at the position (interpolated); 0 for a missing value or a
// no-value sample.
void FazorTakeSamples(const FazorValues& values, const PHCURPOS& pos, FazorSamples& samples);
// The dial: circle, the four labelled ticks and the eight short ones.
void PaintFazorDial(CDC& dc, const FazorLayout& layout, const PhFazorGdi& gdi);
// The six phasors in their values' colours (`draw`) or in the background colour (erasing). A
// group whose scale is 0 draws nothing.
void PaintFazorVectors(CDC& dc, const FazorLayout& layout, const FazorValues& values,
                       const FazorSamples& samples, const PhFazorGdi& gdi, bool draw);
// The window's place on opening: the bottom-right corner of the view's frame window.
RECT FazorWndPlace(const RECT& frameWindow);

} // namespace ph

class CFazorWnd : public CWnd {
public:
    explicit CFazorWnd(IPhCursorView* pView);
    ~CFazorWnd() override;

    // Creates the visible pop-up owned by `pOwner` (the main window) at the bottom-right of
    // `frameWindow` (screen coordinates). FALSE when it cannot be created: the caller deletes
    // the object then.
    BOOL CreateFazor(CWnd* pOwner, const RECT& frameWindow);

    // The values and scales from the view's presentation (the view's OnFazorInit); also after the
    // presentation changed, so that no value removed from it stays in use.
    void InitValues();
    // The presentation changed: values and scales chosen again, the samples taken at the view's
    // cursor (halfway between the first two positions without one), the window repainted.
    void OnPresentationChanged();
    void SetValViaCursor(const PHCURPOS& pos);
    // The view's cursor moved: the phasors erased, the samples taken, the phasors drawn.
    void OnCursorChanged(const PHCURPOS& pos);
    // The same on a given context (the window's own outside painting).
    void CursorChangedOn(CDC& dc, const PHCURPOS& pos);
    // The whole diagram on a context.
    void PaintAll(CDC& dc);

    const ph::FazorLayout& GetLayout() const { return m_layout; }
    const ph::FazorValues& GetValues() const { return m_values; }
    const ph::FazorSamples& GetSamples() const { return m_samples; }
    IPhCursorView* GetView() const { return m_pView; }

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnPaint() override;
    void OnDestroy() override;
    void PostNcDestroy() override;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // The view's cursor, or index 0 with fraction 0.5 while it has none.
    PHCURPOS CursorOr(const PHCURPOS& pos) const;
    void Resize(CDC& dc);

    CPhPresentation* m_pPresentation = nullptr;
    IPhCursorView* m_pView = nullptr;
    ph::FazorValues m_values;
    ph::FazorSamples m_samples;
    ph::FazorLayout m_layout;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bAutoDelete = false;
};
