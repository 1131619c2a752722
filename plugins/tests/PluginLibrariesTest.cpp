// The five recorder libraries: the device type each one's start enters in the kernel's table, the
// table's order, the end, the refusals, the classes their records name in files, their record
// window menus and icons.

#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Resources.h"
#include "framework/gui/IconResources.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/KexbaseLib.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/SharedWindowMenus.h"
#include "kernel/testsupport/MenuShape.h"
#include "kernel/testsupport/PhArchiveBytes.h"
#include "plugins/brixo/BrixoDevice.h"
#include "plugins/brixo/BrixoLib.h"
#include "plugins/kvt/KvtDevice.h"
#include "plugins/kvt/KvtLib.h"
#include "plugins/qumar/QumarDevice.h"
#include "plugins/qumar/QumarLib.h"
#include "plugins/wolby/WolbyDevice.h"
#include "plugins/wolby/WolbyLib.h"
#include "plugins/zukor/ZukorDevice.h"
#include "plugins/zukor/ZukorLib.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Plain function pointers let a test walk through all the libraries or start a single one.
struct Library {
    const char* module;
    void (*load)();
    void (*end)();
    std::span<const ts::StoredClass> (*stored)();
};

// In the device-type table's order.
const Library kLibraries[] = {
    {"Kexbrixo", LoadBrixoLib, EndBrixoLib, BrixoStoredClasses},
    {"Kexkvt", LoadKvtLib, EndKvtLib, KvtStoredClasses},
    {"Kexzukor", LoadZukorLib, EndZukorLib, ZukorStoredClasses},
    {"Kexqumar", LoadQumarLib, EndQumarLib, QumarStoredClasses},
    {"Kexwolby", LoadWolbyLib, EndWolbyLib, WolbyStoredClasses},
};

// Every case runs on the kernel with an empty table and ends every library.
class PluginLibraries : public ::testing::Test {
protected:
    // The table is cleared before the kernel starts, so that types left over from elsewhere do not
    // enter the counts.
    void SetUp() override {
        fw::test::ClearDeviceTypes();
        KexbaseStart();
    }
    // Ends each library whether or not the test started it, which works because an end without a
    // start does nothing. The libraries go before the kernel they are registered in.
    void TearDown() override {
        for (const Library& library : kLibraries) library.end();
        KexbaseEnd();
        fw::test::ClearDeviceTypes();
    }
};

// One row of expected fields; number is the key under which the type is looked up after its start.
struct DeviceCase {
    void (*load)();
    const CRuntimeClass* deviceClass;
    int32_t number;
    uint32_t templateId;
    uint32_t recordIcon;
    uint32_t deviceIcon;
    int installation;
    int profiles;
    int eventReport;
    int fixedStoreMode;
    const char* name;
};

// The rows are not in the table's order, which does not matter here because the lookup goes by
// type number.
TEST_F(PluginLibraries, EachStartEntersItsDeviceTypeWithTheFamilysFields) {
    const DeviceCase cases[] = {
        {LoadKvtLib, RUNTIME_CLASS(CKvtDevice), 48, 10000, 188, 187, 1, 1, 0, 0, "KV..."},
        {LoadBrixoLib, RUNTIME_CLASS(CBrixoDevice), 24, 8000, 185, 184, 0, 0, 0, 0, "Brixo"},
        {LoadZukorLib, RUNTIME_CLASS(CZukorDevice), 32, 12001, 251, 252, 0, 0, 0, 0, "Zukor"},
        {LoadQumarLib, RUNTIME_CLASS(CQumarDevice), 8, 14000, 222, 221, 1, 0, 1, 1, "Qumar"},
        {LoadWolbyLib, RUNTIME_CLASS(CWolbyDevice), 12, 16000, 270, 267, 1, 0, 1, 1, "Wolby"},
    };
    // The libraries stay started from one round to the next, so the count of five at the end also
    // shows that no start displaced an earlier type.
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.load();
        const CDeviceType* type = GetDeviceType(c.number);
        // A missing type has to end the test here, since the checks below use the pointer.
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetRuntimeClass(), c.deviceClass);
        EXPECT_EQ(c.deviceClass->m_wSchema, 0u);
        EXPECT_EQ(type->m_nTemplateId, c.templateId);
        EXPECT_EQ(type->m_nRecordIcon, c.recordIcon);
        EXPECT_EQ(type->m_nDeviceIcon, c.deviceIcon);
        EXPECT_EQ(type->m_bInstallation, c.installation);
        EXPECT_EQ(type->m_bProfiles, c.profiles);
        EXPECT_EQ(type->m_bEventReport, c.eventReport);
        EXPECT_EQ(type->m_bFixedReceiveMode, 0);
        EXPECT_EQ(type->m_bFixedStoreMode, c.fixedStoreMode);
        EXPECT_STREQ(type->m_pszName, c.name);
        CString section;
        // The section name is built from the type's name, for example "Settings\Qumar".
        type->GetSettingsRegs(section);
        EXPECT_EQ(section, CString("Settings\\") + c.name);
        // No frame of its own: the kernel's record frame serves.
        EXPECT_EQ(type->m_pFrameClass, nullptr);
    }
    EXPECT_EQ(GetDeviceTypeCount(), 5);
}

