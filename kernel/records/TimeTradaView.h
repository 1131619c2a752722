#pragma once
// CTimeTradaView: the record view of a time record (CTimeTradaDoc): its time graph, with the
// occurrence histogram of chosen quantities (command 48115). It is the default view of the
// device templates and the base of the time-series plug-ins' views.

#include "kernel/view/PhTimePresView.h"

class CTimeTradaDoc;

inline constexpr unsigned ID_TRADA_CREATE_HISTO = 48115;

class CTimeTradaView : public CPhTimePresView {
    DECLARE_DYNCREATE(CTimeTradaView)
public:
    CTimeTradaView() = default;

    CTimeTradaDoc* GetTimeDoc() const;

    // The document's time graph.
    void OnSetPrstPtr() override;
    // "Selected profile", "Maximum profile" or "Data recorded" by the record's profile kind.
    int OnGetAdditionalTitle(CString& text) override;
    // The object file (the document's node path).
    void GetFileName(CString& path) override;

    // Command 48115: a histogram window already open comes forward; else the "Occurrence rate"
    // dialog, the histogram built and shown in a CHistogramView.
    void CreateHistogram();

protected:
    DECLARE_MESSAGE_MAP()
};
