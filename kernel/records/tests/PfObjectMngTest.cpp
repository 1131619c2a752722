// The object manager bar in a frame that routes to it what the main frame routes: the folder
// list rebuilt on Yes, the tree and the selected folder's files, sorting, the layout, the folder
// commands (new, refused names, an existing folder, delete of a folder that holds files, its
// properties), the file commands (rename, delete with one file open, open by double click), the
// upgrade of a folder of old objects, and the context menu.

#include "kernel/records/PfObjectMng.h"

#include "framework/gui/FrameWnd.h"
#include "framework/gui/ListCtrl.h"
#include "framework/gui/TreeCtrl.h"
#include "framework/tests/ListTestKit.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/base/PhCenterDialog.h"
#include "kernel/base/PhProfile.h"
#include "kernel/base/PhTime.h"
#include "kernel/records/MngDialogs.h"
#include "kernel/records/tests/OldObjectSupport.h"
#include "kernel/records/tests/ZuviWindowSupport.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zuvitest;

// Valid inside a step that runs while a modal dialog is up: the cast's result is dereferenced
// without a check, so there must be an active modal widget that belongs to a CDialog.
CDialog& ModalDialog() {
    return *dynamic_cast<CDialog*>(CWnd::FromHandle(QApplication::activeModalWidget()));
}

// Plays the main frame's part: the bar's notifications and the manager's commands with their
// update pass go to the bar.
class CMngHostFrame : public CFrameWnd {
public:
    // Not owned. MakeBar sets it before the bar's window is created, because the notification
    // handlers below use it without a null test; OnCmdMsg passes commands to the base class while
    // it is null.
    CPfObjectMng* bar = nullptr;

    // Looks the id up in one table for both passes: the update pass sets the enabled state, the
    // command pass runs the bar's method. Ids outside the table, other codes and handler queries
    // fall through to CFrameWnd.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
        struct Route {
            UINT id;
            void (*run)(CPfObjectMng&);
            bool fileCommand;
        };
        // The lambdas capture nothing, so they convert to the plain function pointers of Route and
        // the table can be static. The last field picks the selection that enables the command: a
        // file or a folder.
        static const Route routes[] = {
            {ID_MNG_NEWDIR, [](CPfObjectMng& b) { b.OnNewDir(); }, false},
            {ID_MNG_CONNECTDIR, [](CPfObjectMng& b) { b.OnConnectDir(); }, false},
            {ID_MNG_DELETEDIR, [](CPfObjectMng& b) { b.OnDeleteDir(); }, false},
            {ID_MNG_UPGRADEDIR, [](CPfObjectMng& b) { b.OnUpgradeDir(); }, false},
            {ID_MNG_PROPSDIR, [](CPfObjectMng& b) { b.OnPropsDir(); }, false},
            {ID_MNG_OPENFILE, [](CPfObjectMng& b) { b.OnOpenFile(); }, true},
            {ID_MNG_NEWFILE, [](CPfObjectMng& b) { b.OnNewFile(); }, true},
            {ID_MNG_DELETEFILE, [](CPfObjectMng& b) { b.OnDeleteFile(); }, true},
            {ID_MNG_PROPSFILE, [](CPfObjectMng& b) { b.OnPropsFile(); }, true},
        };
        for (const Route& route : routes) {
            // A non-null pInfo asks who would handle the command without running it, so the row is
            // skipped and the base class answers.
            if (route.id != nID || !bar || pInfo) continue;
            if (nCode == CN_UPDATE_COMMAND_UI) {
                // In this pass pExtra carries the CCmdUI. The new-file command is enabled by a
                // selected file like the other file commands, but a CN_COMMAND does not look at
                // this state, so a test can send it with no line selected.
                static_cast<CCmdUI*>(pExtra)->Enable(route.fileCommand ? bar->IsFileSelected()
                                                                       : bar->IsDirSelected());
                return TRUE;
            }
            if (nCode == CN_COMMAND) {
                route.run(*bar);
                return TRUE;
            }
        }
        return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pInfo);
    }

