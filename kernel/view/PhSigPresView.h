#pragma once
// CPhSigPresView: the presentation view of signals; its plot menu is "Signals".

#include "kernel/view/PhPresView.h"

class CPhSigPresView : public CPhPresView {
    DECLARE_DYNCREATE(CPhSigPresView)
public:
    CPhSigPresView() = default;

    // 4 "Signals".
    int GetGraphSubMenuNo() override;

protected:
    DECLARE_MESSAGE_MAP()
};
