/*
 * Builds a small MDI program, from document and view to application, for tests of command routing
 * and frames. Command handlers add an entry to a shared log, naming the class that was reached and
 * the command, so a test can read who answered. Some commands have handlers in several classes and
 * others in just one, which makes the order of the targets visible. TestProgram registers the
 * resources, starts the application and takes both down again; SendCommand feeds a command in at
 * the main window.
 */
#include "FrameFixture.h"

#include "framework/core/Archive.h"
#include "framework/core/Resources.h"
#include "framework/gui/CmdUI.h"
#include "framework/gui/DocTemplate.h"
#include "framework/gui/Menu.h"
#include "framework/gui/MenuResources.h"

#include <QMainWindow>

namespace fwtest {

// The vector is made on first use and shared by the whole process, so entries outlive one program;
// the TestProgram constructor clears them.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

namespace {
void Note(const char* who, UINT id) {
    // An entry is the name, a space and the number: "doc device" with 7 gives "doc device 7".
    CString entry;
    entry.Format("%s %u", who, id);
    Log().push_back(entry.str());
}
} // namespace

// --- document ---

IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
int CTestDoc::s_alive = 0;

BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
ON_COMMAND(ID_ALL_FIVE, OnAllFive)
ON_COMMAND(ID_FROM_DOC, OnFromDoc)
ON_COMMAND(ID_DECLINED, OnDeclined)
ON_COMMAND(ID_AUTOMATIC, OnAutomatic)
ON_COMMAND_RANGE(ID_DEVICE_FIRST, ID_DEVICE_LAST, OnDevice)
END_MESSAGE_MAP()

CTestDoc::CTestDoc() {
    // Counted up here and down in the destructor, so the count returns to its old value once the
    // documents made since have been deleted.
    ++s_alive;
}
CTestDoc::~CTestDoc() {
    --s_alive;
}

// One function serves both directions, so the two branches must handle the same values in the same
// order.
void CTestDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << m_value;
    else
        ar >> m_value;
}

void CTestDoc::OnAllFive() {
    Note("doc", ID_ALL_FIVE);
}
void CTestDoc::OnFromDoc() {
    Note("doc", ID_FROM_DOC);
}
void CTestDoc::OnDeclined() {
    Note("doc", ID_DECLINED);
}
void CTestDoc::OnAutomatic() {
    Note("doc", ID_AUTOMATIC);
}
void CTestDoc::OnDevice(UINT id) {
    Note("doc device", id);
}

// --- view ---

IMPLEMENT_DYNCREATE(CTestView, CView)

BEGIN_MESSAGE_MAP(CTestView, CView)
ON_COMMAND(ID_ALL_FIVE, OnAllFive)
ON_COMMAND_EX(ID_DECLINED, OnDeclined)
ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnRange)
ON_COMMAND(ID_DISABLED, OnDisabled)
ON_UPDATE_COMMAND_UI(ID_DISABLED, OnUpdateDisabled)
ON_COMMAND(ID_CHECKED, OnChecked)
ON_UPDATE_COMMAND_UI(ID_CHECKED, OnUpdateChecked)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_TEST, OnUpdateIndicator)
ON_UPDATE_COMMAND_UI(ID_AUTOMATIC, OnUpdateAutomatic)
END_MESSAGE_MAP()

void CTestView::OnDraw(CDC*) {}
void CTestView::OnUpdate(CView*, LPARAM lHint, CObject*) {
    // Keeps the hints in order of arrival, so a test can tell how often and with what the view was
    // updated.
    m_hints.push_back(lHint);
}
void CTestView::OnAllFive() {
    Note("view", ID_ALL_FIVE);
}
BOOL CTestView::OnDeclined(UINT id) {
    Note("view declines", id);
    // FALSE says that the command was not handled, so routing goes on. The document handles the
    // same ID, and the log then holds an entry from each of them.
    return FALSE;
}
void CTestView::OnRange(UINT id) {
    Note("view range", id);
}
void CTestView::OnDisabled() {
    Note("view", ID_DISABLED);
}
void CTestView::OnUpdateDisabled(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!m_disable);
}
void CTestView::OnChecked() {
    Note("view", ID_CHECKED);
}
void CTestView::OnUpdateChecked(CCmdUI* pCmdUI) {
    // Check mark and text are set on each update, whatever the state, so a test can see both reach
    // the menu item.
    pCmdUI->SetCheck(1);
    pCmdUI->SetText("Checked now");
}
void CTestView::OnUpdateIndicator(CCmdUI* pCmdUI) {
    CString text;
    // -1 stands for a view that has no document.
    text.Format("doc %d", GetDocument() ? GetDocument()->m_value : -1);
    pCmdUI->SetText(text);
}