// Starts the libraries in table order, repeats one start, then ends them in reverse and watches
// the table and the resource modules follow.
TEST_F(PluginLibraries, TheTableFollowsTheLoadOrderAndTheEndsEmptyIt) {
    for (const Library& library : kLibraries) library.load();
    std::vector<int32_t> numbers;
    for (int i = 0; i < GetDeviceTypeCount(); ++i)
        numbers.push_back(GetDeviceTypeViaIndex(i)->m_nTypeId);
    // The numbers appear in the order of loading and are not sorted: 8 stands behind 32.
    EXPECT_EQ(numbers, (std::vector<int32_t>{24, 48, 32, 8, 12}));
    for (const Library& library : kLibraries)
        EXPECT_NE(fw::FindResourceModule(library.module), nullptr) << library.module;

    // A second load adds nothing.
    LoadKvtLib();
    EXPECT_EQ(GetDeviceTypeCount(), 5);

    // Each module has to be gone right after its own end, not only once the last library has
    // ended.
    for (auto it = std::rbegin(kLibraries); it != std::rend(kLibraries); ++it) {
        it->end();
        EXPECT_EQ(fw::FindResourceModule(it->module), nullptr) << it->module;
    }
    EXPECT_EQ(GetDeviceTypeCount(), 0);
    // An end without a start does nothing.
    EndKvtLib();
    EXPECT_EQ(GetDeviceTypeCount(), 0);
}

// A start that cannot register its type reports this in a message, throws nothing and leaves no
// resource module behind.
TEST_F(PluginLibraries, ATakenNumberOrAFullTableEndsTheStartWithAMessage) {
    fw::test::ScriptedMessages messages;
    // Another library's type already holds 48.
    auto other = std::make_unique<CDeviceType>();
    // Constructing a CDeviceType is enough to enter it in the table, as the count of 1 below
    // shows; only the number has to be set by hand.
    other->m_nTypeId = DEVTYPE_KVT;
    // The answer is queued before the start, because the message appears while LoadKvtLib is
    // running.
    messages.Answer(IDOK);
    EXPECT_NO_THROW(LoadKvtLib());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Device types");
    EXPECT_EQ(messages.Last().TextUtf8(), "Library Kexkvt: the device type 48 was not registered, "
                                          "another library has registered that number.");
    EXPECT_EQ(GetDeviceTypeCount(), 1);
    // The earlier holder of the number keeps its place; the refused start does not replace it.
    EXPECT_EQ(GetDeviceType(DEVTYPE_KVT), other.get());
    EXPECT_EQ(fw::FindResourceModule("Kexkvt"), nullptr);
    EndKvtLib(); // nothing to end: the other type stays
    EXPECT_EQ(GetDeviceType(DEVTYPE_KVT), other.get());

    // The table full.
    std::vector<std::unique_ptr<CDeviceType>> filler;
    // Each new object takes a place in the table, and that is what brings this loop to its end.
    while (GetDeviceTypeCount() < DEVTYPE_TABLE_SIZE)
        filler.push_back(std::make_unique<CDeviceType>());
    messages.Answer(IDOK);
    EXPECT_NO_THROW(LoadWolbyLib());
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.Last().TextUtf8(),
              "Library Kexwolby: the device type 12 was not registered, the table is full.");
    // The number 12 is free, so the only ground for refusing here is the lack of space.
    EXPECT_EQ(GetDeviceType(DEVTYPE_WOLBY), nullptr);
    EXPECT_EQ(fw::FindResourceModule("Kexwolby"), nullptr);
    EXPECT_EQ(GetDeviceTypeCount(), DEVTYPE_TABLE_SIZE);

    // The others go on.
    filler.pop_back();
    RemoveDeviceType(GetDeviceTypeViaIndex(DEVTYPE_TABLE_SIZE - 1));
    // With room in the table again a start succeeds, and the message count stays at 2. The earlier
    // refusals do not block other libraries.
    LoadQumarLib();
    EXPECT_NE(GetDeviceType(DEVTYPE_QUMAR), nullptr);
    EXPECT_EQ(messages.Count(), 2u);
}

