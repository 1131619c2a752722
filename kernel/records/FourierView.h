#pragma once
// CFourierView: the harmonic spectrum of a waveform record, with its THD list (command 48010).
// It takes the harmonics graph that the document has just computed from the handed-over
// presentation and owns it: the graph goes with the window.

#include "kernel/view/PhValuePresView.h"

#include <memory>

class CTradaDoc;

inline constexpr unsigned ID_TRADA_SHOW_THD = 48010;

class CFourierView : public CPhValuePresView {
    DECLARE_DYNCREATE(CFourierView)
public:
    CFourierView();
    ~CFourierView() override;

    // Takes the document's handed-over presentation (the field is cleared).
    void OnSetPrstPtr() override;
    // "Data recorded".
    int OnGetAdditionalTitle(CString& text) override;
    // The object file (the document's node path).
    void GetFileName(CString& path) override;

    // Command 48010: the THD list of the spectrum.
    void OnShowThd();

protected:
    std::unique_ptr<CPhPresentation> m_pOwnPres;

    DECLARE_MESSAGE_MAP()
};
