#pragma once
// CPhTlgSignal: the presentation of ripple-control telegrams received by a recorder. Each value
// holds the sampled signal of one telegram; positions count sample periods (ms) from the
// telegram's start; one telegram is shown at a time. The telegram events themselves live in the
// record document's event list, which the presentation refers to for the shown telegram's name
// and the names of its signals over the curve.
//
// Each value's block has a 4-byte header: i32 index of its telegram in the event list, negative
// for none (written by the plug-in's builder).
//
// Archive (schema 0): the presentation record, then the low 32 bits of the sample period; loading
// fills only those (the high half stays as it is, 0 after construction). `ar >> pTlgSignal` reads
// only a CPhTlgSignal or a class derived from it.
//
// A sample period below 1 ms is invalid: such a signal has no axis labels, grid lines or signal
// names.

#include "kernel/model/PhPresentation.h"

#include <cstdint>

class CObArray;
class CPhEvent;
class CPhTlgEvent;

class CPhTlgSignal : public CPhPresentation {
    DECLARE_SERIAL(CPhTlgSignal)
public:
    static constexpr DWORD kHeaderSize = 4;

    CPhTlgSignal();
    ~CPhTlgSignal() override;

    void Serialize(CArchive& ar) override;
    // The presentation's conversion of a previous-generation graph or signal, then its own fields.
    void Upgrade(CObject* old, DWORD param) override;
    // Always a whole copy (the flag is ignored): the presentation's, the sample period and, when
    // the source has an event list, a list of its own with a new copy of every event (of the
    // event's own class). The copy owns that list.
    void Create(const CPhPresentation* source, int whole) override;
    // Width of "33.33" in graph font 0 plus 7.
    int GetCoordSize(CDC* dc) override;
    void PaintCoord(CDC* dc, const RECT* strip) override;
    void PaintCoordRaster(CDC* dc, const RECT* plot) override;
    // (index + fraction) x period / 1000, the seconds from the telegram's start: "%.2f s".
    void GetCoordStr(CString& text, const PHCURPOS& position) const override;
    void GetMaxCoordStr(CString& text) const override;
    // The names of the shown telegram's signals above the plot.
    void PaintAddit(CDC* dc, const RECT* graph, const RECT* plot) override;

    // AllocMem with the 4-byte header and the reserve sizes 128 and 16.
    int CreateMem(int values, DWORD samples, DWORD changes);

    // Shows telegram n: scale 0 shown (when there is one), only value n shown, panel 0's first
    // value slot n, and panel 0 named by the number and, for a value with a telegram event, the
    // event's system, day, date and time (that event alone selected in the list). Nothing when
    // value n or panel 0 does not exist.
    void SelectTlg(int n);
    // Shows the telegram after (back == 0) or before the first shown one, staying at the ends.
    void SelectNextTlg(int back);
    // 1 when there is a telegram after (back == 0) or before the first shown one.
    int CanNextTlg(int back) const;

    // The event list the values' headers index. A list set here belongs to the record document
    // and is never freed by the presentation; one made by Create belongs to the copy.
    void SetTlgList(CObArray* list);
    CObArray* GetTlgList() const { return m_pTlgList; }
    // The telegram index in a value's header (-1 without a 4-byte header), and its setting.
    static int32_t GetTlgIndex(const CPhValue* value);
    static void SetTlgIndex(CPhValue* value, int32_t index);
    // The event of a value's telegram index; null for a negative index, one beyond the list or an
    // element that is not an event.
    CPhEvent* GetValueEvent(const CPhValue* value) const;

    // Milliseconds between two positions.
    int64_t m_nSamplePeriod = 1;

private:
    void FreeOwnList();

    CObArray* m_pTlgList = nullptr;
    bool m_bOwnsList = false;
};
