/*
 * Checks how resources are found by id across a chain of named modules. Each test registers
 * modules, fills them with strings or typed resources and then looks ids up through free functions
 * that walk the whole chain. The chain is shared by the process, so the fixture's Module() notes
 * the names it registers and TearDown takes them out again. Several expectations compare the
 * chain's full size or order and so need it to hold no other modules when a test starts.
 */
#include "framework/core/Resources.h"

#include "framework/core/DynLinkLibrary.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Registers modules for one test and removes them at its end, so the chain stays as it was.
class ResourceChainTest : public ::testing::Test {
protected:
    // The name is noted before registering, so TearDown covers it whatever the test does next. A
    // name noted twice, or already unregistered by the test, does no harm, as unregistering an
    // unknown name does nothing.
    fw::ResourceModule& Module(const char* name, fw::ModuleRole role = fw::ModuleRole::Library) {
        names_.push_back(name);
        return fw::RegisterResourceModule(name, role);
    }
    void TearDown() override {
        for (const std::string& name : names_) fw::UnregisterResourceModule(name);
    }

private:
    std::vector<std::string> names_;
};

// Drops the result of LoadResString, so a missing id and an empty string both come back as "".
// Tests that must tell the two apart call LoadResString themselves.
std::string Text(unsigned id) {
    CString text;
    fw::LoadResString(id, text);
    return text.str();
}

