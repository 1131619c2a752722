#include "kernel/dialogs/PhSetenvSheet.h"

#include "framework/core/Path.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/look/PhFonts.h"
#include "kernel/base/PhProfile.h"

#include <QTabWidget>

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

namespace {

using fw::test::Click;

class SetenvSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddSetenvPathsTemplates(*module_);
        AddSetenvColorsTemplate(*module_);
        (*module_).AddStrings(PhEnvSheetStrings());
        const std::string key = std::string(PH_PROFILE_KEY) + "Globals";
        program_ = fw::FromFsPath(dir_.Path());
        ASSERT_EQ(RegisterString(PH_ROOT_MACHINE, key.c_str(), "Executable", program_), 1);
    }

    // Runs SetEnvrt with one scripted step on the open sheet.
    INT_PTR Run(const std::function<void(CWnd&)>& step) {
        std::deque<std::function<void()>> steps = {[&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            CWnd* sheet = CWnd::FromHandle(box);
            ASSERT_NE(sheet, nullptr);
            step(*sheet);
        }};
        return fw::test::RunModal([] { return SetEnvrt(0); }, std::move(steps));
    }

    fw::test::MemorySettings settings_;
    fw::test::TempDir dir_;
    fw::test::TemplateModule module_{"SetenvSheetTest"};
    fw::test::ScriptedMessages messages_;
    CString program_;
};

TEST_F(SetenvSheetTest, OkStoresTypedTextsAndProgramFolderForMissingData) {
    PhWriteProfileString("Paths", "Default Import", "C:\\in");
    const INT_PTR result = Run([](CWnd& sheet) {
        sheet.SetDlgItemText(IDC_ENV_IMPORT_DIR, "");
        sheet.SetDlgItemText(IDC_ENV_OLD_TS_DIR, "D:\\ts");
        Click(sheet, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(PhGetProfileString("Paths", "Default Data", "<none>").str(), program_.str());
    EXPECT_EQ(PhGetProfileString("Paths", "Default Import", "<none>").str(), "");
    EXPECT_EQ(PhGetProfileString("Paths", "Old DTS", "<none>").str(), "D:\\ts");
    EXPECT_EQ(PhGetProfileString("Globals", "Company", "<none>").str(), "");
}

TEST_F(SetenvSheetTest, CancelStoresNothing) {
    const INT_PTR result = Run([](CWnd& sheet) {
        sheet.SetDlgItemText(IDC_ENV_DATA_DIR, "X:\\typed");
        Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(PhGetProfileString("Paths", "Default Data", "<none>").str(), "<none>");
    EXPECT_EQ(PhGetProfileString("Globals", "Company", "<none>").str(), "<none>");
}

TEST_F(SetenvSheetTest, BasicFontSizeOutOfRangeHoldsThePageThenIsStored) {
    GetPhFontSettings().basicSize = 7;
    const INT_PTR result = Run([this](CWnd& sheet) {
        auto* tabs = sheet.GetSafeHwnd()->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(1);
        CString shown;
        sheet.GetDlgItemText(IDC_ENV_BASIC_FONT_SIZE, shown);
        EXPECT_EQ(shown.str(), "7");
        sheet.SetDlgItemText(IDC_ENV_BASIC_FONT_SIZE, "5");
        messages_.Answer(IDOK);
        tabs->setCurrentIndex(0); // refused: the size is out of range
        EXPECT_EQ(tabs->currentIndex(), 1);
        EXPECT_EQ(messages_.Count(), 1u);
        sheet.SetDlgItemText(IDC_ENV_BASIC_FONT_SIZE, "12");
        Click(sheet, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(GetPhFontSettings().basicSize, 12);
}

TEST_F(SetenvSheetTest, CancelLeavesFontSizeAsItWas) {
    GetPhFontSettings().basicSize = 8;
    Run([](CWnd& sheet) {
        auto* tabs = sheet.GetSafeHwnd()->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(1);
        sheet.SetDlgItemText(IDC_ENV_BASIC_FONT_SIZE, "20");
        tabs->setCurrentIndex(0);
        Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(GetPhFontSettings().basicSize, 8);
}

} // namespace
