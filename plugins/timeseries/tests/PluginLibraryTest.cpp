// A library's start and end with made-up contents: the classes it registers, and the starts the
// kernel's table or the class registry refuse, which leave nothing behind.

#include "plugins/timeseries/PluginLibrary.h"

#include "framework/core/Archive.h"
#include "framework/core/DynLinkLibrary.h"
#include "framework/core/Exceptions.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/KexbaseLib.h"
#include "kernel/records/DeviceType.h"

#include <gtest/gtest.h>

// A class for each case, so that the cases also run one after the other in one process.
class CTestRecord : public CObject {
    DECLARE_SERIAL(CTestRecord)
};
// Schema 0 is what a stored-class line must state to match this class.
IMPLEMENT_SERIAL(CTestRecord, CObject, 0)
class CTestTaken : public CObject {
    DECLARE_SERIAL(CTestTaken)
};
IMPLEMENT_SERIAL(CTestTaken, CObject, 0)
class CTestRenamed : public CObject {
    DECLARE_SERIAL(CTestRenamed)
};
IMPLEMENT_SERIAL(CTestRenamed, CObject, 0)

namespace {

constexpr int32_t kNumber = 77;
constexpr const char* kModule = "Kextest";

// Another library's class that wears the name of CTestTaken.
const CRuntimeClass kImpostor = {"CTestTaken", 0, nullptr, RUNTIME_CLASS(CObject)};

// Counts its live objects, so that a test can tell a deleted type from one merely taken out of the
// table.
class CTestDevice : public CDeviceType {
public:
    // The count goes up after the base constructor. If that throws, neither this body nor the
    // destructor runs, and the count stays balanced.
    CTestDevice() {
        m_nTypeId = kNumber;
        ++s_alive;
    }
    ~CTestDevice() override { --s_alive; }
    static int s_alive;
};
int CTestDevice::s_alive = 0;

CDeviceType* MakeDevice() {
    return new CTestDevice;
}
CDynLinkLibrary* MakeLibrary() {
    return new CDynLinkLibrary(kModule);
}
// The string serves as a probe: it can be loaded only while the library's module is in the
// resource chain.
void AddStrings(fw::ResourceModule& module) {
    module.AddString(900501, "test library");
}

// Runs each case between a kernel start and end with an empty device-type table, and holds the
// state that the case's start fills.
class PluginLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        fw::test::ClearDeviceTypes();
        KexbaseStart();
    }
    void TearDown() override {
        // Ends the library while the kernel is still up, since the end works on the kernel's
        // table. After a refused start or an end within the case the state is empty and this does
        // nothing.
        ts::EndLibrary(state);
        KexbaseEnd();
        fw::test::ClearDeviceTypes();
        EXPECT_EQ(CTestDevice::s_alive, 0);
    }
    // The contents keep only a span of the list, so the caller's array must live until the start
    // is done.
    ts::LibraryContents Contents(std::span<const ts::StoredClass> stored) const {
        return {kModule, kNumber, MakeLibrary, AddStrings, stored, MakeDevice};
    }
    // Nothing of the library is left: no module, no type.
    void ExpectNothingLeft() const {
        EXPECT_EQ(state.library, nullptr);
        EXPECT_EQ(state.device, nullptr);
        EXPECT_EQ(fw::FindResourceModule(kModule), nullptr);
        EXPECT_EQ(GetDeviceType(kNumber), nullptr);
        // Checked apart from the table, because a type can be gone from there without having been
        // deleted.
        EXPECT_EQ(CTestDevice::s_alive, 0);
    }
    ts::LibraryState state;
};