protected:
    void OnSelchanging(NMHDR* pNMHDR, LRESULT* pResult) { bar->OnSelchanging(pNMHDR, pResult); }
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) { bar->OnColumnClick(pNMHDR, pResult); }
    // A double click runs the same method as the open command, so both ways of opening act on the
    // bar's current selection.
    void OnListDblClk(NMHDR*, LRESULT* pResult) {
        bar->OnOpenFile();
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMngHostFrame, CFrameWnd)
ON_NOTIFY(TVN_SELCHANGING, IDC_MNG_TREE, OnSelchanging)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_MNG_LIST, OnColumnClick)
ON_NOTIFY(NM_DBLCLK, IDC_MNG_LIST, OnListDblClk)
END_MESSAGE_MAP()

class PfObjectMng : public ZuviWindowTest {
protected:
    // The profile paths and the folders must be in place before a test calls MakeBar, whose Load
    // builds the list from what is there. "default" gets no marker, unlike "jih", yet it is
    // expected in the tree as "Default".
    void SetUp() override {
        ZuviWindowTest::SetUp();
        AddObjectManagerResources(*fw::FindResourceModule("ZuviTest"));
        fw::RegisterClasses(
            {RUNTIME_CLASS(CMngDirItem), RUNTIME_CLASS(CMngFileItem), RUNTIME_CLASS(CPhTime)});
        std::filesystem::create_directories(Root() + "/default");
        PhWriteProfileString("Paths", "Root Data", Root().c_str());
        PhWriteProfileString("Paths", "Default Data", (Root() + "/default").c_str());
        Mark("jih", "Jih", 3);
        // Created out of order so that a sorted list proves sorting. By number they run 0815,
        // 1234, 4711 and by name Brana, dvur, zahrada, which is the same order of files; telling
        // the two columns apart takes a fourth object.
        ObjectIn("jih", "4711", "zahrada");
        ObjectIn("jih", "0815", "Brana");
        ObjectIn("jih", "1234", "dvur");
        host_ = new CMngHostFrame;
        ASSERT_TRUE(host_->LoadFrame(31899));
        host_->MoveWindow(0, 0, 700, 500);
        host_->ShowWindow(SW_SHOW);
    }
    // The bar goes first, while the host window it was created in still exists; then the host is
    // destroyed and the pending window destruction is flushed before the base class takes down its
    // own part.
    void TearDown() override {
        bar_.reset();
        host_->DestroyWindow();
        fw::FlushDestroyedWindows();
        ZuviWindowTest::TearDown();
    }

    std::string Root() const { return dir_.File("root"); }
    std::string Log() const { return dir_.File("Objdirs.log"); }
    // Makes the folder if needed and writes its marker with SaveDirLog, the record that tests read
    // back with LoadDirLog. The shown name is separate from the directory name: "jih" is shown as
    // "Jih".
    void Mark(const std::string& relative, const char* name, int32_t number = 0) {
        std::filesystem::create_directories(Root() + "/" + relative);
        CMngDirItem item;
        item.m_nNumber = number;
        item.m_strName = name;
        mng::SaveDirLog((Root() + "/" + relative).c_str(), item);
    }
    // An object file with its object name in a folder below the root.
    void ObjectIn(const std::string& folder, const char* number, const char* name) {
        CZuviDoc doc;
        // The document lives on the stack, so closing it must not delete it.
        doc.m_bAutoDelete = FALSE;
        // The node path has no extension; the object file appears beside it as the number plus
        // ".kme".
        doc.m_strNodePath = (Root() + "/" + folder + "/" + number).c_str();
        std::strncpy(doc.ObjectRecord().name2, name, sizeof doc.ObjectRecord().name2 - 1);
        ASSERT_EQ(doc.CreateNewFile(nullptr, 0), 1);
    }

