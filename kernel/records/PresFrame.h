#pragma once
// CPresFrame: the frame of a record's presentation windows, the default frame of the device
// templates. Its title addition is the active presentation view's; it is never made smaller
// than 250 x 150 pixels.

#include "kernel/records/TradaFrame.h"

class CPhPresView;

inline constexpr int PRESFRAME_MIN_WIDTH = 250;
inline constexpr int PRESFRAME_MIN_HEIGHT = 150;

class CPresFrame : public CTradaFrame {
    DECLARE_DYNCREATE(CPresFrame)
public:
    CPresFrame() = default;

    // The frame's active view as a presentation view, or null.
    CPhPresView* GetPresView() const;

    int OnGetAdditionalTitle(CString& title) override;
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI) override;

protected:
    DECLARE_MESSAGE_MAP()
};
