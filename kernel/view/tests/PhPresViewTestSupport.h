#pragma once
// A presentation view for tests (its presentation handed in, laid out on any device context)
// and builders of the presentations the view tests show.

#include "framework/core/MessageService.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhFonts.h"
#include "kernel/model/PhEventSignal.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhTlgSignal.h"
#include "kernel/view/PhPresView.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace phtest {

// A view of the presentation in NextPresentation() when it is created (its run-time class is
// implemented in PhPresViewPaintTest.cpp).
class TestPresView : public CPhPresView {
    DECLARE_DYNCREATE(TestPresView)
public:
    TestPresView() = default;
    explicit TestPresView(CPhPresentation* pres) { m_pPres = pres; }

    static CPhPresentation*& NextPresentation() {
        static CPhPresentation* next = nullptr;
        return next;
    }
    void OnSetPrstPtr() override { m_pPres = NextPresentation(); }
    CWnd* ZoomBar() const { return m_pZoomBar; }
    // The print dialog answered with what it offers (all pages, one copy).
    int RunPrintDialog(CPrintInfo*, PrintChoice&) override {
        ++printDialogs;
        return IDOK;
    }
    int printDialogs = 0;
    // The printable area a numerical print counts its rows in (after OnPreparePrinting).
    void SetNumericalPage(const RECT& page) {
        m_rcPrintPage = page;
        m_nNumRowsHeight = page.bottom - page.top;
    }

    // Lays the view out for a client of w x h on `dc` (the shared fonts made for it).
    void LayOutOn(CDC& dc, int w, int h) {
        m_nClientWidth = w;
        m_nClientHeight = h;
        LayOut(&dc, true);
    }
};

inline void SetName(char (&field)[16], const char* text) {
    std::strncpy(field, text, sizeof field - 1);
}

// Adds a value of `samples` positions on scale `scale`; samples from `f(position)`.
template <class F>
CPhValue& AddValue(CPhPresentation& pres, const char* name, int scale, DWORD samples,
                   COLORREF colour, F f, DWORD flags = PH_VAL_SHOWN, DWORD header = 0) {
    auto* v = new CPhValue;
    v->m_dwFlags = flags;
    SetName(v->m_szName, name);
    v->m_nScale = scale;
    v->m_crColor = colour;
    v->AllocMem(samples, 0, header, 0, 0);
    for (DWORD p = 0; p < samples; ++p) {
        if (flags & PH_VAL_BITS)
            v->SetBits(p, static_cast<DWORD>(f(p)));
        else
            v->Set(p, static_cast<float>(f(p)));
    }
    pres.AddValue(v);
    return *v;
}

inline CPhScale& AddScale(CPhPresentation& pres, const char* cls, const char* name,
                          const char* unit, float lo, float hi, COLORREF colour) {
    auto* s = new CPhScale;
    s->InitNames(cls, name, unit);
    s->m_dwFlags = PH_SCALE_SHOWN;
    s->m_fRangeMin = s->m_fDispMin = lo;
    s->m_fRangeMax = s->m_fDispMax = hi;
    s->m_crColor = colour;
    pres.AddScale(s);
    return *s;
}

inline void AddShownPanel(CPhPresentation& pres, const char* name,
                          std::initializer_list<int> values) {
    auto* p = new CPhPanel;
    p->m_dwFlags = PH_PANEL_VISIBLE;
    std::strncpy(p->m_szName, name, CPhPanel::kNameSize - 1);
    for (int v : values) p->m_nValIdx[p->m_nValues++] = v;
    const int index = pres.AddPanel(p);
    if (pres.m_nShownPanels < CPhPresentation::kMaxShownPanels)
        pres.m_nShownIdx[pres.m_nShownPanels++] = index;
}

inline void SetAxis(CPhPresentation& pres, DWORD count) {
    pres.m_dwCount = count;
    pres.m_dwFirst = 0;
    pres.m_dwLast = count > 0 ? count - 1 : 0;
}