// Fills its popup once, as the program's device-type submenu does: the grayed item marks a popup
// not filled yet; the framework then enables it (its command has a handler).
void CTestView::OnUpdateAutomatic(CCmdUI* pCmdUI) {
    CMenu* menu = pCmdUI->m_pMenu;
    // Without a menu the update is for another kind of item and there is nothing to fill. An item
    // no longer grayed means that the popup was filled before; going on would add the two entries
    // again.
    if (!menu || !(menu->GetMenuState(ID_AUTOMATIC, MF_BYCOMMAND) & MF_GRAYED)) return;
    // Both go in by position directly behind the current item, the second one place further
    // because the first is already there. Their numbers begin at ID_DEVICE_FIRST, where the
    // document's range handler begins.
    menu->InsertMenu(pCmdUI->m_nIndex + 1, MF_BYPOSITION | MF_STRING, ID_DEVICE_FIRST, "Brixo");
    menu->InsertMenu(pCmdUI->m_nIndex + 2, MF_BYPOSITION | MF_STRING, ID_DEVICE_FIRST + 1, "KVT");
}

// --- frames ---

IMPLEMENT_DYNCREATE(CTestChild, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CTestChild, CMDIChildWnd)
ON_COMMAND(ID_ALL_FIVE, OnAllFive)
ON_COMMAND(ID_FROM_DOC, OnFromDoc)
ON_COMMAND(ID_FROM_CHILD, OnFromChild)
END_MESSAGE_MAP()

void CTestChild::OnAllFive() {
    Note("child", ID_ALL_FIVE);
}
void CTestChild::OnFromDoc() {
    Note("child", ID_FROM_DOC);
}
void CTestChild::OnFromChild() {
    Note("child", ID_FROM_CHILD);
}

IMPLEMENT_DYNCREATE(CTestMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CTestMainFrame, CMDIFrameWnd)
ON_COMMAND(ID_ALL_FIVE, OnAllFive)
ON_COMMAND(ID_FROM_DOC, OnFromDoc)
ON_COMMAND(ID_FROM_CHILD, OnFromChild)
ON_COMMAND(ID_FROM_MAIN, OnFromMain)
END_MESSAGE_MAP()

int CTestMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
    // The base class goes first, since the bars below are created as children of this frame.
    // Returning -1 makes the creation of the window fail, and LoadFrame in InitInstance with it.
    if (CMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_wndToolBar.Create(this) || !m_wndToolBar.LoadToolBar(IDR_MAINFRAME)) return -1;
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_TEST, ID_INDICATOR_CAPS};
    // The 3 must match the number of entries in `indicators`.
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 3)) return -1;
    // Both the bar and the frame have to allow docking before DockControlBar is called.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
}

void CTestMainFrame::OnAllFive() {
    Note("main", ID_ALL_FIVE);
}
void CTestMainFrame::OnFromDoc() {
    Note("main", ID_FROM_DOC);
}
void CTestMainFrame::OnFromChild() {
    Note("main", ID_FROM_CHILD);
}
void CTestMainFrame::OnFromMain() {
    Note("main", ID_FROM_MAIN);
}

// --- application ---

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_ALL_FIVE, OnAllFive)
ON_COMMAND(ID_FROM_DOC, OnFromDoc)
ON_COMMAND(ID_FROM_CHILD, OnFromChild)
ON_COMMAND(ID_FROM_MAIN, OnFromMain)
ON_COMMAND(ID_FROM_APP, OnFromApp)
END_MESSAGE_MAP()

void CTestApp::OnAllFive() {
    Note("app", ID_ALL_FIVE);
}
void CTestApp::OnFromDoc() {
    Note("app", ID_FROM_DOC);
}
void CTestApp::OnFromChild() {
    Note("app", ID_FROM_CHILD);
}
void CTestApp::OnFromMain() {
    Note("app", ID_FROM_MAIN);
}
void CTestApp::OnFromApp() {
    Note("app", ID_FROM_APP);
}

