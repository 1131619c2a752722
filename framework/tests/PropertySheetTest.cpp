// Property sheets as the environment settings use them: pages built when first shown, a page
// that refuses to be left while a value is out of range (on another tab and on OK), Apply
// enabled by a modified page, Cancel leaving the pages' data alone.
#include "framework/gui/PropertySheet.h"
#include "framework/gui/DataExchange.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/ScriptedMessages.h"

#include <QFormLayout>
#include <QTabWidget>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using fw::test::Click;

// Each page id is also the id under which the fixture registers the page's dialog template, so the
// two must agree.
constexpr UINT kFontsPage = 39101;
constexpr UINT kOtherPage = 39102;
constexpr int kFontSize = 2101;
constexpr int kCompany = 2102;

// A page that logs what the sheet asks of it.
class CLoggedPage : public CPropertyPage {
public:
    // The log is kept by reference and must outlive the page.
    CLoggedPage(UINT id, std::vector<std::string>& log, const char* name)
        : CPropertyPage(id), m_log(log), m_name(name) {}
    BOOL OnInitDialog() override {
        Note("init");
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override {
        Note("setactive");
        // The call is logged before it is refused, so the log shows pages that were asked and said
        // no.
        return m_refuseActive ? FALSE : CPropertyPage::OnSetActive();
    }
    // The base method exchanges and validates the page's data and refuses when that fails. As the
    // note comes first, refused attempts are logged like successful ones.
    BOOL OnKillActive() override {
        Note("killactive");
        return CPropertyPage::OnKillActive();
    }
    // Stores nothing: by the time the sheet calls this, OnKillActive has already moved the active
    // page's controls into its members.
    void OnOK() override { Note("ok"); }
    void OnCancel() override { Note("cancel"); }
    bool m_refuseActive = false;

protected:
    void Note(const char* what) { m_log.push_back(m_name + ":" + what); }
    std::vector<std::string>& m_log;
    std::string m_name;
};

class CFontsPage : public CLoggedPage {
public:
    CFontsPage(std::vector<std::string>& log) : CLoggedPage(kFontsPage, log, "fonts") {}
    int m_size = 10;
    void DoDataExchange(CDataExchange* pDX) override {
        // The exchange must come before the check, because DDV_MinMaxInt looks at the value
        // DDX_Text has just read into m_size. Both limits are allowed: 6 and 30 pass, 5 does not.
        DDX_Text(pDX, kFontSize, m_size);
        DDV_MinMaxInt(pDX, m_size, 6, 30);
    }
};

class COtherPage : public CLoggedPage {
public:
    COtherPage(std::vector<std::string>& log) : CLoggedPage(kOtherPage, log, "other") {}
    CString m_company = "Firma";
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, kCompany, m_company); }
};

class PropertySheetTest : public ::testing::Test {
protected:
    // The templates have to be registered before a test runs the sheet, since the pages' windows
    // are built from them. The order of AddPage fixes the indexes: fonts is 0, other is 1.
    PropertySheetTest() {
        fw::AddDialogTemplate(*module_, kFontsPage, "Colours and fonts", [](fw::DialogBuilder& b) {
            auto* form = new QFormLayout;
            form->addRow(b.Label("Common font size:"), b.Edit(kFontSize));
            b.SetLayout(form, false);
        });
        fw::AddDialogTemplate(*module_, kOtherPage, "Others", [](fw::DialogBuilder& b) {
            auto* form = new QFormLayout;
            form->addRow(b.Label("Company:"), b.Edit(kCompany));
            b.SetLayout(form, false);
        });
        sheet_.AddPage(&fonts_);
        sheet_.AddPage(&other_);
    }
    // Works only while the sheet's window exists, so the tests call it from inside the modal
    // steps.
    QTabWidget* Tabs() { return sheet_.GetSafeHwnd()->findChild<QTabWidget*>(); }

    // The declaration order matters: the pages hold a reference to log_, and the sheet holds
    // pointers to the pages. Members are destroyed in reverse, so the sheet goes first and the log
    // after the pages.
    fw::test::TemplateModule module_{"PropertySheetTestTemplates"};
    fw::test::ScriptedMessages messages_;
    std::vector<std::string> log_;
    CFontsPage fonts_{log_};
    COtherPage other_{log_};
    CPropertySheet sheet_{"Kexal environment setup"};
};

TEST_F(PropertySheetTest, PageOutOfRangeHoldsTheSheetUntilFixed) {
    std::deque<std::function<void()>> steps = {
        [&] {
            // Only the first page exists so far.
            EXPECT_TRUE(fonts_.IsCreated());
            EXPECT_FALSE(other_.IsCreated());
            EXPECT_EQ(Tabs()->tabText(1), QStringLiteral("Others"));
            sheet_.SetDlgItemText(kFontSize, "5");
            // The answer is queued before the action, because the message box opens and closes
            // inside setCurrentIndex or Click.
            messages_.Answer(IDOK);
            Tabs()->setCurrentIndex(1); // the user picks the other tab
            // The tab control has already moved when the page refuses, so the sheet must put it
            // back; both indexes are checked to catch the two getting out of step.
            EXPECT_EQ(sheet_.GetActiveIndex(), 0);
            EXPECT_EQ(Tabs()->currentIndex(), 0);
            messages_.Answer(IDOK);
            Click(sheet_, IDOK);
            // One message for the tab change and one for OK; neither attempt may pass silently.
            EXPECT_EQ(messages_.Count(), 2u);
            EXPECT_EQ(messages_.Last().TextUtf8(), "Please enter an integer between 6 and 30.");
        },
        [&] {
            EXPECT_NE(sheet_.GetSafeHwnd(), nullptr); // still open
            sheet_.SetDlgItemText(kFontSize, "12");
            Tabs()->setCurrentIndex(1);
            EXPECT_EQ(sheet_.GetActiveIndex(), 1);
            EXPECT_TRUE(other_.IsCreated());
            sheet_.SetDlgItemText(kCompany, "Rozvodny a.s.");
            Click(sheet_, IDOK);
        },
    };
    EXPECT_EQ(fw::test::RunModal([&] { return sheet_.DoModal(); }, std::move(steps)), IDOK);
    EXPECT_EQ(fonts_.m_size, 12);
    EXPECT_EQ(other_.m_company, CString("Rozvodny a.s."));
    // On OK just the active page is asked to give way, then each page that was created gets OnOK
    // in page order. That is why fonts has three killactive entries: two refused and one for the
    // tab change that worked.
    const std::vector<std::string> expected = {
        "fonts:init",       "fonts:setactive", "fonts:killactive", // refused tab change
        "fonts:killactive",                                        // refused OK
        "fonts:killactive", "other:init",      "other:setactive",
        "other:killactive", "fonts:ok",        "other:ok"};
    EXPECT_EQ(log_, expected);
    EXPECT_FALSE(fonts_.IsCreated()); // the pages' windows went with the sheet
}