    // The bar, its list rebuilt (answered Yes) and shown in the host.
    void MakeBar() {
        // Load comes before CreateBar, so the folders are known when the tree is first filled. It
        // asks its question only while the list file is missing, which holds at the first call in
        // each test here.
        bar_ = std::make_unique<CPfObjectMng>(CString(Log().c_str()));
        host_->bar = bar_.get();
        {
            // The inner scope ends this script before the test sets up its own, so the Yes given
            // here does not count among the test's messages.
            fw::test::ScriptedMessages messages;
            messages.Answer(IDYES);
            bar_->Load();
        }
        ASSERT_EQ(bar_->CreateBar(host_), 1);
    }
    CTreeCtrl& Tree() { return *bar_->Tree(); }
    CListCtrl& List() { return *bar_->List(); }
    // The tree's texts in order with their depths ("Kexal", " Default", ...).
    std::vector<std::string> TreeTexts() {
        std::vector<std::string> out;
        // A std::function because the lambda calls itself by name. The loop takes the siblings and
        // the recursion the children, so each parent comes before its children: "Kexal", "
        // Default", " Jih", "  Sever".
        const std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
            for (; item; item = Tree().GetNextSiblingItem(item)) {
                out.push_back(std::string(static_cast<size_t>(depth), ' ') +
                              Tree().GetItemText(item).c_str());
                walk(Tree().GetChildItem(item), depth + 1);
            }
        };
        walk(Tree().GetRootItem(), 0);
        return out;
    }
    // Joins both columns of each line in the displayed order, so one comparison checks the content
    // and the sorting together.
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (int i = 0; i < List().GetItemCount(); ++i)
            out.push_back(std::string(List().GetItemText(i, 0)) + " " +
                          List().GetItemText(i, 1).c_str());
        return out;
    }
    // Finds the folder by its shown name, not its directory, and takes the first match. Selecting
    // through the tree control lets the change reach the bar by the tree's notification, as a
    // user's click would.
    void SelectFolder(const char* name) {
        for (int i = 0; i < bar_->Folders().Count(); ++i) {
            if (bar_->Folders().At(i)->m_strName == name) {
                Tree().SelectItem(bar_->Folders().At(i)->m_hTreeItem);
                return;
            }
        }
        // Records the failure but does not stop the test, which goes on with the earlier
        // selection.
        ADD_FAILURE() << "no folder " << name;
    }
    // Clears the old selection first, so the given lines are the whole selection afterwards. The
    // numbers are positions in the current order and shift after a sort, a rename or a delete.
    void SelectLines(std::initializer_list<int> lines) {
        for (int i = 0; i < List().GetItemCount(); ++i) List().SetItemState(i, 0, LVIS_SELECTED);
        for (int line : lines) List().SetItemState(line, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Goes straight to the command pass and returns TRUE for a routed id. The enabled state is not
    // consulted; use Enabled to check that.
    BOOL Send(UINT id) { return host_->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
    // Runs the update pass through the host, so it sees the state that the route table sets from
    // the bar's selection.
    bool Enabled(UINT id) {
        fw::test::CmdUIProbe ui;
        ui.m_nID = id;
        ui.DoUpdate(host_, TRUE);
        return ui.enabled;
    }
    // For commands that open a dialog: Send does not return until the dialog closes, so the steps
    // are handed to RunModal to be played meanwhile. The last step has to close the dialog. The
    // returned 0 is a filler that the tests ignore.
    INT_PTR Modal(UINT id, std::deque<std::function<void()>> steps) {
        return fw::test::RunModal(
            [&] {
                Send(id);
                return INT_PTR{0};
            },
            std::move(steps));
    }

    fw::test::MemorySettings settings_;
    CMngHostFrame* host_ = nullptr;
    std::unique_ptr<CPfObjectMng> bar_;
};

TEST_F(PfObjectMng, AMissingListIsRebuiltOnYesAndTheSelectedFolderShowsItsFiles) {
    {
        // No: nothing is written.
        CPfObjectMng bar(Log().c_str());
        // The answer has to be in place before Load, which asks at once. Since No writes no list,
        // MakeBar below still finds it missing and asks again.
        fw::test::ScriptedMessages messages;
        messages.Answer(IDNO);
        bar.Load();
        EXPECT_EQ(messages.Last().TextUtf8(), "Objects information missing. Create new ?");
        EXPECT_EQ(bar.Folders().Count(), 0);
        EXPECT_FALSE(Exists(Log()));
    }
    MakeBar();
    ASSERT_TRUE(Exists(Log()));
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"Kexal", " Default", " Jih"}));
    EXPECT_EQ(Tree().GetItemState(Tree().GetRootItem(), TVIS_EXPANDED), TVIS_EXPANDED);
    // No folder is selected after the start, so the folder commands are off and the file list is
    // empty.
    EXPECT_FALSE(Enabled(ID_MNG_PROPSDIR));
    EXPECT_EQ(List().GetItemCount(), 0);

    SelectFolder("Jih");
    EXPECT_TRUE(Enabled(ID_MNG_PROPSDIR));
    EXPECT_FALSE(Enabled(ID_MNG_PROPSFILE));
    EXPECT_TRUE(mng::SamePath(bar_->FilesPath(), (Root() + "/jih").c_str()));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"0815 Brana", "1234 dvur", "4711 zahrada"}));
    // A click on a heading sorts by that column, letter case ignored.
    fw::test::HeadingClick(List(), 1);
    // Both columns give this order here, so the check proves only that the click does no harm; the
    // object added next separates them.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"0815 Brana", "1234 dvur", "4711 zahrada"}));
    // The file is written behind the bar's back; going to another folder and back makes the list
    // read the directory again. By number 0001 comes first, by name last. With letter case
    // respected, "Zvonice" would come before "dvur", so the expected order also proves that case
    // is ignored.
    ObjectIn("jih", "0001", "Zvonice");
    SelectFolder("Default");
    SelectFolder("Jih");
    fw::test::HeadingClick(List(), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"0815 Brana", "1234 dvur", "4711 zahrada",
                                                 "0001 Zvonice"}));
    fw::test::HeadingClick(List(), 0);
    EXPECT_EQ(Lines().front(), "0001 Zvonice");
    SelectLines({1});
    EXPECT_TRUE(Enabled(ID_MNG_PROPSFILE));

    // The next start reads the list, the selected folder with it: none is stored.
    CPfObjectMng again(Log().c_str());
    // No answers are given because Load must find the stored list and ask nothing. The count of 3
    // includes the root "Kexal".
    fw::test::ScriptedMessages none;
    again.Load();
    EXPECT_EQ(again.Folders().Count(), 3);
}

