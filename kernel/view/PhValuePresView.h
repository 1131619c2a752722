#pragma once
// CPhValuePresView: the presentation view of value graphs (histograms, spectra); its plot menu
// is the base's "Graphs".

#include "kernel/view/PhPresView.h"

class CPhValuePresView : public CPhPresView {
    DECLARE_DYNCREATE(CPhValuePresView)
public:
    CPhValuePresView() = default;

protected:
    DECLARE_MESSAGE_MAP()
};
