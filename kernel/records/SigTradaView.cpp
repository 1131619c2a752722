/*
 * Connects the record view to its document: the signal to draw, the title and the file path all
 * come from there.
 */
#include "kernel/records/SigTradaView.h"

#include "kernel/model/PhEventSignal.h"
#include "kernel/records/RecordTexts.h"
#include "kernel/records/SigTradaDoc.h"

IMPLEMENT_DYNCREATE(CSigTradaView, CPhSigPresView)

BEGIN_MESSAGE_MAP(CSigTradaView, CPhSigPresView)
END_MESSAGE_MAP()

CSigTradaDoc* CSigTradaView::GetSigDoc() const {
    return dynamic_cast<CSigTradaDoc*>(GetDocument());
}

void CSigTradaView::OnSetPrstPtr() {
    CSigTradaDoc* doc = GetSigDoc();
    // GetSigDoc gives null for a document of another class, and the view then has nothing to
    // present.
    m_pPres = doc ? doc->m_pSignal : nullptr;
}

int CSigTradaView::OnGetAdditionalTitle(CString& text) {
    return kex::PutAdditionalTitle(text, IDS_TRADA_DATA_RECORDED);
}

void CSigTradaView::GetFileName(CString& path) {
    CSigTradaDoc* doc = GetSigDoc();
    path = doc ? doc->m_strNodePath : CString();
}
