// Dialogs driven by control ids as the system drives them: filled and read, ended by clicks and
// keys, notifications reaching the message map, data exchange refusing bad values, multi-line
// edits, owner-drawn lists and buttons, trees, up-down controls.
#include "framework/gui/Dialog.h"
#include "framework/core/DC.h"
#include "framework/gui/CommonControls.h"
#include "framework/gui/DataExchange.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/ListBox.h"
#include "framework/gui/TreeCtrl.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/ScriptedMessages.h"

#include "framework/gui/QtText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using fw::test::Click;
using fw::test::PressKey;
using fw::test::Widget;

constexpr UINT kFormDialog = 39001;
constexpr UINT kListDialog = 39002;

// The order matters: the radio calls and ON_CONTROL_RANGE take a first and a last id, so each
// group must stay consecutive. The modes are 1004 to 1006 and the sides 1007 to 1008; an id put
// between them would join a range.
enum : int {
    kName = 1001,
    kCount,
    kEnabled,
    kModeA,
    kModeB,
    kModeC,
    kSideL,
    kSideR,
    kList,
    kCombo,
    kNotes,
    kAction,
    kLabel,
    kColors,
    kSwatch,
    kTree,
    kSpin,
    kSpinBuddy,
    kProgress,
};

void BuildForm(fw::DialogBuilder& b) {
    auto* grid = new QGridLayout;
    grid->addWidget(b.Label("Název:"), 0, 0);
    grid->addWidget(b.Edit(kName), 0, 1);
    grid->addWidget(b.Label("Count:"), 1, 0);
    grid->addWidget(b.Edit(kCount), 1, 1);
    grid->addWidget(b.CheckBox(kEnabled, "Enabled"), 2, 0);
    auto* modes = new QVBoxLayout;
    // Only the first button of each set is given true. The modes and the sides must be separate
    // groups, or checking a side would clear the mode.
    modes->addWidget(b.Radio(kModeA, "A", true));
    modes->addWidget(b.Radio(kModeB, "B"));
    modes->addWidget(b.Radio(kModeC, "C"));
    grid->addWidget(b.Group("Mode", modes), 3, 0);
    auto* sides = new QVBoxLayout;
    sides->addWidget(b.Radio(kSideL, "Left", true));
    sides->addWidget(b.Radio(kSideR, "Right"));
    grid->addWidget(b.Group("Side", sides), 3, 1);
    // LBS_SORT places what AddString adds; InsertString keeps the index it is given. The test
    // below relies on both.
    grid->addWidget(b.ListBox(kList, LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS), 4, 0);
    grid->addWidget(b.ComboBox(kCombo, CBS_DROPDOWNLIST), 4, 1);
    // ES_WANTRETURN is left out on purpose: the tests expect Enter in this edit to press the
    // dialog's default button.
    grid->addWidget(b.Edit(kNotes, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL), 5, 0, 1, 2);
    grid->addWidget(b.Button(kAction, "Action"), 6, 0);
    grid->addWidget(b.Static(kLabel, "—"), 6, 1);
    b.SetLayout(grid);
}

class CFormDialog : public CDialog {
public:
    CFormDialog() : CDialog(kFormDialog) {}

    // These starting values pass every check in DoDataExchange (12 lies in 6 to 30, the name is
    // under 20 characters), so an untouched dialog can be closed with OK.
    CString m_name = "Transformátor";
    int m_count = 12;
    int m_enabled = BST_CHECKED;
    int m_mode = 1;
    int m_combo = 2;
    int m_inits = 0;
    // Filled by the handlers below in the order the notifications arrive, so a test can compare
    // order as well as content.
    std::vector<std::pair<int, WORD>> m_heard; // (control, notification)

    BOOL OnInitDialog() override {
        ++m_inits;
        auto* combo = static_cast<CComboBox*>(GetDlgItem(kCombo));
        // The strings must be in before the base call, which moves the members into the controls:
        // m_combo is 2 and can select "three" only once that item exists.
        for (const char* text : {"one", "two", "three"}) combo->AddString(text);
        return CDialog::OnInitDialog();
    }
    // Runs in both directions, filling the controls or reading them back. Each check stands right
    // after the transfer of its own control, because a failed DDV check refers to the control
    // exchanged last. The name is checked before the count, so its message would come first if
    // both were bad.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, kName, m_name);
        DDV_MaxChars(pDX, m_name, 20);
        DDX_Text(pDX, kCount, m_count);
        DDV_MinMaxInt(pDX, m_count, 6, 30);
        DDX_Check(pDX, kEnabled, m_enabled);
        // Takes the first button of the group and exchanges an index counted from it, not an id: 1
        // stands for kModeB, and -1 would mean that none is checked.
        DDX_Radio(pDX, kModeA, m_mode);
        DDX_CBIndex(pDX, kCombo, m_combo);
    }
    // The 7 becomes the result of DoModal. It differs from IDOK and IDCANCEL, so the modal test
    // can tell this way out from the others.
    void OnAction() { EndDialog(7); }
    void OnNameChange() { m_heard.push_back({kName, EN_CHANGE}); }
    void OnListSel() { m_heard.push_back({kList, LBN_SELCHANGE}); }
    void OnListDbl() { m_heard.push_back({kList, LBN_DBLCLK}); }
    void OnComboSel() { m_heard.push_back({kCombo, CBN_SELCHANGE}); }
    void OnNotesScroll() { m_heard.push_back({kNotes, EN_VSCROLL}); }
    // One handler serves the three mode buttons; the id tells them apart. The side buttons lie
    // outside the mapped range and leave no entry in m_heard.
    void OnMode(UINT id) { m_heard.push_back({static_cast<int>(id), BN_CLICKED}); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFormDialog, CDialog)
