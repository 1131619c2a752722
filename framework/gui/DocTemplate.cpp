/*
 * Ties a document class, a frame class and a view class to one resource id and makes matching sets
 * of them. OpenDocumentFile drives the sequence: it creates the document, then its frame, then
 * loads or starts the content, and only then names the document and runs the first update. In
 * CMultiDocTemplate the list of documents and each document's m_pDocTemplate describe the same
 * link, so AddDocument and RemoveDocument change both. A document that is destroyed takes itself
 * out through RemoveDocument.
 */
#include "framework/gui/DocTemplate.h"

#include "framework/core/MessageService.h"
#include "framework/core/Object.h"
#include "framework/core/Resources.h"
#include "framework/gui/Document.h"
#include "framework/gui/FrameWnd.h"
#include "framework/gui/Menu.h"
#include "framework/gui/MenuResources.h"
#include "framework/gui/WinApp.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                           const CRuntimeClass* pFrameClass, const CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() = default;

CMenu* CDocTemplate::GetSharedMenu() const {
    if (!m_bMenuLoaded) {
        // Set before the lookup and whatever its result, so a template without a menu resource
        // searches once and then keeps answering null.
        m_bMenuLoaded = true;
        if (fw::FindResource<fw::MenuResource>(m_nIDResource)) {
            m_menuShared = std::make_unique<CMenu>();
            m_menuShared->LoadMenu(m_nIDResource);
        }
    }
    return m_menuShared.get();
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
    // Emptied first, so a FALSE leaves no old text behind.
    rString.Empty();
    CString all;
    if (!LoadString(all, m_nIDResource)) return FALSE;
    // Fields separated by '\n': window title, document name, new-file name, filter, extension…
    int start = 0;
    // Skips one '\n' for each field before the wanted one. With "\nSheet\nSheet\nSheets
    // (*.abc)\n.abc" and filterExt (4), four are skipped and the rest, ".abc", is the result.
    for (int i = 0; i < static_cast<int>(index); ++i) {
        const int nl = all.Find('\n', start);
        if (nl < 0) return FALSE;
        start = nl + 1;
    }
    const int end = all.Find('\n', start);
    rString = end < 0 ? all.Mid(start) : all.Mid(start, end - start);
    // An empty field gives FALSE just like a missing one.
    return !rString.IsEmpty();
}

CDocument* CDocTemplate::CreateNewDocument() {
    if (!m_pDocClass) return nullptr;
    CObject* object = m_pDocClass->CreateObject();
    auto* doc = dynamic_cast<CDocument*>(object);
    if (!doc) {
        // Reached with null as well as with an object of another class; deleting null does
        // nothing.
        delete object;
        return nullptr;
    }
    // A virtual call: CMultiDocTemplate also enters the document in its list here.
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
    if (!m_pFrameClass) return nullptr;
    // Carries the document and the view class through LoadFrame, so that the frame can make its
    // view while its window is being created.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        // A frame whose window was made deleted itself with it.
        if (!frame->m_hWnd) return nullptr;
        frame->DestroyWindow();
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    if (pFrame) pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::AddDocument(CDocument* pDoc) {
    if (pDoc) pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
    // A document that meanwhile belongs to another template keeps its pointer.
    if (pDoc && pDoc->m_pDocTemplate == this) pDoc->m_pDocTemplate = nullptr;
}

// An open document with the same path wins over the extension, and both comparisons ignore case.
// With the extension ".abc", "C:\x\A.ABC" gives yesAttemptNative and "a.txt" gives
// yesAttemptForeign; a null path counts as empty and is foreign too.
CDocTemplate::Confidence CDocTemplate::MatchDocType(const char* lpszPathName,
                                                    CDocument*& rpDocMatch) {
    rpDocMatch = nullptr;
    const CString path = lpszPathName ? lpszPathName : "";
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument* doc = GetNextDoc(pos);
        if (doc && !path.IsEmpty() && doc->GetPathName().CompareNoCase(path) == 0) {
            rpDocMatch = doc;
            return yesAlreadyOpen;
        }
    }
    CString ext;
    if (GetDocString(ext, filterExt) && !ext.IsEmpty()) {
        const int n = ext.GetLength();
        if (path.GetLength() >= n && path.Right(n).CompareNoCase(ext) == 0) return yesAttemptNative;
    }
    return yesAttemptForeign;
}

