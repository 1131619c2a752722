// The archive targets: one per registered class with a record of its own. Each input is read in
// the form of kernel/testsupport/PhArchiveInput.h (byte 0: the class's Serialize or ReadObject,
// and the upgrade level), then used as the program uses it: texts, copies, painting on the
// recording device context, zoom marks, the maximum, the conversion of old classes, what the
// record commands compute, and storing again (what we store must read back and store to the
// same bytes).
#include "fuzz/ArchiveFuzz.h"

#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/core/ObArray.h"
#include "framework/core/RecordingDC.h"
#include "framework/core/WordArray.h"
#include "kernel/analysis/FourierGraph.h"
#include "kernel/analysis/PhFourier.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/comm/HwCanInfo.h"
#include "kernel/comm/HwCardInfo.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/HwModemInfo.h"
#include "kernel/comm/HwPalmInfo.h"
#include "kernel/export/PhReportLine.h"
#include "kernel/look/PhFonts.h"
#include "kernel/look/PhPrintHeader.h"
#include "kernel/model/PhEvent.h"
#include "kernel/model/PhEventSignal.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhPwoffEvent.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhScalePaint.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhTlgEvent.h"
#include "kernel/model/PhTlgSignal.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/PhValueGraph.h"
#include "kernel/model/PhValuePaint.h"
#include "kernel/model/legacy/GrPanel.h"
#include "kernel/model/legacy/GrScale.h"
#include "kernel/model/legacy/GrVal.h"
#include "kernel/model/legacy/Graph.h"
#include "kernel/model/legacy/SigVal.h"
#include "kernel/model/legacy/Signal.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/EventList.h"
#include "kernel/records/FourierWindow.h"
#include "kernel/records/InteZpr.h"
#include "kernel/records/SigTradaDoc.h"
#include "kernel/records/TimeTradaDoc.h"
#include "kernel/records/TradaDoc.h"
#include "kernel/records/TraseDoc.h"
#include "kernel/testsupport/PhArchiveBytes.h"
#include "kernel/testsupport/PhArchiveInput.h"
#include "kernel/view/PhPresView.h"
#include "kernel/view/PhTimePresView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace kexfuzz {

namespace {

using phtest::kReadAtLevel1;
using phtest::kReadAtLevel3;
using phtest::kReadByObject;

// A presentation view laid out and painted on any device context, as the window paints it; the
// time view, whose cut commands page a time graph (and leave other presentations alone).
class FuzzPresView final : public CPhTimePresView {
public:
    // The view keeps the bare pointer, so the presentation stays the caller's and must outlive the
    // view. The callers here build both in one scope.
    explicit FuzzPresView(CPhPresentation* pres) { m_pPres = pres; }
    // No window exists to give a client size, so it is set by hand before LayOut and OnDraw run.
    // The cursor move comes last and lands half a step behind the first visible position, on a
    // view that has already been laid out and drawn.
    void PaintOn(CDC& dc, int width, int height) {
        m_nClientWidth = width;
        m_nClientHeight = height;
        LayOut(&dc, true);
        OnDraw(&dc);
        PHCURPOS cursor{m_pPres->m_dwFirst, 0.5f};
        OnCursorChange(cursor);
    }
};

// A new object of the same class as `like` (T is one of its bases).
template <class T> std::unique_ptr<T> NewOfClass(const T& like) {
    // CreateObject gives null for a class that cannot be made dynamically, so the callers test the
    // result before they copy into it. The cast is unchecked: it holds because `like` is a T, and
    // an object of its runtime class is therefore one too.
    std::unique_ptr<CObject> made(like.GetRuntimeClass()->CreateObject());
    if (!made) return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(made.release()));
}

void ExerciseValue(CPhValue& v) {
    CString text;
    // The positions tried are one before the value, its first, its middle and its last. For first
    // 3 and 17 samples these are 2, 3, 11 and 19. The two conditions keep the unsigned arithmetic
    // from wrapping when first or n is 0; without samples, three of the four fall on first.
    const DWORD first = v.m_dwFirstPos;
    const DWORD n = v.GetSampleCount();
    for (const DWORD p : {first ? first - 1 : 0, first, first + n / 2, first + (n ? n - 1 : 0)}) {
        for (const float part : {0.0f, 0.5f}) {
            v.GetStr(text, PHCURPOS{p, part}, 99);
            v.GetStr(text, PHCURPOS{p, part}, -3);
            v.GetBitStr(text, PHCURPOS{p, part}, 0, 32);
            v.GetHalfStr(text, PHCURPOS{p, part}, 1);
            v.GetAddStr(text, PHCURPOS{p, part}, 0);
        }
    }
    float lo = 0, hi = 0;
    v.GetMinMax(&lo, &hi);
    // The partial copy starts a third of the way in and asks for half the samples: for first 3 and
    // 17 samples that is 8 samples from position 8. The last copy is made only up to 4096 samples,
    // so that a long input does not multiply the memory and time of a run.
    CPhValue whole, part, repeated;
    whole.Create(&v, 0, 0, 1);
    part.Create(&v, first + n / 3, n / 2, 1);
    if (n <= 4096) repeated.Create(&v, 0, 0, 3);
    fw::RecordingDC dc;
    PHPAINTVAL pv;
    pv.rect = RECT{10, 10, 610, 410};
    // The samples come straight from the input and may be infinite or not a number, which no
    // display range can use. An unusable minimum becomes 0, and a maximum that is unusable or not
    // above the minimum becomes the minimum plus 1: a flat value at 230 is shown from 230 to 231.
    pv.fDispMin = std::isfinite(lo) ? lo : 0.0f;
    pv.fDispMax = std::isfinite(hi) && hi > pv.fDispMin ? hi : pv.fDispMin + 1.0f;
    pv.dwFirstPos = first;
    // The cap bounds the painting time for long values. Below it the end is one past the last
    // sample: first 3 and 17 samples give 20, while the last sample stands at 19.
    pv.dwLastPos = first + std::min<DWORD>(n, 100000);
    pv.nColWidth = 4;
    pv.nLinePitch = 8;
    pv.nGroupGap = 4;
    v.Paint(&dc, &pv, 0);
    pv.bMono = 1;
    v.PaintAsColumns(&dc, &pv, 0);
}