ON_BN_CLICKED(kAction, OnAction)
ON_EN_CHANGE(kName, OnNameChange)
ON_LBN_SELCHANGE(kList, OnListSel)
ON_LBN_DBLCLK(kList, OnListDbl)
ON_CBN_SELCHANGE(kCombo, OnComboSel)
ON_EN_VSCROLL(kNotes, OnNotesScroll)
ON_CONTROL_RANGE(BN_CLICKED, kModeA, kModeC, OnMode)
END_MESSAGE_MAP()

class DialogTest : public ::testing::Test {
protected:
    // Members are built before the constructor body runs, so module_ is ready here although it is
    // declared further down. Registering in the constructor makes the template available to every
    // test of the fixture and of the one derived from it.
    DialogTest() { fw::AddDialogTemplate(*module_, kFormDialog, "Zkušební formulář", BuildForm); }
    fw::test::TemplateModule module_{"DialogTestTemplates"};
    // Answers the message boxes the dialogs raise. A test queues the answer before the step that
    // brings the box up, then looks at the recorded text and style.
    fw::test::ScriptedMessages messages_;
};

// One dialog is carried through all the blocks, and later ones build on earlier ones: the m_mode
// of 2 read back at the end comes from the click on kModeC in the middle.
TEST_F(DialogTest, ControlsAreFilledAndReadByTheirIds) {
    CFormDialog dlg;
    ASSERT_TRUE(dlg.Create(kFormDialog));
    EXPECT_EQ(dlg.m_inits, 1);
    EXPECT_EQ(fw::FromQString(dlg.GetSafeHwnd()->windowTitle()),
              CString::FromUtf8("Zkušební formulář"));

    // Texts keep their code-page bytes both ways.
    CString text;
    dlg.GetDlgItemText(kName, text);
    EXPECT_EQ(text, CString("Transformátor")); // filled by OnInitDialog's UpdateData(FALSE)
    dlg.SetDlgItemText(kLabel, CString::FromUtf8("Žluťoučký kůň"));
    dlg.GetDlgItemText(kLabel, text);
    EXPECT_EQ(text.ToUtf8(), "Žluťoučký kůň");

    // The limit (DDV_MaxChars: 20) holds for typing, not for texts the program sets.
    auto* name = static_cast<CEdit*>(dlg.GetDlgItem(kName));
    EXPECT_EQ(name->GetLimitText(), 20u);
    name->SetWindowText("12345678901234567890");
    // Puts the caret behind the last character with nothing selected. A selection would be
    // replaced by the typed key, and the text would stay at 20 characters without the limit being
    // tried.
    name->SetSel(20, 20);
    PressKey(name->GetSafeHwnd(), Qt::Key_A, "a");
    EXPECT_EQ(name->GetWindowTextLength(), 20);
    name->SetWindowText("123456789012345678901");
    EXPECT_EQ(name->GetWindowTextLength(), 21);

    // Numbers: only whole texts that are numbers translate.
    struct IntCase {
        const char* text;
        BOOL bSigned;
        UINT value;
        BOOL translated;
    };
    // The signed flag decides the range: "-7" read as signed gives the UINT with the same bits,
    // 4294967289, but fails as unsigned. 4294967295 is the largest UINT, and 2147483648 is one
    // more than an int can hold. A text that doesn't translate gives 0, so only the flag tells it
    // from a real zero.
    const IntCase ints[] = {
        {" 42 ", TRUE, 42, TRUE},       {"-7", TRUE, static_cast<UINT>(-7), TRUE},
        {"-7", FALSE, 0, FALSE},        {"12x", TRUE, 0, FALSE},
        {"", TRUE, 0, FALSE},           {"4294967295", FALSE, 4294967295u, TRUE},
        {"2147483648", TRUE, 0, FALSE}, {"1,5", TRUE, 0, FALSE}};
    for (const IntCase& c : ints) {
        dlg.SetDlgItemText(kCount, c.text);
        // Starts as neither TRUE nor FALSE, so a call that left the flag unwritten would fail the
        // comparison in every case.
        BOOL translated = 2;
        EXPECT_EQ(dlg.GetDlgItemInt(kCount, &translated, c.bSigned), c.value) << c.text;
        EXPECT_EQ(translated, c.translated) << c.text;
    }
    dlg.SetDlgItemInt(kCount, static_cast<UINT>(-15));
    dlg.GetDlgItemText(kCount, text);
    EXPECT_EQ(text, CString("-15"));

    // Checks and radio groups: a group's buttons exclude each other, not the other group's.
    EXPECT_EQ(dlg.IsDlgButtonChecked(kEnabled), BST_CHECKED);
    dlg.CheckDlgButton(kEnabled, BST_UNCHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kEnabled), BST_UNCHECKED);
    EXPECT_EQ(dlg.GetCheckedRadioButton(kModeA, kModeC), kModeB); // m_mode 1
    // Checks "Right" before the mode changes, so the later look at the side group shows that the
    // click on kModeC left it alone.
    dlg.CheckRadioButton(kSideL, kSideR, kSideR);
    Click(dlg, kModeC);
    EXPECT_EQ(dlg.GetCheckedRadioButton(kModeA, kModeC), kModeC);
    EXPECT_EQ(dlg.GetCheckedRadioButton(kSideL, kSideR), kSideR);
    Click(dlg, kModeC); // a second click keeps it checked
    EXPECT_EQ(dlg.IsDlgButtonChecked(kModeC), BST_CHECKED);

    // List contents: sorted without regard to case, data per item, find, delete.
    auto* list = static_cast<CListBox*>(dlg.GetDlgItem(kList));
    // Sorted, the items are Alfa, bravo, charlie, delta. "zulu" put in at 1 moves the last three
    // down, so "br" is found at 2 and "CHARLIE" at 3. Deleting "zulu" returns the 4 items left and
    // brings charlie, with its data, back to 2.
    for (const char* item : {"delta", "Alfa", "charlie", "bravo"}) list->AddString(item);
    ASSERT_EQ(list->GetCount(), 4);
    list->GetText(0, text);
    EXPECT_EQ(text, CString("Alfa"));
    list->GetText(3, text);
    EXPECT_EQ(text, CString("delta"));
    EXPECT_EQ(list->InsertString(1, "zulu"), 1); // never sorted
    // A start of -1 searches from the first item. FindStringExact wants the whole text, FindString
    // only its beginning; letter case doesn't count in this search.
    EXPECT_EQ(list->FindStringExact(-1, "CHARLIE"), 3);
    EXPECT_EQ(list->FindString(-1, "br"), 2);
    EXPECT_EQ(list->FindStringExact(-1, "echo"), LB_ERR);
    EXPECT_EQ(list->SetItemData(3, 0xC0C0C0), LB_OKAY);
    EXPECT_EQ(list->GetItemData(3), 0xC0C0C0u);
    EXPECT_EQ(list->DeleteString(1), 4);
    EXPECT_EQ(list->GetItemData(2), 0xC0C0C0u); // the data moved with its item
    EXPECT_EQ(list->DeleteString(9), LB_ERR);
    EXPECT_EQ(list->GetCurSel(), LB_ERR);
    EXPECT_EQ(list->SetCurSel(1), 1);
    EXPECT_EQ(list->GetCurSel(), 1);

    auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(kCombo));
    EXPECT_EQ(combo->GetCurSel(), 2);
    combo->GetLBText(1, text);
    EXPECT_EQ(text, CString("two"));
    EXPECT_EQ(combo->FindStringExact(-1, "ONE"), 0);
    EXPECT_EQ(combo->GetLBTextLen(7), CB_ERR);

    // Enabling and showing.
    CWnd* action = dlg.GetDlgItem(kAction);
    action->EnableWindow(FALSE);
    EXPECT_FALSE(action->IsWindowEnabled());
    // A child counts as visible only while its parents are shown, so the dialog has to be shown
    // before the button is asked. The button is disabled at this point, which doesn't affect its
    // visibility.
    dlg.ShowWindow(SW_SHOW);
    EXPECT_TRUE(action->IsWindowVisible());
    action->ShowWindow(SW_HIDE);
    EXPECT_FALSE(action->IsWindowVisible());

    // The values go back to the members.
    dlg.SetDlgItemText(kName, "Rozvodna");
    // 30 is the upper bound itself, which the range check accepts.
    dlg.SetDlgItemText(kCount, "30");
    dlg.CheckDlgButton(kEnabled, BST_CHECKED);
    combo->SetCurSel(0);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_name, CString("Rozvodna"));
    EXPECT_EQ(dlg.m_count, 30);
    EXPECT_EQ(dlg.m_enabled, BST_CHECKED);
    EXPECT_EQ(dlg.m_mode, 2);
    EXPECT_EQ(dlg.m_combo, 0);
    dlg.DestroyWindow();
}

