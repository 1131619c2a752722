#pragma once
// CDocument: the data of one open file, its title, path and modified flag, and the views that
// show it. A change reaches the views through UpdateAllViews (each view's OnUpdate).

#include "framework/core/String.h"
#include "framework/gui/CmdTarget.h"

#include <cstdint>
#include <vector>

class CArchive;
class CDocTemplate;
class CFrameWnd;
class CView;

// An iteration position: opaque, null at the end.
struct FwPositionTag;
using POSITION = FwPositionTag*;

namespace fw {
inline POSITION MakePosition(std::size_t index) {
    return reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(index + 1));
}
inline std::size_t PositionIndex(POSITION pos) {
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(pos)) - 1;
}
} // namespace fw

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const char* lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    // Sets the path and the title from its file name; with the flag the path also goes first
    // into the application's recent-file list.
    virtual void SetPathName(const char* lpszPathName, BOOL bAddToMRU = TRUE);

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    // Views.
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& rPosition) const;
    const std::vector<CView*>& Views() const { return m_viewList; }
    // Calls OnUpdate of every view but pSender.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

    // Life cycle. OnNewDocument and OnOpenDocument start from DeleteContents; OnOpenDocument and
    // OnSaveDocument run Serialize over the file, reporting a failure to the user and giving
    // FALSE. OnCloseDocument destroys the document's frames and then the document.
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const char* lpszPathName);
    virtual BOOL OnSaveDocument(const char* lpszPathName);
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    virtual void OnChangedViewList();
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    virtual void PreCloseFrame(CFrameWnd* pFrame);
    // Asks whether to save a modified document: TRUE to go on (saved or not), FALSE to stay.
    virtual BOOL SaveModified();
    // Save (with bReplace) or Save As: asks for a path when none or when told.
    virtual BOOL DoSave(const char* lpszPathName, BOOL bReplace = TRUE);
    virtual BOOL DoFileSave();
    // Tells the user of a failed load or save.
    virtual void ReportSaveLoadException(const char* lpszPathName, const std::exception* e,
                                         BOOL bSaving, UINT nIDPDefault);

    // Commands: views first, then the document, then its template.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Set by the template that owns the document.
    CDocTemplate* m_pDocTemplate = nullptr;
    // True while the framework deletes the document itself when its last view goes.
    BOOL m_bAutoDelete = TRUE;

protected:
    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();

    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_viewList;

    DECLARE_MESSAGE_MAP()
};