// A week at one minute: three phase voltages and three currents with a daily load profile, the
// voltages and the currents each in a panel of their own.
inline std::unique_ptr<CPhTimeGraph> MakeWeekTimeGraph(int valuesPerKind = 3,
                                                       DWORD positions = 7 * 1440) {
    auto g = std::make_unique<CPhTimeGraph>();
    g->AllocEmpty();
    g->m_nStep = 60 * 1000;
    g->m_nStart = 0;
    std::strcpy(g->m_szCoordSymbol, "t");
    AddScale(*g, "Voltage", "U", "V", 200.0f, 250.0f, 0x0000C0);
    AddScale(*g, "Current", "I", "A", 0.0f, 400.0f, 0xC00000);
    const COLORREF colours[] = {0x0000FF, 0x00A000, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x808000};
    for (int kind = 0; kind < 2; ++kind)
        for (int k = 0; k < valuesPerKind; ++k) {
            const char name[] = {kind ? 'I' : 'U', static_cast<char>('1' + k), '\0'};
            const double phase = k * 0.7;
            AddValue(*g, name, kind, positions, colours[(kind * 3 + k) % 6], [&](DWORD p) {
                const double day = std::sin(2 * M_PI * (p % 1440) / 1440.0 + phase);
                return kind ? 180.0 + 120.0 * day + 10.0 * std::sin(p * 0.05)
                            : 230.0 - 6.0 * day + 1.5 * std::sin(p * 0.11 + phase);
            });
        }
    AddShownPanel(*g, "Voltages", {0, 1, 2});
    if (valuesPerKind >= 3)
        AddShownPanel(*g, "Currents", {valuesPerKind, valuesPerKind + 1, valuesPerKind + 2});
    SetAxis(*g, positions);
    return g;
}

// One ripple-control telegram of 2,000 samples at 10 ms with its envelope.
inline std::unique_ptr<CPhTlgSignal> MakeTelegram() {
    auto t = std::make_unique<CPhTlgSignal>();
    t->AllocEmpty();
    t->m_nSamplePeriod = 10;
    std::strcpy(t->m_szCoordSymbol, "t");
    AddScale(*t, "Voltage", "Utlg", "V", 0.0f, 4.0f, 0x00C000);
    const DWORD n = 2000;
    CPhValue& v = AddValue(
        *t, "Tlg 1", 0, n, 0x00FF00,
        [](DWORD p) {
            const bool on = (p / 60) % 3 != 2 && p > 100 && p < 1900;
            return on ? 2.5 + 0.2 * std::sin(p * 0.3) : 0.05;
        },
        PH_VAL_SHOWN, CPhTlgSignal::kHeaderSize);
    CPhTlgSignal::SetTlgIndex(&v, -1);
    AddShownPanel(*t, "Telegram", {0});
    SetAxis(*t, n);
    return t;
}

// A triggered record: three voltages, a current and eight digital inputs over 1,000 samples.
inline std::unique_ptr<CPhEventSignal> MakeEventSignal() {
    auto e = std::make_unique<CPhEventSignal>();
    e->AllocEmpty();
    e->m_dwSamplePeriod = 200;
    e->m_dwPreTrigger = 40000;
    std::strcpy(e->m_szCoordSymbol, "t");
    AddScale(*e, "Voltage", "U", "V", -400.0f, 400.0f, 0x0000C0);
    AddScale(*e, "Current", "I", "A", -1000.0f, 1000.0f, 0xC00000);
    const DWORD n = 1000;
    for (int k = 0; k < 3; ++k) {
        const char name[] = {'U', static_cast<char>('1' + k), '\0'};
        AddValue(
            *e, name, 0, n, 0xFFFFFF,
            [k](DWORD p) {
                const double amp = p > 200 && p < 500 && k == 0 ? 150.0 : 325.0;
                return amp * std::sin(2 * M_PI * p / 100.0 - k * 2.094);
            },
            PH_VAL_SHOWN | PH_VAL_BIPOLAR, CPhEventSignal::kHeaderSize);
    }
    AddValue(
        *e, "I1", 1, n, 0xFFFFFF,
        [](DWORD p) {
            return (p > 200 && p < 500 ? 900.0 : 200.0) * std::sin(2 * M_PI * p / 100.0);
        },
        PH_VAL_SHOWN | PH_VAL_BIPOLAR, CPhEventSignal::kHeaderSize);
    CPhValue& bits = AddValue(
        *e, "DI", -1, n, 0xFFFFFF,
        [](DWORD p) {
            return (p > 210 ? 0x01u : 0u) | (p > 230 && p < 520 ? 0x06u : 0u) | ((p / 50) % 2 << 7);
        },
        PH_VAL_SHOWN | PH_VAL_BITS, CPhEventSignal::kHeaderSize);
    bits.m_nPenWidth = 8;
    AddShownPanel(*e, "Voltages", {0, 1, 2});
    AddShownPanel(*e, "Current", {3, 4});
    SetAxis(*e, n);
    return e;
}

// The colours and fonts of an empty profile.
inline void ResetPhLook() {
    GetPhColorSettings() = DefaultPhColors();
    SetPhColorScheme(PH_SCHEME_GRAPH);
    InitPhFonts();
}

} // namespace phtest