// One expected entry, kept apart from the libraries' own lists so that a change there does not
// change the expectation too.
struct StoredName {
    const char* library;
    const char* name;
    unsigned schema;
    bool olderFilesOnly;
};

// The class names the records of each library carry in object files: part of the file format.
constexpr StoredName kStoredNames[] = {
    {"Kexbrixo", "CBrixoTgraph", 0, false}, {"Kexbrixo", "CBrixoTlgs", 0, false},
    {"Kexbrixo", "CBrixoEvent", 0, false},  {"Kexbrixo", "CBrixoGraph", 0, true},
    {"Kexbrixo", "CHdoSignal", 0, true},    {"Kexkvt", "CKvtTgraph", 0, false},
    {"Kexkvt", "CKvtGraph", 0, true},       {"Kexzukor", "CZukorTgraph", 0, false},
    {"Kexzukor", "CZukorGraph", 0, true},   {"Kexqumar", "CQumarSig", 0, false},
    {"Kexqumar", "CQumSignal", 0, true},    {"Kexwolby", "CWolbySig", 0, false},
    {"Kexwolby", "CWbySignal", 0, true},
};

// Both sides are flattened to lines such as "Kexqumar CQumSignal 0 older" and compared as whole
// lists. A renamed, added, dropped or moved class fails the test. No library is started, since the
// lists can be read without that.
TEST_F(PluginLibraries, StoredClassNamesAndSchemasAreTheFileFormats) {
    std::vector<std::string> expected;
    for (const StoredName& n : kStoredNames)
        expected.push_back(std::string(n.library) + " " + n.name + " " + std::to_string(n.schema) +
                           (n.olderFilesOnly ? " older" : ""));
    std::vector<std::string> listed;
    for (const Library& library : kLibraries)
        for (const ts::StoredClass& c : library.stored())
            listed.push_back(std::string(library.module) + " " + c.name + " " +
                             std::to_string(c.schema) + (c.olderFilesOnly ? " older" : ""));
    EXPECT_EQ(listed, expected);
}

// An archive holding one object of the named class.
std::vector<uint8_t> ObjectNamed(const char* name) {
    // Only the class is written and no data for the object, because the reads that use this are
    // expected to fail at the class name.
    phtest::ByteBuilder bytes;
    bytes.NewClass(name);
    return bytes.bytes;
}

// True only when the read fails with the cause badClass. A successful read or another archive
// cause gives false, and an exception of another type passes through to the test.
bool ReadsAsUnknownClass(const char* name) {
    try {
        phtest::LoadObject<CObject>(nullptr, ObjectNamed(name));
    } catch (const CArchiveException& e) {
        return e.m_cause == CArchiveException::badClass;
    }
    return false;
}

