/*
 * Puts a numeric scale on a presentation's axis: index p stands for p * m_fStep + m_fOrigin.
 * GetPosValue does that mapping for the cursor text and for the limits offered to the zoom dialog,
 * and GetZoomInterval inverts it to turn the chosen values back into indices. The paint methods
 * only pack origin, step, weight and index range for the drawing functions in ph. The zoom dialog
 * is a callable installed from outside, and until one is installed no zoom interval can be chosen.
 */
#include "kernel/model/PhValueGraph.h"

#include "framework/core/Archive.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhSignalAxes.h"
#include "kernel/model/PhSignalPaint.h"

#include <algorithm>
#include <cmath>
#include <utility>

IMPLEMENT_SERIAL(CPhValueGraph, CPhPresentation, 0)

namespace {

// GetZoomInterval divides by the step, so zero, infinity and NaN are refused.
bool IsValidStep(float step) {
    return std::isfinite(step) && step != 0.0f;
}

} // namespace

CPhValueGraph::CPhValueGraph() = default;

void CPhValueGraph::Serialize(CArchive& ar) {
    CPhPresentation::Serialize(ar);
    if (ar.IsStoring()) {
        // These three follow the base class's data, and the loading branch must read them in the
        // same order.
        ar << m_fOrigin << m_fStep << m_nWeight;
    } else {
        ar >> m_fOrigin >> m_fStep >> m_nWeight;
    }
}

void CPhValueGraph::Create(const CPhPresentation* source, int whole) {
    if (!source || source == this) return;
    CPhPresentation::Create(source, whole);
    // A source of another kind gives only its base part; the axis settings here stay as they were.
    if (!source->IsKindOf(RUNTIME_CLASS(CPhValueGraph))) return;
    const auto* graph = static_cast<const CPhValueGraph*>(source);
    m_fStep = graph->m_fStep;
    m_nWeight = graph->m_nWeight;
    // In a partial copy index 0 takes the value the source has at m_dwFirst: origin 10, step 0.5
    // and first 4 give a new origin of 12.
    m_fOrigin = whole ? graph->m_fOrigin
                      : static_cast<float>(graph->m_dwFirst) * graph->m_fStep + graph->m_fOrigin;
}

float CPhValueGraph::GetPosValue(double position) const {
    return static_cast<float>(position) * m_fStep + m_fOrigin;
}

int CPhValueGraph::GetCoordSize(CDC* dc) {
    if (!dc) return 0;
    return ph::SignalCoordSize(*dc, ph::CurrentSignalGdi().font0, "33.33");
}

void CPhValueGraph::PaintCoord(CDC* dc, const RECT* strip) {
    if (!dc || !strip) return;
    const ph::ValueAxisInput in{m_fOrigin, m_fStep,     m_nWeight,    m_dwFirst,
                                m_dwLast,  strip->left, strip->right, 1};
    ph::PaintValueAxis(*dc, *strip, in, m_dwFlags, ph::CurrentSignalGdi());
}

void CPhValueGraph::PaintCoordRaster(CDC* dc, const RECT* plot) {
    if (!dc || !plot) return;
    const ph::ValueAxisInput in{m_fOrigin, m_fStep,    m_nWeight,   m_dwFirst,
                                m_dwLast,  plot->left, plot->right, 1};
    ph::PaintValueGrid(*dc, *plot, in, ph::CurrentSignalGdi());
}

void CPhValueGraph::GetCoordStr(CString& text, const PHCURPOS& position) const {
    float v = GetPosValue(static_cast<double>(position.dwPos) + position.fPart);
    const bool negative = v < 0;
    if (m_dwFlags & ph::PH_VGRAPH_POWERFACTOR) {
        // Deviations of 0.2 and -0.2 both become 0.8, so the sign must be taken beforehand for the
        // L or C mark.
        v = negative ? v + 1.0f : 1.0f - v;
    } else if ((m_dwFlags & ph::PH_VGRAPH_LC) && negative) {
        v = -v;
    }
    text = GetFloatStr(v, (m_dwFlags & ph::PH_VGRAPH_PRECISE) ? 1 : 0, m_nWeight);
    if (m_dwFlags & ph::PH_VGRAPH_LC) {
        // The mark takes the first blank's place; the blank and the prefix follow it.
        const int blank = text.Find(' ');
        if (blank >= 0) {
            CString marked = text.Left(blank);
            marked += negative ? "C" : "L";
            // Only the blank and one character after it are kept: "12.5 k" becomes "12.5L k". A
            // text without a blank gets no mark.
            marked += text.Mid(blank, 2);
            text = marked;
        }
    }
    text += m_szCoordUnit;
}

void CPhValueGraph::GetMaxCoordStr(CString& text) const {
    text = "999.9";
}

namespace ph {

namespace {

ValZoomDialog& InstalledZoomDialog() {
    // Built on first use, so installing a dialog works even during static initialisation.
    static ValZoomDialog dialog;
    return dialog;
}

} // namespace

void InstallValZoomDialog(ValZoomDialog dialog) {
    InstalledZoomDialog() = std::move(dialog);
}

} // namespace ph

// Gives 1 only if the chosen range leaves out part of the graph. After a confirmed dialog both
// outputs are written even when the result is 0; on the earlier exits they stay untouched.
int CPhValueGraph::GetZoomInterval(DWORD* first, DWORD* last) {
    if (!first || !last || !IsValidStep(m_fStep) || m_dwCount == 0) return 0;
    ph::ValZoomValues values;
    values.from = values.smallest = m_fOrigin;
    values.to = values.largest = GetPosValue(static_cast<double>(m_dwCount - 1));
    if (!std::isfinite(values.from) || !std::isfinite(values.to)) return 0;
    const ph::ValZoomDialog& dialog = ph::InstalledZoomDialog();
    if (!dialog || !dialog(values)) return 0;
    // Both ends held within the graph, so that neither becomes a position outside it.
    const auto toPos = [&](float v) {
        const double p = std::trunc(static_cast<double>((v - m_fOrigin) / m_fStep));
        // Written as a negation so that NaN also ends at 0 before the cast. With origin 10 and
        // step 0.5, 12.3 gives 4.6 and thus index 4.
        if (!(p > 0)) return DWORD{0};
        return static_cast<DWORD>(std::min(p, static_cast<double>(m_dwCount - 1)));
    };
    *first = toPos(values.from);
    *last = toPos(values.to);
    return (*first != 0 || *last < m_dwCount - 1) ? 1 : 0;
}
