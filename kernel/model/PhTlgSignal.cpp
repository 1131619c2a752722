/*
 * Shows received telegrams one at a time, using the index in each value's 4-byte header to find
 * the telegram's event in a list. That list is either borrowed through SetTlgList or made by
 * Create, and m_bOwnsList decides whether FreeOwnList deletes it. SelectTlg records the choice in
 * the value flags and in slot 0 of panel 0; the stepping methods read the flags back, PaintAddit
 * the slot. The axis, grid and signal names are laid out from the sample period and the visible
 * range m_dwFirst to m_dwLast.
 */
#include "kernel/model/PhTlgSignal.h"

#include "kernel/model/legacy/PhPresentationUpgrade.h"

#include "framework/core/Archive.h"
#include "framework/core/ByteFields.h"
#include "framework/core/ObArray.h"
#include "kernel/base/PhTime.h"
#include "kernel/model/PhEvent.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhSignalPaint.h"
#include "kernel/model/PhTlgEvent.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_SERIAL(CPhTlgSignal, CPhPresentation, 0)

namespace {

constexpr DWORD kReserve1 = 128;
constexpr DWORD kReserve2 = 16;
constexpr uint64_t kLowHalf = 0xFFFFFFFFu;

} // namespace

CPhTlgSignal::CPhTlgSignal() {
    m_dwDispFlags = PH_DISPLAY_TELEGRAM | PH_DISPLAY_SIGNALSCHEME;
    SetCoordText(m_szCoordName, "\xC8"
                                "as");
    SetCoordText(m_szCoordSymbol, "t");
}

CPhTlgSignal::~CPhTlgSignal() {
    FreeOwnList();
}

// Deletes the events and the array only if this object made them; a borrowed list is merely
// forgotten. Both fields are reset, so a second call does nothing.
void CPhTlgSignal::FreeOwnList() {
    if (m_bOwnsList && m_pTlgList) {
        fw::DeleteElements(*m_pTlgList);
        delete m_pTlgList;
    }
    m_pTlgList = nullptr;
    m_bOwnsList = false;
}

void CPhTlgSignal::SetTlgList(CObArray* list) {
    // Without this return, setting an owned list again would free it and then store the dangling
    // pointer.
    if (list == m_pTlgList) return;
    FreeOwnList();
    m_pTlgList = list;
}

void CPhTlgSignal::Serialize(CArchive& ar) {
    CPhPresentation::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<uint32_t>(static_cast<uint64_t>(m_nSamplePeriod) & kLowHalf);
    } else {
        uint32_t low = 0;
        ar >> low;
        // With 0x100000005 in memory and 7 read from the archive, the period becomes 0x100000007.
        const uint64_t high = static_cast<uint64_t>(m_nSamplePeriod) & ~kLowHalf;
        m_nSamplePeriod = static_cast<int64_t>(high | low);
    }
}

void CPhTlgSignal::Create(const CPhPresentation* source, int /*whole*/) {
    if (!source || source == this) return;
    CPhPresentation::Create(source, 1);
    // A source of another presentation class gives only its base part; the period and the list
    // held here stay as they were.
    if (!source->IsKindOf(RUNTIME_CLASS(CPhTlgSignal))) return;
    const auto* signal = static_cast<const CPhTlgSignal*>(source);
    m_nSamplePeriod = signal->m_nSamplePeriod;
    FreeOwnList();
    if (!signal->m_pTlgList) return;
    // The copy's list keeps the source's indexes: an element that cannot be copied stays null.
    auto* list = new CObArray;
    list->SetSize(signal->m_pTlgList->GetSize());
    // The list is attached and marked as owned before it is filled, so from here on FreeOwnList
    // can release it with whatever it already holds.
    m_pTlgList = list;
    m_bOwnsList = true;
    for (int i = 0; i < signal->m_pTlgList->GetSize(); ++i) {
        const CObject* item = signal->m_pTlgList->GetAt(i);
        if (!item || !item->IsKindOf(RUNTIME_CLASS(CPhEvent))) continue;
        // Creating through the run-time class keeps the derived type, so the virtual Create below
        // also copies what a derived event such as CPhTlgEvent adds.
        CObject* made = item->GetRuntimeClass()->CreateObject();
        if (!made) continue;
        if (!made->IsKindOf(RUNTIME_CLASS(CPhEvent))) {
            delete made;
            continue;
        }
        auto* event = static_cast<CPhEvent*>(made);
        list->SetAt(i, event);
        event->Create(static_cast<const CPhEvent*>(item));
    }
}

int CPhTlgSignal::CreateMem(int values, DWORD samples, DWORD changes) {
    return AllocMem(values, samples, changes, kHeaderSize, kReserve1, kReserve2);
}

// A block from CPhValue::AllocMem starts zeroed, so its header reads as index 0, not as "none",
// until SetTlgIndex writes it.
int32_t CPhTlgSignal::GetTlgIndex(const CPhValue* value) {
    if (!value || !value->m_pBlock || value->GetHeaderSize() < kHeaderSize) return -1;
    // bytes 0-3 of the header: the telegram index, little-endian
    return fw::le::GetI32(value->m_pBlock);
}

void CPhTlgSignal::SetTlgIndex(CPhValue* value, int32_t index) {
    if (!value || !value->m_pBlock || value->GetHeaderSize() < kHeaderSize) return;
    fw::le::PutI32(value->m_pBlock, index);
}

CPhEvent* CPhTlgSignal::GetValueEvent(const CPhValue* value) const {
    const int32_t e = GetTlgIndex(value);
    if (!m_pTlgList || e < 0 || e >= m_pTlgList->GetSize()) return nullptr;
    CObject* item = m_pTlgList->GetAt(e);
    if (!item || !item->IsKindOf(RUNTIME_CLASS(CPhEvent))) return nullptr;
    return static_cast<CPhEvent*>(item);
}