// Checks each stored name before and after its library's start. Before it the name must be
// unknown; afterwards it must lead to the listed runtime class, or stay unknown where the list has
// none, as with both Qumar entries.
TEST_F(PluginLibraries, ANameOfALibraryNotStartedIsACleanReadError) {
    for (const Library& library : kLibraries) {
        SCOPED_TRACE(library.module);
        for (const ts::StoredClass& c : library.stored()) EXPECT_TRUE(ReadsAsUnknownClass(c.name));
        // Nothing is ended inside the loop, so all five libraries are started when the device
        // class names are tried below.
        library.load();
        for (const ts::StoredClass& c : library.stored()) {
            SCOPED_TRACE(c.name);
            if (c.runtimeClass == nullptr) {
                EXPECT_TRUE(ReadsAsUnknownClass(c.name)); // not built yet
            } else {
                EXPECT_EQ(CRuntimeClass::FromName(c.name), c.runtimeClass);
            }
        }
    }
    // The device types are not stored: a file cannot name one.
    for (const char* name :
         {"CKvtDevice", "CBrixoDevice", "CZukorDevice", "CQumarDevice", "CWolbyDevice"})
        EXPECT_TRUE(ReadsAsUnknownClass(name)) << name;
    // A device type enters the table when it is constructed, so a count still at five shows that
    // the failed reads created none.
    EXPECT_EQ(GetDeviceTypeCount(), 5);
}

// A record window menu: its six titles, the shared five as the kernel gives them.
struct MenuCase {
    // The menu's id is the same number as the device type's template id.
    unsigned id;
    kex::SharedMenuTitles shared;
    const char* record;
};

// The record menu stands second and the shared menus take the places around it. The titles differ
// by library, so each row brings its own.
TEST_F(PluginLibraries, RecordWindowMenusHaveTheSharedMenusAroundTheRecordMenu) {
    for (const Library& library : kLibraries) library.load();
    const MenuCase cases[] = {
        {10000, {"&Objekt", "&Zobraz", "Nastavení", "&Okna", "&Rada"}, "&Graf"},
        {8000, {"O&bject", "&Display", "&Setup", "&Windows", "&Help"}, "&Graph"},
        {12001, {"O&bjekt", "&Display", "Setup", "&Windows", "&Help"}, "&Graph"},
        {14000, {"O&bjekt", "&Zobraz", "Nastavení", "&Okna", "&Rada"}, "&Signál"},
        {16000, {"O&bjekt", "&Zobraz", "Nastavení", "&Okna", "&Rada"}, "&Signál"},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.id);
        const auto* menu = fw::FindResource<fw::MenuResource>(c.id);
        ASSERT_NE(menu, nullptr);
        // Has to hold before the fixed positions 0 to 5 are used as indices.
        ASSERT_EQ(menu->items.size(), 6u);
        EXPECT_EQ(menu->items[1].text.ToUtf8(), c.record);
        const auto shared = kex::SharedWindowMenus(c.shared);
        // Maps a shared menu to its place in the window menu, leaving out 1 for the record menu:
        // shared menu 1 is found at position 2, shared menu 4 at position 5.
        const size_t at[] = {0, 2, 3, 4, 5};
        for (size_t i = 0; i < shared.size(); ++i)
            EXPECT_EQ(kextest::MenuShape(menu->items[at[i]]), kextest::MenuShape(shared[i]));
    }
}

// The record menu's commands, depth first, with "[" and "]" around submenus.
std::string Commands(const fw::MenuItemResource& item) {
    // Each piece ends with a blank, so the expected strings do too. A submenu with two commands
    // reads "[ 48013 48006 ] ".
    std::string text;
    for (const fw::MenuItemResource& child : item.popup) {
        if (child.flags & MF_SEPARATOR)
            text += "| ";
        else if (child.flags & MF_POPUP)
            text += "[ " + Commands(child) + "] ";
        else
            text += std::to_string(child.id) + " ";
    }
    return text;
}