TEST_F(DialogTest, ModalEndsByClicksAndKeys) {
    struct Case {
        const char* how;
        // Carried out while DoModal is running, so it may use the dialog's window and controls,
        // which don't exist before or after.
        std::function<void(CFormDialog&)> act;
        INT_PTR result;
    };
    const Case cases[] = {
        {"OK button", [](CFormDialog& d) { Click(d, IDOK); }, IDOK},
        {"Cancel button", [](CFormDialog& d) { Click(d, IDCANCEL); }, IDCANCEL},
        {"own button ending with 7", [](CFormDialog& d) { Click(d, kAction); }, 7},
        {"Escape", [](CFormDialog& d) { PressKey(Widget(d, kName), Qt::Key_Escape); }, IDCANCEL},
        // Enter in a single-line edit presses the default button (OK).
        {"Enter", [](CFormDialog& d) { PressKey(Widget(d, kName), Qt::Key_Return); }, IDOK},
        // So does Enter in a multi-line edit made without ES_WANTRETURN.
        {"Enter in notes", [](CFormDialog& d) { PressKey(Widget(d, kNotes), Qt::Key_Return); },
         IDOK},
        {"close box", [](CFormDialog& d) { d.GetSafeHwnd()->close(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so no case starts with the values or the end code left by
        // another.
        CFormDialog dlg;
        // DoModal returns only once something ends the dialog, so the single step handed over has
        // to do that.
        const INT_PTR result =
            fw::test::RunModal([&] { return dlg.DoModal(); }, {[&] { c.act(dlg); }});
        EXPECT_EQ(result, c.result) << c.how;
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr) << c.how;
    }
}

TEST_F(DialogTest, OkRefusesValuesOutOfRangeUntilFixed) {
    CFormDialog dlg;
    struct Bad {
        const char* count;
        const char* name;
        const char* message;
    };
    // 5 and 31 lie just outside the range on either side. The last name has 21 characters: the
    // edit's limit holds only for typing, so a text set by the program gets past it and
    // DDV_MaxChars has to refuse it.
    const Bad bad[] = {
        {"5", "x", "Please enter an integer between 6 and 30."},
        {"31", "x", "Please enter an integer between 6 and 30."},
        {"abc", "x", "Please enter an integer."},
        {"", "x", "Please enter an integer."},
        {"12", "123456789012345678901", "Please enter no more than 20 characters."},
    };
    std::deque<std::function<void()>> steps;
    for (const Bad& b : bad) {
        // b refers to an element of bad, not to a copy that ends with the loop pass, so it is
        // still valid when the step runs inside RunModal later on.
        steps.push_back([&dlg, &b, this] {
            // Queued before the click, since the box comes up and is answered while Click is still
            // running.
            messages_.Answer(IDOK);
            // Both fields are written every time, so a bad value from the step before can't cause
            // this step's message.
            dlg.SetDlgItemText(kCount, b.count);
            dlg.SetDlgItemText(kName, b.name);
            Click(dlg, IDOK);
            ASSERT_EQ(messages_.Count(), 1u) << b.count;
            EXPECT_EQ(messages_.Last().TextUtf8(), b.message);
            EXPECT_EQ(messages_.Last().style, MB_OK | MB_ICONEXCLAMATION);
            EXPECT_NE(dlg.GetSafeHwnd(), nullptr); // still open
            // Emptied so that the next step counts its own box alone and can again expect exactly
            // one.
            messages_.Clear();
        });
    }
    // The only step that closes the dialog; without it DoModal would go on waiting. 6 is the
    // lowest count allowed, so the lower bound is tried as well.
    steps.push_back([&dlg] {
        dlg.SetDlgItemText(kCount, "6");
        dlg.SetDlgItemText(kName, "Fixed");
        Click(dlg, IDOK);
    });
    EXPECT_EQ(fw::test::RunModal([&] { return dlg.DoModal(); }, std::move(steps)), IDOK);
    EXPECT_EQ(dlg.m_count, 6);
    EXPECT_EQ(dlg.m_name, CString("Fixed"));
}

TEST_F(DialogTest, NotificationsReachTheMessageMapOnlyForTheUsersChanges) {
    CFormDialog dlg;
    ASSERT_TRUE(dlg.Create(kFormDialog));
    // Filling the name edit during Create is itself a change of its text, so whatever was recorded
    // while starting is dropped first.
    dlg.m_heard.clear();
    auto* list = static_cast<CListBox*>(dlg.GetDlgItem(kList));
    list->AddString("a");
    list->AddString("b");
    list->SetCurSel(0); // programmatic: no notification, as the platform has it
    static_cast<CComboBox*>(dlg.GetDlgItem(kCombo))->SetCurSel(1);
    EXPECT_TRUE(dlg.m_heard.empty());

    dlg.SetDlgItemText(kName, "typed"); // an edit reports every change of its text
    // Works on the Qt widget, because the wrapper's SetCurSel is the program's way and has just
    // been shown to stay silent. Row 1 differs from row 0 chosen above; setting the same row again
    // would change nothing.
    auto* listWidget = static_cast<QListWidget*>(Widget(dlg, kList));
    listWidget->setCurrentRow(1); // as a click does
    emit listWidget->itemDoubleClicked(listWidget->item(1));
    auto* comboWidget = static_cast<QComboBox*>(Widget(dlg, kCombo));
    comboWidget->setCurrentIndex(2);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it by hand. The two calls together give one CBN_SELCHANGE.
    emit comboWidget->activated(2);
    // kModeB is already checked, since m_mode starts at 1; a click on it is reported all the same.
    Click(dlg, kModeB);
    const std::vector<std::pair<int, WORD>> expected = {{kName, EN_CHANGE},
                                                        {kList, LBN_SELCHANGE},
                                                        {kList, LBN_DBLCLK},
                                                        {kCombo, CBN_SELCHANGE},
                                                        {kModeB, BN_CLICKED}};
    EXPECT_EQ(dlg.m_heard, expected);
    EXPECT_EQ(list->GetCurSel(), 1);
    dlg.DestroyWindow();
}

TEST_F(DialogTest, MultiLineEditGivesLinesAndScrolls) {
    CFormDialog dlg;
    ASSERT_TRUE(dlg.Create(kFormDialog));
    auto* notes = static_cast<CEdit*>(dlg.GetDlgItem(kNotes));
    CString lines;
    // The break goes in front of every line but the first, giving 40 lines and 39 breaks with none
    // at the end, which would count as a further empty line.
    for (int i = 0; i < 40; ++i) lines.AppendFormat(i ? "\r\nline %d" : "line %d", i);
    notes->SetWindowText(lines);
    EXPECT_EQ(notes->GetLineCount(), 40);
    char buffer[32] = {};
    // The return value is the number of characters copied. A length of 31 leaves the last byte of
    // the zeroed buffer untouched.
    EXPECT_EQ(notes->GetLine(12, buffer, 31), 7);
    EXPECT_EQ(std::string(buffer, 7), "line 12");
    EXPECT_EQ(notes->GetLine(2, buffer, 3), 3); // cut at the buffer, not terminated
    EXPECT_EQ(std::string(buffer, 3), "lin");
    EXPECT_EQ(notes->GetLine(40, buffer, 31), 0);
    EXPECT_EQ(notes->LineLength(12), 7);
    // Line starts count the line break as two characters.
    EXPECT_EQ(notes->LineIndex(1), 8);
    EXPECT_EQ(notes->LineFromChar(17), 2);
    CString back;
    notes->GetWindowText(back); // the text comes back with its "\r\n" line breaks
    EXPECT_EQ(back, lines);

    dlg.GetSafeHwnd()->resize(400, 300);
    dlg.ShowWindow(SW_SHOW);
    dlg.m_heard.clear();
    // Scrolling by program does notify, unlike SetCurSel on the list and the combo box.
    notes->LineScroll(5);
    EXPECT_EQ(notes->GetFirstVisibleLine(), 5);
    ASSERT_FALSE(dlg.m_heard.empty());
    EXPECT_EQ(dlg.m_heard.back(), (std::pair<int, WORD>{kNotes, EN_VSCROLL}));

    // The limit holds for typing; Enter in an edit without ES_WANTRETURN is the dialog's.
    notes->SetWindowText("abc");
    notes->LimitText(4);
    QWidget* edit = Widget(dlg, kNotes);
    // Typing has to go on behind "abc": "d" makes 4 characters and fills the limit, "e" is then
    // refused.
    static_cast<QPlainTextEdit*>(edit)->moveCursor(QTextCursor::End);
    PressKey(edit, Qt::Key_D, "d");
    PressKey(edit, Qt::Key_E, "e");
    notes->GetWindowText(back);
    EXPECT_EQ(back, CString("abcd"));
    EXPECT_EQ(notes->GetLineCount(), 1);
    dlg.DestroyWindow();
}

// A comment edit as the comments dialog has it: Enter goes to the start of the next line
// without a break, and a line of 5 characters takes nothing more but Backspace.
class CCommentEdit : public CEdit {
public:
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override {
        if (nChar != VK_RETURN) return CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
        // Without an argument LineFromChar means the line of the caret. Past the last line
        // LineIndex gives a negative value, and the caret then stays where it is. The base class
        // isn't called for Enter, so no break is inserted and the dialog's default button isn't
        // pressed.
        const int next = LineIndex(LineFromChar() + 1);
        if (next >= 0) SetSel(next, next);
    }
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override {
        // Without an argument LineLength measures the line the caret is in. Returning without the
        // base call is what drops the character.
        if (LineLength() >= 5) return; // refused
        CEdit::OnChar(nChar, nRepCnt, nFlags);
    }
};

class CCommentDialog : public CFormDialog {
public:
    CCommentEdit m_notes;
    // Replaces the form's exchange instead of adding to it, so the name, the count and the rest
    // are neither filled nor checked in this dialog. What remains is putting m_notes in place of
    // the template's edit.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, kNotes, m_notes); }
};

TEST_F(DialogTest, MultiLineEditHooksTakeEnterAndCharacters) {
    CCommentDialog dlg;
    ASSERT_TRUE(dlg.Create(kFormDialog));
    ASSERT_EQ(dlg.GetDlgItem(kNotes), &dlg.m_notes);
    dlg.m_notes.SetWindowText("abcd\r\n\r\nxy");
    QWidget* edit = dlg.m_notes.GetSafeHwnd();
    dlg.m_notes.SetSel(0, 0);
    PressKey(edit, Qt::Key_Z, "z"); // line 0 now has 5 characters
    PressKey(edit, Qt::Key_Q, "q"); // refused
    PressKey(edit, Qt::Key_Return); // to line 1, no break inserted
    PressKey(edit, Qt::Key_M, "m");
    PressKey(edit, Qt::Key_Return); // to line 2
    PressKey(edit, Qt::Key_Return); // on the last line: the caret stays
    PressKey(edit, Qt::Key_N, "n");
    EXPECT_EQ(dlg.m_notes.GetLineCount(), 3);
    char line[8] = {};
    const std::string expected[] = {"zabcd", "m", "nxy"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::string(line, static_cast<size_t>(dlg.m_notes.GetLine(i, line, 8))),
                  expected[i]);
    // Backspace still works on a full line.
    dlg.m_notes.SetSel(5, 5);
    PressKey(edit, Qt::Key_Backspace, "\b");
    EXPECT_EQ(dlg.m_notes.LineLength(0), 4);
    EXPECT_EQ(dlg.GetEndCode(), 0); // Enter never reached the dialog
    dlg.DestroyWindow();
}

// --- owner draw, trees, up-down controls ---

class CListDialog : public CDialog {
public:
    CListDialog() : CDialog(kListDialog) {}
    int m_itemHeight = 14;
    std::vector<UINT> m_drawn; // item ids painted by OnDrawItem
    // Counts the questions about the item height; a list with fixed heights asks once, not once
    // for each item.
    int m_measured = 0;
    std::vector<std::pair<UINT, HTREEITEM>> m_tree; // (code, new item)
    // Lets a test switch the handler's answer between accepting and refusing while the dialog is
    // open.
    bool m_refuseTree = false;
    std::vector<std::pair<UINT, UINT>> m_scroll; // (code, pos)
    bool m_refuseSpin = false;
    // The tree is given this object's address, so the list is kept in the dialog and lives as long
    // as the dialog object does.
    CImageList m_images;

    BOOL OnInitDialog() override {
        auto* colors = static_cast<CListBox*>(GetDlgItem(kColors));
        const COLORREF palette[] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 160, 0)};
        // AddString returns the index of the new item, which goes straight into SetItemData. The
        // colour travels as item data and comes back in DRAWITEMSTRUCT; the text is the same for
        // all items and isn't painted. The list isn't sorted, so the items keep the order of the
        // palette.
        for (COLORREF c : palette) colors->SetItemData(colors->AddString("x"), c);
        return CDialog::OnInitDialog();
    }
    void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* mis) override {
        if (nIDCtl != kColors) return CDialog::OnMeasureItem(nIDCtl, mis);
        ++m_measured;
        mis->itemHeight = static_cast<UINT>(m_itemHeight);
    }
    void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* dis) override {
        CRect r(dis->rcItem);
        // Handled first and left out of m_drawn, because the checks after it hold only for the
        // list box.
        if (nIDCtl == kSwatch) {
            // The colour button: blue, or red while held down.
            dis->hDC->FillSolidRect(r, (dis->itemState & ODS_SELECTED) ? RGB(255, 0, 0)
                                                                       : RGB(0, 0, 255));
            return;
        }
        ASSERT_EQ(nIDCtl, kColors);
        ASSERT_EQ(dis->CtlType, ODT_LISTBOX);
        m_drawn.push_back(dis->itemID);
        dis->hDC->FillSolidRect(r, static_cast<COLORREF>(dis->itemData));
    }
    // Asked before the selection changes. A TRUE in *result refuses the change, and then no
    // TVN_SELCHANGED follows. The attempt is recorded either way.
    void OnTreeChanging(NMHDR* hdr, LRESULT* result) {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
        m_tree.push_back({hdr->code, nm->itemNew.hItem});
        // While asked, the old item is still the selected one.
        EXPECT_EQ(static_cast<CTreeCtrl*>(GetDlgItem(kTree))->GetSelectedItem(), nm->itemOld.hItem);
        *result = m_refuseTree ? TRUE : FALSE;
    }
    void OnTreeChanged(NMHDR* hdr, LRESULT*) {
        m_tree.push_back({hdr->code, reinterpret_cast<NMTREEVIEW*>(hdr)->itemNew.hItem});
    }
    std::vector<int> m_deltas;
    void OnSpinDelta(NMHDR* hdr, LRESULT* result) {
        // Recorded before the answer is given, so refused presses appear in m_deltas too; m_scroll
        // holds only those that went through.
        m_deltas.push_back(reinterpret_cast<NMUPDOWN*>(hdr)->iDelta);
        *result = m_refuseSpin ? 1 : 0;
    }
    // The control is made with UDS_HORZ, so it reports as a horizontal scroll. bar doesn't have to
    // be a real scroll bar: fw::ScrollSource turns it back into the control that sent the message.
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override {
        EXPECT_EQ(fw::ScrollSource(bar), GetDlgItem(kSpin));
        m_scroll.push_back({code, pos});
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListDialog, CDialog)
ON_NOTIFY(TVN_SELCHANGING, kTree, OnTreeChanging)
ON_NOTIFY(TVN_SELCHANGED, kTree, OnTreeChanged)
ON_NOTIFY(UDN_DELTAPOS, kSpin, OnSpinDelta)
END_MESSAGE_MAP()

