#pragma once
// CTlgTradaView: the telegram window of a ripple-control record (CTimeTradaDoc): one telegram of
// the record's telegram signal at a time, stepped by 48007 (the next) and 48008 (the previous
// one); the event list follows the telegram shown.

#include "kernel/view/PhTimePresView.h"

class CTimeTradaDoc;

inline constexpr unsigned ID_TRADA_NEXT_TLG = 48007;
inline constexpr unsigned ID_TRADA_PREV_TLG = 48008;

class CTlgTradaView : public CPhTimePresView {
    DECLARE_DYNCREATE(CTlgTradaView)
public:
    CTlgTradaView() = default;

    CTimeTradaDoc* GetTimeDoc() const;

    // The document's telegram signal.
    void OnSetPrstPtr() override;
    // "Data recorded".
    int OnGetAdditionalTitle(CString& text) override;
    // The object file (the document's node path).
    void GetFileName(CString& path) override;

    void OnNextTlg();
    void OnPrevTlg();
    void OnUpdateNextTlg(CCmdUI* pCmdUI);
    void OnUpdatePrevTlg(CCmdUI* pCmdUI);

protected:
    DECLARE_MESSAGE_MAP()

private:
    void StepTlg(int back);
};
