#pragma once
// A small program for the window tests: an application, an MDI main frame with menu, toolbar,
// status bar and accelerators from resource tables, and a test document shown by test views in
// MDI children. Every class logs which handler ran, so routing order can be checked.

#include "framework/gui/Document.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/StatusBar.h"
#include "framework/gui/ToolBar.h"
#include "framework/gui/View.h"
#include "framework/gui/WinApp.h"

#include <memory>
#include <string>
#include <vector>

class CMultiDocTemplate;

namespace fwtest {

// Resource and command ids of the test program.
inline constexpr UINT IDR_MAINFRAME = 9000;
inline constexpr UINT IDR_TESTDOC = 9001;
inline constexpr UINT ID_ALL_FIVE = 33001;    // view, document, child, main frame and app
inline constexpr UINT ID_FROM_DOC = 33002;    // document, child, main frame, app
inline constexpr UINT ID_FROM_CHILD = 33003;  // child, main frame, app
inline constexpr UINT ID_FROM_MAIN = 33004;   // main frame, app
inline constexpr UINT ID_FROM_APP = 33005;    // app only
inline constexpr UINT ID_NOBODY = 33006;      // no handler
inline constexpr UINT ID_DECLINED = 33007;    // the view declines (ON_COMMAND_EX), the doc takes it
inline constexpr UINT ID_DISABLED = 33020;    // handled, but its update handler disables it
inline constexpr UINT ID_CHECKED = 33021;     // update handler checks it and renames it
inline constexpr UINT ID_RANGE_FIRST = 33100; // ON_COMMAND_RANGE in the view
inline constexpr UINT ID_RANGE_LAST = 33109;
inline constexpr UINT ID_INDICATOR_TEST = 33200; // status pane with an update handler
inline constexpr UINT ID_AUTOMATIC = 33030; // grayed in the menu until its handler fills the popup
inline constexpr UINT ID_DEVICE_FIRST = 33031; // the commands the handler inserts
inline constexpr UINT ID_DEVICE_LAST = 33046;

// What ran, in order: "view 33001", "doc 33002", ...
std::vector<std::string>& Log();

class CTestDoc : public CDocument {
    DECLARE_DYNCREATE(CTestDoc)
public:
    CTestDoc();
    ~CTestDoc() override;
    void Serialize(CArchive& ar) override;
    int m_value = 0;
    static int s_alive;

protected:
    void OnAllFive();
    void OnFromDoc();
    void OnDeclined();
    void OnAutomatic();
    void OnDevice(UINT id);
    DECLARE_MESSAGE_MAP()
};

class CTestView : public CView {
    DECLARE_DYNCREATE(CTestView)
public:
    CTestDoc* GetDocument() const { return static_cast<CTestDoc*>(m_pDocument); }
    void OnDraw(CDC* pDC) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    std::vector<LPARAM> m_hints; // OnUpdate calls (the first update gives 0)
    bool m_disable = true;

protected:
    void OnAllFive();
    BOOL OnDeclined(UINT id);
    void OnRange(UINT id);
    void OnDisabled();
    void OnUpdateDisabled(CCmdUI* pCmdUI);
    void OnChecked();
    void OnUpdateChecked(CCmdUI* pCmdUI);
    void OnUpdateIndicator(CCmdUI* pCmdUI);
    void OnUpdateAutomatic(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};

class CTestChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(CTestChild)
protected:
    void OnAllFive();
    void OnFromDoc();
    void OnFromChild();
    DECLARE_MESSAGE_MAP()
};

class CTestMainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CTestMainFrame)
public:
    int OnCreate(LPCREATESTRUCT lpcs) override;
    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;

protected:
    void OnAllFive();
    void OnFromDoc();
    void OnFromChild();
    void OnFromMain();
    DECLARE_MESSAGE_MAP()
};

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("KexTest") {}
    // The main frame as the program builds it, with the test document template.
    BOOL InitInstance() override;
    CMultiDocTemplate* m_pTemplate = nullptr;

protected:
    void OnAllFive();
    void OnFromDoc();
    void OnFromChild();
    void OnFromMain();
    void OnFromApp();
    DECLARE_MESSAGE_MAP()
};

// Registers the test program's resources (once) and builds it; the destructor tears it down.
class TestProgram {
public:
    TestProgram();
    ~TestProgram();
    CTestApp app;
    CTestMainFrame* Main() const;
    // A new document in a new child frame; the view shown.
    CTestDoc* NewDocument();
    CTestView* ActiveView() const;
};

// Sends a command to the main frame as a menu would.
BOOL SendCommand(UINT id);

} // namespace fwtest