BOOL CDocTemplate::SaveAllModified() {
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument* doc = GetNextDoc(pos);
        // The first refusal ends the loop, but documents asked before it may already be saved.
        if (doc && !doc->SaveModified()) return FALSE;
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    // Each close removes the document from the list.
    for (int guard = 0; GetFirstDocPosition() && guard < 100000; ++guard) {
        // Taken afresh each round, because a position is an index and the close has shifted the
        // list. The guard ends the loop if a document stays listed, as one with m_bAutoDelete off
        // does.
        POSITION pos = GetFirstDocPosition();
        CDocument* doc = GetNextDoc(pos);
        if (!doc) break;
        doc->OnCloseDocument();
    }
}

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                                     const CRuntimeClass* pFrameClass,
                                     const CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CMultiDocTemplate::~CMultiDocTemplate() {
    // Documents still open at the end go with their template.
    while (!m_docList.empty()) {
        CDocument* doc = m_docList.front();
        // Comes before the delete: it clears the document's template pointer, so the document's
        // destructor does not call back into this template, and it shortens the list the loop runs
        // on.
        RemoveDocument(doc);
        delete doc;
    }
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc) {
    // A document is listed once at most; otherwise the destructor above would meet it again after
    // deleting it.
    if (!pDoc || std::find(m_docList.begin(), m_docList.end(), pDoc) != m_docList.end()) return;
    CDocTemplate::AddDocument(pDoc);
    m_docList.push_back(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
    CDocTemplate::RemoveDocument(pDoc);
    std::erase(m_docList, pDoc);
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const {
    return m_docList.empty() ? nullptr : fw::MakePosition(0);
}

// Moves rPos on before giving the document. With two documents, position 1 gives the first and
// leaves 2, and position 2 gives the second and leaves null. A position past the end gives null
// and ends the walk. Removing the document just returned makes a walk skip the next one.
CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const {
    if (!rPos) return nullptr;
    const std::size_t i = fw::PositionIndex(rPos);
    if (i >= m_docList.size()) {
        rPos = nullptr;
        return nullptr;
    }
    rPos = i + 1 < m_docList.size() ? fw::MakePosition(i + 1) : nullptr;
    return m_docList[i];
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument) {
    CString name;
    if (!GetDocString(name, docName) || name.IsEmpty()) name = "Untitled";
    CString title;
    // The counter only goes up, so numbers of closed documents are not used again: "Sheet1",
    // "Sheet2" and so on.
    title.Format("%s%u", name.c_str(), ++m_nUntitledCount);
    pDocument->SetTitle(title);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc) {
        AfxMessageBox("Failed to create empty document.", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    const BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE; // a failing frame must not take the document with it
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        AfxMessageBox("Failed to create the document's window.", MB_OK | MB_ICONEXCLAMATION);
        RemoveDocument(doc);
        delete doc;
        return nullptr;
    }
    // The frame exists by now, but its views get their first update only from InitialUpdateFrame
    // below, when the content is there.
    const bool opened = lpszPathName ? doc->OnOpenDocument(lpszPathName) : doc->OnNewDocument();
    if (!opened) {
        // The user has been told; the window goes and the document with it.
        frame->DestroyWindow();
        return nullptr;
    }
    // Named only after success: OnNewDocument empties the path, and a file that failed to open
    // must not reach the recent-file list.
    if (lpszPathName)
        doc->SetPathName(lpszPathName);
    else
        SetDefaultTitle(doc);
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