// Texts come first, then the measuring, then the painting, all with the same font. The 300 given
// to SetSize is also the height of both rectangles below (10 to 310), so the scale is painted at
// the size it was set for.
void ExerciseScale(CPhScale& s) {
    CString text = s.GetTitle() + s.GetRasterStr() + s.GetPrefixUnit() + s.GetStringVal(1.5f);
    fw::RecordingDC dc;
    CFont* font0 = GetPhFont(PH_FONT_GRAPH);
    s.SetSize(&dc, 300, font0);
    s.GetSize(&dc, font0);
    PhScaleGdi gdi;
    gdi.font0 = font0;
    PHPAINTSCL ps;
    ps.rect = RECT{0, 10, 80, 310};
    s.Paint(&dc, &ps, gdi);
    ps.nSide = 1;
    ps.bMono = 1;
    s.Paint(&dc, &ps, gdi);
    // The plot begins at x 80, where the scale's own rectangle ends, and has the same top and
    // bottom, as beside a real scale.
    const RECT plot{80, 10, 680, 310};
    s.PaintRaster(&dc, &plot, 0x808080, 0, font0);
    s.PaintPasy(&dc, &plot, 0, 0);
    s.PaintPasy(&dc, &plot, 0, 1);
    // The range setters work on a copy, so they leave s itself alone; s is what StoreAgain later
    // writes when a scale was the input.
    CPhScale copy;
    copy.Create(&s);
    copy.SetWeightViaMax();
    copy.SetRangeViaMinMax(s.m_fDispMin, s.m_fDispMax);
}

} // namespace

// Reading calls and copies come first; the calls that change pr (zooms, selection, ranges) follow
// on the same object. RunArchive stores the input object after this, so a presentation that was
// the input is stored in the state these calls leave behind, not as it was read.
void ExercisePresentation(CPhPresentation& pr) {
    CString text;
    pr.GetMaxCoordStr(text);
    // Halving before adding keeps the middle from wrapping: 0x80000000 twice would sum to 0 in 32
    // bits, while the halves give 0x80000000. The price is rounding: 1 and 11 give 5 instead of 6,
    // which does not matter for a probe.
    for (const DWORD p : {pr.m_dwFirst, pr.m_dwFirst / 2 + pr.m_dwLast / 2, pr.m_dwLast}) {
        pr.GetCoordStr(text, PHCURPOS{p, 0.5f});
        // Eight values at three positions are enough to reach the texts; without the limit an
        // input with many values would spend its run here.
        for (int i = 0; i < std::min(pr.GetValueCount(), 8); ++i) {
            pr.GetValue(i)->GetStr(text, PHCURPOS{p, 0.25f}, 99);
            pr.GetValue(i)->GetAddStr(text, PHCURPOS{p, 0.0f}, 99);
        }
    }
    // The indices are tried without asking how many objects exist: -1 lies before the first, and 3
    // may lie behind the last.
    for (const int kind : {PH_OBJ_SCALE, PH_OBJ_PANEL, PH_OBJ_ROW, PH_OBJ_VALUE})
        for (const int index : {-1, 0, 1, 3}) pr.GetObjectStatus(kind, index);

    // Copies, whole and of the visible part, and a whole copy appended behind the original.
    auto whole = NewOfClass<CPhPresentation>(pr);
    auto visible = NewOfClass<CPhPresentation>(pr);
    if (whole) whole->Create(&pr, 1);
    if (visible) visible->Create(&pr, 0);
    // The sum of both counts must stay below 2^20 positions, so appending stops being tried at
    // 524288. The widening to 64 bits matters: a count of 0x80000000 doubled in 32 bits would be 0
    // and pass the test.
    if (whole && pr.GetValueCount() <= 64 && uint64_t{pr.m_dwCount} * 2 < (1u << 20))
        whole->AddOther(&pr);

    // Painted as the view paints it, laid out as a graph and as a signal.
    for (int layout = 0; layout < 2; ++layout) {
        fw::RecordingDC dc;
        FuzzPresView view(&pr);
        view.m_nGridScale = 0;
        view.m_nZoneScale = 0;
        view.PaintOn(dc, 800, 600);
        // The first pass paints the layout that was read, the second the other one. Two flips
        // restore the flag, so the number of passes must stay even, or the calls below and the
        // later store would work with the changed layout.
        pr.m_dwDispFlags ^= PH_DISPLAY_SIGNAL;
    }

    // Paging, the maximum, the display ranges and the selection.
    if (pr.IsKindOf(RUNTIME_CLASS(CPhTimeGraph))) {
        auto& graph = static_cast<CPhTimeGraph&>(pr);
        FuzzPresView view(&pr);
        // The zooms build on each other: each is asked for and made on the graph as the one before
        // left it. CanTimeZoom therefore has to be asked inside the loop, right before its
        // SetTimeZoom.
        for (const int kind : {ph::kZoomDay, ph::kZoomWeek, ph::kZoomMonth}) {
            if (graph.CanTimeZoom(kind)) view.SetTimeZoom(kind);
        }
    }
    DWORD position = 0;
    pr.GetSumMax(&position, 0);
    pr.GetSumMax(&position, 1);
    // The first row, value, scale and panel are selected without asking whether they exist. The
    // maximum is then taken a second time with the same argument, so that it runs both with the
    // selection that was read and with this one.
    pr.SelectRow(0, 1);
    pr.SelectValue(0, 1);
    pr.SelectScale(0, 1);
    pr.SelectPanel(0, 1);
    pr.GetSumMax(&position, 1);
    // Each switch is turned on and then off, so that both directions run, and the sizes of the
    // scales are worked out after the last change of range.
    pr.SetAutoRange(1);
    pr.SetAutoRange(0);
    pr.SetBipolar(1);
    pr.SetBipolar(0);
    pr.AutoSizeScales();
    pr.SetImplicite();
    pr.ShowSelectedItems(1);
    pr.UnselectAll();
    if (pr.IsKindOf(RUNTIME_CLASS(CFourierGraph))) {
        std::vector<float> thd;
        ph::GetFourierThd(static_cast<CPhValueGraph&>(pr), thd);
    }
}

