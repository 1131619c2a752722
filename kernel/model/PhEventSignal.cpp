/*
 * Presents a triggered record on an axis of milliseconds from the trigger. The axis strip and the
 * grid build their layout from the same period, pre-trigger and shown range, so labels and lines
 * agree as long as strip and plot have the same left and right edges. The drawing itself is left
 * to the signal paint helpers, with the current signal fonts and pens.
 */
#include "kernel/model/PhEventSignal.h"

#include "framework/core/Archive.h"
#include "kernel/model/PhSignalPaint.h"

IMPLEMENT_SERIAL(CPhEventSignal, CPhPresentation, 0)

namespace {

constexpr DWORD kReserve1 = 128;
constexpr DWORD kReserve2 = 16;

} // namespace

CPhEventSignal::CPhEventSignal() {
    m_dwDispFlags = PH_DISPLAY_SIGNAL | PH_DISPLAY_SIGNALSCHEME;
    // The literal is split because a hexadecimal escape takes in every hex digit that follows, and
    // "a" is one.
    SetCoordText(m_szCoordName, "\xC8"
                                "as");
    SetCoordText(m_szCoordSymbol, "t");
}

void CPhEventSignal::Serialize(CArchive& ar) {
    // The base record comes first in both directions, and the four fields are read in the order
    // they are written.
    CPhPresentation::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_nEventTime << m_dwEventWord << m_dwSamplePeriod << m_dwPreTrigger;
    } else {
        ar >> m_nEventTime >> m_dwEventWord >> m_dwSamplePeriod >> m_dwPreTrigger;
    }
}

void CPhEventSignal::Create(const CPhPresentation* source, int /*whole*/) {
    if (!source || source == this) return;
    CPhPresentation::Create(source, 1);
    // A source of another kind gives only its base part; the time fields here keep their values.
    if (!source->IsKindOf(RUNTIME_CLASS(CPhEventSignal))) return;
    const auto* signal = static_cast<const CPhEventSignal*>(source);
    m_dwSamplePeriod = signal->m_dwSamplePeriod;
    m_dwPreTrigger = signal->m_dwPreTrigger;
    m_nEventTime = signal->m_nEventTime;
    m_dwEventWord = signal->m_dwEventWord;
}

int CPhEventSignal::CreateMem(int values, DWORD samples, DWORD changes) {
    return AllocMem(values, samples, changes, kHeaderSize, kReserve1, kReserve2);
}

int CPhEventSignal::GetCoordSize(CDC* dc) {
    if (!dc) return 0;
    return ph::SignalCoordSize(*dc, ph::CurrentSignalGdi().font0, "-33.33");
}

void CPhEventSignal::PaintCoord(CDC* dc, const RECT* strip) {
    if (!dc || !strip) return;
    ph::PaintSignalAxis(*dc, *strip,
                        ph::EventAxisLayout(m_dwSamplePeriod, m_dwPreTrigger, m_dwFirst, m_dwLast,
                                            strip->left, strip->right, 1),
                        int64_t{m_dwPreTrigger}, ph::CurrentSignalGdi());
}

void CPhEventSignal::PaintCoordRaster(CDC* dc, const RECT* plot) {
    if (!dc || !plot) return;
    ph::PaintSignalGrid(*dc, *plot,
                        ph::EventAxisLayout(m_dwSamplePeriod, m_dwPreTrigger, m_dwFirst, m_dwLast,
                                            plot->left, plot->right, 1),
                        ph::CurrentSignalGdi());
}

void CPhEventSignal::GetCoordStr(CString& text, const PHCURPOS& position) const {
    // With period 1000 and pre-trigger 20000, position 30 and fraction 0.5 give 30500 - 20000 =
    // 10500 µs, "10.50 ms". Working in double lets positions before the trigger go negative
    // (position 0 gives "-20.00 ms") where unsigned arithmetic would wrap.
    const double us = (static_cast<double>(position.dwPos) + position.fPart) *
                          static_cast<double>(m_dwSamplePeriod) -
                      static_cast<double>(m_dwPreTrigger);
    text.Format("%.2f ms", us / 1000.0);
}

void CPhEventSignal::GetMaxCoordStr(CString& text) const {
    text = "-99999.99 ms";
}

void CPhEventSignal::PaintAddit(CDC* dc, const RECT* /*graph*/, const RECT* plot) {
    if (!dc || !plot) return;
    ph::PaintTriggerMark(*dc, *plot, m_dwSamplePeriod, m_dwPreTrigger, m_dwFirst, m_dwLast,
                         ph::CurrentSignalGdi());
}
