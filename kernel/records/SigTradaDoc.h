#pragma once
// CSigTradaDoc: the record document of the waveform recorders (their plug-ins derive from it):
// one triggered record held as an event signal, owned, may be missing. From it the harmonic
// spectrum of a window of the waveform is computed (command 48009) and shown in a CFourierView.
//
// Archive after the record part (CTradaDoc):
//   u8      1 when a signal follows, 0 when not
//   object  the signal (a CPhEventSignal or subclass)
// An archive read at an upgrade level goes to UpgradeDoc after the record part.

#include "kernel/records/TradaDoc.h"

class CCmdUI;
class CPhEventSignal;

inline constexpr unsigned ID_TRADA_CREATE_FOURIER = 48009;

class CSigTradaDoc : public CTradaDoc {
    DECLARE_SERIAL(CSigTradaDoc)
public:
    CSigTradaDoc();
    ~CSigTradaDoc() override;

    void Serialize(CArchive& ar) override;
    using CTradaDoc::Create;
    // The record part, then a copy of the signal of the source signal's own class; 0 when the
    // record part failed.
    int Create(CTradaDoc* pSource, int bWhole) override;
    void SetImplicite() override;
    // The record part, then the signal's value comments.
    void OnDocFileMoved(int32_t distance) override;
    // Reads an older record format after the record part (upgrade level set); the base reads
    // nothing.
    virtual void UpgradeDoc(CArchive& ar);

    // Command 48009: a harmonics window already open is repainted and brought forward; else the
    // window of the record view's cursors is chosen in dialog 20173, the spectrum computed into
    // a CFourierGraph and shown in a new CFourierView. A signal whose sample period gives fewer
    // than 4 samples a period, or that has no more positions than that, gets message 22050.
    void OnCreateFourier();

    CPhEventSignal* m_pSignal = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
};