void BuildLists(fw::DialogBuilder& b) {
    auto* column = new QVBoxLayout;
    column->addWidget(b.ListBox(kColors, LBS_OWNERDRAWFIXED | LBS_NOTIFY));
    column->addWidget(b.Button(kSwatch, "", BS_OWNERDRAW));
    column->addWidget(b.Tree(kTree, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT));
    auto* row = new QHBoxLayout;
    row->addWidget(b.Edit(kSpinBuddy));
    // UDS_SETBUDDYINT has the position written into the buddy edit as text. The template names no
    // buddy; the test joins the two with SetBuddy.
    row->addWidget(b.Spin(kSpin, UDS_HORZ | UDS_SETBUDDYINT));
    column->addLayout(row);
    column->addWidget(b.Progress(kProgress));
    b.SetLayout(column);
}

class ListDialogTest : public DialogTest {
protected:
    // The DialogTest constructor has already run, so both templates are registered in the same
    // module.
    ListDialogTest() { fw::AddDialogTemplate(*module_, kListDialog, "Lists", BuildLists); }
};

QImage Render(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_RGB32);
    // White isn't among the colours the tests expect, so a spot nobody painted can't pass for a
    // painted one.
    image.fill(Qt::white);
    widget->render(&image);
    return image;
}

TEST_F(ListDialogTest, OwnerDrawnListIsMeasuredOnceAndPaintedByTheOwner) {
    CListDialog dlg;
    ASSERT_TRUE(dlg.Create(kListDialog));
    dlg.GetSafeHwnd()->resize(300, 500);
    dlg.ShowWindow(SW_SHOW);
    QWidget* list = Widget(dlg, kColors);
    auto* listWidget = static_cast<QListWidget*>(list);
    // The viewport is rendered, not the whole list, so that row 0 of the image is the top of the
    // first item, without the frame around it.
    const QImage image = Render(listWidget->viewport());
    EXPECT_EQ(dlg.m_measured, 1);
    EXPECT_EQ(static_cast<CListBox*>(dlg.GetDlgItem(kColors))->GetItemHeight(0), 14);
    // At least one painting for each of the three items. There may be more, since showing the
    // dialog can paint the list before Render does.
    ASSERT_GE(dlg.m_drawn.size(), 3u);
    // Item k covers rows 14k .. 14k+13 in its own colour.
    EXPECT_EQ(image.pixelColor(5, 3), QColor(255, 0, 0));
    // Row 17 lies in item 1, which covers 14 to 27, and row 41 is the very last of item 2. A
    // height off by one would bring another colour there.
    EXPECT_EQ(image.pixelColor(5, 14 + 3), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(5, 28 + 13), QColor(0, 160, 0));
    EXPECT_EQ(listWidget->visualItemRect(listWidget->item(1)).top(), 14);

    // The owner-drawn button shows its pressed state.
    auto* swatch = static_cast<QAbstractButton*>(Widget(dlg, kSwatch));
    EXPECT_EQ(Render(swatch).pixelColor(2, 2), QColor(0, 0, 255));
    // Sets the pressed look without a click, so the owner sees ODS_SELECTED and paints red, and no
    // notification is involved.
    swatch->setDown(true);
    EXPECT_EQ(Render(swatch).pixelColor(2, 2), QColor(255, 0, 0));
    swatch->setDown(false);
    dlg.DestroyWindow();
}

