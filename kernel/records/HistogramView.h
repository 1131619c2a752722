#pragma once
// CHistogramView: the occurrence histogram of a time record. It takes the histogram that the
// record view has just built from the document's handed-over presentation and owns it: the
// histogram goes with the window.

#include "kernel/view/PhValuePresView.h"

#include <memory>

class CHistogramView : public CPhValuePresView {
    DECLARE_DYNCREATE(CHistogramView)
public:
    CHistogramView();
    ~CHistogramView() override;

    // Takes the document's handed-over presentation (the field is cleared).
    void OnSetPrstPtr() override;
    // "Rate of occurence".
    int OnGetAdditionalTitle(CString& text) override;

protected:
    std::unique_ptr<CPhPresentation> m_pOwnPres;

    DECLARE_MESSAGE_MAP()
};
