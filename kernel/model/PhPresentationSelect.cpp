// CPhPresentation: selection and visibility of values, scales and panels, the display ranges,
// default pens and colours, and the jump to the maximum.

#include "framework/core/ObArray.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/look/PhValClass.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhScale.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// T is deduced from both arguments, so the flag constant must have the same type as the flag word;
// any non-zero `on` sets the bit.
template <class T> void SetFlag(T& flags, T bit, int on) {
    flags = on ? (flags | bit) : (flags & ~bit);
}

// The values of a panel that lie in the value list, in slot order.
template <class F> void ForPanelValues(const CPhPresentation& pr, const CPhPanel& panel, F f) {
    // The stored count is held to the array size, so no slot beyond m_nValIdx is read. A slot
    // whose index lies outside the value list is skipped, yet k still counts it: f receives the
    // slot number, not the number of values visited.
    const int n = std::clamp(panel.m_nValues, 0, CPhPanel::kMaxValues);
    for (int k = 0; k < n; ++k) {
        if (CPhValue* value = pr.GetValue(panel.m_nValIdx[k])) f(k, *value);
    }
}

template <class F> void ForValues(const CPhPresentation& pr, F f) {
    for (int i = 0; i < pr.GetValueCount(); ++i) {
        if (CPhValue* value = pr.GetValue(i)) f(*value);
    }
}

// The positions of first .. last - 1 at which the value holds a sample (Get gives the marker
// everywhere else), as [from, to).
struct Span {
    uint64_t from;
    uint64_t to;
};

// Both ends are worked out in 64 bits so that first position plus sample count cannot wrap. With
// first 10, last 20 and 100 samples from position 15 the result is [15, 20). A value starting at
// 50 would give from 50 and to 20; raising to to 50 makes that an empty span instead of a reversed
// one.
Span SampleSpan(const CPhValue& v, DWORD first, DWORD last) {
    const uint64_t from = std::max<uint64_t>(first, v.m_dwFirstPos);
    const uint64_t to = std::min<uint64_t>(last, uint64_t{v.m_dwFirstPos} + v.GetSampleCount());
    return {from, std::max(from, to)};
}

// A value-class id as a terminated text.
std::string ClassText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// Pairs the begin and end calls of the value-class enumeration on every way out of a scope,
// exceptions included. Copying is deleted because a second destructor would end the enumeration
// twice.
struct EnumClasses {
    EnumClasses() { BeginEnumValClasses(); }
    ~EnumClasses() { EndEnumValClasses(); }
    EnumClasses(const EnumClasses&) = delete;
    EnumClasses& operator=(const EnumClasses&) = delete;
};

// Starting bound of the minimum and maximum searches below; figures are expected to lie within
// plus and minus this.
constexpr float kBig = 1e16f;

} // namespace

// The flags are cleared directly rather than derived from the values: SelectScalesViaValue and
// SelectPanelsViaValue would mark a scale or panel without values as selected.
void CPhPresentation::UnselectAll() {
    ForValues(*this, [](CPhValue& v) { v.m_dwFlags &= ~PH_VAL_SELECTED; });
    for (int i = 0; i < GetScaleCount(); ++i) {
        if (CPhScale* s = GetScale(i)) s->m_dwFlags &= ~PH_SCALE_SELECTED;
    }
    for (int i = 0; i < GetPanelCount(); ++i) {
        if (CPhPanel* p = GetPanel(i)) p->m_dwFlags &= ~PH_PANEL_SELECTED;
    }
}

// The value's flag must change first, since the scale and panel flags are then recomputed from the
// values.
void CPhPresentation::SelectValue(int index, int on) {
    if (CPhValue* value = GetValue(index)) SetFlag(value->m_dwFlags, PH_VAL_SELECTED, on);
    SelectScalesViaValue();
    SelectPanelsViaValue();
}

void CPhPresentation::SelectScale(int index, int on) {
    if (CPhScale* scale = GetScale(index)) SetFlag(scale->m_dwFlags, PH_SCALE_SELECTED, on);
    // The values drawn on the scale follow it, and the panels are then derived from them. The
    // scale's own flag is not derived again, so a scale without values can be switched off too.
    ForValues(*this, [&](CPhValue& v) {
        if (v.m_nScale == index) SetFlag(v.m_dwFlags, PH_VAL_SELECTED, on);
    });
    SelectPanelsViaValue();
}

void CPhPresentation::SelectPanel(int index, int on) {
    if (CPhPanel* panel = GetPanel(index)) {
        SetFlag(panel->m_dwFlags, PH_PANEL_SELECTED, on);
        // The values must take the panel's state before the scales are derived from them below.
        ForPanelValues(*this, *panel,
                       [&](int, CPhValue& v) { SetFlag(v.m_dwFlags, PH_VAL_SELECTED, on); });
    }
    SelectScalesViaValue();
}

