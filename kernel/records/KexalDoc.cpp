/*
 * Gives documents their node path handling, window creation and a single attached text report.
 * DoCreateReport links the report both ways, m_pReportDoc here and the creator there, and fills
 * its titles through OnDefaultName and OnAssignHeader. OnCreateReport then writes the lines
 * through PrintText and SetTab, and after that the report gets its window. The link ends in
 * EndReport, in DoCreateReport itself or in the destructor. The kex helpers treat paths as plain
 * text and touch no file.
 */
#include "kernel/records/KexalDoc.h"

#include "framework/gui/FrameWnd.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/View.h"
#include "framework/gui/WinApp.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/look/PhPrintHeader.h"
#include "kernel/records/KexalDocTemplate.h"

#include <string>

IMPLEMENT_DYNCREATE(CKexalDoc, CDocument)

BEGIN_MESSAGE_MAP(CKexalDoc, CDocument)
ON_COMMAND(ID_PH_REPORT_CLOSED, EndReport)
END_MESSAGE_MAP()

namespace kex {

namespace {
// Index just past the last separator (0 when there is none).
size_t FileNameStart(const std::string& path) {
    const size_t sep = path.find_last_of("\\/");
    return sep == std::string::npos ? 0 : sep + 1;
}
} // namespace

CString CutNodeExtension(const char* path) {
    std::string text = path ? path : "";
    // The search starts after the last separator, so "data.v2/T12" stays whole, while
    // "data.v2/T12.a.kme" becomes "data.v2/T12".
    const size_t dot = text.find('.', FileNameStart(text));
    if (dot != std::string::npos) text.erase(dot);
    return CString(text.c_str());
}

// For example "objects/T12_3.kme" is cut to "objects/T12_3", then to "T12_3", and gives "T12". A
// name without "_" is given whole.
CString NodeCodeOf(const char* nodePath) {
    const std::string cut(CutNodeExtension(nodePath));
    std::string name = cut.substr(FileNameStart(cut));
    const size_t underscore = name.find('_');
    if (underscore != std::string::npos) name.erase(underscore);
    return CString(name.c_str());
}

CString ReplaceNodeCode(const char* nodePath, const char* code) {
    std::string text = nodePath ? nodePath : "";
    // Everything after the last separator goes, extension included: "objects/T12_3.kme" with code
    // "T14" gives "objects/T14". A null code leaves just the folder part.
    text.erase(FileNameStart(text));
    text += code ? code : "";
    return CString(text.c_str());
}

} // namespace kex

CKexalDoc::CKexalDoc() = default;

CKexalDoc::~CKexalDoc() {
    if (m_pManagerDoc) m_pManagerDoc->DetachSlaveDoc(this);
    // The report holds a pointer to this document as its creator, which would dangle. A report
    // still set here through LendReportDoc loses its creator too, so the lent one must be
    // exchanged back first.
    if (m_pReportDoc) m_pReportDoc->SetCreator(nullptr);
}

int32_t CKexalDoc::GetDocType() const {
    // The cast gives null both without a template and for a template of another class, so either
    // case yields 0.
    const auto* tmpl = dynamic_cast<const CKexalDocTemplate*>(GetDocTemplate());
    return tmpl ? tmpl->m_nDocType : 0;
}

CKexalDocTemplate* CKexalDoc::GetDeviceTemplate(int32_t docType) {
    CWinApp* app = AfxGetApp();
    if (!app) return nullptr;
    for (POSITION pos = app->GetFirstDocTemplatePosition(); pos;) {
        auto* tmpl = dynamic_cast<CKexalDocTemplate*>(app->GetNextDocTemplate(pos));
        if (tmpl && tmpl->m_nDocType == docType) return tmpl;
    }
    return nullptr;
}

CView* CKexalDoc::GetDefView() const {
    POSITION pos = GetFirstViewPosition();
    return pos ? GetNextView(pos) : nullptr;
}

void CKexalDoc::ActivateDefView() {
    CView* view = GetDefView();
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    if (frame) frame->ActivateFrame(-1);
}

void CKexalDoc::GetNodeCode(CString& code) const {
    code = kex::NodeCodeOf(m_strNodePath);
}

void CKexalDoc::SetNodeCode(const char* code) {
    m_strNodePath = kex::ReplaceNodeCode(m_strNodePath, code);
}

int CKexalDoc::CreateDocFrame(CDocTemplate* pTemplate, CDocument* pDoc) {
    if (!pTemplate || !pDoc) return 0;
    const BOOL autoDelete = pDoc->m_bAutoDelete;
    pDoc->m_bAutoDelete = FALSE; // a failing frame must not take the document with it
    CFrameWnd* frame = pTemplate->CreateNewFrame(pDoc, nullptr);
    // The flag is restored before the frame is tested, so failure and success both leave it as it
    // was.
    pDoc->m_bAutoDelete = autoDelete;
    if (!frame) return 0;
    pTemplate->InitialUpdateFrame(frame, pDoc, TRUE);
    return 1;
}

int CKexalDoc::CreatePresentView(const CRuntimeClass* pViewClass,
                                 const CRuntimeClass* pFrameClass) {
    CKexalDocTemplate* tmpl = GetDeviceTemplate(GetDocType());
    if (!tmpl) return 0;
    return tmpl->CreateKexalView(this, pViewClass, pFrameClass) ? 1 : 0;
}