// A member list box that takes the template's control over and paints its own items.
class CSwatchList : public CListBox {
public:
    int drawn = 0;
    void DrawItem(DRAWITEMSTRUCT* dis) override {
        ++drawn;
        dis->hDC->FillSolidRect(CRect(dis->rcItem), RGB(0, 0, 0));
    }
};

class CMemberListDialog : public CListDialog {
public:
    CSwatchList m_list;
    // Runs from the base OnInitDialog, after CListDialog has added its three colours to the
    // template's control. That is why m_list must take over the items and their data along with
    // the window.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, kColors, m_list); }
    void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* dis) override {
        // Calls CDialog directly and passes over CListDialog::OnDrawItem, which would paint the
        // palette colours itself and never reach m_list.DrawItem.
        CDialog::OnDrawItem(nIDCtl, dis); // hands the item to the control
    }
};

TEST_F(ListDialogTest, MemberControlTakesOverAndDrawsItsItems) {
    CMemberListDialog dlg;
    ASSERT_TRUE(dlg.Create(kListDialog));
    EXPECT_EQ(dlg.GetDlgItem(kColors), &dlg.m_list);
    EXPECT_EQ(dlg.m_list.GetCount(), 3); // what the template's control held
    EXPECT_EQ(dlg.m_list.GetItemData(1), RGB(0, 0, 255));
    dlg.GetSafeHwnd()->resize(300, 500);
    dlg.ShowWindow(SW_SHOW);
    const QImage image = Render(static_cast<QListWidget*>(Widget(dlg, kColors))->viewport());
    EXPECT_GE(dlg.m_list.drawn, 3);
    EXPECT_EQ(image.pixelColor(5, 3), QColor(0, 0, 0));
    dlg.DestroyWindow();
    // m_list is a member and outlives the window, so it has to let go of the handle once the
    // window is destroyed.
    EXPECT_EQ(dlg.m_list.GetSafeHwnd(), nullptr);
}