void CPhPresentation::SelectRow(int row, int on) {
    for (int32_t index : GetShownPanels()) {
        const CPhPanel* panel = GetPanel(index);
        // The row is checked against both the panel's count and the array size, because a stored
        // count may exceed the array. Panels too short for this row are passed over.
        if (!panel || row < 0 || panel->m_nValues <= row || row >= CPhPanel::kMaxValues) continue;
        if (CPhValue* value = GetValue(panel->m_nValIdx[row])) {
            SetFlag(value->m_dwFlags, PH_VAL_SELECTED, on);
        }
    }
    SelectScalesViaValue();
    SelectPanelsViaValue();
}

void CPhPresentation::SelectScalesViaValue() {
    for (int i = 0; i < GetScaleCount(); ++i) {
        CPhScale* scale = GetScale(i);
        if (!scale) continue;
        // Starts true, and one unselected value turns it false: a scale counts as selected only
        // while all its values are. A scale that no value uses therefore ends up selected.
        bool all = true;
        ForValues(*this, [&](CPhValue& v) {
            if (v.m_nScale == i && !(v.m_dwFlags & PH_VAL_SELECTED)) all = false;
        });
        SetFlag(scale->m_dwFlags, PH_SCALE_SELECTED, all);
    }
}

void CPhPresentation::SelectPanelsViaValue() {
    for (int i = 0; i < GetPanelCount(); ++i) {
        CPhPanel* panel = GetPanel(i);
        if (!panel) continue;
        // The same rule as for the scales, applied to the values in the panel's slots; slots
        // pointing outside the value list have no say.
        bool all = true;
        ForPanelValues(*this, *panel, [&](int, CPhValue& v) {
            if (!(v.m_dwFlags & PH_VAL_SELECTED)) all = false;
        });
        SetFlag(panel->m_dwFlags, PH_PANEL_SELECTED, all);
    }
}

void CPhPresentation::ShowScalesViaValue() {
    for (int i = 0; i < GetScaleCount(); ++i) {
        CPhScale* scale = GetScale(i);
        if (!scale) continue;
        // One shown value is enough here, unlike the selection, which needs all of them. A scale
        // without values is hidden.
        bool any = false;
        ForValues(*this, [&](CPhValue& v) {
            if (v.m_nScale == i && (v.m_dwFlags & PH_VAL_SHOWN)) any = true;
        });
        SetFlag(scale->m_dwFlags, PH_SCALE_SHOWN, any);
    }
}

void CPhPresentation::ShowSelectedItems(int show) {
    ForValues(*this, [&](CPhValue& v) {
        if (!(v.m_dwFlags & PH_VAL_SELECTED)) return;
        // The selection is used up by the operation: each selected value loses its mark as it is
        // shown or hidden, so a second call without a new selection changes no value.
        v.m_dwFlags &= ~PH_VAL_SELECTED;
        SetFlag(v.m_dwFlags, PH_VAL_SHOWN, show);
    });
    for (int i = 0; i < GetScaleCount(); ++i) {
        if (CPhScale* s = GetScale(i)) s->m_dwFlags &= ~PH_SCALE_SELECTED;
    }
    for (int i = 0; i < GetPanelCount(); ++i) {
        if (CPhPanel* p = GetPanel(i)) p->m_dwFlags &= ~PH_PANEL_SELECTED;
    }
    // Has to follow the loop over the values, as a scale's visibility is read from their new shown
    // flags.
    ShowScalesViaValue();
}

DWORD CPhPresentation::GetObjectStatus(int kind, int index) const {
    switch (kind) {
    case PH_OBJ_SCALE:
        if (const CPhScale* s = GetScale(index)) return s->m_dwFlags;
        return 0;
    case PH_OBJ_PANEL:
        if (const CPhPanel* p = GetPanel(index)) return p->m_dwFlags;
        return 0;
    case PH_OBJ_VALUE:
        if (const CPhValue* v = GetValue(index)) return v->m_dwFlags;
        return 0;
    case PH_OBJ_ROW: {
        // Starting from all ones, a bit survives only if every value found in the row has it. If
        // one panel's value is selected and another's is not, the row reads as not selected.
        DWORD flags = 0xFFFFFFFFu;
        for (int32_t shown : GetShownPanels()) {
            const CPhPanel* panel = GetPanel(shown);
            if (!panel || index < 0 || panel->m_nValues <= index || index >= CPhPanel::kMaxValues)
                continue;
            if (const CPhValue* v = GetValue(panel->m_nValIdx[index])) flags &= v->m_dwFlags;
        }
        return flags;
    }
    default:
        return 0;
    }
}