namespace {

// The copy is skipped when the event's class cannot be created. The width of 300 asked for in
// GetSize is that of the rectangle painted next.
void ExerciseEvent(CPhEvent& e) {
    CString text;
    e.GetTypeName(text);
    e.GetString(text, 0);
    e.GetString(text, 1);
    fw::RecordingDC dc;
    e.GetSize(dc, 300);
    e.Paint(dc, CRect(0, 0, 300, 200), 0, 0xFFFFFF);
    if (auto copy = NewOfClass<CPhEvent>(e)) copy->Create(&e);
}

// The old objects as the record documents convert them.
void ExerciseOld(CObject& old) {
    if (old.IsKindOf(RUNTIME_CLASS(CGraph))) {
        // The converted object lives only in this block and goes through the same exercise as one
        // of today's; the old object stays the caller's. The other branches follow the same
        // pattern.
        CPhTimeGraph graph;
        graph.Upgrade(&old, 0);
        ExercisePresentation(graph);
    } else if (old.IsKindOf(RUNTIME_CLASS(CSignal))) {
        // InitialSetup runs before both conversions. The one old signal is then the source of a
        // telegram signal and of a waveform, so the first Upgrade has to leave it fit for the
        // second.
        static_cast<CSignal&>(old).InitialSetup();
        CPhTlgSignal telegram;
        telegram.Upgrade(&old, CPhTlgSignal::kHeaderSize);
        ExercisePresentation(telegram);
        CPhEventSignal waveform;
        waveform.Upgrade(&old, CPhEventSignal::kHeaderSize);
        ExercisePresentation(waveform);
    } else if (old.IsKindOf(RUNTIME_CLASS(CGrVal)) || old.IsKindOf(RUNTIME_CLASS(CSigVal))) {
        CPhValue value;
        value.Upgrade(&old, 4);
        ExerciseValue(value);
    } else if (old.IsKindOf(RUNTIME_CLASS(CGrScale))) {
        CPhScale scale;
        scale.Upgrade(&old);
        ExerciseScale(scale);
    } else if (old.IsKindOf(RUNTIME_CLASS(CGrPanel))) {
        CPhPanel panel;
        panel.Upgrade(&old);
    }
}

// Declared ahead because ExerciseHwInfo stores the object it converts, while the definition has to
// follow IsOldClass and ReadBack.
void StoreAgain(const CRuntimeClass* cls, const CObject& ob, uint8_t how);

void ExerciseHwInfo(CHwInfo& info) {
    CString text;
    info.GetCommIdent(text);
    info.GetCommName(text);
    if (auto copy = NewOfClass<CHwInfo>(info)) copy->Create(&info);
    // An old connection record becomes an object of the way it names, as the settings document
    // converts it; that object is stored in the form of today.
    const HWUPGINFO* old = info.GetUpgradeInfo();
    // Null means that there is nothing to convert, and the texts and the copy above were the whole
    // exercise.
    if (!old) return;
    // The way code comes from the input, so the name may lead to no registered class or to one
    // that cannot be created; both end the conversion. The cast after it relies on
    // UpgradeWayClassName naming only classes derived from CHwInfo.
    const CRuntimeClass* cls = CRuntimeClass::FromName(kex::UpgradeWayClassName(old->nWayCode));
    if (!cls || !cls->m_pfnCreateObject) return;
    std::unique_ptr<CHwInfo> way(static_cast<CHwInfo*>(cls->CreateObject()));
    way->OnUpgrade(*old);
    way->GetCommIdent(text);
    way->GetCommName(text);
    // The converted object is not the one RunArchive holds, so it has to be stored here or its
    // storing would go untested. The 0 selects the Serialize form without a level flag.
    StoreAgain(cls, *way, 0);
}

// IsKindOf also accepts derived classes, so one branch serves a whole family: a CFourierGraph, for
// one, goes to ExercisePresentation. A new class needs a branch only when no base of it has one.
void Exercise(CObject& ob) {
    if (ob.IsKindOf(RUNTIME_CLASS(CPhPresentation))) {
        ExercisePresentation(static_cast<CPhPresentation&>(ob));
    } else if (ob.IsKindOf(RUNTIME_CLASS(CPhValue))) {
        ExerciseValue(static_cast<CPhValue&>(ob));
    } else if (ob.IsKindOf(RUNTIME_CLASS(CPhScale))) {
        ExerciseScale(static_cast<CPhScale&>(ob));
    } else if (ob.IsKindOf(RUNTIME_CLASS(CPhPanel))) {
        static_cast<CPhPanel&>(ob).IsFromClass("Power");
    } else if (ob.IsKindOf(RUNTIME_CLASS(CPhEvent))) {
        ExerciseEvent(static_cast<CPhEvent&>(ob));
    } else if (ob.IsKindOf(RUNTIME_CLASS(CHwInfo))) {
        ExerciseHwInfo(static_cast<CHwInfo&>(ob));
    } else if (ob.IsKindOf(RUNTIME_CLASS(CTradaDoc))) {
        ExerciseRecord(static_cast<CTradaDoc&>(ob));
    } else if (ob.IsKindOf(RUNTIME_CLASS(CEmeItem))) {
        const auto& item = static_cast<const CEmeItem&>(ob);
        // The encoded record is dropped; the call is there for the encoding itself, which has to
        // stay within EME_RECORD_SIZE bytes.
        uint8_t record[EME_RECORD_SIZE];
        item.EncodeRecord(record);
    } else if (ob.IsKindOf(RUNTIME_CLASS(CPhTime))) {
        auto& time = static_cast<CPhTime&>(ob);
        CString name;
        for (int mode = 0; mode < 5; ++mode) name = time.ToStr(mode);
        name = time.ToMinStr();
        time.WeekDay(name);
        time.NextInterval(PH_MONTH);
        // The cut is made on a copy, so it does not reach the time that is stored afterwards.
        CPhTime copy(time);
        copy.CutTime(PH_WEEK, 1);
    } else {
        // The last branch also receives objects that are not old at all. A CObArray or CByteArray
        // matches nothing in ExerciseOld either; for these the test consists of reading and
        // storing.
        ExerciseOld(ob);
    }
}

// Decides whether StoreAgain writes at level 1. The comparison is of the exact class, so a derived
// class would not match. CGraph and CSignal are not in the list, although ExerciseOld converts
// them, and so get no level flag.
bool IsOldClass(const CRuntimeClass* cls) {
    for (const CRuntimeClass* old : {RUNTIME_CLASS(CGrVal), RUNTIME_CLASS(CSigVal),
                                     RUNTIME_CLASS(CGrScale), RUNTIME_CLASS(CGrPanel)}) {
        if (cls == old) return true;
    }
    return false;
}

// What we store must read back. Loading may settle a state the program left loose (a zoom mode
// whose pages a later cut did not find, say), so the bytes must hold from the second store on.
phtest::ArchiveRead ReadBack(const CRuntimeClass* cls, const Bytes& stored) {
    // Returns only with an object, so callers may use the result without a test. An exception and
    // a read without an object end alike in the trap; the exception's text is printed first, since
    // the trap itself says nothing.
    try {
        phtest::ArchiveRead back = phtest::ReadArchiveInput(cls, stored);
        if (back.object) return back;
    } catch (const CException& e) {
        std::fprintf(stderr, "what was stored does not read back: %s\n", e.what());
    }
    // The trap ends the process, so that the fuzzer keeps the input that led here. It also means
    // that no path runs off the end without a return value.
    __builtin_trap();
}

// Stores, reads back and stores twice more. Only the second and third stores are compared; the
// first just has to be readable. A difference ends the process with both byte strings on stderr.
void StoreAgain(const CRuntimeClass* cls, const CObject& ob, uint8_t how) {
    // Of the input's byte only the choice between Serialize and ReadObject is kept. The level it
    // was read at is dropped, because storing writes today's form: an object read at level 3 is
    // stored without a level flag. The old classes alone are marked level 1, the form they are
    // written in.
    how = static_cast<uint8_t>((how & kReadByObject) | (IsOldClass(cls) ? kReadAtLevel1 : 0));
    Bytes first;
    try {
        first = phtest::MakeArchiveInput(ob, how);
    } catch (const CException&) {
        return; // a class that is never stored, or a state that cannot be
    }
    // These stores stand outside the try on purpose: once an object could be stored, what was read
    // back from it must store as well, and an exception here leaves the function. The result of
    // ReadBack lives until the end of its statement, just long enough for MakeArchiveInput to use
    // the object.
    const Bytes stored = phtest::MakeArchiveInput(*ReadBack(cls, first).object, how);
    const Bytes again = phtest::MakeArchiveInput(*ReadBack(cls, stored).object, how);
    if (again != stored) {
        // Where the two stores part, for the report.
        size_t at = 0;
        while (at < stored.size() && at < again.size() && stored[at] == again[at]) ++at;
        // When one store is merely the beginning of the other, no byte differs and `at` is the
        // length of the shorter one; the two sizes printed here show that case.
        std::fprintf(stderr, "stored again, the bytes differ at %zu of %zu / %zu:\n", at,
                     stored.size(), again.size());
        for (const Bytes* bytes : {&stored, &again}) {
            // Prints up to 16 bytes on either side of the difference, with a bar in front of the
            // first differing byte. For a difference at 20 these are bytes 4 to 35, with the bar
            // after byte 19. Below 16 the start stays at 0, since the unsigned subtraction would
            // wrap.
            for (size_t i = at >= 16 ? at - 16 : 0; i < std::min(bytes->size(), at + 16); ++i)
                std::fprintf(stderr, "%02x%s", (*bytes)[i], i + 1 == at ? " | " : " ");
            std::fprintf(stderr, "\n");
        }
        __builtin_trap();
    }
}

// The time record's parts as its windows and commands use them: the time graph and the
// telegram signal in their views, the telegrams paged, the events listed and selected, and the
// energy report's lines over the visible part.
void ExerciseTimeRecord(CTimeTradaDoc& doc) {
    // Each part of a time record may be absent, as the smaller seeds show, so each is tested
    // before use.
    if (doc.m_pTimeGraph) ExercisePresentation(*doc.m_pTimeGraph);
    if (doc.m_pTlgSignal) {
        CPhTlgSignal& signal = *doc.m_pTlgSignal;
        ExercisePresentation(signal);
        // First forward, then back: the second question is asked of the signal after the first
        // step has moved the selection.
        for (const int back : {0, 1}) {
            if (signal.CanNextTlg(back)) signal.SelectNextTlg(back);
        }
        // A signal without values passes -1 here, which SelectTlg has to accept as well as the
        // last index.
        signal.SelectTlg(signal.GetValueCount() - 1);
    }
    if (doc.m_pEventList) {
        const int count = doc.m_pEventList->GetSize();
        // At most 16 events are painted and copied, to bound the run. Entries for which EventAt
        // gives null are skipped. The selection below still takes the last event of the full list,
        // or -1 when the list is empty.
        for (int i = 0; i < std::min(count, 16); ++i) {
            if (CPhEvent* e = kex::EventAt(doc.m_pEventList, i)) ExerciseEvent(*e);
        }
        doc.SelectEvent(count - 1);
        doc.GetSelectedEvent();
        if (const CPhEvent* e = kex::EventAt(doc.m_pEventList, 0)) doc.GetNearestEvent(e->m_time);
    }
    if (doc.CanCreateInteZpr()) {
        // The interval as the energy command takes it from the view without cursors.
        const CPhTimeGraph& graph = *doc.m_pTimeGraph;
        // Both cursors are given as not shown, so the span has to come from the visible positions
        // in the last two arguments. The graph is used without a test of its own: CanCreateInteZpr
        // must not answer yes for a record without one.
        const kex::InteSpan span =
            kex::InteSpanOfCursors(false, 0, false, 0, graph.m_dwFirst, graph.m_dwLast);
        // Turns a time back into a position of the graph, rounding toward zero: 150 behind the
        // start with a step of 60 gives 2. The division is done in 64 bits and the result clamped,
        // because times far from the start would not fit the 32-bit fields of the parameter.
        const auto position = [&graph](int64_t time) {
            const int64_t p = (time - graph.m_nStart) / graph.m_nStep;
            return static_cast<int32_t>(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
        };
        INTEZPRPARAM param;
        param.from = graph.GetPosTime(span.b);
        param.to = graph.GetPosTime(span.e);
        param.b = position(param.from);
        param.e = position(param.to);
        kex::EnergyLines(graph, param);
    }
}

// The waveform record's signal in its view, and the harmonics command: the window from a
// cursor at the first visible position, the spectrum computed, shown and stored.
void ExerciseWaveRecord(CSigTradaDoc& doc) {
    if (!doc.m_pSignal) return;
    CPhEventSignal& signal = *doc.m_pSignal;
    ExercisePresentation(signal);
    // The window is opened from a shown cursor at the first visible position. No window, or a
    // spectrum that cannot be computed from it, ends the exercise quietly, since many inputs are
    // too short for either.
    kex::FourierWindowSource source;
    source.samplePeriod = signal.m_dwSamplePeriod;
    source.preTrigger = signal.m_dwPreTrigger;
    source.count = signal.m_dwCount;
    source.cursorShown = true;
    source.cursor = signal.m_dwFirst;
    const std::optional<kex::FourierWindow> window = kex::OpenFourierWindow(source);
    if (!window) return;
    kex::FourierStartText(window->start, source.samplePeriod, source.preTrigger);
    CFourierGraph graph;
    if (!graph.CreateAsFourier(&signal, window->start, kex::SamplesPerPeriod(source.samplePeriod),
                               static_cast<int>(window->periods)))
        return;
    // CreateAsFourier is followed by setting the window's start and period count by hand, here and
    // in FourierSeeds. Without this the graph would be exercised and stored without the window it
    // was computed from.
    graph.m_dwWindowStart = window->start;
    graph.m_dwPeriodCount = window->periods;
    ExercisePresentation(graph);
    // RunArchive stores the record, not this graph, so the spectrum gets its own round of storing
    // and reading back.
    StoreAgain(RUNTIME_CLASS(CFourierGraph), graph, 0);
}

} // namespace

// Runs what any record offers, then the part for its own kind: a plain CTradaDoc matches neither
// cast and gets just the common calls. The copies follow, so they are taken from a record that its
// views and commands have already changed.
void ExerciseRecord(CTradaDoc& doc) {
    CString text;
    for (const int kind : {KEXAL_NAME_NODE_CODE, KEXAL_NAME_RECORD_NUMBER, KEXAL_NAME_OBJECT})
        doc.OnDefaultName(text, kind);
    char name[64] = {};
    int icon = 0;
    int64_t begin = 0;
    uint16_t number = 0;
    doc.OnSetHeader(name, icon, begin, number);
    doc.GetEndTime(0);
    doc.GetEndTime(1);
    CPhPrintHeader header;
    doc.OnAssignHeader(&header);
    if (auto* time = dynamic_cast<CTimeTradaDoc*>(&doc)) ExerciseTimeRecord(*time);
    if (auto* wave = dynamic_cast<CSigTradaDoc*>(&doc)) ExerciseWaveRecord(*wave);
    // Copies, whole and of the visible part, as receptions and cuts make them.
    for (const int whole : {1, 0}) {
        auto copy = NewOfClass<CTradaDoc>(doc);
        // A copy that cannot be made or filled is skipped, and the other kind is still tried.
        if (!copy || !copy->Create(&doc, whole)) continue;
        // The comparison is asked from both sides, because with the partial copy the two records
        // may differ in extent and each side walks its own parts.
        copy->IsEqualStruct(&doc);
        doc.IsEqualStruct(copy.get());
        copy->ConcludePozn(&doc);
    }
    // Comes after the copies so that they do not start from a record set back by it; the store in
    // RunArchive does see its effect.
    doc.SetImplicite();
}

// One run: read, exercise, the caller's extra steps if given, store again. An input that does not
// read is refused by exception or by a null object, and both simply end the run. Traps are not
// exceptions, so a failed round trip is never swallowed here.
void RunArchive(const CRuntimeClass* cls, std::span<const uint8_t> input,
                const std::function<void(CObject&)>& more) {
    phtest::ArchiveRead read;
    try {
        read = phtest::ReadArchiveInput(cls, input);
    } catch (const CException&) {
        return;
    }
    if (!read.object) return;
    // An exception cuts the exercise short but not the run: whatever state the object is in then,
    // it must still store and read back. That is why StoreAgain stands behind the try block and
    // not in it.
    try {
        Exercise(*read.object);
        if (more) more(*read.object);
    } catch (const CException&) {
        // Documented failures of what the exercise does (an allocation refused, a copy that
        // cannot be stored) are fine.
    }
    // The first input byte goes along so that the object is stored in the way it was read, by
    // Serialize or ReadObject. Reading it relies on an empty input having given no object above.
    StoreAgain(cls, *read.object, input[0]);
}

// --- Seeds

void AddSeeds(std::vector<Bytes>& out, const CObject& ob, bool old) {
    // Gives two seeds for one object, one for each way of reading. Their first byte is the same
    // `how` that RunArchive later takes from the input, so the seeds start in the form the target
    // expects.
    for (const bool byObject : {false, true}) {
        const auto how =
            static_cast<uint8_t>((byObject ? kReadByObject : 0) | (old ? kReadAtLevel1 : 0));
        out.push_back(phtest::MakeArchiveInput(ob, how));
    }
}

// Gives a single seed, in the Serialize form without a level flag, where AddSeeds would add the
// ReadObject form too.
void AddRecordSeeds(std::vector<Bytes>& out, const CObject& doc) {
    out.push_back(phtest::MakeArchiveInput(doc, 0));
}

namespace {

// The value is returned as a bare pointer: the caller hands it to a presentation with AddValue or
// holds it in a unique_ptr. Samples are addressed by absolute position, so m_dwFirstPos must be
// set before the loop writes from first on.
CPhValue* SeedValue(DWORD flags, DWORD first, DWORD n, DWORD changes = 0, DWORD header = 0) {
    auto* v = new CPhValue;
    v->m_dwFlags = flags;
    v->AllocMem(n, changes, header, 128, 16);
    v->m_dwFirstPos = first;
    std::strcpy(v->m_szName, "U1");
    std::strcpy(v->m_szUnit, "V");
    std::strcpy(v->m_szClass, "Voltage.Phase");
    // The samples run from 230 to 240 and repeat after 11, with a hole at every seventh place:
    // index 0 gives 230, index 3 no value, index 12 gives 231. The holes make the seeds reach the
    // handling of missing samples.
    for (DWORD i = 0; i < n; ++i) {
        if (flags & PH_VAL_BITS)
            v->SetBits(first + i, i * 37u);
        else
            v->Set(first + i, i % 7 == 3 ? PH_NOVALUE : 230.0f + static_cast<float>(i % 11));
    }
    // Changes stand at every second position: three of them from first 1 lie at 1, 3 and 5 with
    // the values 0, 1 and 2. The count set below follows the array, so it stays 0 when none was
    // allocated.
    for (DWORD k = 0; k < changes && v->m_pAddValues; ++k) {
        v->m_pAddValues[k] = static_cast<float>(k);
        v->m_pAddPos[k] = first + k * 2;
    }
    v->m_dwAddCount = v->m_pAddValues ? changes : 0;
    return v;
}

// The range of 0 to 250 takes in the 230 to 240 of SeedValue. As there, the caller becomes the
// owner.
CPhScale* SeedScale(DWORD flags) {
    auto* s = new CPhScale;
    s->InitNames("Voltage.Phase", "U", "V");
    s->m_dwFlags = flags;
    s->m_fRangeMin = s->m_fDispMin = 0;
    s->m_fRangeMax = s->m_fDispMax = 250;
    return s;
}

} // namespace

// Builds four values, two scales and two panels that refer to each other by index, so the order of
// the Add calls matters: panel 0 shows values 0 and 1, panel 1 values 2 and 3, and value 3 uses
// scale 1. The count must be at least 7 to hold the fourth value (positions 2 to 6); the callers
// use 12 and 300.
void FillPresentation(CPhPresentation& pr, DWORD count) {
    pr.AllocEmpty();
    pr.AddValue(SeedValue(PH_VAL_SHOWN | PH_VAL_SELECTED, 0, count));
    // Starts at 1 with one sample fewer, so that it ends together with the others at count - 1
    // while having a first position other than 0.
    pr.AddValue(SeedValue(PH_VAL_SHOWN | PH_VAL_STEPS | PH_VAL_ENDSTAMP, 1, count - 1, 3));
    pr.AddValue(SeedValue(PH_VAL_SHOWN | PH_VAL_BITS, 0, count));
    pr.AddValue(SeedValue(PH_VAL_SHOWN | PH_VAL_COLUMNS | PH_VAL_POWERFACTOR | PH_VAL_LC, 2, 5));
    pr.AddScale(SeedScale(PH_SCALE_SHOWN | PH_SCALE_BIPOLAR));
    pr.AddScale(SeedScale(PH_SCALE_SHOWN | PH_SCALE_AUTORANGE));
    pr.GetValue(3)->m_nScale = 1;
    auto* panel = new CPhPanel;
    panel->m_nValues = 2;
    panel->m_nValIdx[0] = 0;
    panel->m_nValIdx[1] = 1;
    pr.AddPanel(panel);
    auto* bits = new CPhPanel;
    bits->m_nValues = 2;
    bits->m_nValIdx[0] = 2;
    bits->m_nValIdx[1] = 3;
    bits->m_nNumber = 1;
    pr.AddPanel(bits);
    pr.m_nShownPanels = 2;
    pr.m_nShownIdx[1] = 1;
    pr.m_dwCount = count;
    // Position 0 is left out of the visible part, so a copy of the visible part differs from a
    // whole one.
    pr.m_dwFirst = 1;
    pr.m_dwLast = count - 1;
    // For 12 positions the marks are 0 and 6, for 300 they are 0 and 150; the first lies just
    // before the visible part.
    const DWORD marks[] = {0, count / 2};
    pr.SetZoomMarks(marks);
}

namespace {

// Two lengths, two zoom modes and the two forms of AddSeeds make eight seeds a class. The zoom
// mode is set after the filling, when the marks it refers to are there. Classes without a branch
// below keep their defaults.
std::vector<Bytes> PresentationSeeds(const CRuntimeClass* cls) {
    std::vector<Bytes> out;
    for (const DWORD count : {DWORD{12}, DWORD{300}}) {
        for (const DWORD zoom : {PH_ZOOM_NONE, PH_ZOOM_MARKS}) {
            std::unique_ptr<CObject> made(cls->CreateObject());
            auto& pr = static_cast<CPhPresentation&>(*made);
            FillPresentation(pr, count);
            pr.m_dwZoomMode = zoom;
            if (cls == RUNTIME_CLASS(CPhTimeGraph)) {
                auto& graph = static_cast<CPhTimeGraph&>(pr);
                // The third field is the day of the week, so this is the 28th at 23:00 in a leap
                // February. Twelve hourly positions and 300 minute ones both run past midnight
                // into the 29th, which gives the day paging a boundary to find.
                SYSTEMTIME start{2024, 2, 0, 28, 23, 0, 0, 0};
                graph.m_nStart = OurMktime(start);
                graph.m_nStep = count == 12 ? PH_HOUR : PH_MINUTE;
            } else if (cls == RUNTIME_CLASS(CPhTlgSignal)) {
                static_cast<CPhTlgSignal&>(pr).m_nSamplePeriod = 20;
            } else if (cls == RUNTIME_CLASS(CPhValueGraph)) {
                auto& graph = static_cast<CPhValueGraph&>(pr);
                graph.m_fOrigin = 200;
                graph.m_fStep = 0.5f;
            }
            AddSeeds(out, pr);
        }
    }
    return out;
}

// The records of the old classes as the previous generation stored them.
Bytes OldValueBytes(bool signal, DWORD n) {
    if (signal) {
        CSigVal v;
        // Room for two changes is made here and filled below, at positions 1 and 3.
        v.Set(0, n, 2);
        for (DWORD i = 0; i < n; ++i) v.SetSample(i, static_cast<float>(i));
        v.SetChange(0, 1, 5.0f);
        v.SetChange(1, 3, 6.0f);
        return phtest::StoreSerialized(v);
    }
    CGrVal v;
    float* samples = v.Set(n);
    for (DWORD i = 0; i < n; ++i) samples[i] = static_cast<float>(i) * 1.5f;
    return phtest::StoreSerialized(v);
}

// Writes one list by hand as an archive would. Classes and objects share one numbering, and `next`
// is the number the reader gives to the next of either; a class met before is written as 0x8000
// with its number. From 1, a list of two values takes 1 for CObArray, 2 for the list, 3 for
// CGrVal, 4 and 5 for the values, and leaves 6. A missed step would make later tags name the wrong
// class.
Bytes OldListBytes(phtest::ByteBuilder& b, uint16_t& next, uint16_t& arrayClass, int count,
                   const char* cls, const std::function<Bytes()>& element) {
    if (arrayClass) {
        b.U16(0x8000 | arrayClass);
    } else {
        b.NewClass("CObArray");
        arrayClass = next++;
    }
    ++next; // the list
    b.U16(static_cast<uint16_t>(count));
    uint16_t elementClass = 0;
    for (int i = 0; i < count; ++i) {
        if (elementClass) {
            b.U16(0x8000 | elementClass);
        } else {
            b.NewClass(cls);
            elementClass = next++;
        }
        ++next;
        b.Raw(element());
    }
    // The bytes have gone into b; the returned value is empty and the callers ignore it.
    return {};
}

std::vector<Bytes> OldGraphSeeds(bool signal) {
    std::vector<Bytes> out;
    for (const bool byObject : {false, true}) {
        phtest::ByteBuilder b;
        b.U8(static_cast<uint8_t>(kReadAtLevel1 | (byObject ? kReadByObject : 0)));
        uint16_t next = 1;
        // With ReadObject the outer class and its object take the numbers 1 and 2 before any list
        // is read, so the counting starts at 3 instead of 1.
        if (byObject) {
            b.NewClass(signal ? "CSignal" : "CGraph");
            next = 3;
        }
        const DWORD n = 20;
        if (signal) {
            b.U16(0x30).U16(0).U32(n).U16(0).U32(0).U32(20000).U16(0x8002).U32(0).U16(5);
            b.Text("HDO", 8);
        } else {
            b.U16(1).U32(n).U32(1000).U32(60);
            for (int i = 0; i < 6; ++i) b.U16(0);
            b.U16(0).U16(1).U16(0).U16(0).U16(0).U16(0);
        }
        // Kept across the three lists of one seed, so that the first writes the class CObArray and
        // the others refer to it. It starts again for each seed, as the numbering does.
        uint16_t arrayClass = 0;
        OldListBytes(b, next, arrayClass, 2, signal ? "CSigVal" : "CGrVal",
                     [&] { return OldValueBytes(signal, n); });
        OldListBytes(b, next, arrayClass, 1, "CGrScale", [] {
            CGrScale s;
            std::strcpy(s.m_szName, "U");
            std::strcpy(s.m_szUnit, "V");
            s.m_fRangeMax = 250;
            return phtest::StoreSerialized(s);
        });
        OldListBytes(b, next, arrayClass, 1, "CGrPanel", [] {
            CGrPanel p;
            return phtest::StoreSerialized(p);
        });
        out.push_back(b.bytes);
    }
    return out;
}

// A telegram signal of two telegrams of 12 samples, named from events 0 and 1 of a list.
CPhTlgSignal* SeedTelegrams() {
    auto* signal = new CPhTlgSignal;
    signal->AllocEmpty();
    for (int t = 0; t < 2; ++t) {
        // The value is allocated with room for a telegram header, which is where the index set
        // next has its place. That index ties the telegram to an entry of the event list, so
        // SeedEvents must hold at least two.
        CPhValue* v = SeedValue(PH_VAL_SHOWN | PH_VAL_BITS, 0, 12, 0, CPhTlgSignal::kHeaderSize);
        CPhTlgSignal::SetTlgIndex(v, t);
        signal->AddValue(v);
    }
    signal->AddScale(SeedScale(PH_SCALE_SHOWN));
    auto* panel = new CPhPanel;
    panel->m_nValues = 1;
    signal->AddPanel(panel);
    signal->m_nShownPanels = 1;
    signal->m_dwCount = 12;
    signal->m_dwLast = 11;
    signal->m_nSamplePeriod = 20;
    return signal;
}

// An event list: a telegram, a power-off and a plain event.
CObArray* SeedEvents() {
    auto* list = new CObArray;
    auto* telegram = new CPhTlgEvent;
    telegram->m_time = 63e12;
    telegram->m_bySignals[0] = 0x3C;
    list->Add(telegram);
    auto* outage = new CPhPwoffEvent;
    // The outage begins 60000 after the telegram and ends another 60000 later, before the plain
    // event, so the list is in order of time.
    outage->m_time = 63e12 + 60000;
    outage->m_end = 63e12 + 120000;
    list->Add(outage);
    auto* plain = new CPhEvent;
    plain->m_time = 63e12 + 180000;
    list->Add(plain);
    return list;
}

// Time records: empty, with a graph only, and with graph, telegrams and events (one value of
// the power class, for the energy report).
std::vector<Bytes> TimeRecordSeeds() {
    std::vector<Bytes> out;
    for (int parts = 0; parts < 3; ++parts) {
        CTimeTradaDoc doc;
        doc.m_strObjName = "Object";
        doc.m_strDocTitle = "Record";
        doc.SetPozn("Comment");
        if (parts > 0) {
            auto* graph = new CPhTimeGraph;
            FillPresentation(*graph, 300);
            SYSTEMTIME start{2024, 2, 0, 28, 23, 0, 0, 0};
            graph->m_nStart = OurMktime(start);
            graph->m_nStep = PH_MINUTE;
            // Replaces the voltage class that SeedValue wrote.
            std::strcpy(graph->GetValue(0)->m_szClass, "Power.P");
            doc.m_pTimeGraph = graph;
        }
        if (parts > 1) {
            doc.m_pEventList = SeedEvents();
            doc.m_pTlgSignal = SeedTelegrams();
            // The signal is linked to the list after both hang on the record, so that the
            // telegrams' indices 0 and 1 can be looked up in it.
            doc.m_pTlgSignal->SetTlgList(doc.m_pEventList);
        }
        AddSeeds(out, doc);
    }
    return out;
}

// An event signal of 300 samples a millisecond apart (15 periods of 20 samples).
CPhEventSignal* SeedWaveform() {
    auto* signal = new CPhEventSignal;
    FillPresentation(*signal, 300);
    for (int i = 0; i < signal->GetValueCount(); ++i) {
        CPhValue* v = signal->GetValue(i);
        // Bit values keep their pattern. The others lose the samples and holes of SeedValue to a
        // sine with a period of 20 samples (20 times 0.314159 is a full turn): sample 5 is near
        // 325, sample 15 near -325. The angle counts from each value's own first sample, so the
        // one starting at 1 lags by a position.
        if (v->m_dwFlags & PH_VAL_BITS) continue;
        for (DWORD p = 0; p < v->GetSampleCount(); ++p)
            v->Set(v->m_dwFirstPos + p, 325.0f * std::sin(static_cast<float>(p) * 0.314159f));
    }
    signal->m_dwSamplePeriod = 1000;
    signal->m_dwPreTrigger = 40000;
    return signal;
}

std::vector<Bytes> WaveRecordSeeds() {
    std::vector<Bytes> out;
    CSigTradaDoc doc;
    doc.m_strDocTitle = "Waveform";
    AddSeeds(out, doc);
    doc.m_pSignal = SeedWaveform();
    AddSeeds(out, doc);
    return out;
}

// Spectra as the harmonics command computes them: one period, and all that fit.
std::vector<Bytes> FourierSeeds() {
    std::vector<Bytes> out;
    std::unique_ptr<CPhEventSignal> signal(SeedWaveform());
    // Fourteen periods of 20 samples from position 1 take positions 1 to 280 of 0 to 299. A
    // fifteenth would need position 300, which the waveform does not have.
    for (const int periods : {1, 14}) {
        CFourierGraph graph;
        if (!graph.CreateAsFourier(signal.get(), 1, 20, periods)) continue;
        graph.m_dwWindowStart = 1;
        graph.m_dwPeriodCount = static_cast<uint32_t>(periods);
        AddSeeds(out, graph);
    }
    return out;
}

// The connection record of older archives (its flags: way code, extended form), read at level
// 1; behind the class tag of CHwInfo where a document reads it by reference.
Bytes OldHwRecord(uint16_t flags, bool withClass) {
    CMemFile file;
    {
        // The archive has its own block and is closed before the file's bytes are detached,
        // because it buffers what it writes. The types in the braces fix the width of each field,
        // so changing one would shift everything behind it. The bit 0x8000 adds fields in two
        // places, which must go together for the record to read.
        CArchive ar(&file, CArchive::store);
        ar << flags << short{0} << short{2};
        if (flags & 0x8000) ar << short{7};
        ar << WORD{9600} << short{3} << CString("0123456789");
        if (flags & 0x8000) ar << CString("AT&F") << CString("#");
        ar << short{1} << WORD{57600} << short{4} << short{0} << short{0} << short{0} << short{3};
        ar.Close();
    }
    phtest::ByteBuilder b;
    b.U8(kReadAtLevel1);
    // The class tag is needed where the reader takes the record as an object; a modem's own
    // Serialize starts directly with the fields.
    if (withClass) b.NewClass("CHwInfo");
    b.Raw(file.Detach());
    return b.bytes;
}

std::vector<Bytes> ModemSeeds() {
    std::vector<Bytes> out;
    CHwModemInfo modem;
    AddSeeds(out, modem);
    modem.m_nPort = 3;
    modem.m_nBaudRate = 19200;
    modem.m_strInitText = "AT&FE0V1";
    modem.m_strTelNumber = "P0601234567";
    modem.m_bTransferPackets = 1;
    AddSeeds(out, modem);
    for (const uint16_t flags : {uint16_t{0x0001}, uint16_t{0x8101}})
        out.push_back(OldHwRecord(flags, false));
    return out;
}

// Seeds the object as constructed and again after `fill`, in both forms each, so four in all. An
// empty `fill` merely repeats the first two.
template <class T> std::vector<Bytes> SeedsOf(std::function<void(T&)> fill, bool old = false) {
    std::vector<Bytes> out;
    T ob;
    AddSeeds(out, ob, old);
    fill(ob);
    AddSeeds(out, ob, old);
    return out;
}

// Settings documents: today's with a serial way, and older ones whose connection record names
// the modem, the memory card and the serial way.
std::vector<Bytes> TraseSeeds() {
    std::vector<Bytes> out = SeedsOf<CTraseDoc>([](CTraseDoc&) {});
    for (const uint16_t flags :
         {uint16_t{0x0001}, uint16_t{0x8001}, uint16_t{0x0003}, uint16_t{0x8000}}) {
        out.push_back(OldHwRecord(flags, true));
    }
    return out;
}

} // namespace

std::vector<Target> ArchiveTargets() {
    // Pairs each class with a function that makes its seeds. The functions are passed on and not
    // called here, so listing the targets builds no objects. A newly registered class gets its
    // target by a line in this table.
    const std::pair<const CRuntimeClass*, std::function<std::vector<Bytes>()>> classes[] = {
        {RUNTIME_CLASS(CPhPresentation),
         [] { return PresentationSeeds(RUNTIME_CLASS(CPhPresentation)); }},
        {RUNTIME_CLASS(CPhTimeGraph),
         [] { return PresentationSeeds(RUNTIME_CLASS(CPhTimeGraph)); }},
        {RUNTIME_CLASS(CPhValueGraph),
         [] { return PresentationSeeds(RUNTIME_CLASS(CPhValueGraph)); }},
        {RUNTIME_CLASS(CPhTlgSignal),
         [] { return PresentationSeeds(RUNTIME_CLASS(CPhTlgSignal)); }},
        {RUNTIME_CLASS(CPhEventSignal),
         [] { return PresentationSeeds(RUNTIME_CLASS(CPhEventSignal)); }},
        {RUNTIME_CLASS(CPhValue),
         [] {
             std::vector<Bytes> out;
             for (const DWORD flags : {PH_VAL_SHOWN, PH_VAL_BITS, PH_VAL_SECOND | PH_VAL_STEPS,
                                       PH_VAL_CHANGES | PH_VAL_POWERFACTOR}) {
                 // Room for four changes is made only with PH_VAL_CHANGES; they lie at 3, 5, 7 and
                 // 9 within the positions 3 to 19. The unique_ptr is the owner here, since no
                 // presentation takes the value.
                 std::unique_ptr<CPhValue> v(
                     SeedValue(flags, 3, 17, flags & PH_VAL_CHANGES ? 4 : 0, 4));
                 AddSeeds(out, *v);
             }
             return out;
         }},
        {RUNTIME_CLASS(CPhScale),
         [] {
             std::vector<Bytes> out;
             std::unique_ptr<CPhScale> s(SeedScale(PH_SCALE_SHOWN | PH_SCALE_BIPOLAR));
             AddSeeds(out, *s);
             return out;
         }},
        {RUNTIME_CLASS(CPhPanel),
         [] {
             return SeedsOf<CPhPanel>([](CPhPanel& p) {
                 p.m_nValues = 3;
                 std::strcpy(p.m_szClass, "Power.Jal");
             });
         }},
        {RUNTIME_CLASS(CPhEvent),
         [] { return SeedsOf<CPhEvent>([](CPhEvent& e) { e.m_time = 63e12; }); }},
        {RUNTIME_CLASS(CPhTlgEvent),
         [] {
             return SeedsOf<CPhTlgEvent>([](CPhTlgEvent& e) {
                 e.m_time = 63e12;
                 e.m_bySignals[1] = 0x5A;
             });
         }},
        {RUNTIME_CLASS(CPhPwoffEvent),
         [] {
             return SeedsOf<CPhPwoffEvent>([](CPhPwoffEvent& e) {
                 e.m_time = 63e12;
                 e.m_end = 63e12 + 5000;
             });
         }},
        {RUNTIME_CLASS(CGrVal),
         [] {
             std::vector<Bytes> out;
             CGrVal v;
             v.Set(5);
             AddSeeds(out, v, true);
             return out;
         }},
        {RUNTIME_CLASS(CSigVal),
         [] {
             std::vector<Bytes> out;
             CSigVal v;
             v.Set(4, 6, 2);
             AddSeeds(out, v, true);
             return out;
         }},
        {RUNTIME_CLASS(CGrScale),
         [] { return SeedsOf<CGrScale>([](CGrScale& s) { s.m_fRangeMax = 9; }, true); }},
        {RUNTIME_CLASS(CGrPanel), [] { return SeedsOf<CGrPanel>([](CGrPanel&) {}, true); }},
        {RUNTIME_CLASS(CGraph), [] { return OldGraphSeeds(false); }},
        {RUNTIME_CLASS(CSignal), [] { return OldGraphSeeds(true); }},
        {RUNTIME_CLASS(CPhTime),
         [] { return SeedsOf<CPhTime>([](CPhTime& t) { t.m_time = 63e12; }); }},
        {RUNTIME_CLASS(CPhReportLine),
         [] {
             std::vector<Bytes> out;
             CPhReportLine line("Report line", 2);
             AddSeeds(out, line);
             return out;
         }},
        {RUNTIME_CLASS(CEmeItem),
         [] { return SeedsOf<CEmeItem>([](CEmeItem& e) { e.SetName("Entry"); }); }},
        {RUNTIME_CLASS(CHwInfo), [] { return SeedsOf<CHwInfo>([](CHwInfo&) {}); }},
        {RUNTIME_CLASS(CHwComInfo),
         [] { return SeedsOf<CHwComInfo>([](CHwComInfo& i) { i.m_nPort = 2; }); }},
        {RUNTIME_CLASS(CHwCanInfo), [] { return SeedsOf<CHwCanInfo>([](CHwCanInfo&) {}); }},
        {RUNTIME_CLASS(CHwCardInfo), [] { return SeedsOf<CHwCardInfo>([](CHwCardInfo&) {}); }},
        {RUNTIME_CLASS(CHwPalmInfo), [] { return SeedsOf<CHwPalmInfo>([](CHwPalmInfo&) {}); }},
        {RUNTIME_CLASS(CTradaDoc), [] { return SeedsOf<CTradaDoc>([](CTradaDoc&) {}); }},
        {RUNTIME_CLASS(CTraseDoc), TraseSeeds},
        {RUNTIME_CLASS(CTimeTradaDoc), TimeRecordSeeds},
        {RUNTIME_CLASS(CSigTradaDoc), WaveRecordSeeds},
        {RUNTIME_CLASS(CFourierGraph), FourierSeeds},
        {RUNTIME_CLASS(CHwModemInfo), ModemSeeds},
        {RUNTIME_CLASS(CObArray),
         [] {
             // The same value stands in the list twice with another object between, so the second
             // time the archive writes a reference to the first instead of a copy. The elements
             // belong to this block, not to the list.
             std::vector<Bytes> out;
             CObArray list;
             std::unique_ptr<CPhValue> v(SeedValue(PH_VAL_SHOWN, 0, 4));
             CPhTime t(63e12);
             list.Add(v.get());
             list.Add(&t);
             list.Add(v.get());
             AddSeeds(out, list);
             return out;
         }},
        {RUNTIME_CLASS(CByteArray),
         [] {
             return SeedsOf<CByteArray>([](CByteArray& a) {
                 for (int i = 0; i < 9; ++i) a.Add(static_cast<BYTE>(i * 17));
             });
         }},
        {RUNTIME_CLASS(CWordArray),
         [] {
             return SeedsOf<CWordArray>([](CWordArray& a) {
                 // The factor fills both bytes of the word: index 1 gives 0x1003, index 8 gives
                 // 0x8018.
                 for (int i = 0; i < 9; ++i) a.Add(static_cast<WORD>(i * 4099));
             });
         }},
        {RUNTIME_CLASS(CDWordArray),
         [] {
             return SeedsOf<CDWordArray>([](CDWordArray& a) {
                 for (int i = 0; i < 9; ++i) a.Add(static_cast<DWORD>(i) * 0x01010101u);
             });
         }},
    };
    std::vector<Target> out;
    for (const auto& [cls, seeds] : classes) {
        // The class pointer is captured by value under its own name, so the target does not depend
        // on the table, which ends with this function. The target for CPhValue is called
        // archive_CPhValue.
        out.push_back(
            Target{std::string("archive_") + cls->m_lpszClassName,
                   [cls = cls](std::span<const uint8_t> input) { RunArchive(cls, input); }, seeds});
    }
    return out;
}

} // namespace kexfuzz