TEST_F(ListDialogTest, TreeSelectionAsksFirstAndDeletingTellsNothing) {
    CListDialog dlg;
    ASSERT_TRUE(dlg.Create(kListDialog));
    auto* tree = static_cast<CTreeCtrl*>(dlg.GetDlgItem(kTree));
    ASSERT_TRUE(dlg.m_images.Create(16, 16, ILC_COLOR, 2, 2));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    EXPECT_EQ(dlg.m_images.Add(QIcon(pixmap)), 0);
    EXPECT_EQ(dlg.m_images.Add(QIcon(pixmap)), 1);
    EXPECT_EQ(tree->SetImageList(&dlg.m_images), nullptr);

    HTREEITEM root = tree->InsertItem("Reference", 0, 0);
    tree->SetItemState(root, TVIS_BOLD, TVIS_BOLD);
    // The mask says which arguments count. There is no TVIF_STATE in it, so the two zeros after
    // the image indexes, state and state mask, are ignored, and 0x1234 is the item's data.
    HTREEITEM power = tree->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                                       "Power", 1, 1, 0, 0, 0x1234, root, TVI_LAST);
    // Added after "Power" but with TVI_FIRST, so it stands before it: the first child of the root
    // is voltage and its next sibling is power.
    HTREEITEM voltage = tree->InsertItem("Voltage", 1, 1, root, TVI_FIRST);
    HTREEITEM sub = tree->InsertItem("Cin", 1, 1, power);
    EXPECT_TRUE(tree->Expand(root, TVE_EXPAND));
    EXPECT_EQ(tree->GetCount(), 4u);
    EXPECT_EQ(tree->GetChildItem(root), voltage);
    EXPECT_EQ(tree->GetNextSiblingItem(voltage), power);
    EXPECT_EQ(tree->GetParentItem(sub), power);
    EXPECT_EQ(tree->GetItemData(power), 0x1234u);
    EXPECT_EQ(tree->GetItemText(sub), CString("Cin"));
    EXPECT_EQ(tree->GetItemState(root, TVIS_BOLD | TVIS_EXPANDED), TVIS_BOLD | TVIS_EXPANDED);
    EXPECT_FALSE(static_cast<QTreeWidget*>(Widget(dlg, kTree))->topLevelItem(0)->icon(0).isNull());
    EXPECT_EQ(tree->GetSelectedItem(), nullptr);

    EXPECT_TRUE(tree->SelectItem(power));
    EXPECT_EQ(tree->GetSelectedItem(), power);
    dlg.m_refuseTree = true;
    EXPECT_FALSE(tree->SelectItem(voltage));
    EXPECT_EQ(tree->GetSelectedItem(), power);
    // The accepted selection gives a question and a report, the refused one only the question.
    const std::vector<std::pair<UINT, HTREEITEM>> expected = {
        {TVN_SELCHANGING, power}, {TVN_SELCHANGED, power}, {TVN_SELCHANGING, voltage}};
    EXPECT_EQ(dlg.m_tree, expected);

    // Deleting the selected item's parent: the selection is gone, no handler was asked.
    dlg.m_tree.clear();
    // Accept again, or sub couldn't be selected. Selecting it records two entries, which is why
    // m_tree is cleared once more before the deletion.
    dlg.m_refuseTree = false;
    EXPECT_TRUE(tree->SelectItem(sub));
    dlg.m_tree.clear();
    EXPECT_TRUE(tree->DeleteItem(power));
    EXPECT_EQ(tree->GetSelectedItem(), nullptr);
    // "Cin" goes with its parent "Power", so of 4 items the root and "Voltage" are left.
    EXPECT_EQ(tree->GetCount(), 2u);
    EXPECT_TRUE(tree->DeleteAllItems());
    EXPECT_EQ(tree->GetCount(), 0u);
    EXPECT_TRUE(dlg.m_tree.empty());
    dlg.DestroyWindow();
}

