// Asking the user for a file name: the file dialog gets the filter of its string, the filter's
// first pattern as the name, the caller's folder and the fixed flags; a choice comes back as the
// path, a cancel leaves the caller's path as it was.

#include "framework/core/Resources.h"
#include "framework/gui/FileDialog.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "kernel/base/PhHelpers.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kModule = "PhAskFileNameTest";
constexpr unsigned kOtherSeparator = 29970; // a filter whose fields end with "#"

class PhAskFileNameTest : public ::testing::Test {
protected:
    PhAskFileNameTest() {
        auto& m = fw::RegisterResourceModule(kModule);
        // The filter strings must be registered before a test asks for a file name, because the
        // tests pass only their ids. The destructor removes the module again, so each test starts
        // from the same strings.
        m.AddStrings(PhFileFilterStrings());
        m.AddStrings({{kOtherSeparator, "Texts#*.txt;*.log#"}});
    }
    ~PhAskFileNameTest() override { fw::UnregisterResourceModule(kModule); }

    fw::test::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(PhAskFileNameTest, OpenFormWithTheFilterOfItsStringAndTheChosenPath) {
    // The answer is queued before the call, which then returns without a user.
    dialogs.AnswerFile("/home/user/setups/evening.ksc");
    // The path serves in both directions: it goes in as the starting folder and comes back as the
    // chosen file.
    CString path = "C:\\Kexal\\Setups";
    EXPECT_EQ(AskFileName(path, IDS_PH_FILTER_COLORS, 1, OFN_FILEMUSTEXIST), 1);
    EXPECT_EQ(path, "/home/user/setups/evening.ksc");
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    const fw::FileDialogRequest& request = dialogs.FileRequests()[0];
    EXPECT_TRUE(request.open);
    EXPECT_TRUE(request.title.IsEmpty());
    EXPECT_EQ(request.initialDir, "C:\\Kexal\\Setups");
    EXPECT_EQ(request.fileName, "*.ksc");
    // Filters are counted from 1, so this is the first and only one.
    EXPECT_EQ(request.filterIndex, 1);
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].label, "Colour setup");
    EXPECT_EQ(request.filters[0].patterns, (std::vector<CString>{"*.ksc"}));
    // The caller's flag is added to the two fixed ones, which the next test sees alone.
    EXPECT_EQ(request.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST);
}

TEST_F(PhAskFileNameTest, SaveFormWithoutAFilterOffersAllFilesAndACancelKeepsThePath) {
    dialogs.CancelFile();
    CString path = "/data/export";
    // The first 0 names no filter string, the second selects the save form. The result 0 reports
    // the cancel.
    EXPECT_EQ(AskFileName(path, 0, 0, 0), 0);
    EXPECT_EQ(path, "/data/export");
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    const fw::FileDialogRequest& request = dialogs.FileRequests()[0];
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.fileName, "*.*");
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].label, "All files");
    EXPECT_EQ(request.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
}

TEST_F(PhAskFileNameTest, TheStringsLastCharacterSeparatesItsFields) {
    dialogs.AnswerFile("/tmp/a.log");
    CString path;
    // The string ends with #, so # splits it into label and patterns. The semicolon separates
    // patterns inside one field: the dialog gets two, while the offered name keeps the whole
    // field.
    EXPECT_EQ(AskFileName(path, kOtherSeparator, 1, 0), 1);
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    const fw::FileDialogRequest& request = dialogs.FileRequests()[0];
    EXPECT_EQ(request.fileName, "*.txt;*.log");
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].label, "Texts");
    EXPECT_EQ(request.filters[0].patterns, (std::vector<CString>{"*.txt", "*.log"}));
}
