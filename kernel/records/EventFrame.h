#pragma once
// CEventFrame: the frame of a time record's event list window; its title addition is the
// active event list view's.

#include "kernel/records/TradaFrame.h"

class CEventFrame : public CTradaFrame {
    DECLARE_DYNCREATE(CEventFrame)
public:
    CEventFrame() = default;

    int OnGetAdditionalTitle(CString& title) override;

protected:
    DECLARE_MESSAGE_MAP()
};