TEST_F(ListDialogTest, UpDownControlReportsPressesAndShowsItsPosition) {
    CListDialog dlg;
    ASSERT_TRUE(dlg.Create(kListDialog));
    auto* spin = static_cast<CSpinButtonCtrl*>(dlg.GetDlgItem(kSpin));
    spin->SetBuddy(dlg.GetDlgItem(kSpinBuddy));
    spin->SetRange(0, 3);
    // SetPos returns the position before the call, here the starting 0, and not the one it has
    // set.
    EXPECT_EQ(spin->SetPos(7), 0);
    EXPECT_EQ(spin->GetPos(), 3); // kept inside the range
    spin->SetPos(0);
    CString text;
    dlg.GetDlgItemText(kSpinBuddy, text);
    EXPECT_EQ(text, CString("0"));
    EXPECT_TRUE(dlg.m_scroll.empty()); // SetPos tells nobody

    // From 0 the presses go to 1 and back to 0; the third finds the lower end and the fourth is
    // refused. So three deltas are recorded, 1, -1 and 1, but only the first two presses report a
    // scroll, each as a position followed by SB_ENDSCROLL.
    spin->Press(+1);
    spin->Press(-1);
    spin->Press(-1); // at the lower end: nothing, not even a question
    dlg.m_refuseSpin = true;
    spin->Press(+1); // refused by the owner's UDN_DELTAPOS answer
    EXPECT_EQ(spin->GetPos(), 0);
    dlg.m_refuseSpin = false;
    const std::vector<std::pair<UINT, UINT>> reported = {
        {SB_THUMBPOSITION, 1}, {SB_ENDSCROLL, 1}, {SB_THUMBPOSITION, 0}, {SB_ENDSCROLL, 0}};
    EXPECT_EQ(dlg.m_scroll, reported);
    EXPECT_EQ(dlg.m_deltas, (std::vector<int>{1, -1, 1}));
    spin->Press(+1);
    spin->Press(+1);
    dlg.GetDlgItemText(kSpinBuddy, text);
    EXPECT_EQ(text, CString("2"));
    // A position typed into the buddy is read back.
    dlg.SetDlgItemText(kSpinBuddy, "3");
    EXPECT_EQ(spin->GetPos(), 3);

    auto* progress = static_cast<CProgressCtrl*>(dlg.GetDlgItem(kProgress));
    progress->SetRange(0, 50);
    EXPECT_EQ(progress->SetPos(20), 0);
    progress->SetStep(20);
    // Like SetPos, StepIt returns the old position: 20 comes back while the bar moves to 40. The
    // later 80 is cut to the top of the range, 50.
    EXPECT_EQ(progress->StepIt(), 20);
    EXPECT_EQ(progress->GetPos(), 40);
    EXPECT_EQ(progress->SetPos(80), 40);
    EXPECT_EQ(progress->GetPos(), 50);
    dlg.DestroyWindow();
}