TEST_F(PfObjectMng, TheTreeTakesTheUpperHalfAndTheListTheLower) {
    MakeBar();
    // The odd height pins the rounding. For 77, h / 2 is 38: the tree starts at 5 and is 31 high,
    // ending at 36; the list starts at 40 and is 32 high, ending at 72, which leaves the margin of
    // 5 and a gap of 4 between them.
    for (const auto& [w, h] : {std::pair{230, 400}, std::pair{101, 77}}) {
        bar_->OnSize(SIZE_RESTORED, w, h);
        RECT tree, list;
        Tree().GetWindowRect(&tree);
        List().GetWindowRect(&list);
        // GetWindowRect gives screen coordinates; the expected values are relative to the parent's
        // client area.
        bar_->GetDlgItem(IDC_MNG_TREE)->GetParent()->ScreenToClient(&tree);
        bar_->GetDlgItem(IDC_MNG_LIST)->GetParent()->ScreenToClient(&list);
        EXPECT_EQ((std::vector<LONG>{tree.left, tree.top, tree.right - tree.left,
                                     tree.bottom - tree.top}),
                  (std::vector<LONG>{5, 5, w - 10, h / 2 - 7}));
        EXPECT_EQ((std::vector<LONG>{list.left, list.top, list.right - list.left,
                                     list.bottom - list.top}),
                  (std::vector<LONG>{5, h / 2 + 2, w - 10, h - 5 - (h / 2 + 2)}));
    }
}