TEST_F(PropertySheetTest, ApplyFollowsModifiedAndCancelKeepsData) {
    // Chosen before the window exists, so the sheet opens on the second page and the first is
    // never built. The expected log therefore has no fonts entry at all.
    sheet_.SetActivePage(1);
    std::deque<std::function<void()>> steps = {
        [&] {
            EXPECT_EQ(sheet_.GetActiveIndex(), 1);
            EXPECT_FALSE(fonts_.IsCreated());
            CWnd* apply = sheet_.GetDlgItem(ID_APPLY_NOW);
            ASSERT_NE(apply, nullptr);
            EXPECT_FALSE(apply->IsWindowEnabled());
            sheet_.SetDlgItemText(kCompany, "Applied");
            // Apply is enabled by this call; the test marks the page itself after changing the
            // text.
            other_.SetModified(TRUE);
            EXPECT_TRUE(apply->IsWindowEnabled());
            Click(sheet_, ID_APPLY_NOW);
            EXPECT_FALSE(apply->IsWindowEnabled());
            // Apply takes the data over as OK does, through killactive and ok, but leaves the
            // sheet open and the button disabled again.
            EXPECT_EQ(other_.m_company, CString("Applied"));
            EXPECT_NE(sheet_.GetSafeHwnd(), nullptr);
        },
        [&] {
            // Cancel calls OnCancel without OnKillActive, so this text never reaches m_company. It
            // does not undo the earlier Apply either, hence "Applied" at the end.
            sheet_.SetDlgItemText(kCompany, "Dropped");
            Click(sheet_, IDCANCEL);
        },
    };
    EXPECT_EQ(fw::test::RunModal([&] { return sheet_.DoModal(); }, std::move(steps)), IDCANCEL);
    EXPECT_EQ(other_.m_company, CString("Applied"));
    const std::vector<std::string> expected = {"other:init", "other:setactive", "other:killactive",
                                               "other:ok", "other:cancel"};
    EXPECT_EQ(log_, expected);
}

TEST_F(PropertySheetTest, PageThatRefusesToBeShownIsSkipped) {
    other_.m_refuseActive = true;
    std::deque<std::function<void()>> steps = {
        [&] {
            // The fonts page agrees to be left and the other page is built before it refuses. The
            // sheet then has to activate fonts again, which accounts for the second
            // "fonts:setactive".
            Tabs()->setCurrentIndex(1);
            EXPECT_EQ(sheet_.GetActiveIndex(), 0);
            EXPECT_EQ(Tabs()->currentIndex(), 0);
            // Escape acts as Cancel. The refused page is told too, because its window was created.
            fw::test::PressKey(sheet_.GetDlgItem(kFontSize)->GetSafeHwnd(), Qt::Key_Escape);
        },
    };
    EXPECT_EQ(fw::test::RunModal([&] { return sheet_.DoModal(); }, std::move(steps)), IDCANCEL);
    // The refused page was asked, and its data never taken over.
    const std::vector<std::string> expected = {
        "fonts:init",      "fonts:setactive", "fonts:killactive", "other:init",
        "other:setactive", "fonts:setactive", "fonts:cancel",     "other:cancel"};
    EXPECT_EQ(log_, expected);
}

// The usual shape: the pages are members of the sheet, so they go before the sheet's base.
class CEnvSheet : public CPropertySheet {
public:
    explicit CEnvSheet(std::vector<std::string>& log)
        : CPropertySheet("Environment"), m_fonts(log), m_other(log) {
        // Done in the constructor body, when the member pages are already constructed.
        AddPage(&m_fonts);
        AddPage(&m_other);
    }
    CFontsPage m_fonts;
    COtherPage m_other;
};

TEST_F(PropertySheetTest, SheetWithMemberPagesRunsAndEndsCleanly) {
    std::vector<std::string> log;
    {
        // The inner scope destroys the sheet and its pages before the log is checked, while the
        // log they refer to is still alive.
        CEnvSheet sheet(log);
        std::deque<std::function<void()>> steps = {[&] {
            sheet.m_fonts.SetModified(TRUE);
            EXPECT_EQ(sheet.m_fonts.GetSheet(), &sheet);
            Click(sheet, IDOK);
        }};
        EXPECT_EQ(fw::test::RunModal([&] { return sheet.DoModal(); }, std::move(steps)), IDOK);
    }
    // The second page was never shown, so it gets no OnOK and the first page's entry is the last.
    EXPECT_EQ(log.back(), "fonts:ok");
}

} // namespace
