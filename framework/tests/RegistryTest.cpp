/*
 * Exercises the registry functions, the batches that group their changes and the stores that keep
 * them, with results judged by return codes, by values read back and by the settings text
 * produced. Small helpers set, read and list values and subkeys, so a test can state its
 * expectation in a line. The two roots are state shared by the whole process: a test first puts
 * stores of its own in place, in memory through MemorySettings or on files through the
 * RegistryFiles fixture, and the former ones return when it ends. Keys must therefore be opened
 * after that replacement. The batch tests compare write counts and texts from before and after,
 * while the file tests read the bytes on disk and load them again as a new start would.
 */
#include "framework/core/Registry.h"

#include "framework/core/CodePage.h"
#include "framework/core/File.h"
#include "framework/core/RegistryStore.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using fw::RegistryStore;
using fw::RegRoot;

const char* const kProfile = "Software\\JVQ Systems\\Kexal32";

// A key created and held open for one test.
class OpenKey {
public:
    // A failed call throws nothing and asserts nothing: the code is kept for rc(), so that tests
    // of refused names can build a key just to look at it.
    explicit OpenKey(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS) {
        rc_ = RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                             &key_, &disposition_);
    }
    // After a refused create the handle is still null and there is nothing to close.
    ~OpenKey() {
        if (key_) RegCloseKey(key_);
    }
    // A copy would close the same handle a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    // Lends the handle to the registry functions; it stays owned here, so the object must outlive
    // the use.
    operator HKEY() const { return key_; }
    LONG rc() const { return rc_; }
    DWORD disposition() const { return disposition_; }

private:
    HKEY key_ = nullptr;
    // Has no initial value because the constructor body assigns it on its one path.
    LONG rc_;
    DWORD disposition_ = 0;
};

// Passes the bytes without a closing zero: "abcd" goes in as 4 bytes, though a query later reports
// 5. A null name sets the key's default value.
LONG SetText(HKEY key, const char* name, const std::string& text) {
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                         static_cast<DWORD>(text.size()));
}

// The length is the literal 4 because a dword of another size is refused. The bytes come straight
// from the parameter, in the machine's own order.
LONG SetDword(HKEY key, const char* name, DWORD n) {
    return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4);
}

// The text of a REG_SZ value up to its zero, or nothing when it is missing or not a text.
std::optional<std::string> GetText(HKEY key, const char* name) {
    // Holds a text of 299 characters and its zero. A longer one makes the query fail and so reads
    // as nothing, like a missing value.
    char buffer[300];
    DWORD size = sizeof buffer, type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    // The reported size counts the zero, so strnlen turns 5 back into 4 for "abcd"; the size also
    // bounds the search within what was filled.
    return std::string(buffer, strnlen(buffer, size));
}

std::optional<DWORD> GetDword(HKEY key, const char* name) {
    // The size goes in as the room available. A short text such as "ab" needs just 3 bytes and
    // would fit, so it is the type check that keeps it from being taken for a number.
    DWORD n = 0, size = 4, type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&n), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return std::nullopt;
    return n;
}

// The literals here are UTF-8, while the registry functions take names and texts in code page
// 1250, where a Czech letter is one byte. Settings files hold UTF-8 again, so file texts are
// compared without this conversion.
std::string Cp(const char* utf8) {
    return fw::Utf8ToCp1250(utf8);
}

