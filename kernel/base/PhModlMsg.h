#pragma once
// CPhModlMsg: the progress and message sink through which long operations (reception,
// communication, file conversion, folder upgrade) show texts, numbers and progress and learn
// that the user cancelled, without knowing where the texts appear. The base sink shows nothing
// and can never be cancelled; CPhStatModlMsg writes status-bar panes, CPhDlgModlMsg the
// controls of a progress dialog.
//
// Fields: field 0 is a sink's main line; 1 to count-1 select an entry of the sink's table; any
// other number falls back to the main line.
//
// While UserTrack lets pending events run, user input reaches no window (the dialog sink lets
// its own progress dialog through); blocked input is discarded (fw::BusyState).

#include "framework/core/Object.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

class CPhModlMsg : public CObject {
    DECLARE_DYNAMIC(CPhModlMsg)
public:
    CPhModlMsg() = default;

    // Lets the pending events run; 1 when the user asked to cancel, else 0.
    virtual int UserTrack();
    // A one-line message (null: empty).
    virtual void Snif(const char* text);
    virtual void SetText(const char* text, int field);
    // The value as "%d", right-aligned in `width` characters when width is 1 or more (at most
    // 15 characters in all).
    virtual void SetInt(UINT value, int field, int width);
    virtual void SetProgresMax(int maximum);
    // No sink does anything here.
    virtual void SetPercentInt(int a, int b);

    // "%2d %%" of position * 100 / maximum (truncating), " 0 %" while the maximum is 0.
    void SetPercent(CString& text, int position) const;
    int GetProgresMax() const { return m_nProgresMax; }

protected:
    // Runs the events pending now; user input meanwhile reaches only the windows that a busy
    // state lets through.
    static void DispatchPending();
    // The text SetInt shows.
    static CString FormatInt(UINT value, int width);

    int m_nProgresMax = 0;
};

// The current sink: the kernel's status-bar sink from its start until another is made current
// (null before the start and after the end).
CPhModlMsg* PhGetModlMsg();
// Makes another sink current and gives the previous one; ownership does not move. A caller
// that installs a sink of its own restores the previous one when it finishes.
CPhModlMsg* PhSetModlMsg(CPhModlMsg* pModlMsg);
