#pragma once
// CPhPwoffEvent: a supply outage, from the moment the recorder lost its supply (the event's time)
// to the moment it came back.

#include "kernel/model/PhEvent.h"

#include <cstdint>

// Schema 0. Archive: the event's fields, then the end i64.
class CPhPwoffEvent : public CPhEvent {
    DECLARE_SERIAL(CPhPwoffEvent)
public:
    CPhPwoffEvent() = default;

    void Create(const CPhEvent* pOther) override;
    // "PwOff"
    void GetTypeName(CString& name) const override;
    // The height of "3".
    int GetSize(CDC& dc, int width) const override;
    // "PwOff", the start and the end on one line; returns the rectangle's height.
    int Paint(CDC& dc, const CRect& rect, COLORREF textColor, COLORREF bkColor) const override;
    // "d.m.yyyy, hh:mm:ss - d.m.yyyy, hh:mm:ss    PwOff", "?" for a moment of 0 or before; the
    // same with or without `full`.
    void GetString(CString& text, int full) const override;

    void Serialize(CArchive& ar) override;

    // Milliseconds of local time at which the supply returned.
    int64_t m_end = 0;
};
