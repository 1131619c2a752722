#pragma once
// CSigTradaView: the record view of a waveform record (CSigTradaDoc): its event signal. It is
// the base of the waveform plug-ins' views.

#include "kernel/view/PhSigPresView.h"

class CSigTradaDoc;

class CSigTradaView : public CPhSigPresView {
    DECLARE_DYNCREATE(CSigTradaView)
public:
    CSigTradaView() = default;

    CSigTradaDoc* GetSigDoc() const;

    // The document's signal.
    void OnSetPrstPtr() override;
    // "Data recorded".
    int OnGetAdditionalTitle(CString& text) override;
    // The object file (the document's node path).
    void GetFileName(CString& path) override;

protected:
    DECLARE_MESSAGE_MAP()
};