TEST_F(ResourceChainTest, ProgramFirstThenLibrariesInRegistrationOrder) {
    Module("TestKernel").AddStrings({{900001, "kernel"}, {900002, "kernel"}, {900003, "kernel"}});
    // The ids overlap in steps: 900001 is in the kernel alone, 900002 in both libraries, 900003 in
    // all three modules and 900004 in the plugin alone. Each lookup below therefore tests one rule
    // of the order.
    Module("TestPlugin").AddStrings({{900002, "plugin"}, {900003, "plugin"}, {900004, "plugin"}});
    // The program's module registers last and is searched first all the same.
    Module("TestProgram", fw::ModuleRole::Program).AddStrings({{900003, "program"}});

    EXPECT_EQ(Text(900001), "kernel");
    EXPECT_EQ(Text(900002), "kernel");  // the earlier library wins
    EXPECT_EQ(Text(900003), "program"); // the program before every library
    EXPECT_EQ(Text(900004), "plugin");  // reachable from anywhere

    std::vector<std::string> order;
    for (const fw::ResourceModule* module : fw::ResourceSearchOrder())
        order.push_back(module->Name());
    const std::vector<std::string> expected = {"TestProgram", "TestKernel", "TestPlugin"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(fw::FindResourceOwner<CString>(900002)->Name(), "TestKernel");
}

TEST_F(ResourceChainTest, MissingIdGivesFalseAndEmptyText) {
    Module("TestKernel").AddString(900001, "present");
    // Starts with text in it, so that an empty result can only come from the failed load clearing
    // it.
    CString text("left over");
    EXPECT_FALSE(fw::LoadResString(900999, text));
    EXPECT_TRUE(text.IsEmpty());

    text = "left over";
    EXPECT_FALSE(LoadString(text, 900999));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(LoadString(text, 900001));
    EXPECT_EQ(text, "present");
    EXPECT_EQ(fw::FindResourceOwner<CString>(900999), nullptr);
}

TEST_F(ResourceChainTest, SourceTextIsConvertedToTheCodePageOnce) {
    fw::ResourceModule& module = Module("TestKernel");
    module.AddStrings({
        {900001, "Žluťoučký kůň"},
        {900002, "Měření→"}, // the arrow has no place in the code page
        {900003, ""},
    });
    // Each letter becomes one byte, for example Ž 8E, ť 9D, č E8 and ň F2.
    EXPECT_EQ(Text(900001), "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2");
    // The literal is split after F8 because the next letter, e, is a hex digit and would be read
    // as part of the escape.
    EXPECT_EQ(Text(900002), "M\xEC\xF8"
                            "en\xED?");
    CString text("x");
    EXPECT_TRUE(fw::LoadResString(900003, text)); // an empty string is still a string
    EXPECT_TRUE(text.IsEmpty());
    // A later entry of the same id replaces the earlier one.
    module.AddString(900001, "Čas");
    // The a is written as \x61 for the same reason: straight after \xC8 it would be taken into the
    // escape.
    EXPECT_EQ(Text(900001), "\xC8\x61s");
}

TEST_F(ResourceChainTest, UnregisteringRemovesTheModuleAndItsResources) {
    Module("TestProgram", fw::ModuleRole::Program).AddString(900001, "program");
    Module("TestKernel").AddString(900001, "kernel");
    Module("TestPlugin").AddStrings({{900001, "plugin"}, {900002, "plugin"}});

    fw::UnregisterResourceModule("TestProgram");
    // Kernel and plugin both hold the id; with the program gone, the library registered first
    // answers.
    EXPECT_EQ(Text(900001), "kernel");
    fw::UnregisterResourceModule("TestPlugin");
    EXPECT_EQ(fw::FindResourceModule("TestPlugin"), nullptr);
    CString text;
    EXPECT_FALSE(fw::LoadResString(900002, text));
    fw::UnregisterResourceModule("TestPlugin"); // a second end does nothing
    fw::UnregisterResourceModule("NoSuchModule");
    EXPECT_EQ(fw::ResourceSearchOrder().size(), 1u);

    // A library started again gets a fresh, empty module at the end of the chain.
    fw::ResourceModule& again = Module("TestPlugin");
    // The first TestPlugin held this id, so null shows that its strings went with it.
    EXPECT_EQ(again.FindString(900002), nullptr);
    EXPECT_EQ(fw::ResourceSearchOrder().back(), &again);
}

TEST_F(ResourceChainTest, RegisteringANameTwiceGivesTheSameModule) {
    fw::ResourceModule& first = Module("TestKernel");
    first.AddString(900001, "kept");
    Module("TestPlugin");
    // Registers directly, not through Module(), as TearDown already knows the name.
    fw::ResourceModule& second = fw::RegisterResourceModule("TestKernel");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(Text(900001), "kept");
    EXPECT_EQ(fw::ResourceSearchOrder().size(), 2u);
    EXPECT_EQ(fw::ResourceSearchOrder().front(), &first); // keeps its place
}

// Other resource kinds are types of their own, in tables apart from the strings.
struct TestMenu {
    std::vector<unsigned> commands;
};
struct TestToolbar {
    int buttonWidth;
};

TEST_F(ResourceChainTest, TypedKindsAreSearchedApartFromEachOther) {
    fw::ResourceModule& kernel = Module("TestKernel");
    fw::ResourceModule& plugin = Module("TestPlugin");
    kernel.AddString(900101, "menu title");
    plugin.Add<TestMenu>(900101, TestMenu{{48011, 57601}});
    // Added after 900101 although its id is lower, so the ForEach check below shows that the walk
    // goes by id and not by order of adding.
    plugin.Add<TestMenu>(900100, TestMenu{{1}});
    kernel.Add<TestToolbar>(900101, TestToolbar{17});

    const TestMenu* menu = fw::FindResource<TestMenu>(900101);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->commands, (std::vector<unsigned>{48011, 57601}));
    EXPECT_EQ(fw::FindResourceOwner<TestMenu>(900101), &plugin);
    EXPECT_EQ(fw::FindResource<TestToolbar>(900101)->buttonWidth, 17);
    // The id exists, but only as a menu, and a lookup of one kind does not fall back on another.
    EXPECT_EQ(fw::FindResource<TestToolbar>(900100), nullptr);
    EXPECT_EQ(Text(900101), "menu title");

    std::vector<unsigned> ids;
    plugin.ForEach<TestMenu>([&](unsigned id, const TestMenu&) { ids.push_back(id); });
    EXPECT_EQ(ids, (std::vector<unsigned>{900100, 900101}));
    kernel.ForEach<TestMenu>([&](unsigned, const TestMenu&) { ADD_FAILURE() << "no menus here"; });

    fw::UnregisterResourceModule("TestPlugin");
    EXPECT_EQ(fw::FindResource<TestMenu>(900101), nullptr);
}

} // namespace

TEST(DynLinkLibrary, ItsModuleIsInTheChainWhileTheLibraryObjectLives) {
    auto library = std::make_unique<CDynLinkLibrary>("TestLibraryObject");
    library->Module().AddString(900001, "library");
    EXPECT_EQ(Text(900001), "library");
    EXPECT_EQ(fw::FindResourceModule("TestLibraryObject"), &library->Module());
    // Ends the library object and with it the module, so the reference from Module() must not be
    // used after this.
    library.reset();
    EXPECT_EQ(fw::FindResourceModule("TestLibraryObject"), nullptr);
    CString text;
    EXPECT_FALSE(fw::LoadResString(900001, text));
}
