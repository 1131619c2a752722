#pragma once
// CKexalDoc: base of the object, record and settings documents. Beside the framework's document
// it keeps the node path (the object file's path without extension; record documents add
// ".kme"), its own title, the object document that opened it (its manager, not owned) and the
// text report made from it while that is open (not owned), and it makes that report.

#include "framework/core/String.h"
#include "framework/gui/Document.h"

#include <cstdint>

class CFrameWnd;
class CKexalDocTemplate;
class CPhPrintHeader;
class CPhReportDoc;

// Kinds of OnDefaultName.
inline constexpr int KEXAL_NAME_NODE_CODE = 1;
inline constexpr int KEXAL_NAME_RECORD_NUMBER = 2;
inline constexpr int KEXAL_NAME_OBJECT = 3;

// Title lines of a report made by DoCreateReport.
inline constexpr int KEXAL_REPORT_TITLE_DOC = 0;
inline constexpr int KEXAL_REPORT_TITLE_NODE_CODE = 1;
inline constexpr int KEXAL_REPORT_TITLE_RECORD = 2;
inline constexpr int KEXAL_REPORT_TITLE_NODE_NAME = 3;
inline constexpr int KEXAL_REPORT_TITLE_HEADER = 4; // printed on every page

// Print kind of the report header when DoCreateReport is given a negative one.
inline constexpr int KEXAL_REPORT_DEFAULT_HEADER = 4;

namespace kex {
// The path without the extension of its file name: cut at the first "." after the last
// separator ("\" or "/"), so that dots in folder names stay.
CString CutNodeExtension(const char* path);
// The object code of a node path: its file name without extension, cut at the first "_".
CString NodeCodeOf(const char* nodePath);
// The node path with its file name replaced by the code.
CString ReplaceNodeCode(const char* nodePath, const char* code);
} // namespace kex

class CKexalDoc : public CDocument {
    DECLARE_DYNCREATE(CKexalDoc)
public:
    CKexalDoc();
    // Tells the manager (DetachSlaveDoc) and the attached report that this document goes.
    ~CKexalDoc() override;

    void AttachManagerDoc(CKexalDoc* manager) { m_pManagerDoc = manager; }
    void DetachManagerDoc() { m_pManagerDoc = nullptr; }
    CKexalDoc* GetManagerDoc() const { return m_pManagerDoc; }
    CPhReportDoc* GetReportDoc() const { return m_pReportDoc; }
    // Lets the document write into another document's report for a while (the summary report of
    // an object); gives the report it had.
    CPhReportDoc* LendReportDoc(CPhReportDoc* pReport) {
        CPhReportDoc* previous = m_pReportDoc;
        m_pReportDoc = pReport;
        return previous;
    }

    // The document-type number of the document's template; 0 without a template.
    int32_t GetDocType() const;
    // The application's first template of that document-type number, or null.
    static CKexalDocTemplate* GetDeviceTemplate(int32_t docType);

    CView* GetDefView() const;
    void ActivateDefView();

    void GetNodeCode(CString& code) const;
    void SetNodeCode(const char* code);

    // A new frame and view for the document through the template, updated and shown; the
    // document survives a failure. 1, or 0 when no frame could be made.
    static int CreateDocFrame(CDocTemplate* pTemplate, CDocument* pDoc);
    // A further window on this document through the template of its own type. 1, or 0 when
    // the type has no template or no frame could be made.
    int CreatePresentView(const CRuntimeClass* pViewClass,
                          const CRuntimeClass* pFrameClass = nullptr);

    // Brings the attached report forward, or makes, fills and shows it (printed at once and
    // closed when bShow is 0).
    void DoCreateReport(int kind, int bShow, int headerKind, void* param);
    // The views' report command.
    void CreateReport();
    // One report line, or the tab stop of the current line; only inside OnCreateReport.
    void PrintText(const char* text, int style);
    void SetTab(int index, int column);

    // Keeps the path without changing the title; with the flag the path also goes first into the
    // application's recent-file list.
    void SetPathName(const char* lpszPathName, BOOL bAddToMRU = TRUE) override;
    BOOL OnNewDocument() override;
    // Stores and loads nothing.
    void Serialize(CArchive& ar) override;

    // Copies the base part (node path, title) of the source; 1.
    virtual int Create(CKexalDoc* pSource);
    // A dependent document tells that it goes; the base does nothing.
    virtual void DetachSlaveDoc(CKexalDoc* pDoc);
    // Writes the default name of a kind and gives 1, or 0 when the document has none.
    virtual int OnDefaultName(CString& name, int kind);
    // Puts the node code and node name into the header, when the document has them.
    virtual void OnAssignHeader(CPhPrintHeader* pHeader);
    // Writes the report's lines; the base writes none.
    virtual void OnCreateReport(int kind, void* param);

    CString m_strNodePath;
    CString m_strDocTitle;

protected:
    // The report tells it closes (command 21174).
    void EndReport();

    CKexalDoc* m_pManagerDoc = nullptr;
    CPhReportDoc* m_pReportDoc = nullptr;

    DECLARE_MESSAGE_MAP()
};