BOOL CTestApp::InitInstance() {
    // The pointer is kept in addition to registering the template, because NewDocument opens
    // documents directly through it.
    m_pTemplate = new CMultiDocTemplate(IDR_TESTDOC, RUNTIME_CLASS(CTestDoc),
                                        RUNTIME_CLASS(CTestChild), RUNTIME_CLASS(CTestView));
    AddDocTemplate(m_pTemplate);
    auto* main = new CTestMainFrame;
    if (!main->LoadFrame(IDR_MAINFRAME)) return FALSE;
    // Set only after LoadFrame has succeeded, so the TestProgram destructor, which looks at
    // m_pMainWnd, does not try to close a frame that was never made.
    m_pMainWnd = main;
    main->ShowWindow(SW_SHOW);
    // A fixed size keeps layouts the same from run to run.
    main->MoveWindow(0, 0, 800, 600);
    return TRUE;
}

// --- the program ---

namespace {

void RegisterTestResources() {
    auto& m = fw::RegisterResourceModule("FrameFixture", fw::ModuleRole::Program);
    // The document string is a list of fields separated by line feeds. The first one, the window
    // title, is left empty; the document name, the text for a new file, the filter and the
    // extension follow.
    m.AddStrings({{IDR_MAINFRAME, "Test program"},
                  {IDR_TESTDOC, "\nTestDoc\nTest document\nTest files (*.tst)\n.tst"},
                  {ID_INDICATOR_TEST, "doc 000"},
                  {ID_INDICATOR_CAPS, "CAP"},
                  {ID_ALL_FIVE, "All five\nAll five"}});
    // ID_NOBODY has no handler in any class here, which shows what happens to a command without a
    // taker. ID_AUTOMATIC starts out grayed because OnUpdateAutomatic takes that as the sign of a
    // popup not filled yet.
    const auto commands = {
        fw::Item("&All five\tCtrl+T", ID_ALL_FIVE),
        fw::Item("From &doc", ID_FROM_DOC),
        fw::Item("&Disabled", ID_DISABLED),
        fw::Item("&Checked", ID_CHECKED),
        fw::Separator(),
        fw::Item("&Nobody", ID_NOBODY),
        fw::Popup("New &device", {fw::Item("&Automatic", ID_AUTOMATIC, MF_GRAYED)})};
    fw::AddMenu(m, IDR_MAINFRAME, {fw::Popup("&File", {fw::Item("&New", ID_FILE_NEW)})});
    fw::AddMenu(
        m, IDR_TESTDOC,
        {fw::Popup("&File", {fw::Item("&New", ID_FILE_NEW)}), fw::Popup("&Test", commands)});
    fw::AddAccelerators(m, IDR_MAINFRAME, {{fw::FVIRTKEY | fw::FCONTROL, 'T', ID_ALL_FIVE}});
    fw::AddToolBar(m, IDR_MAINFRAME, {ID_FILE_NEW, ID_SEPARATOR, ID_ALL_FIVE, ID_DISABLED});
}

} // namespace

TestProgram::TestProgram() {
    // The resources come before InitInstance, because LoadFrame needs the menu, the strings and
    // the toolbar. The log is cleared first too, so entries made during the start are kept.
    RegisterTestResources();
    Log().clear();
    app.InitInstance();
}

TestProgram::~TestProgram() {
    if (CWnd* main = app.m_pMainWnd) {
        // Documents are closed while the main window still exists, since their child frames live
        // inside it.
        app.CloseAllDocuments(TRUE);
        main->DestroyWindow();
    }
    // These two steps also run when no main window came up. The name must be the one used at
    // registration, or the next TestProgram would register on top of this one.
    fw::FlushDestroyedWindows();
    fw::UnregisterResourceModule("FrameFixture");
}

CTestMainFrame* TestProgram::Main() const {
    // The cast needs no check, as InitInstance stores nothing but a CTestMainFrame here. The
    // result is null when the start failed.
    return static_cast<CTestMainFrame*>(app.m_pMainWnd);
}

CTestDoc* TestProgram::NewDocument() {
    // A null path asks the template for a new, untitled document instead of one loaded from a
    // file.
    return static_cast<CTestDoc*>(app.m_pTemplate->OpenDocumentFile(nullptr));
}

CTestView* TestProgram::ActiveView() const {
    // Gives null when no view is active or it is of another class. Main() must not be null here.
    return dynamic_cast<CTestView*>(Main()->GetActiveView());
}

BOOL SendCommand(UINT id) {
    CWnd* main = AfxGetMainWnd();
    // A zero high word and a zero lParam make this look like a choice from a menu. SendMessage
    // returns only after the handlers have run, so the log is complete by then. The ID is cut to
    // 16 bits.
    return main ? static_cast<BOOL>(main->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0))
                : FALSE;
}

} // namespace fwtest
