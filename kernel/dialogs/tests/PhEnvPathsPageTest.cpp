/*
 * Opens the environment setup sheet with its folder and company pages and checks when typed text
 * reaches the pages' members. The fixture fills those members before DoModal, and one scripted
 * step then types into the controls and presses a button while the sheet is open. OK must copy the
 * controls into the members; Cancel must leave the seeded values alone.
 */
#include "kernel/dialogs/PhEnvPathsPage.h"

#include "framework/gui/PropertySheet.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/ScriptedMessages.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

using fw::test::Click;

class EnvPathsPageTest : public ::testing::Test {
protected:
    EnvPathsPageTest() {
        AddSetenvPathsTemplates(*module_);
        paths_.m_folders[0] = "C:\\data";
        paths_.m_folders[2] = "C:\\in";
        other_.m_company = "Old";
        sheet_.AddPage(&paths_);
        sheet_.AddPage(&other_);
    }

    // Must exist before the constructor body adds templates to it; being declared first, it is
    // also destroyed last, after the pages and the sheet.
    fw::test::TemplateModule module_{"EnvPathsPageTest"};
    fw::test::ScriptedMessages messages_;
    CSetenvPathsPage paths_;
    CSetenvOtherPage other_;
    CPropertySheet sheet_{"Kexal environment setup"};
};

TEST_F(EnvPathsPageTest, TypedFoldersAndCompanyAreTakenOnOk) {
    std::deque<std::function<void()>> steps = {[&] {
        CString shown;
        sheet_.GetDlgItemText(IDC_ENV_IMPORT_DIR, shown);
        EXPECT_EQ(shown.str(), "C:\\in");
        // An emptied field counts as a value: after OK folder 0 must be empty and not still hold
        // its seeded path.
        sheet_.SetDlgItemText(IDC_ENV_DATA_DIR, "");
        sheet_.SetDlgItemText(IDC_ENV_OLD_LV_DIR, "D:\\lv");
        sheet_.SetActivePage(1);
        sheet_.SetDlgItemText(IDC_ENV_COMPANY, "Rozvodny a.s.");
        Click(sheet_, IDOK);
    }};
    EXPECT_EQ(fw::test::RunModal([&] { return sheet_.DoModal(); }, std::move(steps)), IDOK);
    EXPECT_TRUE(paths_.m_folders[0].IsEmpty());
    EXPECT_EQ(paths_.m_folders[2].str(), "C:\\in");
    EXPECT_EQ(paths_.m_folders[5].str(), "D:\\lv");
    EXPECT_EQ(other_.m_company.str(), "Rozvodny a.s.");
}

TEST_F(EnvPathsPageTest, CancelKeepsTheCopies) {
    std::deque<std::function<void()>> steps = {[&] {
        sheet_.SetDlgItemText(IDC_ENV_DATA_DIR, "X:\\typed");
        Click(sheet_, IDCANCEL);
    }};
    EXPECT_EQ(fw::test::RunModal([&] { return sheet_.DoModal(); }, std::move(steps)), IDCANCEL);
    EXPECT_EQ(paths_.m_folders[0].str(), "C:\\data");
    EXPECT_EQ(other_.m_company.str(), "Old");
}

} // namespace
