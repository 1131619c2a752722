/*
 * Keeps a document's views, name, modified flag and file in step. The link to a view has two
 * sides, the list here and the view's own document pointer, and AddView and RemoveView change them
 * together. Loading and saving run Serialize over a file in memory, so the disk sees only whole
 * reads and whole replacements. When the last view leaves, RemoveView leads through
 * OnChangedViewList to OnCloseDocument, which deletes the document unless m_bAutoDelete is off.
 * The save commands and the save question all end in DoSave.
 */
#include "framework/gui/Document.h"

#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "framework/core/MessageService.h"
#include "framework/gui/DocTemplate.h"
#include "framework/gui/FrameWnd.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/View.h"
#include "framework/gui/WinApp.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

// The views are detached directly, not through RemoveView, which would call OnChangedViewList and
// could start a close in the middle of the destruction.
CDocument::~CDocument() {
    // Views still attached lose their document; the template forgets it.
    for (CView* view : m_viewList) view->SetDocument(nullptr);
    m_viewList.clear();
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const char* lpszTitle) {
    m_strTitle = lpszTitle ? lpszTitle : "";
    // Frames show the new title.
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(const char* lpszPathName, BOOL bAddToMRU) {
    m_strPathName = lpszPathName ? lpszPathName : "";
    // The title is the file name without its folder.
    const int slash = std::max(m_strPathName.ReverseFind('/'), m_strPathName.ReverseFind('\\'));
    // Either kind of slash counts, whichever comes last: in "C:\a/b.txt" it is at 4, and Mid(5)
    // gives "b.txt". Without one the result is -1, and Mid(0) keeps the whole name.
    SetTitle(m_strPathName.Mid(slash + 1));
    if (bAddToMRU && AfxGetApp()) AfxGetApp()->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* pView) {
    if (!pView || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end())
        return;
    // A view shows one document at a time. If this was the old document's last view, taking it
    // away may close and delete that document.
    if (CDocument* old = pView->GetDocument()) old->RemoveView(pView);
    m_viewList.push_back(pView);
    pView->SetDocument(this);
    OnChangedViewList();
}

// Unless other views remain or m_bAutoDelete is off, the caller must not touch the document
// afterwards. A view that is not in the list is ignored.
void CDocument::RemoveView(CView* pView) {
    auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
    if (it == m_viewList.end()) return;
    m_viewList.erase(it);
    pView->SetDocument(nullptr);
    OnChangedViewList(); // may delete this
}

POSITION CDocument::GetFirstViewPosition() const {
    return m_viewList.empty() ? nullptr : fw::MakePosition(0);
}

// Gives the view at rPosition and moves the position on, to null after the last. Positions are
// indexes, so removing the view just returned makes the walk skip the next one.
CView* CDocument::GetNextView(POSITION& rPosition) const {
    if (!rPosition) return nullptr;
    const std::size_t i = fw::PositionIndex(rPosition);
    if (i >= m_viewList.size()) {
        rPosition = nullptr;
        return nullptr;
    }
    rPosition = i + 1 < m_viewList.size() ? fw::MakePosition(i + 1) : nullptr;
    return m_viewList[i];
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    // A copy: a view's OnUpdate may close another view.
    const std::vector<CView*> views = m_viewList;
    for (CView* view : views) {
        if (view == pSender) continue;
        // A view closed during an earlier OnUpdate is still in the copy, perhaps as a dangling
        // pointer. The search compares addresses only, so such a view is passed over without being
        // read.
        if (std::find(m_viewList.begin(), m_viewList.end(), view) == m_viewList.end()) continue;
        view->OnUpdate(pSender, lHint, pHint);
    }
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* lpszPathName) {
    try {
        CMemFile file(fw::ReadWholeFile(lpszPathName));
        DeleteContents();
        SetModifiedFlag(TRUE); // until the load is through
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        Serialize(ar);
        ar.Close();
    } catch (const std::exception& e) {
        // Drops whatever Serialize had built before it failed.
        DeleteContents();
        ReportSaveLoadException(lpszPathName, &e, FALSE, 0);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const char* lpszPathName) {
    try {
        // The whole file is made in memory and then replaces the old one in one step: a failure
        // midway leaves the old file as it was.
        CMemFile file;
        {
            // The archive buffers its output, so it is closed and its block left before Detach
            // takes the bytes. With bNoFlushOnDelete its destructor does not try to flush when an
            // exception from Serialize passes through.
            CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
            Serialize(ar);
            ar.Close();
        }
        const std::vector<uint8_t> bytes = file.Detach();
        fw::ReplaceFileContents(lpszPathName, bytes.data(), bytes.size());
    } catch (const std::exception& e) {
        ReportSaveLoadException(lpszPathName, &e, TRUE, 0);
        return FALSE;
    }
    // Reached only once the file is replaced; a failed save leaves the flag as it was.
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // Destroying the last frame would delete the document: keep it until the end here.
    const BOOL autoDelete = m_bAutoDelete;
    // With the flag off, OnChangedViewList does not enter this method a second time when the loop
    // below removes the last view.
    m_bAutoDelete = FALSE;
    while (!m_viewList.empty()) {
        CView* view = m_viewList.front();
        CFrameWnd* frame = view->GetParentFrame();
        if (frame) {
            PreCloseFrame(frame);
            frame->DestroyWindow();
        } else {
            view->DestroyWindow();
        }
        // A view that survived its window leaves the list here.
        if (!m_viewList.empty() && m_viewList.front() == view) RemoveView(view);
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // Nothing may touch the document after this. With the flag off it lives on without views, for
    // its holder to delete.
    if (m_bAutoDelete) delete this;
}

// A class with data of its own clears it in an override. That must also work on an empty document,
// since it runs before a load, after a failed one and again at the close.
void CDocument::DeleteContents() {}

void CDocument::OnChangedViewList() {
    // The last view gone ends the document.
    if (m_viewList.empty() && m_bAutoDelete) OnCloseDocument();
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame) {
    // Another frame still shows the document: this one may go without asking.
    for (CView* view : m_viewList) {
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && frame != pFrame) return TRUE;
    }
    // Several views inside pFrame itself do not count as another frame, so closing it still asks.
    return SaveModified();
}

void CDocument::PreCloseFrame(CFrameWnd*) {}

BOOL CDocument::SaveModified() {
    if (!IsModified()) return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    CString prompt;
    prompt.Format("Save changes to %s?", name.c_str());
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        // The answer is the save's own result: a cancelled path prompt or a failed write gives
        // FALSE, and the caller stays.
        return DoFileSave();
    // The answer No: go on and let the changes go.
    default:
        return TRUE;
    }
}

BOOL CDocument::DoFileSave() {
    return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.c_str());
}