void CPhTlgSignal::SelectTlg(int n) {
    CPhValue* shown = GetValue(n);
    CPhPanel* panel = GetPanel(0);
    // Leaving before the first change keeps the previous selection whole when the value or the
    // panel is missing.
    if (!shown || !panel) return;
    if (CPhScale* scale = GetScale(0)) scale->m_dwFlags |= PH_SCALE_SHOWN;
    // The old marks go first, because FirstShown takes the lowest marked value and would otherwise
    // find an earlier telegram.
    for (int i = 0; i < GetValueCount(); ++i) {
        if (CPhValue* value = GetValue(i)) value->m_dwFlags &= ~PH_VAL_SHOWN;
    }
    shown->m_dwFlags |= PH_VAL_SHOWN;
    panel->m_nValIdx[0] = n;

    CString name;
    CPhEvent* event = GetValueEvent(shown);
    if (!event) {
        name.Format("%d", n + 1);
    } else {
        // m_pTlgList cannot be null here, since GetValueEvent found the event in it.
        for (CObject* item : *m_pTlgList) {
            if (item && item->IsKindOf(RUNTIME_CLASS(CPhEvent))) {
                static_cast<CPhEvent*>(item)->m_dwFlags &= ~PH_EVENT_SELECTED;
            }
        }
        event->m_dwFlags |= PH_EVENT_SELECTED;
        CString type;
        event->GetTypeName(type);
        const CPhTime time(event->m_time);
        name.Format("%d : %s , %s %s, %s", n + 1, static_cast<const char*>(type),
                    static_cast<const char*>(time.ToStr(3)),
                    static_cast<const char*>(time.ToStr(1)),
                    static_cast<const char*>(time.ToStr(0)));
    }
    std::memset(panel->m_szName, 0, sizeof panel->m_szName);
    // Copying at most size - 1 characters keeps the last byte 0, so a longer name is cut but still
    // terminated.
    std::strncpy(panel->m_szName, name, sizeof panel->m_szName - 1);
}

namespace {

// The index of the first shown value, -1 when none is shown.
int FirstShown(const CPhPresentation& p) {
    for (int i = 0; i < p.GetValueCount(); ++i) {
        const CPhValue* value = p.GetValue(i);
        if (value && (value->m_dwFlags & PH_VAL_SHOWN)) return i;
    }
    return -1;
}

} // namespace

void CPhTlgSignal::SelectNextTlg(int back) {
    // With nothing shown the step starts from value 0: back selects value 0, forward value 1 if
    // there is one.
    const int i = std::max(FirstShown(*this), 0);
    if (back) {
        SelectTlg(i > 0 ? i - 1 : 0);
    } else {
        SelectTlg(i < GetValueCount() - 1 ? i + 1 : i);
    }
}

int CPhTlgSignal::CanNextTlg(int back) const {
    // With three values and the last one shown (i = 2), forward gives 0 and back gives 1. Nothing
    // shown gives 0 both ways.
    const int i = FirstShown(*this);
    if (i < 0) return 0;
    return back ? (i > 0 ? 1 : 0) : (i < GetValueCount() - 1 ? 1 : 0);
}

int CPhTlgSignal::GetCoordSize(CDC* dc) {
    if (!dc) return 0;
    return ph::SignalCoordSize(*dc, ph::CurrentSignalGdi().font0, "33.33");
}

void CPhTlgSignal::PaintCoord(CDC* dc, const RECT* strip) {
    if (!dc || !strip) return;
    ph::PaintSignalAxis(
        *dc, *strip,
        ph::TlgAxisLayout(m_nSamplePeriod, m_dwFirst, m_dwLast, strip->left, strip->right, 1), 0,
        ph::CurrentSignalGdi());
}

void CPhTlgSignal::PaintCoordRaster(CDC* dc, const RECT* plot) {
    if (!dc || !plot) return;
    ph::PaintSignalGrid(
        *dc, *plot,
        ph::TlgAxisLayout(m_nSamplePeriod, m_dwFirst, m_dwLast, plot->left, plot->right, 1),
        ph::CurrentSignalGdi());
}

void CPhTlgSignal::GetCoordStr(CString& text, const PHCURPOS& position) const {
    // Position 150 with fraction 0.5 and a period of 20 ms gives 150.5 * 20 / 1000 = 3.01 s.
    const double seconds = (static_cast<double>(position.dwPos) + position.fPart) *
                           static_cast<double>(m_nSamplePeriod) / 1000.0;
    text.Format("%.2f s", seconds);
}

void CPhTlgSignal::GetMaxCoordStr(CString& text) const {
    text = "999.9";
}

void CPhTlgSignal::PaintAddit(CDC* dc, const RECT* /*graph*/, const RECT* plot) {
    if (!dc || !plot) return;
    const CPhPanel* panel = GetPanel(0);
    if (!panel) return;
    const CPhEvent* event = GetValueEvent(GetValue(panel->m_nValIdx[0]));
    // Only a CPhTlgEvent carries signal bits and names, so the class is checked before the cast;
    // other events draw nothing.
    if (!event || !event->IsKindOf(RUNTIME_CLASS(CPhTlgEvent))) return;
    ph::PaintTlgSignalNames(*dc, *plot, *static_cast<const CPhTlgEvent*>(event), m_nSamplePeriod,
                            m_dwFirst, m_dwLast, ph::CurrentSignalGdi());
}

void CPhTlgSignal::Upgrade(CObject* old, DWORD param) {
    CPhPresentation::Upgrade(old, param);
    fw::UpgradeTlgSignalPeriod(*this, old);
}