// One sequence on one bar: "sever" is made first, must survive a second request for the same name,
// and is deleted at the end, so the later parts rely on the earlier ones.
TEST_F(PfObjectMng, FoldersAreMadeRefusedKeptWhileTheyHoldFilesAndDeleted) {
    MakeBar();
    SelectFolder("Jih");
    fw::test::ScriptedMessages messages;
    // A name that would not name one folder is refused, the dialog stays.
    messages.Answer({IDOK, IDOK});
    const std::string jih = Root() + "/jih";
    // All three steps act on the same dialog: a refusal leaves it open with its fields, and only
    // the accepted name closes it.
    Modal(ID_MNG_NEWDIR, {[&] {
                              CString parent;
                              ModalDialog().GetDlgItemText(IDC_MNG_PARENT, parent);
                              EXPECT_TRUE(mng::SamePath(parent, jih.c_str())) << parent;
                              ModalDialog().SetDlgItemText(IDC_MNG_DIRNAME, ".hidden");
                              ModalDialog().SetDlgItemText(IDC_MNG_SHOWN, "Hidden");
                              fw::test::Click(ModalDialog(), IDOK);
                          },
                          [] {
                              ModalDialog().SetDlgItemText(IDC_MNG_DIRNAME, "a/b");
                              fw::test::Click(ModalDialog(), IDOK);
                          },
                          [] {
                              ModalDialog().SetDlgItemText(IDC_MNG_DIRNAME, "sever");
                              ModalDialog().SetDlgItemText(IDC_MNG_SHOWN, "Sever");
                              fw::test::Click(ModalDialog(), IDOK);
                          }});
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Object manager");
    EXPECT_FALSE(Exists(Root() + "/jih/.hidden"));
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"Kexal", " Default", " Jih", "  Sever"}));
    FILEMNGLOG log;
    ASSERT_EQ(mng::LoadDirLog((Root() + "/jih/sever").c_str(), &log), 1);
    EXPECT_EQ(std::string(log.szName), "Sever");
    {
        // A second Folders object reads the list from the disk, which proves that the new folder
        // was stored and not just shown. The 4 are the root, Default, Jih and Sever.
        mng::Folders stored(Log().c_str());
        ASSERT_TRUE(stored.Load());
        EXPECT_EQ(stored.Count(), 4);
    }

    // The same folder again: asked, No leaves it as it is.
    messages.Clear();
    messages.Answer(IDNO);
    SelectFolder("Jih");
    Modal(ID_MNG_NEWDIR, {[] {
              ModalDialog().SetDlgItemText(IDC_MNG_DIRNAME, "sever");
              ModalDialog().SetDlgItemText(IDC_MNG_SHOWN, "Other");
              fw::test::Click(ModalDialog(), IDOK);
          }});
    EXPECT_EQ(messages.Last().TextUtf8(),
              "Directory of the same name allready exists. Update object properties ?");
    // Reading the marker again shows that the typed name "Other" did not reach the disk; the tree
    // must not gain a second entry either.
    ASSERT_EQ(mng::LoadDirLog((Root() + "/jih/sever").c_str(), &log), 1);
    EXPECT_EQ(std::string(log.szName), "Sever");
    EXPECT_EQ(TreeTexts().size(), 4u);

    // A folder that holds files stays, with its marker.
    messages.Clear();
    // Yes confirms the deletion, OK closes the refusal that follows. The marker is read afterwards
    // because a deletion that removed it before finding the files would leave the folder unmarked.
    messages.Answer({IDYES, IDOK});
    SelectFolder("Jih");
    Send(ID_MNG_DELETEDIR);
    EXPECT_EQ(messages.Last().TextUtf8(), "Directory not empty");
    EXPECT_EQ(mng::LoadDirLog((Root() + "/jih").c_str(), &log), 1);
    EXPECT_EQ(std::string(log.szName), "Jih");
    EXPECT_EQ(TreeTexts().size(), 4u);

    // Its properties: the object files and their size.
    uint64_t bytes = 0;
    // Only the .kme files are added up, so the marker and the subfolder "sever" stay out of the
    // size and the count. The division drops the remainder: 2047 bytes would show as "1 KB".
    for (const char* name : {"4711", "0815", "1234"})
        bytes += std::filesystem::file_size(Root() + "/jih/" + name + ".kme");
    Modal(ID_MNG_PROPSDIR, {[&] {
              CString count, size;
              ModalDialog().GetDlgItemText(IDC_MNG_COUNT, count);
              ModalDialog().GetDlgItemText(IDC_MNG_SIZE, size);
              EXPECT_EQ(count, "3");
              EXPECT_EQ(size, CString((std::to_string(bytes / 1024) + " KB").c_str()));
              fw::test::Click(ModalDialog(), IDOK);
          }});

    // An empty folder goes, from the disk, the tree and the stored list.
    messages.Clear();
    // A single Yes is enough: the folder holds nothing but its own marker, and that does not make
    // it "not empty".
    messages.Answer(IDYES);
    SelectFolder("Sever");
    Send(ID_MNG_DELETEDIR);
    EXPECT_FALSE(Exists(Root() + "/jih/sever"));
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"Kexal", " Default", " Jih"}));
    mng::Folders stored(Log().c_str());
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.Count(), 3);
}