// Compares the complete sequence, so a command that moves to another submenu or across a separator
// fails the test even if the set of commands is unchanged.
TEST_F(PluginLibraries, RecordMenusCarryEachFamilysCommandsInTheirPlaces) {
    for (const Library& library : kLibraries) library.load();
    const std::pair<unsigned, const char*> cases[] = {
        {10000, "48085 48086 48087 | [ 48105 48088 48089 48090 | [ 48093 48094 ] ] "
                "[ 48091 48104 48202 48203 48092 | 48118 48117 48116 ] "
                "[ 48106 48107 48109 48151 48152 ] | 48110 48001 | 57607 57609 | 48014 | "
                "48012 [ 48013 48006 ] | 48153 48108 48115 48005 | 48196 48003 "},
        {8000, "48085 48086 48087 | [ 48105 48088 48089 48090 | [ 48093 48094 ] ] "
               "[ 48091 48104 48202 48203 48092 | 48118 48117 48116 ] "
               "[ 48106 48107 48109 48151 48152 ] | 48110 48001 | 57607 57609 | 48014 | "
               "[ 48012 34002 ] [ 48013 48006 ] | 48153 48108 48115 48004 48005 | 48196 48003 "},
        {12001, "48085 48086 48087 | [ 48105 48088 48089 48090 | 48093 ] "
                "[ 48091 48104 48202 48203 48092 | 48118 48117 48116 ] "
                "[ 48106 48107 48109 48151 48152 ] | 48110 48001 | 57607 57609 | 48014 | "
                "48012 | 48115 48005 | 48196 48003 "},
        {14000, "48085 48086 48087 | [ 48105 48088 48089 48090 ] [ 48091 48104 48202 48203 48092 ] "
                "[ 48106 48107 48109 48151 48152 ] | 48110 48001 | 57607 57609 | 48014 | "
                "48009 48010 | 48196 48003 "},
        {16000, "48085 48086 48087 | [ 48105 48088 48089 48090 ] [ 48091 48104 48202 48203 48092 ] "
                "[ 48106 48107 48109 48151 48152 | 48166 ] | 48110 48001 | 57607 57609 | 48014 | "
                "48009 48010 | 48196 48003 "},
    };
    for (const auto& [id, commands] : cases) {
        SCOPED_TRACE(id);
        const auto* menu = fw::FindResource<fw::MenuResource>(id);
        ASSERT_NE(menu, nullptr);
        // Item 1 is the record menu; the shared menus have their own test.
        EXPECT_EQ(Commands(menu->items[1]), commands);
    }
}

// Each library is started and ended in turn. Its icons have to exist and show something in
// between, and their ids have to give a null icon afterwards.
TEST_F(PluginLibraries, EveryIconIsDrawnWhileItsLibraryIsStarted) {
    const std::pair<const Library*, std::vector<unsigned>> cases[] = {
        {&kLibraries[0], {8000, 184, 185, 186}}, {&kLibraries[1], {10000, 187, 188, 10005, 10006}},
        {&kLibraries[2], {12001, 251, 252}},     {&kLibraries[3], {14000, 221, 222}},
        {&kLibraries[4], {16000, 267, 270}},
    };
    for (const auto& [library, icons] : cases) {
        SCOPED_TRACE(library->module);
        library->load();
        for (unsigned id : icons) {
            const QIcon icon = fw::LoadIconResource(id);
            ASSERT_FALSE(icon.isNull()) << id;
            for (int size : {16, 32}) {
                const QImage image = icon.pixmap(size, size).toImage();
                // Counts the pixels that are not fully transparent, so a drawing that leaves the
                // image blank is caught although the icon itself is not null.
                int drawn = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0;
                // More than a quarter of the square must be covered: over 64 pixels at size 16 and
                // over 256 at size 32.
                EXPECT_GT(drawn, size * size / 4) << id << " at " << size;
            }
        }
        library->end();
        for (unsigned id : icons) EXPECT_TRUE(fw::LoadIconResource(id).isNull()) << id;
    }
}

} // namespace
