#pragma once
// CKexalDocTemplate: a multi-document template with a document-type number, by which documents
// find the template of their own kind: -1 the object document, -2 text reports, otherwise the
// device type id of the record documents it makes.

#include "framework/gui/DocTemplate.h"

#include <cstdint>

class CFrameWnd;
class CKexalDoc;

inline constexpr int32_t KEXAL_DOCTYPE_OBJECT = -1;
inline constexpr int32_t KEXAL_DOCTYPE_REPORT = -2;

// Templates the main program makes for the object document and for reports.
inline constexpr UINT IDR_KEXAL_OBJECT = 103;
inline constexpr UINT IDR_KEXAL_REPORT = 104;

class CKexalDocTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CKexalDocTemplate)
public:
    CKexalDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                      const CRuntimeClass* pFrameClass, const CRuntimeClass* pViewClass,
                      int32_t docType);

    int32_t GetKexalDocType() const { return m_nDocType; }

    // A further window on the document: a frame of pFrameClass (the template's own when null)
    // holding a view of pViewClass, loaded from the template's resource, updated and shown. The
    // document survives a failure (its auto-delete flag is off meanwhile). Null when no frame
    // could be made.
    CFrameWnd* CreateKexalView(CDocument* pDoc, const CRuntimeClass* pViewClass,
                               const CRuntimeClass* pFrameClass = nullptr);

    // The first open document whose node path equals the path without its extension (exact
    // comparison, case matters), or null.
    CKexalDoc* GetDocViaPath(const char* path) const;

    int32_t m_nDocType;
};