TEST_F(PfObjectMng, AConnectedTreeHangsBelowTheSelectedFolderAndALongPathIsToldOnce) {
    // Marked folders two levels below the path appended, and one whose path is too long to keep.
    const std::string far = dir_.File("far");
    const std::string longName(90, 'l');
    // Neither "far" nor "far/a" gets a marker. The search has to pass through them, and both
    // marked folders then hang directly below Jih, whatever their depth on the disk.
    for (const std::string& sub : {std::string("a/b/deep"), "a/" + longName}) {
        std::filesystem::create_directories(far + "/" + sub);
        CMngDirItem item;
        item.m_strName = sub == "a/b/deep" ? "Deep" : "Long";
        mng::SaveDirLog((far + "/" + sub).c_str(), item);
    }
    MakeBar();
    SelectFolder("Jih");
    fw::test::ScriptedMessages messages;
    // One answer for one message about the long path. The deep folder is connected without a word.
    messages.Answer(IDOK);
    Modal(ID_MNG_CONNECTDIR, {[&] {
              CString parent;
              ModalDialog().GetDlgItemText(IDC_MNG_PARENT, parent);
              EXPECT_TRUE(mng::SamePath(parent, (Root() + "/jih").c_str())) << parent;
              ModalDialog().SetDlgItemText(IDC_MNG_DIRNAME, far.c_str());
              fw::test::Click(ModalDialog(), IDOK);
          }});
    EXPECT_EQ(TreeTexts(),
              (std::vector<std::string>{"Kexal", " Default", " Jih", "  Deep", "  Long"}));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().TextUtf8().find(longName), std::string::npos);
    // Listed and used now, not kept for the next start.
    SelectFolder("Long");
    EXPECT_TRUE(mng::SamePath(bar_->FilesPath(), (far + "/a/" + longName).c_str()));
    mng::Folders stored(Log().c_str());
    ASSERT_TRUE(stored.Load());
    // The bar shows five folders but the stored list holds four, the long one being left out.
    // Indexes start at 0, so 3 makes "Deep" the last entry.
    EXPECT_EQ(stored.Count(), 4);
    EXPECT_EQ(stored.Find((far + "/a/b/deep").c_str()), 3);
}

