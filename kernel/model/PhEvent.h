#pragma once
// CPhEvent: a moment at which a recorder saw something happen (the base of telegram and power-off
// events). Record documents keep events in object arrays and store them by class name; the event
// list measures and paints each through its virtual operations, reports use its one-line text.

#include "framework/core/Object.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <cstdint>

class CDC;
class CFont;

// Flag of an event chosen in the event list; the other flag bits are each subclass's own.
inline constexpr DWORD PH_EVENT_SELECTED = 0x8000;

// Schema 0. Archive: flags u32, type i32, time i64, little-endian.
class CPhEvent : public CObject {
    DECLARE_SERIAL(CPhEvent)
public:
    CPhEvent() = default;

    // Virtual operations, in this order.
    // Takes over the other event's fields (those it has of this class).
    virtual void Create(const CPhEvent* pOther);
    // The short name of the event's kind; empty for the base.
    virtual void GetTypeName(CString& name) const;
    // The item's height in pixels in a list of that width; 1 for the base.
    virtual int GetSize(CDC& dc, int width) const;
    // Paints the item into `rect`; returns the height used (0 for the base, which paints nothing).
    virtual int Paint(CDC& dc, const CRect& rect, COLORREF textColor, COLORREF bkColor) const;
    // The one-line text; `full` non-zero asks for the whole content. Empty for the base.
    virtual void GetString(CString& text, int full) const;

    void Serialize(CArchive& ar) override;

    DWORD m_dwFlags = 0;
    // The kind within the class (a telegram event: its telegram system).
    int m_nType = 0;
    // Milliseconds of local time; 0 = no time.
    int64_t m_time = 0;

protected:
    // Graphics font 0 selected into the context for the span of one measure or paint, the font
    // selected before restored at its end.
    class GraphicsFont final {
    public:
        explicit GraphicsFont(CDC& dc);
        ~GraphicsFont();
        GraphicsFont(const GraphicsFont&) = delete;
        GraphicsFont& operator=(const GraphicsFont&) = delete;

    private:
        CDC& m_dc;
        CFont* m_pOld = nullptr;
        bool m_selected = false;
    };

    // "d.m.yyyy, hh:mm:ss"
    static CString DateTimeStr(int64_t time);
    // The short day name, ",", "d.m.yyyy", "," and "hh:mm:ss".
    static CString DayDateTimeStr(int64_t time);
};
