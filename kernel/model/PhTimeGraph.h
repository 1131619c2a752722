#pragma once
// CPhTimeGraph: a presentation whose positions are equally spaced instants: position p stands for
// start + p x step (time values of PhTimeFunc.h, milliseconds). Every time-series record is shown
// as one; later records are appended to it (AddOther), its axis is labelled with times, and it
// pages itself by days, weeks or months (SetTimeZoom).
//
// Archive (schema 0): the presentation record, then start i64 and step i64, little-endian.
// `ar >> pTimeGraph` reads only a CPhTimeGraph or a class derived from it; another stored class
// is a CArchiveException (badClass), and so is a time axis whose start or last position lies
// before year 0 or after year 9999 (generic).
//
// A step of 0 or less is invalid: such a graph has no time axis, no zoom and appends nothing.

#include "kernel/model/PhPresentation.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace ph {

// The four times of the manual zoom dialog: the chosen span and the bounds it is held within.
struct TimeZoomTimes {
    int64_t from = 0;
    int64_t to = 0;
    int64_t earliest = 0;
    int64_t latest = 0;
};

// The dialog's four fields in order: start date, start time, end date, end time.
inline constexpr int kTimeZoomFields = 4;
using TimeZoomFieldTexts = std::array<CString, kTimeZoomFields>;

// The texts the fields show on opening (dates "d.m.yyyy", times "hh:mm:ss").
TimeZoomFieldTexts TimeZoomShowFields(const TimeZoomTimes& times);
// "Execute": reads the fields (at most 30 characters each) into one working time from 0: start
// date, start time, end date, end time. A field that does not parse is rewritten with the value it
// stands for; a bad end time stops the reading. true when all four parsed: from and to are then
// set and held within earliest .. latest. false: the dialog stays open, `fields` rewritten, the
// from time taken only when both start fields parsed.
bool TimeZoomReadFields(TimeZoomFieldTexts& fields, TimeZoomTimes& times);

// Runs the manual zoom dialog on the times; true when it ended with "Execute" (times updated).
using TimeZoomDialog = std::function<bool(TimeZoomTimes&)>;
// The dialog that GetZoomInterval runs: CPhTimeZoomDlg (PhTimeZoomDlg.h), which the dialogs
// install when the windowed kernel is loaded. Without one the manual zoom chooses nothing.
void InstallTimeZoomDialog(TimeZoomDialog dialog);
// Puts another dialog in the place of the installed one for GetZoomInterval, as tests do; an
// empty function brings the installed one back.
void SetTimeZoomDialog(TimeZoomDialog dialog);

// Zoom mark kinds of SetTimeZoom and CanTimeZoom.
inline constexpr int kZoomDay = 0;
inline constexpr int kZoomWeek = 1;
inline constexpr int kZoomMonth = 2;

} // namespace ph

class CPhTimeGraph : public CPhPresentation {
    DECLARE_SERIAL(CPhTimeGraph)
public:
    CPhTimeGraph();

    // The table export's coordinate columns (PhTableExport.cpp).
    int GetDbFieldNames(std::span<CString> names, std::span<CString> types,
                        int mode) const override;
    void PutDbCoordFields(CDbFile* table, DWORD position) const override;

    // The common graph of the selected values of several time graphs (ph::CreateCommon,
    // PhCommonGraph.h).
    int CreateCommon(std::span<const CPhTimeGraph* const> graphs, const std::vector<CString>* names,
                     int64_t interval);

    void Serialize(CArchive& ar) override;
    // The presentation's conversion of a previous-generation graph or signal, then its own fields.
    void Upgrade(CObject* old, DWORD param) override;
    // The presentation's copy, then the step; the start moves with a visible-part copy so that
    // position 0 keeps its time.
    void Create(const CPhPresentation* source, int whole) override;
    // Appends a later time graph with the same step and value count whose values have the same
    // layout (bit sets, change list, second array, header size): a later start leaves a gap of
    // whole steps filled with no-value samples, an earlier one appends straight behind the end.
    // 1 when appended; 0 with nothing changed (values, count, visible span) otherwise.
    int AddOther(CPhPresentation* other) override;
    // Width of "33:33" in graph font 0 plus 7.
    int GetCoordSize(CDC* dc) override;
    void PaintCoord(CDC* dc, const RECT* strip) override;
    void PaintCoordRaster(CDC* dc, const RECT* plot) override;
    // "%s %s, %s": day name, date and time of start + (index + fraction) x step.
    void GetCoordStr(CString& text, const PHCURPOS& position) const override;
    void GetMaxCoordStr(CString& text) const override;
    // Runs the manual zoom dialog over the whole record; 1 when *first and *last now hold the
    // chosen positions and they are not the whole axis.
    int GetZoomInterval(DWORD* first, DWORD* last) override;
    // The header's time range: the times of the first and last visible positions.
    void OnAssignHeader(CPhPrintHeader* header, int kind) override;

    // Zoom marks (0, then the pages' first positions) of day, week or month pages that begin at
    // `hour`; the zoom mode is left to the caller.
    void SetTimeZoom(int kind, int hour);
    // 1 when the record lasts longer than one page of the kind (week, month, else day).
    int CanTimeZoom(int kind) const;

    // The time of a position (no check against the count; wraps instead of overflowing on
    // nonsense start and step values).
    int64_t GetPosTime(DWORD position) const {
        return static_cast<int64_t>(static_cast<uint64_t>(m_nStart) +
                                    uint64_t{position} * static_cast<uint64_t>(m_nStep));
    }
    // The times of the first and last visible positions (what a print header shows).
    void GetVisibleTimes(int64_t* from, int64_t* to) const;

    int64_t m_nStart = 0;
    int64_t m_nStep = 0;
};