std::vector<std::string> SubkeyNames(HKEY key) {
    std::vector<std::string> names;
    // A key name has at most 255 characters, so 256 bytes leave room for its zero.
    char name[256];
    for (DWORD i = 0; RegEnumKey(key, i, name, sizeof name) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    // The first code other than success ends the list, so an empty result does not by itself tell
    // a key without subkeys from a failed call.
    return names;
}

std::vector<std::string> ValueNames(HKEY key) {
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i) {
        // Must be set anew for each value, since the call leaves the name's length in it. After
        // "Class2" it would be 6, too little for "Class10" and its zero.
        DWORD size = sizeof name;
        if (RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.push_back(name);
    }
    return names;
}

TEST(Registry, TypedValuesComeBackWithTheirTypes) {
    // Declared ahead of the keys so that it is destroyed after them: the handles are closed while
    // the store they belong to is still in place.
    fw::test::MemorySettings settings;
    OpenKey key(HKEY_CURRENT_USER, "Software\\JVQ Systems\\Kexal32\\Paths");
    ASSERT_EQ(key.rc(), ERROR_SUCCESS);
    // The one call also makes the keys on the way down, here from Software to Kexal32; the
    // disposition speaks of the last one.
    EXPECT_EQ(key.disposition(), REG_CREATED_NEW_KEY);

    // The system writes texts without their zero; a zero given along is not part of the text.
    EXPECT_EQ(SetText(key, "Root Data", Cp("C:\\Měření \"A\"")), ERROR_SUCCESS);
    // Size five takes in the zero and the two letters behind it; what is read back ends before the
    // zero.
    EXPECT_EQ(RegSetValueEx(key, "Zero", 0, REG_SZ, reinterpret_cast<const BYTE*>("ab\0cd"), 5),
              ERROR_SUCCESS);
    EXPECT_EQ(SetText(key, "Empty", ""), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(key, "Selected way", 0xDEADBEEF), ERROR_SUCCESS);
    const BYTE bytes[] = {0, 1, 0xFF};
    EXPECT_EQ(RegSetValueEx(key, "Block", 0, REG_BINARY, bytes, 3), ERROR_SUCCESS);
    EXPECT_EQ(SetText(key, nullptr, "default"), ERROR_SUCCESS);

    EXPECT_EQ(GetText(key, "Root Data"), Cp("C:\\Měření \"A\""));
    EXPECT_EQ(GetText(key, "Zero"), "ab");
    // An optional holding an empty text differs from an empty optional, so this tells a value set
    // to "" from one that is missing.
    EXPECT_EQ(GetText(key, "Empty"), "");
    EXPECT_EQ(GetDword(key, "Selected way"), 0xDEADBEEFu);
    EXPECT_EQ(GetText(key, ""), "default"); // null and empty both name the default value
    EXPECT_EQ(GetText(key, "Selected way"), std::nullopt);
    EXPECT_EQ(GetDword(key, "Root Data"), std::nullopt);

    DWORD type = 0, size = 0;
    // Without a data buffer the call still succeeds and reports the type and the size needed.
    EXPECT_EQ(RegQueryValueEx(key, "Block", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 3u);

    // Only the three types the system uses, and a dword of exactly four bytes.
    const DWORD n = 1;
    EXPECT_EQ(RegSetValueEx(key, "x", 0, 7, bytes, 3), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueEx(key, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 2),
              ERROR_INVALID_PARAMETER);
    // No data is refused together with a size that promises three bytes.
    EXPECT_EQ(RegSetValueEx(key, "x", 0, REG_BINARY, nullptr, 3), ERROR_INVALID_PARAMETER);
    // Names the settings file could not give back.
    EXPECT_EQ(SetText(key, "two\nlines", "x"), ERROR_INVALID_PARAMETER);
    // Code page 1250 has no character at 0x81, so such a name could not be written as UTF-8.
    EXPECT_EQ(SetText(key, "\x81", "x"), ERROR_INVALID_PARAMETER);
    // The refused calls above must not have left a value "x" behind, not even an empty one.
    EXPECT_EQ(RegQueryValueEx(key, "x", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, QueriesKeepToTheCallersBuffer) {
    fw::test::MemorySettings settings;
    OpenKey key(HKEY_CURRENT_USER, "K");
    ASSERT_EQ(SetText(key, "Text", "abcd"), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, "Number", 7), ERROR_SUCCESS);
    const BYTE bytes[] = {1, 2, 3};
    ASSERT_EQ(RegSetValueEx(key, "Bytes", 0, REG_BINARY, bytes, 3), ERROR_SUCCESS);

    struct Case {
        const char* name;
        DWORD given;
        LONG rc;
        DWORD size; // afterwards
    };
    // Whether or not the data fits, the size afterwards is the full size of the value: "Text"
    // offered 4 bytes reports 5, and offered 99 it reports 5 as well.
    const Case cases[] = {
        {"Text", 5, ERROR_SUCCESS, 5},   // the text and its zero
        {"Text", 4, ERROR_MORE_DATA, 5}, // no room for the zero
        {"Text", 0, ERROR_MORE_DATA, 5}, {"Text", 99, ERROR_SUCCESS, 5},
        {"Number", 4, ERROR_SUCCESS, 4}, {"Number", 3, ERROR_MORE_DATA, 4},
        {"Bytes", 3, ERROR_SUCCESS, 3},  {"Bytes", 2, ERROR_MORE_DATA, 3},
    };
    for (const Case& c : cases) {
        BYTE buffer[100];
        // A fill the values do not contain makes any stray write visible.
        std::fill(std::begin(buffer), std::end(buffer), BYTE{0xAA});
        DWORD size = c.given;
        EXPECT_EQ(RegQueryValueEx(key, c.name, nullptr, nullptr, buffer, &size), c.rc)
            << c.name << " " << c.given;
        EXPECT_EQ(size, c.size) << c.name << " " << c.given;
        // A refused query may not write even the part that would fit. For "Text" with 4 bytes all
        // 100 must keep the fill; with 99 the first 5 may change and the other 95 must not.
        const DWORD written = c.rc == ERROR_SUCCESS ? c.size : 0;
        for (DWORD i = written; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 0xAA) << c.name << " " << c.given << " wrote byte " << i;
        if (c.rc == ERROR_SUCCESS && std::string(c.name) == "Text") {
            // Both strings are built with an explicit length of 5, so the closing zero is compared
            // too and not lost at the end of a C string.
            EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), std::string("abcd\0", 5));
        }
    }

    // Size only, with no buffer; a buffer without a size is refused.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
    BYTE one[1];
    EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, nullptr, one, nullptr),
              ERROR_INVALID_PARAMETER);

    // Enumerated names obey the same rule: the buffer must hold the zero too.
    char name[5];
    // Index 0 is "Text", the first value written. Four bytes hold its letters but not the zero.
    DWORD nameSize = 4;
    EXPECT_EQ(RegEnumValue(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    nameSize = 5;
    // Now the name fits and the data does not: two bytes are offered for a text that needs five,
    // and the call must fail for that alone while reporting the size.
    DWORD type = 0, dataSize = 2;
    BYTE data[8] = {};
    EXPECT_EQ(RegEnumValue(key, 0, name, &nameSize, nullptr, &type, data, &dataSize),
              ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 5u);
    nameSize = 5; // a call gives back the name's length in it
    dataSize = sizeof data;
    EXPECT_EQ(RegEnumValue(key, 0, name, &nameSize, nullptr, &type, data, &dataSize),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(name), "Text");
    // The two lengths count differently: the name's leaves out the zero, the data's includes it
    // for a text.
    EXPECT_EQ(nameSize, 4u);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(dataSize, 5u);
}

TEST(Registry, KeysAndValueNamesIgnoreCaseCzechLettersIncluded) {
    fw::test::MemorySettings settings;
    {
        // The inner block closes this handle, so the key is next found by its name in the store.
        OpenKey key(HKEY_CURRENT_USER, Cp("Software\\Čas\\Řada").c_str());
        ASSERT_EQ(SetText(key, Cp("Šířka").c_str(), "1"), ERROR_SUCCESS);
    }
    OpenKey again(HKEY_CURRENT_USER, Cp("SOFTWARE\\čAS\\řADA").c_str());
    // Opening goes through the creating call, which would quietly make a second key if the
    // spelling did not match. The disposition rules that out.
    EXPECT_EQ(again.disposition(), REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(GetText(again, Cp("ŠÍŘKA").c_str()), "1");
    // Writing under another spelling replaces the value and keeps its first spelling.
    ASSERT_EQ(SetText(again, Cp("šířka").c_str(), "2"), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(again), std::vector<std::string>{Cp("Šířka")});
    EXPECT_EQ(GetText(again, Cp("Šířka").c_str()), "2");

    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software", 0, KEY_READ, &software), ERROR_SUCCESS);
    // One entry, in the spelling first used: opening the key under other capitals neither added a
    // second nor renamed it.
    EXPECT_EQ(SubkeyNames(software), std::vector<std::string>{Cp("Čas")});
    RegCloseKey(software);
}

TEST(Registry, EnumeratesKeysByNameAndValuesInWritingOrder) {
    fw::test::MemorySettings settings;
    OpenKey parent(HKEY_CURRENT_USER, "Values");
    // Each temporary closes its handle at once, but the key stays. Without regard to case "power"
    // falls between "Current" and "Voltage"; Ď has a code above the plain Latin letters and comes
    // last, where an alphabet would put it after C.
    for (const char* name : {"power", "Voltage", "Current", "Ďas", "Alfa"})
        OpenKey child(parent, Cp(name).c_str());
    // By character code without regard to case, as the registry orders them, not by alphabet.
    EXPECT_EQ(SubkeyNames(parent),
              (std::vector<std::string>{"Alfa", "Current", "power", "Voltage", Cp("Ďas")}));

    // This order is neither alphabetical nor numeric, so sorting of any kind would show in the
    // list.
    for (const char* name : {"Class2", "Class10", "Class1"}) SetText(parent, name, name);
    SetText(parent, "CLASS10", "again"); // keeps its place
    EXPECT_EQ(ValueNames(parent), (std::vector<std::string>{"Class2", "Class10", "Class1"}));

    char name[16];
    // Five subkeys have the indexes 0 to 4, so 5 is the first past the end.
    EXPECT_EQ(RegEnumKey(parent, 5, name, sizeof name), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumKey(parent, 0, name, 4), ERROR_MORE_DATA); // "Alfa" needs 5
    // Three bytes are too few for any name here, yet with three values index 3 is past the end,
    // and that answer goes before the one about the buffer.
    DWORD size = 3;
    EXPECT_EQ(RegEnumValue(parent, 3, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
}

TEST(Registry, DeletingKeysGoesDepthFirstAndInvalidatesTheirHandles) {
    fw::test::MemorySettings settings;
    // Stays open across the deletion of its key below, to show what becomes of such a handle.
    OpenKey leaf(HKEY_CURRENT_USER, "Software\\JVQ Systems\\Kexal32\\Globals");
    ASSERT_EQ(SetText(leaf, "Language", "Čeština"), ERROR_SUCCESS);
    OpenKey product(HKEY_CURRENT_USER, kProfile);

    // A key with subkeys stays, as on Windows.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, kProfile), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetText(leaf, "Language"), "Čeština");

    // The path is relative to the handle given and matches without regard to case.
    EXPECT_EQ(RegDeleteKey(product, "GLOBALS"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(leaf, "Language", nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(SetText(leaf, "Language", "x"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKey(product, "Globals"), ERROR_FILE_NOT_FOUND);
    // With Globals gone the key has no subkeys and can be deleted, even though a handle to it is
    // still open.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, kProfile), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_INVALID_PARAMETER);

    // Starts out as something other than null, so the null found afterwards must come from the
    // failed call.
    HKEY gone = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kProfile, 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(gone, nullptr);
    // Deleting a key leaves its parent in place, now with an empty list of subkeys.
    OpenKey software(HKEY_CURRENT_USER, "Software\\JVQ Systems");
    EXPECT_TRUE(SubkeyNames(software).empty());

    // Values go one by one.
    SetDword(software, "a", 1);
    EXPECT_EQ(RegDeleteValue(software, "A"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(software, "a"), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, HandlesAreCheckedAndKeepToTheirAccess) {
    fw::test::MemorySettings settings;
    OpenKey writer(HKEY_CURRENT_USER, "K");
    HKEY reader = nullptr;
    // A second handle to the same key. The right to write belongs to the handle and not to the
    // key, which the first one holds with full access.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "K", 0, KEY_READ, &reader), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(reader, "n", 1), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    // Making a subkey counts as writing to the parent, so the reading handle is refused whatever
    // access is asked for the new key.
    EXPECT_EQ(RegCreateKeyEx(reader, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(reader), ERROR_SUCCESS);
    // Closing twice, and using a closed handle, must be answered with a code and not act on some
    // other open key.
    EXPECT_EQ(RegCloseKey(reader), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetDword(reader, "n", 1), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "K", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS); // a root stays open

    // Key names of at most 255 characters, keys at most 512 deep, and no line breaks.
    EXPECT_EQ(OpenKey(HKEY_CURRENT_USER, std::string(255, 'k').c_str()).rc(), ERROR_SUCCESS);
    EXPECT_EQ(OpenKey(HKEY_CURRENT_USER, std::string(256, 'k').c_str()).rc(),
              ERROR_INVALID_PARAMETER);
    std::string deep = "a";
    // The text starts with one level and 511 more are added, which makes exactly 512.
    for (int i = 1; i < 512; ++i) deep += "\\a";
    OpenKey deepest(HKEY_CURRENT_USER, deep.c_str());
    EXPECT_EQ(deepest.rc(), ERROR_SUCCESS);
    // The path is one level long but the depth counts from the root: this would be level 513.
    EXPECT_EQ(OpenKey(deepest, "b").rc(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(OpenKey(HKEY_CURRENT_USER, "two\nlines").rc(), ERROR_INVALID_PARAMETER);
}

TEST(Registry, MemorySettingsIsolateAndRestoreTheRoots) {
    // Opened with one store in place and used again inside the block, where another has taken
    // over.
    fw::test::MemorySettings outer;
    OpenKey kept(HKEY_CURRENT_USER, "Outer");
    SetDword(kept, "n", 1);
    {
        fw::test::MemorySettings inner;
        HKEY none = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Outer", 0, KEY_READ, &none),
                  ERROR_FILE_NOT_FOUND);
        // A handle of the store put aside does not reach into this one.
        EXPECT_EQ(SetDword(kept, "n", 2), ERROR_KEY_DELETED);
        OpenKey inside(HKEY_LOCAL_MACHINE, "Inner");
        // The text of a root names its keys by their full path, the root's own name included.
        EXPECT_NE(inner.Text(RegRoot::LocalMachine).find("[HKEY_LOCAL_MACHINE\\Inner]"),
                  std::string::npos);
    }
    // With the first store back the old handle works again, and the value is still 1, so the
    // refused write of 2 did not reach it.
    EXPECT_EQ(GetDword(kept, "n"), 1u);
    HKEY none = nullptr;
    // The inner store took its keys along for the machine's root as well as the user's.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Inner", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
}

// A value found among many by its name, without regard to case, after others were taken out
// and put back in between.
TEST(Registry, ValuesOfAKeyWithManyAreFoundByName) {
    fw::test::MemorySettings settings;
    OpenKey key(HKEY_CURRENT_USER, "Many");
    // The number stored is the number in the name, so a lookup that lands on a neighbour gives
    // itself away.
    for (int i = 0; i < 300; ++i) SetDword(key, ("Value " + std::to_string(i)).c_str(), DWORD(i));
    ASSERT_EQ(SetText(key, Cp("Měření").c_str(), "x"), ERROR_SUCCESS);
    // Takes out an early value, so 290 later ones move up a place; the lookups that follow would
    // go wrong if positions remembered by name were not kept in step.
    EXPECT_EQ(RegDeleteValue(key, "value 10"), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(key, "VALUE 299"), 299u);
    EXPECT_EQ(GetDword(key, "Value 10"), std::nullopt);
    EXPECT_EQ(GetDword(key, "Value 11"), 11u);
    EXPECT_EQ(GetText(key, Cp("MĚŘENÍ").c_str()), "x");
    // A value that was deleted and written again counts as new and goes to the end, unlike one
    // that is merely replaced.
    SetDword(key, "Value 10", 10);
    EXPECT_EQ(GetDword(key, "value 10"), 10u);
    EXPECT_EQ(ValueNames(key).back(), "Value 10");
    // 300 numbers and one text, less one deleted, plus one put back.
    EXPECT_EQ(ValueNames(key).size(), 301u);
}

namespace {

// What a root holds for a batch test: a key with two values, and the text of the root as
// written at the start.
struct BatchFixture {
    fw::test::MemorySettings settings;
    std::string before;

    // The value names say what ChangeEverything does to them; "kept" is the one it leaves alone.
    BatchFixture() {
        OpenKey key(HKEY_CURRENT_USER, "Batch");
        SetDword(key, "kept", 1);
        SetDword(key, "replaced", 2);
        SetDword(key, "deleted", 3);
        before = settings.Text(RegRoot::CurrentUser);
    }
    // Building the fixture already causes writes, so tests take this count first and compare later
    // ones with it.
    int Writes() const { return settings.Writes(RegRoot::CurrentUser); }
};

// Changes of every kind: a value replaced, one added, one deleted, keys made and one deleted.
void ChangeEverything() {
    OpenKey key(HKEY_CURRENT_USER, "Batch");
    EXPECT_EQ(SetDword(key, "replaced", 20), ERROR_SUCCESS);
    EXPECT_EQ(SetText(key, "added", "new"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, "deleted"), ERROR_SUCCESS);
    OpenKey made(HKEY_CURRENT_USER, "Batch\\Made\\Deeper");
    EXPECT_EQ(made.rc(), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(made, "n", 5), ERROR_SUCCESS);
    // Takes away the lower of the two keys just made, while its handle is open; "Made" stays. The
    // result thus has one new key and no trace of the value "n".
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Batch\\Made\\Deeper"), ERROR_SUCCESS);
}

} // namespace

TEST(RegistryBatch, ChangesAreWrittenOnceAtTheEndAsSingleCallsWouldLeaveThem) {
    std::string single;
    {
        // A block of its own, so that this fixture has put the former roots back before the second
        // one starts from the same state.
        BatchFixture f;
        ChangeEverything();
        single = f.settings.Text(RegRoot::CurrentUser);
        // At one write for each changing call the fixture makes four and ChangeEverything six, ten
        // in all; the limit shows that without a batch changes are not collected.
        EXPECT_GT(f.Writes(), 8);
    }
    BatchFixture f;
    const int writes = f.Writes();
    fw::RegistryBatch batch(RegRoot::CurrentUser);
    ChangeEverything();
    // The calls inside the batch have succeeded and can be read back, but the count has not moved.
    EXPECT_EQ(f.Writes(), writes);
    EXPECT_EQ(batch.Commit(), ERROR_SUCCESS);
    EXPECT_EQ(f.Writes(), writes + 1);
    EXPECT_EQ(f.settings.Written(RegRoot::CurrentUser), single);
    // Committing again with nothing new succeeds and must not write a second time.
    EXPECT_EQ(batch.Commit(), ERROR_SUCCESS);
    EXPECT_EQ(f.Writes(), writes + 1);
}

TEST(RegistryBatch, FailedOrAbandonedBatchesLeaveTheStoreAsBefore) {
    struct Case {
        const char* what;
        bool failWrite;
        bool leaveByException;
        // The code expected from Commit. In the row with the exception it is not compared, because
        // the throw comes first.
        LONG commit;
    };
    const Case cases[] = {
        {"the write fails", true, false, ERROR_DISK_FULL},
        {"left by an exception", false, true, ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        BatchFixture f;
        const int writes = f.Writes();
        const std::string written = f.settings.Written(RegRoot::CurrentUser);
        // Set after the fixture is built, since its own changes must still be written.
        f.settings.FailWrites(RegRoot::CurrentUser, c.failWrite);
        try {
            // Lives inside the try block, so its destructor has run before the checks below,
            // whether Commit failed or the exception passed through.
            fw::RegistryBatch batch(RegRoot::CurrentUser);
            ChangeEverything();
            if (c.leaveByException) throw std::runtime_error("a step fails midway");
            EXPECT_EQ(batch.Commit(), c.commit) << c.what;
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(f.settings.Text(RegRoot::CurrentUser), f.before) << c.what;
        // An attempt that failed does not count as a write, so the number is the same in both
        // cases.
        EXPECT_EQ(f.Writes(), writes) << c.what;
        EXPECT_EQ(f.settings.Written(RegRoot::CurrentUser), written) << c.what;
        // Where writes still fail this works all the same: opening a key that exists changes
        // nothing and so has nothing to write.
        OpenKey key(HKEY_CURRENT_USER, "Batch");
        EXPECT_EQ(GetDword(key, "replaced"), 2u) << c.what;
        // The deleted value is back in its old place and not appended at the end, and "added" is
        // gone.
        EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"kept", "replaced", "deleted"}))
            << c.what;
        EXPECT_TRUE(SubkeyNames(key).empty()) << c.what;
    }
}

TEST(RegistryBatch, NothingChangedWritesNothing) {
    BatchFixture f;
    const int writes = f.Writes();
    fw::RegistryBatch batch(RegRoot::CurrentUser);
    // The creating call on an existing key merely opens it, which must not mark the batch as
    // changed.
    OpenKey existing(HKEY_CURRENT_USER, "Batch");
    EXPECT_EQ(GetDword(existing, "kept"), 1u);
    EXPECT_EQ(batch.Commit(), ERROR_SUCCESS);
    EXPECT_EQ(f.Writes(), writes);
}

TEST(RegistryBatch, NestedBatchesWriteOnceWithTheOutermost) {
    BatchFixture f;
    const int writes = f.Writes();
    OpenKey key(HKEY_CURRENT_USER, "Batch");
    fw::RegistryBatch outer(RegRoot::CurrentUser);
    SetDword(key, "outer", 1);
    {
        fw::RegistryBatch inner(RegRoot::CurrentUser);
        SetDword(key, "inner", 2);
        // Success here means the change is handed to the outer batch; the write count below is
        // still the old one.
        EXPECT_EQ(inner.Commit(), ERROR_SUCCESS);
    }
    {
        // Left without Commit: only its own change goes.
        fw::RegistryBatch abandoned(RegRoot::CurrentUser);
        SetDword(key, "abandoned", 3);
    }
    // The handle was opened before all three batches and still works after one of them was undone.
    EXPECT_EQ(GetDword(key, "abandoned"), std::nullopt);
    EXPECT_EQ(f.Writes(), writes);
    EXPECT_EQ(outer.Commit(), ERROR_SUCCESS);
    EXPECT_EQ(f.Writes(), writes + 1);
    const std::string written = f.settings.Written(RegRoot::CurrentUser);
    // Numbers appear in the text as eight hexadecimal digits.
    EXPECT_NE(written.find("\"outer\"=dword:00000001"), std::string::npos) << written;
    EXPECT_NE(written.find("\"inner\"=dword:00000002"), std::string::npos) << written;
}

TEST(RegistryBatch, TheOtherRootIsWrittenAtOnce) {
    BatchFixture f;
    // Opened for the user's root, so a change under the machine's does not wait for Commit.
    fw::RegistryBatch batch(RegRoot::CurrentUser);
    OpenKey machine(HKEY_LOCAL_MACHINE, "Elsewhere");
    ASSERT_EQ(SetDword(machine, "n", 7), ERROR_SUCCESS);
    EXPECT_NE(f.settings.Written(RegRoot::LocalMachine).find("\"n\"=dword:00000007"),
              std::string::npos);
    EXPECT_EQ(batch.Commit(), ERROR_SUCCESS);
}

TEST(Registry, TheClassesRootIsTheMachinesSoftwareClasses) {
    fw::test::MemorySettings settings;
    // On a root where nothing has been made yet the answer is the same as for any missing key.
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ".kme"), ERROR_FILE_NOT_FOUND);
    {
        OpenKey kme(HKEY_CLASSES_ROOT, ".kme");
        ASSERT_EQ(SetText(kme, nullptr, "Kexal32.Obj"), ERROR_SUCCESS);
    }
    OpenKey same(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.KME");
    // Had the two paths led to different places, this call would have made a new key. Opening an
    // existing one shows that both names reach the same key, again without regard to case.
    EXPECT_EQ(same.disposition(), REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(GetText(same, nullptr), "Kexal32.Obj");
    // A root can be listed directly, with no call to open it.
    EXPECT_EQ(SubkeyNames(HKEY_CLASSES_ROOT), std::vector<std::string>{".kme"});
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ".kme"), ERROR_SUCCESS);
}

// Settings on files in a fresh folder, named by the environment variables, as the program would
// find them; the stores and variables in use before come back at the end.
class RegistryFiles : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"KEX_REGISTRY_USER", "KEX_REGISTRY_MACHINE"}) {
            const char* value = std::getenv(name);
            // The text is copied at once, as the pointer from getenv may not survive the setenv
            // calls below. An unset variable is kept apart from an empty one.
            savedEnv_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        // The "config" folder does not exist yet; the first write of the store has to make it.
        setenv("KEX_REGISTRY_USER", UserFile().c_str(), 1);
        setenv("KEX_REGISTRY_MACHINE", dir_.File("machine.reg").c_str(), 1);
        // The variables must be set before a store is loaded, as they decide its path. Null leaves
        // the root without a store, and the next use loads one from its file; the former one is
        // kept for TearDown.
        savedUser_ = RegistryStore::Replace(RegRoot::CurrentUser, nullptr);
        savedMachine_ = RegistryStore::Replace(RegRoot::LocalMachine, nullptr);
    }
    void TearDown() override {
        RegistryStore::Replace(RegRoot::CurrentUser, savedUser_);
        RegistryStore::Replace(RegRoot::LocalMachine, savedMachine_);
        for (const auto& [name, value] : savedEnv_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                // A variable that was not set must be removed, since an empty one would not be the
                // same environment.
                unsetenv(name.c_str());
            }
        }
    }

    // As at the next start: the stores are read again from their files.
    static void Restart() {
        RegistryStore::Replace(RegRoot::CurrentUser, nullptr);
        RegistryStore::Replace(RegRoot::LocalMachine, nullptr);
    }

    std::string UserFile() const { return dir_.File("config/user.reg"); }

    // Reads in binary, so line ends and letters are compared byte for byte. A file that is missing
    // gives an empty text.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete when
        // the function returns.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& dir : {dir_.Path(), dir_.File("config")}) {
            if (!std::filesystem::exists(dir)) continue;
            for (const auto& e : std::filesystem::directory_iterator(dir))
                if (e.is_regular_file()) names.push_back(e.path().filename().string());
        }
        // A directory is listed in no particular order, so the names are sorted to be comparable.
        // They come without their folder.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Destroyed with the fixture, after TearDown has put the former stores and variables back.
    fw::test::TempDir dir_;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
    std::shared_ptr<RegistryStore> savedUser_, savedMachine_;
};

TEST_F(RegistryFiles, EnvironmentNamesTheFilesAndValuesSurviveARestart) {
    EXPECT_EQ(RegistryStore::DefaultPath(RegRoot::CurrentUser), UserFile());
    {
        OpenKey paths(HKEY_CURRENT_USER, "Software\\JVQ Systems\\Kexal32\\Paths");
        ASSERT_EQ(SetText(paths, "Root Data", Cp("C:\\Data\\Měření \"1\"")), ERROR_SUCCESS);
        ASSERT_EQ(SetText(paths, nullptr, ""), ERROR_SUCCESS);
        OpenKey globals(HKEY_LOCAL_MACHINE, "Software\\JVQ Systems\\Kexal32\\Globals");
        ASSERT_EQ(SetDword(globals, "Program version", 0x10000), ERROR_SUCCESS);
        const BYTE bytes[] = {0xCA, 0xFE};
        ASSERT_EQ(RegSetValueEx(globals, "Block", 0, REG_BINARY, bytes, 2), ERROR_SUCCESS);
    }
    // Every change is in the file at once.
    const std::string user = Read(UserFile());
    // Eight letters and two line ends make ten characters.
    EXPECT_EQ(user.substr(0, 10), "REGEDIT4\n\n");
    // In the file the letters are UTF-8, backslashes and quotes carry a backslash in front, and @
    // stands for the default value.
    EXPECT_NE(user.find("[HKEY_CURRENT_USER\\Software\\JVQ Systems\\Kexal32\\Paths]\n"
                        "\"Root Data\"=\"C:\\\\Data\\\\Měření \\\"1\\\"\"\n"
                        "@=\"\"\n"),
              std::string::npos)
        << user;
    EXPECT_NE(Read(dir_.File("machine.reg"))
                  .find("\"Program version\"=dword:00010000\n"
                        "\"Block\"=hex:ca,fe\n"),
              std::string::npos);
    // No temporary file is left beside them.
    EXPECT_EQ(Files(), (std::vector<std::string>{"machine.reg", "user.reg"}));

    Restart();
    HKEY paths = nullptr;
    // Opens without creating, so success means that the key came from the file; the lower case
    // shows that names read back are matched as before.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\jvq systems\\kexal32\\paths", 0, KEY_READ,
                           &paths),
              ERROR_SUCCESS);
    EXPECT_EQ(GetText(paths, "Root Data"), Cp("C:\\Data\\Měření \"1\""));
    EXPECT_EQ(GetText(paths, ""), "");
    RegCloseKey(paths);
    OpenKey globals(HKEY_LOCAL_MACHINE, "Software\\JVQ Systems\\Kexal32\\Globals");
    EXPECT_EQ(GetDword(globals, "Program version"), 0x10000u);
    EXPECT_TRUE(RegistryStore::LoadProblems().empty());
}

TEST_F(RegistryFiles, DefaultPlacesWithoutTheEnvironment) {
    unsetenv("KEX_REGISTRY_USER");
    unsetenv("KEX_REGISTRY_MACHINE");
    // SetUp does not save this variable, so the test does so itself and puts it back right after
    // the one check that needs it.
    const char* set = std::getenv("XDG_CONFIG_HOME");
    const std::string config = set ? set : "";
    setenv("XDG_CONFIG_HOME", dir_.Path().c_str(), 1);
    EXPECT_EQ(RegistryStore::DefaultPath(RegRoot::CurrentUser), dir_.Path() + "/Kexal32/user.reg");
    if (config.empty()) {
        unsetenv("XDG_CONFIG_HOME");
    } else {
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    // On Linux this link leads to the running program. The machine's file is expected in the same
    // folder: a program at /a/b/tests gives /a/b/machine.reg.
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(RegistryStore::DefaultPath(RegRoot::LocalMachine),
              exe.substr(0, exe.rfind('/')) + "/machine.reg");
}

TEST_F(RegistryFiles, AFaultyFileLoadsTheRestReportsItsLinesAndIsKept) {
    const std::string faulty = "REGEDIT4\n\n"
                               "\"Orphan\"=\"before any key\"\n"
                               "[HKEY_CURRENT_USER\\Software\\A]\n"
                               "\"Good\"=dword:00000005\n"
                               "\"Bad\"=hex:0a,xx\n"
                               "this is no line of a settings file\n"
                               "\"Text\"=\"žluťoučký\"\n";
    Write(UserFile(), faulty);

    // No key has been opened yet, so asking for the problems must itself load the files.
    const std::vector<fw::RegLoadProblem> problems = RegistryStore::LoadProblems();
    // Stops the test here if the count differs, because the entries are then used by index.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].file, UserFile());
    EXPECT_EQ(problems[0].line, 3);
    EXPECT_EQ(problems[1].line, 6);
    EXPECT_EQ(problems[1].text, "\"Bad\"=hex:0a,xx");
    EXPECT_EQ(problems[2].line, 7);

    {
        OpenKey a(HKEY_CURRENT_USER, "Software\\A");
        EXPECT_EQ(GetDword(a, "Good"), 5u);
        EXPECT_EQ(GetText(a, "Text"), Cp("žluťoučký"));
        // The first rewrite keeps the original beside it; later ones leave that copy alone.
        ASSERT_EQ(SetDword(a, "New", 1), ERROR_SUCCESS);
        EXPECT_EQ(Read(UserFile() + ".bad"), faulty);
        ASSERT_EQ(SetDword(a, "New", 2), ERROR_SUCCESS);
    }
    EXPECT_EQ(Read(UserFile() + ".bad"), faulty);
    const std::string rewritten = Read(UserFile());
    // Software gets a heading of its own although the faulty file named just the key below it. The
    // three reported lines are gone, and the new value follows those that were loaded.
    EXPECT_EQ(rewritten, "REGEDIT4\n\n"
                         "[HKEY_CURRENT_USER\\Software]\n\n"
                         "[HKEY_CURRENT_USER\\Software\\A]\n"
                         "\"Good\"=dword:00000005\n"
                         "\"Text\"=\"žluťoučký\"\n"
                         "\"New\"=dword:00000002\n\n");

    // Faulty again at the next start: a second copy, the first stays.
    Write(UserFile(), rewritten + "garbage\n");
    Restart();
    EXPECT_EQ(RegistryStore::LoadProblems().size(), 1u);
    OpenKey a(HKEY_CURRENT_USER, "Software\\A");
    ASSERT_EQ(SetDword(a, "New", 3), ERROR_SUCCESS);
    EXPECT_EQ(Read(UserFile() + ".bad"), faulty);
    // The name ending in .bad is taken by the first copy, so this one gets a number behind it.
    EXPECT_EQ(Read(UserFile() + ".bad.1"), rewritten + "garbage\n");
}

TEST_F(RegistryFiles, AChangeThatCannotBeWrittenIsTakenBack) {
    // A place where no folder can be made, whoever runs the test.
    setenv("KEX_REGISTRY_USER", "/proc/no-such-folder/user.reg", 1);
    Restart();
    HKEY key = nullptr;
    // Any failure will do here; what matters is that the caller gets no key and the store keeps
    // nothing.
    EXPECT_NE(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\A", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(key, nullptr);
    const LONG opened = RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key);
    // Software would have been made on the way to A, so it too has to be taken back.
    EXPECT_EQ(opened, ERROR_FILE_NOT_FOUND);
    EXPECT_NE(SetDword(HKEY_CURRENT_USER, "n", 1), ERROR_SUCCESS);
    // The failed write must be undone in memory as well, or the program would go on with a value
    // that no file holds.
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "n"), std::nullopt);
}

// With a batch open on the user's root, a change to the machine's is in its file when the call
// returns, and so is a change to the user's once the batch has ended.
TEST_F(RegistryFiles, ChangesOutsideABatchAreOnDiskWhenTheCallReturns) {
    {
        fw::RegistryBatch batch(RegRoot::CurrentUser);
        OpenKey user(HKEY_CURRENT_USER, "Software\\A");
        ASSERT_EQ(SetDword(user, "batched", 1), ERROR_SUCCESS);
        OpenKey machine(HKEY_LOCAL_MACHINE, "Software\\B");
        ASSERT_EQ(SetDword(machine, "at once", 2), ERROR_SUCCESS);
        EXPECT_NE(Read(dir_.File("machine.reg")).find("\"at once\"=dword:00000002"),
                  std::string::npos);
        // The batched change has not even created the file yet, although the machine's was written
        // in the meantime.
        EXPECT_FALSE(std::filesystem::exists(UserFile()));
        ASSERT_EQ(batch.Commit(), ERROR_SUCCESS);
    }
    EXPECT_NE(Read(UserFile()).find("\"batched\"=dword:00000001"), std::string::npos);
    // Same root as the batch that has just ended; from here on a change is again written before
    // its call returns.
    OpenKey user(HKEY_CURRENT_USER, "Software\\A");
    ASSERT_EQ(SetDword(user, "single", 3), ERROR_SUCCESS);
    EXPECT_NE(Read(UserFile()).find("\"single\"=dword:00000003"), std::string::npos);
    EXPECT_EQ(Files(), (std::vector<std::string>{"machine.reg", "user.reg"}));
}

TEST_F(RegistryFiles, AFileThatCannotBeReadIsNeverWrittenOver) {
    // Far too large to be a settings file (sparse, so it costs no disk): it is not read, and no
    // change may replace it.
    Write(UserFile(), "REGEDIT4\n");
    // Growing the file to 64 MiB leaves its header in place, so it is the size that is refused and
    // not the first line.
    std::filesystem::resize_file(UserFile(), 64u << 20);
    const std::vector<fw::RegLoadProblem> problems = RegistryStore::LoadProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 0);
    EXPECT_NE(problems[0].reason.find("too large"), std::string::npos);
    EXPECT_NE(SetDword(HKEY_CURRENT_USER, "n", 1), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, "n"), std::nullopt);
    EXPECT_EQ(std::filesystem::file_size(UserFile()), 64u << 20);
    // Nothing was set aside under another name either, and no machine file appears, since nothing
    // under that root was changed.
    EXPECT_EQ(Files(), std::vector<std::string>{"user.reg"});
}

} // namespace