// Numbers with decimals go both ways in the C locale, whatever the user's locale says.
class CStepDialog : public CFormDialog {
public:
    double m_step = 0.1;
    float m_small = 2.5f;
    void DoDataExchange(CDataExchange* pDX) override {
        // Reuses the form's count and name edits for the two numbers. The form's own exchange
        // isn't called, so its limits, 6 to 30 and 20 characters, don't apply here.
        DDX_Text(pDX, kCount, m_step);
        DDV_MinMaxDouble(pDX, m_step, 0.0, 100.0);
        DDX_Text(pDX, kName, m_small);
    }
};

TEST_F(DialogTest, DecimalNumbersUseThePointAndAreChecked) {
    CStepDialog dlg;
    ASSERT_TRUE(dlg.Create(kFormDialog));
    CString text;
    dlg.GetDlgItemText(kCount, text);
    EXPECT_EQ(text, CString("0.1"));
    dlg.GetDlgItemText(kName, text);
    EXPECT_EQ(text, CString("2.5"));
    struct Case {
        const char* text;
        const char* message; // null: taken
    };
    // "1e2" is 100, the upper bound itself, and is taken. The comma is refused whatever the
    // locale, and an empty text isn't read as 0. The message shows the bounds 0.0 and 100.0
    // without decimals.
    const Case cases[] = {{" 12.75 ", nullptr},
                          {"1e2", nullptr},
                          {"2,5", "Please enter a number."},
                          {"", "Please enter a number."},
                          {"100.5", "Please enter a number between 0 and 100."}};
    for (const Case& c : cases) {
        dlg.SetDlgItemText(kCount, c.text);
        // An answer is queued only where a box is expected, so none is left over for a later case.
        if (c.message) messages_.Answer(IDOK);
        EXPECT_EQ(dlg.UpdateData(TRUE), c.message == nullptr) << c.text;
        if (c.message) {
            EXPECT_EQ(messages_.Last().TextUtf8(), c.message) << c.text;
        }
    }
    dlg.DestroyWindow();
}

// EndDialog from OnInitDialog ends a modal dialog before it waits for anything.
class CEndsAtOnceDialog : public CFormDialog {
public:
    BOOL OnInitDialog() override {
        // The base part runs first, so the controls are filled and the dialog is complete when it
        // is told to end.
        CFormDialog::OnInitDialog();
        EndDialog(5);
        return TRUE;
    }
};

TEST_F(DialogTest, DialogEndedWhileStartingReturnsAtOnce) {
    CEndsAtOnceDialog dlg;
    // The list of steps is empty: nothing here could close the dialog if DoModal began to wait.
    // The 5 given to EndDialog must still arrive as its result.
    EXPECT_EQ(fw::test::RunModal([&] { return dlg.DoModal(); }, {}), 5);
}

// A modeless dialog that deletes itself when its window is gone, as modeless dialogs do.
class CSelfDeletingDialog : public CFormDialog {
public:
    explicit CSelfDeletingDialog(bool& gone) : m_gone(gone) {}
    void PostNcDestroy() override {
        // The flag is set before the delete, because no member may be touched after it. m_gone
        // refers to a variable of the test, which can be read when the dialog no longer exists.
        m_gone = true;
        delete this;
    }
    bool& m_gone;
};

TEST_F(DialogTest, ModelessDialogMayDeleteItselfOnDestroy) {
    bool gone = false;
    // Must come from new, since PostNcDestroy deletes it. The test doesn't delete it, and after
    // DestroyWindow the pointer is no longer valid, so only the flag is looked at.
    auto* dlg = new CSelfDeletingDialog(gone);
    ASSERT_TRUE(dlg->Create(kFormDialog));
    dlg->ShowWindow(SW_SHOW);
    Click(*dlg, IDCANCEL); // a modeless dialog is hidden by EndDialog, not destroyed
    EXPECT_FALSE(gone);
    EXPECT_FALSE(dlg->IsWindowVisible());
    dlg->DestroyWindow();
    EXPECT_TRUE(gone);
}

TEST_F(DialogTest, UnknownTemplateGivesMinusOne) {
    // No fixture registers 39999. DoModal reports this as -1, which can't be mistaken for IDOK or
    // IDCANCEL, while Create gives FALSE.
    CDialog dlg(39999);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.Create(39999));
}

} // namespace
