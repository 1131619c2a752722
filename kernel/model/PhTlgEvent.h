#pragma once
// CPhTlgEvent: a received ripple-control telegram, up to 48 command signals of one telegram system
// (kernel/model/PhTlgSystems.h; the system is the event's type). Its list item is a caption
// (system, day, date and time) over a block of signal cells, each a name above a mark that is
// filled when the signal is set.

#include "kernel/model/PhEvent.h"

#include <cstdint>

// Where the cells of a signal block lie, from the largest signal-name extent (w, h): q = w / 4,
// cells of w + q by h + q, columns a multiple of 4 (at least 4), rows as many as the signals need.
struct PhTlgBlockGeometry {
    int nameWidth = 0;  // w
    int nameHeight = 0; // h
    int markHeight = 0; // q
    int cellWidth = 0;  // w + q
    int rowHeight = 0;  // h + q
    int columns = 4;
    int rows = 0;

    CSize Size() const { return CSize(columns * cellWidth, rows * rowHeight); }
};
PhTlgBlockGeometry GetPhTlgBlockGeometry(CSize nameSize, int width, int sigCount);

// Schema 0. Archive: the event's fields, then recording i32 and the 6 signal bytes.
class CPhTlgEvent : public CPhEvent {
    DECLARE_SERIAL(CPhTlgEvent)
public:
    CPhTlgEvent() = default;

    void Create(const CPhEvent* pOther) override;
    // The system's name: "?", "I-M", "I-I", "I-Ik", "Ric-b", "Sem50".
    void GetTypeName(CString& name) const override;
    // Caption height + block height * 3 / 2.
    int GetSize(CDC& dc, int width) const override;
    // Caption and signal block in the text colour on the background colour; returns the height.
    int Paint(CDC& dc, const CRect& rect, COLORREF textColor, COLORREF bkColor) const override;
    // "d.m.yyyy, hh:mm:ss" (none when the time is 0), then with `full` the signals, "@"-separated
    // (PhTlgTextForm); an unknown system gives "@???" even without `full`.
    void GetString(CString& text, int full) const override;

    // Further virtual operations, in this order.
    // The caption's height: that of "3" in the context's current font.
    virtual int GetCaptSize(CDC& dc, int width) const;
    // Paints the caption at (x, y); returns the height of "C".
    virtual int PaintTlgCapt(CDC& dc, int x, int y) const;
    // Extra caption text of a subclass at (x, y); nothing here.
    virtual void PaintTlgCaptExt(CDC& dc, int x, int y) const;
    // 1 for a telegram of a known system (1..5), else 0.
    virtual int IsValidTlg() const;

    void Serialize(CArchive& ar) override;

    int GetSigCount() const;
    // The name of signal `nSig` (0-based bit number); empty outside the system's signals.
    void GetSigName(CString& name, int nSig) const;
    // The largest width and the largest height of the system's signal names.
    CSize GetSigSize(CDC& dc) const;
    // The signal block's size for an item of that width.
    CSize GetTlgSize(CDC& dc, int width) const;
    // Paints the signal block from the rectangle's top-left, marks in `color`; sets the
    // rectangle's bottom to its top + (rows + 1) row heights.
    void PaintTlgBits(CDC& dc, CRect& rect, COLORREF color) const;

    // 1 when signal `nSig` (0..47) is set.
    int IsSigSet(int nSig) const {
        return nSig >= 0 && nSig < 48 && ((m_bySignals[nSig / 8] >> (nSig % 8)) & 1);
    }

    // -1: no recorded waveform in the record's telegram presentation; else its index there.
    int m_nRecording = -1;
    // Signal s is bit (s mod 8) of byte s / 8.
    uint8_t m_bySignals[6] = {};
};
