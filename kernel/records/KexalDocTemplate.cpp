/*
 * Opens further windows on a document that is already open, and finds open documents by path. A
 * new frame learns its document, view class and template from a create context handed to
 * LoadFrame, and it gets its initial update only once loading has succeeded. The path search walks
 * this template's own document list, so documents opened through another template are not found
 * here.
 */
#include "kernel/records/KexalDocTemplate.h"

#include "framework/gui/FrameWnd.h"
#include "kernel/records/KexalDoc.h"

IMPLEMENT_DYNAMIC(CKexalDocTemplate, CMultiDocTemplate)

CKexalDocTemplate::CKexalDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                                     const CRuntimeClass* pFrameClass,
                                     const CRuntimeClass* pViewClass, int32_t docType)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_nDocType(docType) {}

CFrameWnd* CKexalDocTemplate::CreateKexalView(CDocument* pDoc, const CRuntimeClass* pViewClass,
                                              const CRuntimeClass* pFrameClass) {
    if (!pDoc) return nullptr;
    const CRuntimeClass* frameClass = pFrameClass ? pFrameClass : m_pFrameClass;
    if (!frameClass) return nullptr;
    CCreateContext context;
    context.m_pNewViewClass = pViewClass;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewDocTemplate = this;
    CObject* object = frameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    // One branch covers a failed creation and a class that is no frame, since deleting a null
    // object does nothing.
    if (!frame) {
        delete object;
        return nullptr;
    }
    const BOOL autoDelete = pDoc->m_bAutoDelete;
    pDoc->m_bAutoDelete = FALSE; // a failing frame must not take the document with it
    const BOOL loaded =
        frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context);
    if (!loaded) {
        // A frame whose window was made deleted itself with it.
        if (frame->m_hWnd) frame->DestroyWindow();
        pDoc->m_bAutoDelete = autoDelete;
        return nullptr;
    }
    pDoc->m_bAutoDelete = autoDelete;
    InitialUpdateFrame(frame, pDoc, TRUE);
    return frame;
}

CKexalDoc* CKexalDocTemplate::GetDocViaPath(const char* path) const {
    const CString nodePath = kex::CutNodeExtension(path);
    for (CDocument* doc : m_docList) {
        // A document of another class gives null and is passed over.
        auto* kexal = dynamic_cast<CKexalDoc*>(doc);
        if (kexal && kexal->m_strNodePath == nodePath) return kexal;
    }
    return nullptr;
}