TEST_F(PfObjectMng, ObjectsAreRenamedDeletedUnlessOpenAndOpenedOnce) {
    MakeBar();
    SelectFolder("Jih");
    ASSERT_EQ(Lines(), (std::vector<std::string>{"0815 Brana", "1234 dvur", "4711 zahrada"}));

    // Rename: the object name in the file and the list.
    SelectLines({2});
    Modal(ID_MNG_PROPSFILE, {[] {
              CString number, name;
              ModalDialog().GetDlgItemText(IDC_MNG_PATH, number);
              ModalDialog().GetDlgItemText(IDC_MNG_NAME, name);
              EXPECT_EQ(number, "4711");
              EXPECT_EQ(name, "zahrada");
              ModalDialog().SetDlgItemText(IDC_MNG_NAME, "Zahrada sever");
              fw::test::Click(ModalDialog(), IDOK);
          }});
    EXPECT_EQ(Lines()[2], "4711 Zahrada sever");
    EXPECT_LAYOUT_HOLDS(Root() + "/jih/4711.kme");

    // Open by double click, once: the second brings the same document forward.
    const std::string path = Root() + "/jih/0815.kme";
    // Collects the node paths of the open documents. GetNextDoc moves pos on and leaves it null
    // after the last one, which ends the loop.
    const auto docs = [&] {
        std::vector<std::string> nodes;
        for (POSITION pos = object_->GetFirstDocPosition(); pos;)
            nodes.push_back(
                dynamic_cast<CKexalDoc*>(object_->GetNextDoc(pos))->m_strNodePath.c_str());
        return nodes;
    };
    fw::test::ListDoubleClick(List(), 0);
    ASSERT_EQ(docs().size(), 1u);
    EXPECT_TRUE(mng::SamePath(docs()[0].c_str(), (Root() + "/jih/0815").c_str())) << docs()[0];
    SelectLines({0});
    Send(ID_MNG_OPENFILE);
    EXPECT_EQ(docs().size(), 1u);
    // Also when it was opened by a path written the other way.
    SelectLines({1});
    // Opened here past the bar, by a full file name with forward slashes and extension. The open
    // command must recognise the same file, so the count is two and not three.
    ASSERT_NE(object_->OpenDocumentFile((Root() + "/jih/1234.kme").c_str()), nullptr);
    Send(ID_MNG_OPENFILE);
    EXPECT_EQ(docs().size(), 2u);
    // Closing 1234 leaves 0815 as the only open document, so the deletion below meets one object
    // of each kind.
    object_->GetDocViaPath((Root() + "/jih/1234.kme").c_str())->OnCloseDocument();
    ASSERT_EQ(docs().size(), 1u);

    // Delete: the open one stays, named in one message.
    fw::test::ScriptedMessages messages;
    // Yes answers the question, OK closes the report on what was kept. The report must name 0815
    // only, since 1234 is deleted in the same run.
    messages.Answer({IDYES, IDOK});
    SelectLines({0, 1});
    Send(ID_MNG_DELETEFILE);
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.Messages()[0].TextUtf8(), "Delete selected objects?");
    EXPECT_NE(messages.Last().TextUtf8().find("0815"), std::string::npos);
    EXPECT_EQ(messages.Last().TextUtf8().find("1234"), std::string::npos);
    EXPECT_TRUE(Exists(path));
    EXPECT_FALSE(Exists(Root() + "/jih/1234.kme"));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"0815 Brana", "4711 Zahrada sever"}));
}

// The source holds three kinds of file: an old object to convert, a current one that is passed
// over silently, and one with an unknown head that gives the single message. Neither of the last
// two may stop the conversion of the first.
TEST_F(PfObjectMng, AFolderOfOldObjectsIsUpgradedIntoTheSelectedFolder) {
    const std::string source = dir_.File("import");
    std::filesystem::create_directories(source);
    oldtest::WriteOldObject(source + "/0123");
    // The path is relative to the root, so ".." leads to the import folder beside it.
    ObjectIn("../import", "5555", "current"); // skipped
    // The old files start with "10"; this head is neither that nor a current one.
    WriteBytes(source + "/9999.kme", Bytes{'3', '0', 0, 0});
    PhWriteProfileString("Paths", "Default Import", source.c_str());
    MakeBar();
    SelectFolder("Jih");
    fw::test::ScriptedMessages messages;
    messages.Answer(IDOK);
    Modal(ID_MNG_UPGRADEDIR, {[&] {
              CString from, to;
              ModalDialog().GetDlgItemText(IDC_MNG_PARENT, from);
              ModalDialog().GetDlgItemText(IDC_MNG_DIRNAME, to);
              EXPECT_TRUE(mng::SamePath(from, source.c_str())) << from;
              EXPECT_TRUE(mng::SamePath(to, (Root() + "/jih").c_str())) << to;
              fw::test::Click(ModalDialog(), IDOK);
          }});
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().TextUtf8(), "File version unknown.");
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Upgrade");
    ASSERT_TRUE(Exists(Root() + "/jih/0123.kme"));
    EXPECT_LAYOUT_HOLDS(Root() + "/jih/0123.kme");
    EXPECT_FALSE(Exists(Root() + "/jih/5555.kme"));
    // rfind with position 0 matches only at the start, so this tests the prefix; the object's name
    // is left open. The count of 4 is the three objects of Jih plus the converted one.
    EXPECT_EQ(Lines().front().rfind("0123 ", 0), 0u);
    EXPECT_EQ(Lines().size(), 4u);
}