TEST_F(PluginLibrary, StartRegistersTheBuiltStoredClassesAndEndUndoesTheRest) {
    const ts::StoredClass stored[] = {
        {"CTestRecord", 0, RUNTIME_CLASS(CTestRecord), false},
        {"CTestLater", 0, nullptr, false},
    };
    // The class macros alone must not register the name, or the check after the start would prove
    // nothing.
    EXPECT_EQ(CRuntimeClass::FromName("CTestRecord"), nullptr);
    ASSERT_TRUE(ts::StartLibrary(state, Contents(stored)));
    EXPECT_EQ(CRuntimeClass::FromName("CTestRecord"), RUNTIME_CLASS(CTestRecord));
    // The line without a class is skipped by BuiltClasses, so its name stays unknown and the start
    // still succeeds.
    EXPECT_EQ(CRuntimeClass::FromName("CTestLater"), nullptr);
    CString text;
    EXPECT_TRUE(LoadString(text, 900501));
    ASSERT_EQ(GetDeviceTypeCount(), 1);
    EXPECT_EQ(GetDeviceTypeViaIndex(0), state.device);
    ts::EndLibrary(state);
    ExpectNothingLeft();
    EXPECT_FALSE(LoadString(text, 900501));
}

TEST_F(PluginLibrary, AClassNameTakenByAnotherLibraryRefusesTheStart) {
    // Registered first, so that the library's own class of that name meets a taken name. The end
    // of a library does not take classes back, so no other case should rely on this name.
    fw::RegisterClasses({&kImpostor});
    const ts::StoredClass stored[] = {{"CTestTaken", 0, RUNTIME_CLASS(CTestTaken), false}};
    fw::test::ScriptedMessages messages;
    // The answer is set before the start, because the message is shown inside it.
    messages.Answer(IDOK);
    EXPECT_FALSE(ts::StartLibrary(state, Contents(stored)));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().TextUtf8(), "Library Kextest was not started: the name of one of its "
                                          "classes is taken by another library.");
    ExpectNothingLeft();
    // The earlier class keeps the name; the refused library has not displaced it.
    EXPECT_EQ(CRuntimeClass::FromName("CTestTaken"), &kImpostor);
}

TEST_F(PluginLibrary, AStoredNameTheClassDoesNotBearRefusesTheStart) {
    // Each list differs from the class in one thing only: the first in the name, which lacks an
    // "e", the second in the schema, 1 instead of 0.
    const ts::StoredClass misnamed[] = {{"CTestRenamd", 0, RUNTIME_CLASS(CTestRenamed), false}};
    const ts::StoredClass otherSchema[] = {{"CTestRenamed", 1, RUNTIME_CLASS(CTestRenamed), false}};
    for (const auto& stored : {std::span<const ts::StoredClass>(misnamed),
                               std::span<const ts::StoredClass>(otherSchema)}) {
        fw::test::ScriptedMessages messages;
        messages.Answer(IDOK);
        EXPECT_FALSE(ts::StartLibrary(state, Contents(stored)));
        EXPECT_EQ(messages.Count(), 1u);
        ExpectNothingLeft();
    }
    // BuiltClasses throws before the registry is given a list, so the correct name was not
    // registered either.
    EXPECT_EQ(CRuntimeClass::FromName("CTestRenamed"), nullptr);
}

TEST_F(PluginLibrary, ATypeTheTableDoesNotListIsDeletedAndTheStartRefused) {
    // A table that takes no further type without throwing.
    const ts::LibraryContents contents = {kModule, kNumber, MakeLibrary, nullptr, {}, [] {
                                              // Taking the new type out of the table again gives a
                                              // live object that is not listed, the case
                                              // MakeDevice checks with IsListed. The null before
                                              // it also shows that a library may come without
                                              // resources.
                                              CDeviceType* device = new CTestDevice;
                                              RemoveDeviceType(device);
                                              return device;
                                          }};
    fw::test::ScriptedMessages messages;
    messages.Answer(IDOK);
    EXPECT_FALSE(ts::StartLibrary(state, contents));
    EXPECT_EQ(messages.Last().TextUtf8(),
              "Library Kextest: the device type 77 was not registered, the table is full.");
    ExpectNothingLeft();
}

} // namespace