void CKexalDoc::DoCreateReport(int kind, int bShow, int headerKind, void* param) {
    // While a report is attached, the kind, header and parameter of the new request are ignored.
    if (m_pReportDoc) {
        // One report at a time: bring it forward.
        CView* view = nullptr;
        POSITION pos = m_pReportDoc->GetFirstViewPosition();
        if (pos) view = m_pReportDoc->GetNextView(pos);
        if (CFrameWnd* frame = view ? view->GetParentFrame() : nullptr) frame->ActivateFrame(-1);
        return;
    }
    auto* report = new CPhReportDoc;
    // Must be set before OnCreateReport runs, because PrintText and SetTab write through this
    // pointer and do nothing while it is null.
    m_pReportDoc = report;
    report->SetCreator(this);
    report->Title(KEXAL_REPORT_TITLE_DOC) = m_strDocTitle;

    CPhPrintHeader header;
    header.Load(headerKind < 0 ? KEXAL_REPORT_DEFAULT_HEADER : headerKind);
    CString recordNumber;
    if (OnDefaultName(recordNumber, KEXAL_NAME_RECORD_NUMBER))
        report->Title(KEXAL_REPORT_TITLE_RECORD) = recordNumber;
    // The order matters: the names go into the loaded header first, the titles copy them, and
    // m_strResult is read after Create.
    OnAssignHeader(&header);
    report->Title(KEXAL_REPORT_TITLE_NODE_CODE) = header.m_strNodeCode;
    report->Title(KEXAL_REPORT_TITLE_NODE_NAME) = header.m_strNodeName;
    header.Create();
    report->Title(KEXAL_REPORT_TITLE_HEADER) = header.m_strResult;

    OnCreateReport(kind, param);

    // A report that gets no window is dropped: nothing could show, print or close it, and a
    // later request makes a new one.
    auto drop = [this, report](CKexalDocTemplate* owner) {
        // The report leaves the template's list and loses its creator before it is deleted, so
        // neither side keeps a link to it.
        if (owner) owner->RemoveDocument(report);
        report->SetCreator(nullptr);
        m_pReportDoc = nullptr;
        delete report;
    };
    CKexalDocTemplate* tmpl = GetDeviceTemplate(KEXAL_DOCTYPE_REPORT);
    // The report is not in a template's list yet, so there is none to remove it from.
    if (!tmpl) return drop(nullptr);
    tmpl->AddDocument(report);
    const BOOL autoDelete = report->m_bAutoDelete;
    // Keeps a failing frame from deleting the report, which drop still has to remove and delete
    // itself.
    report->m_bAutoDelete = FALSE;
    CFrameWnd* frame = tmpl->CreateNewFrame(report, nullptr);
    report->m_bAutoDelete = autoDelete;
    if (!frame) return drop(tmpl);
    tmpl->InitialUpdateFrame(frame, report, bShow ? TRUE : FALSE);
    if (bShow) return;
    // Print at once and close: destroying the frame ends the report, which tells this
    // document (EndReport); the link is cleared here too in case the report outlives it.
    POSITION pos = report->GetFirstViewPosition();
    if (CView* view = pos ? report->GetNextView(pos) : nullptr) {
        view->OnInitialUpdate();
        // SendMessage returns after the command was handled, so the frame is not destroyed before
        // that.
        view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    }
    // Still equal when the report did not end while the command ran; otherwise EndReport has
    // already cleared the link.
    if (m_pReportDoc == report) {
        report->SetCreator(nullptr);
        m_pReportDoc = nullptr;
        const BOOL deleteReport = report->m_bAutoDelete;
        // With automatic deletion off, destroying the frame leaves the report alive, and it is
        // deleted once below if its flag had asked for that.
        report->m_bAutoDelete = FALSE;
        frame->DestroyWindow();
        if (deleteReport) delete report;
    } else {
        frame->DestroyWindow();
    }
}

void CKexalDoc::CreateReport() {
    DoCreateReport(0, 1, -1, nullptr);
}

void CKexalDoc::PrintText(const char* text, int style) {
    if (!m_pReportDoc) return;
    if (text)
        m_pReportDoc->PrintText(text, style);
    else
        m_pReportDoc->PrintText(nullptr, 0);
}

void CKexalDoc::SetTab(int index, int column) {
    if (m_pReportDoc) m_pReportDoc->SetTab(index, column);
}

void CKexalDoc::EndReport() {
    // Drops the link without deleting the report; the next DoCreateReport then makes a new one.
    m_pReportDoc = nullptr;
}

void CKexalDoc::SetPathName(const char* lpszPathName, BOOL bAddToMRU) {
    // The title stays: it is the document's own, not the file's name.
    m_strPathName = lpszPathName ? lpszPathName : "";
    if (bAddToMRU && AfxGetApp()) AfxGetApp()->AddToRecentFileList(m_strPathName);
}

BOOL CKexalDoc::OnNewDocument() {
    return CDocument::OnNewDocument();
}

void CKexalDoc::Serialize(CArchive& /*ar*/) {}

int CKexalDoc::Create(CKexalDoc* pSource) {
    // The manager and report links are not copied. A null source leaves this document unchanged
    // and still counts as success.
    if (pSource) {
        m_strNodePath = pSource->m_strNodePath;
        m_strDocTitle = pSource->m_strDocTitle;
    }
    return 1;
}

void CKexalDoc::DetachSlaveDoc(CKexalDoc* /*pDoc*/) {}

int CKexalDoc::OnDefaultName(CString& /*name*/, int /*kind*/) {
    return 0;
}

void CKexalDoc::OnAssignHeader(CPhPrintHeader* pHeader) {
    if (!pHeader) return;
    CString name;
    // A name the document does not have leaves the header's loaded text in place. With the base
    // OnDefaultName, which gives 0, neither field changes.
    if (OnDefaultName(name, KEXAL_NAME_NODE_CODE)) pHeader->m_strNodeCode = name;
    if (OnDefaultName(name, KEXAL_NAME_OBJECT)) pHeader->m_strNodeName = name;
}

void CKexalDoc::OnCreateReport(int /*kind*/, void* /*param*/) {}