// --- Ranges and defaults

void CPhPresentation::SetAutoRange(int on) {
    for (int i = 0; i < GetScaleCount(); ++i) {
        CPhScale* scale = GetScale(i);
        if (!scale) continue;
        if (!on) {
            // Only scales still carrying the automatic mark are put back; the display limits of
            // the others stay as they are.
            if (!(scale->m_dwFlags & PH_SCALE_AUTODISPLAY)) continue;
            scale->m_dwFlags &= ~PH_SCALE_AUTODISPLAY;
            bool bipolar = false;
            ForValues(*this, [&](CPhValue& v) {
                if (v.m_nScale == i && (v.m_dwFlags & PH_VAL_BIPOLAR)) bipolar = true;
            });
            scale->m_fDispMax = scale->m_fRangeMax;
            // A range of 0 to 100 comes back as -100 to 100 if any value on the scale is bipolar,
            // otherwise as 0 to 100.
            scale->m_fDispMin = bipolar ? -scale->m_fRangeMax : scale->m_fRangeMin;
            continue;
        }
        // A signal layout adjusts every shown scale, a graph only the selected ones.
        const uint32_t which =
            (m_dwDispFlags & PH_DISPLAY_SIGNAL) ? PH_SCALE_SHOWN : PH_SCALE_SELECTED;
        if (!(scale->m_dwFlags & which)) continue;
        bool any = false;
        float lo = 0.0f;
        float hi = 0.0f;
        ForValues(*this, [&](CPhValue& v) {
            if (v.m_nScale != i || !(v.m_dwFlags & PH_VAL_SHOWN) || (v.m_dwFlags & PH_VAL_BITS))
                return;
            const Span span = SampleSpan(v, m_dwFirst, m_dwLast);
            const CPhValue::Reader samples(v);
            for (uint64_t p = span.from; p < span.to; ++p) {
                const float x = samples.Get(static_cast<DWORD>(p));
                // Positions marked as holding no sample must not enter the limits. The first real
                // sample sets both lo and hi, so their initial zeros never count as data.
                if (ISPWOFF(x)) continue;
                lo = any ? std::min(lo, x) : x;
                hi = any ? std::max(hi, x) : x;
                any = true;
            }
        });
        // The display range needs some extent: without any sample it becomes 0 to 1, and a
        // constant value of 5 is shown from 4 to 6.
        if (!any) {
            lo = 0.0f;
            hi = 1.0f;
        } else if (lo == hi) {
            lo -= 1.0f;
            hi += 1.0f;
        }
        scale->m_fDispMin = lo;
        scale->m_fDispMax = hi;
        // Takes the scale out of the selection and leaves the mark by which a later call with `on`
        // zero knows to restore it.
        scale->m_dwFlags = (scale->m_dwFlags & ~PH_SCALE_SELECTED) | PH_SCALE_AUTODISPLAY;
    }
}

void CPhPresentation::SetBipolar(int on) {
    // Switching off clears the flag on all values, whatever scale they use; switching on, below,
    // reaches only values on scales that allow bipolar display.
    if (!on) ForValues(*this, [](CPhValue& v) { v.m_dwFlags &= ~PH_VAL_BIPOLAR; });
    for (int i = 0; i < GetScaleCount(); ++i) {
        CPhScale* scale = GetScale(i);
        if (!scale || !(scale->m_dwFlags & PH_SCALE_BIPOLAR)) continue;
        if (!on) {
            scale->m_fDispMin = scale->m_fRangeMin;
            continue;
        }
        // Mirrors the upper range limit, so a maximum of 50 gives a lower display limit of -50;
        // the upper display limit is left alone. SetAutoRange reads the value flags set next when
        // it restores a scale.
        scale->m_fDispMin = -scale->m_fRangeMax;
        ForValues(*this, [&](CPhValue& v) {
            if (v.m_nScale == i) v.m_dwFlags |= PH_VAL_BIPOLAR;
        });
    }
}

void CPhPresentation::AutoSizeScales() {
    for (int i = 0; i < GetScaleCount(); ++i) {
        CPhScale* scale = GetScale(i);
        if (!scale || !(scale->m_dwFlags & PH_SCALE_AUTORANGE)) continue;
        // The bounds start reversed so that the first value with a known minimum and maximum
        // replaces both.
        float lo = kBig;
        float hi = -kBig;
        ForValues(*this, [&](CPhValue& v) {
            float vmin = 0.0f;
            float vmax = 0.0f;
            if (v.m_nScale != i || !v.GetMinMax(&vmin, &vmax)) return;
            lo = std::min(lo, vmin);
            hi = std::max(hi, vmax);
        });
        scale->SetRangeViaMinMax(lo, hi);
    }
}

