#pragma once
// Helpers of the telegram signal, event signal and value graph tests: their classes registered,
// a value graph, the drawing calls of a recording context, and a turned graph font of a known size.

#include "framework/core/GdiObjects.h"
#include "kernel/look/PhColors.h"
#include "kernel/model/PhEvent.h"
#include "kernel/model/PhEventSignal.h"
#include "kernel/model/PhPwoffEvent.h"
#include "kernel/model/PhTlgEvent.h"
#include "kernel/model/PhTlgSignal.h"
#include "kernel/model/PhValueGraph.h"
#include "kernel/testsupport/PhPresentationTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace sigtest {

inline void RegisterSignalClasses() {
    phtest::RegisterPresentationClasses();
    fw::RegisterClasses({RUNTIME_CLASS(CPhTlgSignal), RUNTIME_CLASS(CPhEventSignal),
                         RUNTIME_CLASS(CPhValueGraph), RUNTIME_CLASS(CPhEvent),
                         RUNTIME_CLASS(CPhTlgEvent), RUNTIME_CLASS(CPhPwoffEvent)});
}

// A value graph of `count` positions from `origin` in steps of `step`, all of them shown.
inline std::unique_ptr<CPhValueGraph> ValueGraph(float origin, float step, DWORD count,
                                                 int weight = 0) {
    auto g = std::make_unique<CPhValueGraph>();
    g->m_fOrigin = origin;
    g->m_fStep = step;
    g->m_nWeight = weight;
    g->m_dwCount = count;
    g->m_dwLast = count ? count - 1 : 0;
    return g;
}

// The presentation record of a presentation without lists, as the base stores it.
inline void EmptyPresentationRecord(phtest::ByteBuilder& b, const char* name, const char* symbol,
                                    DWORD count = 0, DWORD first = 0, DWORD last = 0) {
    b.U32(0).Text(name, 16).Text(symbol, 16).Text("", 16);
    b.U32(count).U32(first).U32(last);
    for (int i = 0; i < 5; ++i) b.U32(0); // shown panel count and indexes
    b.U32(0);                             // zoom mode: no mark list
    b.U16(0).U16(0).U16(0);               // no value, scale or panel list
}

// The lines, moves and texts of a recording context, in order.
inline std::vector<std::string> Drawing(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls) {
        if (c.rfind("MoveTo", 0) == 0 || c.rfind("LineTo", 0) == 0 || c.rfind("TextOut", 0) == 0)
            out.push_back(c);
    }
    return out;
}

inline bool Has(const std::vector<std::string>& calls, const std::string& call) {
    for (const auto& c : calls) {
        if (c == call) return true;
    }
    return false;
}

// A graph font: in a recording context its characters are |height| / 2 wide, |height| high.
inline std::unique_ptr<CFont> GraphFont(int height, int escapement) {
    auto font = std::make_unique<CFont>();
    font->CreateFont(-height, 0, escapement, escapement, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    return font;
}

// Known scheme colours for one test; the colours and scheme come back at its end.
class SchemeColours {
public:
    SchemeColours() : saved_(GetPhColorSettings()), scheme_(GetPhColorScheme()) {
        auto& signal = GetPhColorSettings().scheme[PH_SCHEME_SIGNAL];
        signal[PH_COLOR_SCALE - PH_COLOR_SCHEME] = kScale;
        signal[PH_COLOR_RASTER - PH_COLOR_SCHEME] = kRaster;
        signal[PH_COLOR_ADDITIONAL - PH_COLOR_SCHEME] = kAdditional;
        SetPhColorScheme(PH_SCHEME_SIGNAL);
    }
    ~SchemeColours() {
        GetPhColorSettings() = saved_;
        SetPhColorScheme(scheme_);
    }
    SchemeColours(const SchemeColours&) = delete;
    SchemeColours& operator=(const SchemeColours&) = delete;

    static constexpr COLORREF kScale = 0x112233;
    static constexpr COLORREF kRaster = 0x445566;
    static constexpr COLORREF kAdditional = 0x778899;

private:
    PhColorSettings saved_;
    int scheme_;
};

} // namespace sigtest
