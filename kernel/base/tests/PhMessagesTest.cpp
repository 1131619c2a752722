/*
 * Checks how resource strings become message boxes and lists of labels. A test registers its
 * strings for its own lifetime and scripts the answer of the box before the call, then reads back
 * the caption, text and style that the box received. PropsMsg takes either a text or a string id
 * and cuts at the first bar only, while LoadCharFld cuts at each one. Ids without a string are
 * tested on both paths.
 */
#include "kernel/base/PhMessages.h"

#include "framework/core/MessageService.h"
#include "framework/core/Resources.h"
#include "framework/testsupport/ScriptedMessages.h"

#include <gtest/gtest.h>

namespace {

// A module of test strings in the resource chain for the lifetime of a test.
class TestStrings {
public:
    TestStrings(std::initializer_list<fw::StringResource> strings) {
        fw::RegisterResourceModule(kName).AddStrings(strings);
    }
    // The name is fixed, so of two objects alive together the first to go would unregister the
    // module of both.
    ~TestStrings() { fw::UnregisterResourceModule(kName); }

private:
    static constexpr const char* kName = "PhMessagesTest";
};

TEST(PropsMsg, SplitsCaptionAndTextAtTheFirstBar) {
    struct Case {
        const char* text;
        const char* caption;
        const char* message;
    } cases[] = {
        {"Device|Different object number. Continue ?", "Device", "Different object number. Continue ?"},
        {"Warning", "Warning", ""},
        {"A|B|C", "A", "B|C"},
        {"|only text", "", "only text"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // A new box for each case, so Last() cannot report a message of an earlier one.
        fw::test::ScriptedMessages box;
        box.Answer(IDOK);
        EXPECT_EQ(PropsMsg(c.text, MB_OK), static_cast<unsigned>(IDOK));
        EXPECT_EQ(box.Last().caption, c.caption) << c.text;
        EXPECT_EQ(box.Last().text, c.message) << c.text;
    }
}

TEST(PropsMsg, ReturnsTheButtonAndPassesTheStyle) {
    TestStrings strings{{29001, "Device|Different object number. Continue ?"}};
    fw::test::ScriptedMessages box;
    box.Answer(IDYES);
    EXPECT_EQ(PropsMsg(29001, MB_YESNO | MB_ICONQUESTION), static_cast<unsigned>(IDYES));
    EXPECT_EQ(box.Last().style, static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(box.Last().caption, "Device");
}

TEST(PropsMsg, MissingResourceShowsTheFixedErrorAndStillAnswers) {
    fw::test::ScriptedMessages box;
    box.Answer(IDNO);
    // No test registers 29999, so the lookup fails, yet the scripted button must still come back.
    EXPECT_EQ(PropsMsg(29999, MB_YESNO), static_cast<unsigned>(IDNO));
    EXPECT_EQ(box.Last().caption, "Error");
    EXPECT_EQ(box.Last().text, "Can't find resource string");
}

TEST(PropsMsg, LongTextIsShownWhole) {
    const std::string text = "Caption|" + std::string(600, 'x');
    fw::test::ScriptedMessages box;
    box.Answer(IDOK);
    PropsMsg(text.c_str(), MB_OK);
    // Only the caption and its bar are taken off; all 600 characters remain.
    EXPECT_EQ(box.Last().text.GetLength(), 600);
}

// There is one field more than there are bars: "a||b|" gives four, the second and last empty.
TEST(LoadCharFld, CutsLabelListsAtEveryBar) {
    TestStrings strings{{29010, "Su|Mo|Tu|We|Th|Fr|Sa"}, {29011, "a||b|"}, {29012, "Ústí"}};
    struct Case {
        unsigned id;
        std::vector<CString> fields;
    } cases[] = {
        {29010, {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"}},
        {29011, {"a", "", "b", ""}},
        {29012, {CString::FromUtf8("Ústí")}},
        {29999, {""}}, // missing: one empty field
    };
    for (const Case& c : cases) {
        std::vector<CString> fields;
        EXPECT_EQ(LoadCharFld(c.id, fields), static_cast<int>(c.fields.size())) << c.id;
        EXPECT_EQ(fields, c.fields) << c.id;
    }
    // LoadChars gives the same string uncut, and an empty one when the id is missing.
    EXPECT_EQ(LoadChars(29010), "Su|Mo|Tu|We|Th|Fr|Sa");
    EXPECT_EQ(LoadChars(29999), "");
}

} // namespace