BOOL CDocument::DoSave(const char* lpszPathName, BOOL bReplace) {
    CString path = lpszPathName ? lpszPathName : "";
    if (path.IsEmpty()) {
        CWinApp* app = AfxGetApp();
        // The title goes into the prompt as the proposed name, and the chosen path comes back in
        // the same string.
        path = m_strTitle;
        if (!app || !app->DoPromptFileName(path, 0, 0, FALSE, m_pDocTemplate)) return FALSE;
    }
    if (!OnSaveDocument(path)) return FALSE;
    // Only after a successful write, so a failed Save As keeps the old path and title. With
    // bReplace off the file is written but the document keeps its name.
    if (bReplace) SetPathName(path);
    return TRUE;
}

void CDocument::ReportSaveLoadException(const char* lpszPathName, const std::exception* e,
                                        BOOL bSaving, UINT) {
    CString text;
    text.Format("%s %s.", bSaving ? "Cannot save" : "Cannot open",
                lpszPathName ? lpszPathName : "");
    if (e && *e->what()) text += CString("\n") + e->what();
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileClose() {
    if (!SaveModified()) return;
    // May delete this, so it has to stay the last step.
    OnCloseDocument();
}

void CDocument::OnFileSave() {
    DoFileSave();
}

void CDocument::OnFileSaveAs() {
    // The null path makes DoSave prompt even when the document already has a path.
    DoSave(nullptr);
}