TEST_F(PfObjectMng, CancelInTheProgressWindowStopsBeforeTheNextConversion) {
    const std::string source = dir_.File("import");
    std::filesystem::create_directories(source);
    for (const char* name : {"0123", "0456", "0789"}) oldtest::WriteOldObject(source + "/" + name);
    PhWriteProfileString("Paths", "Default Import", source.c_str());
    MakeBar();
    SelectFolder("Jih");
    // Cancel pressed once the second file is under way.
    std::vector<std::string> shown;
    // With interval 0 the timer fires whenever the event loop runs, so it can look at the progress
    // window while the conversion is under way and press Cancel from there.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* progress = dynamic_cast<CPhRecdevDlg*>(CWnd::FromHandle(top));
            // Other top-level windows give null from the cast, and a hidden progress window does
            // not count.
            if (!progress || !top->isVisible()) continue;
            CString file, count;
            progress->GetDlgItemText(IDC_MNG_PROGRESS_FILE, file);
            progress->GetDlgItemText(IDC_MNG_PROGRESS_COUNT, count);
            const std::string line = std::string(count) + " " + file.c_str();
            // The timer fires many times for one file, so a line is kept only when it differs from
            // the last one.
            if (shown.empty() || shown.back() != line) shown.push_back(line);
            // The timer stops with the click, so Cancel is pressed just once.
            if (count == "2") {
                fw::test::Click(*progress, IDCANCEL);
                watch.stop();
            }
        }
    });
    watch.start();
    Modal(ID_MNG_UPGRADEDIR, {[] { fw::test::Click(ModalDialog(), IDOK); }});
    // Ends the watch also when the count never reached 2, before its captured variables are
    // examined.
    watch.stop();
    // Guards the call of back() below, which is undefined on an empty vector. The last line must
    // be "2 0456": the third file was not even announced. Whether 0456 itself arrived is left
    // unchecked.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "2 0456");
    EXPECT_TRUE(Exists(Root() + "/jih/0123.kme"));
    EXPECT_LAYOUT_HOLDS(Root() + "/jih/0123.kme");
    EXPECT_FALSE(Exists(Root() + "/jih/0789.kme"));
    // The progress window went, the previous sink is back.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(dynamic_cast<CPhRecdevDlg*>(CWnd::FromHandle(top)) && top->isVisible());
}

TEST_F(PfObjectMng, ANewObjectIsMadeInTheListedFolder) {
    MakeBar();
    SelectFolder("Jih");
    // Sent with a folder but no file selected. The new object goes to the folder whose files are
    // listed, and the list must show it without another selection.
    Modal(ID_MNG_NEWFILE, {[] {
              CString number;
              ModalDialog().GetDlgItemText(IDC_NEWOBJ_NUMBER, number);
              EXPECT_EQ(number, "New_object");
              ModalDialog().SetDlgItemText(IDC_NEWOBJ_NUMBER, "7777");
              ModalDialog().SetDlgItemText(IDC_NEWOBJ_NAME, "Nova");
              fw::test::Click(ModalDialog(), IDOK);
          }});
    ASSERT_TRUE(Exists(Root() + "/jih/7777.kme"));
    EXPECT_LAYOUT_HOLDS(Root() + "/jih/7777.kme");
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"0815 Brana", "1234 dvur", "4711 zahrada", "7777 Nova"}));
}

TEST_F(PfObjectMng, TheContextMenuHoldsTheFolderAndTheFileCommands) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_MNG_MENU));
    // Writes a popup as one string of texts and ids, so a moved, missing or renumbered entry shows
    // up in one comparison. GetMenuItemID gives 0 for a separator, which becomes "- ".
    const auto shape = [](CMenu* popup) {
        std::string out;
        for (UINT i = 0; i < popup->GetMenuItemCount(); ++i) {
            CString text;
            popup->GetMenuString(i, text, MF_BYPOSITION);
            const UINT id = popup->GetMenuItemID(static_cast<int>(i));
            out += id == 0 ? "- " : std::string(text) + "=" + std::to_string(id) + " ";
        }
        return out;
    };
    // The ids are spelled out as numbers, so a changed constant fails here even if menu and code
    // still agree with each other.
    EXPECT_EQ(shape(menu.GetSubMenu(MNG_MENU_DIRS)),
              "New=48157 Append=48212 Delete=48158 - Upgrade=48159 - Properties=48160 ");
    EXPECT_EQ(shape(menu.GetSubMenu(MNG_MENU_FILES)),
              "Open=48162 - New=48161 Delete=48163 - Properties=48164 ");
}

} // namespace