void CPhPresentation::SetImplicite() {
    // Lives to the end of the function, so every class lookup below falls between begin and end.
    EnumClasses classes;
    for (int pi = 0; pi < GetPanelCount(); ++pi) {
        const CPhPanel* panel = GetPanel(pi);
        if (!panel) continue;
        ForPanelValues(*this, *panel, [&](int k, CPhValue& v) {
            if (!(v.m_dwFlags & PH_VAL_BITS)) v.m_nPenWidth = 1;
            const std::string id = ClassText(v.m_szClass, sizeof v.m_szClass);
            if (const VALCLASSID* cls = EnumValueClassId(id.c_str())) {
                // 64 bits: a stored panel number may be anything.
                const int64_t n = (int64_t{k} + 4 * int64_t{panel->m_nNumber}) % PH_VALCLASS_COLORS;
                // Slot 1 of panel number 2 gives 1 + 4 * 2 = 9 before the remainder, so
                // neighbouring panels start four colours apart. A negative panel number leaves a
                // negative remainder, which is lifted back into the table.
                v.m_crColor = cls->colors[n < 0 ? n + PH_VALCLASS_COLORS : n];
            }
        });
    }
    for (int i = 0; i < GetScaleCount(); ++i) {
        CPhScale* scale = GetScale(i);
        if (!scale) continue;
        const std::string id = ClassText(scale->m_szClass, sizeof scale->m_szClass);
        if (const VALCLASSID* cls = EnumValueClassId(id.c_str()))
            scale->m_crColor = cls->scaleColor;
    }
}

// Picks a leading value, gathers the values sharing its scale and state, then walks the visible
// part once, keeping the position with the highest figure.
int CPhPresentation::GetSumMax(DWORD* position, int sum) const {
    // The first selected value names the scale; without a selection the first shown one does.
    DWORD which = PH_VAL_SELECTED;
    const CPhValue* lead = nullptr;
    for (DWORD bit : {PH_VAL_SELECTED, PH_VAL_SHOWN}) {
        for (int i = 0; i < GetValueCount() && !lead; ++i) {
            const CPhValue* v = GetValue(i);
            if (v && (v->m_dwFlags & bit)) lead = v;
        }
        if (lead) {
            which = bit;
            break;
        }
    }
    if (!lead) return 0;
    std::vector<const CPhValue*> taking;
    // At most 32 values take part. The leading value meets the condition itself and comes first,
    // so the list is never empty.
    for (int i = 0; i < GetValueCount() && taking.size() < 32; ++i) {
        const CPhValue* v = GetValue(i);
        if (v && (v->m_dwFlags & which) && v->m_nScale == lead->m_nScale) taking.push_back(v);
    }
    // A null position only asks whether any value takes part.
    if (!position) return 1;
    if (m_dwFirst >= m_dwLast) {
        *position = m_dwFirst;
        return 1;
    }
    std::vector<CPhValue::Reader> readers;
    for (const CPhValue* v : taking) readers.emplace_back(*v);
    float best = -kBig;
    DWORD bestPos = m_dwFirst;
    // A sum without samples is 0 and can beat negative sums; a maximum without samples stays at
    // the starting bound and never wins.
    const float empty = sum ? 0.0f : -kBig; // the figure of a position without samples
    auto consider = [&](uint64_t p, float figure) {
        // Strictly greater, so the earliest of several equal positions is kept.
        if (figure > best) {
            best = figure;
            bestPos = static_cast<DWORD>(p);
        }
    };
    // Only positions where some value holds a sample are visited; a stretch without samples has
    // one figure, and only its first position can beat what came before.
    std::vector<Span> spans;
    for (const CPhValue* v : taking) {
        const Span span = SampleSpan(*v, m_dwFirst, m_dwLast);
        if (span.from < span.to) spans.push_back(span);
    }
    // Sorted by start, the spans can be walked with p only moving forward, so overlaps are visited
    // once. For a visible part from 0 to 40 and spans [10, 20) and [15, 30), position 0 stands for
    // the gap, 10 to 29 are read one by one, and 30 stands for the rest.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.from < b.from; });
    uint64_t p = m_dwFirst;
    for (const Span& span : spans) {
        if (span.to <= p) continue;
        if (p < span.from) {
            consider(p, empty);
            p = span.from;
        }
        for (; p < span.to; ++p) {
            float figure = empty;
            for (const CPhValue::Reader& v : readers) {
                const float x = v.Get(static_cast<DWORD>(p));
                if (ISPWOFF(x)) continue;
                figure = sum ? figure + x : std::max(figure, x);
            }
            consider(p, figure);
        }
    }
    if (p < m_dwLast) consider(p, empty);
    *position = bestPos;
    return 1;
}
