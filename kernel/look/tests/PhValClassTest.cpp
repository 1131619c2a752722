/*
 * Tests the value classes: a tree of measured quantities kept in the settings store, where a path
 * such as "Power.Cin" names a class below its parent. Each level lists its classes as Class1,
 * Class2 and so on, and each class key holds its properties as text. The tests register classes
 * through SetValueClass, SetValueClasses or SetValueClassId, look at the raw store with Stored,
 * and read records back by path, as a tree or through the enumeration cache. Reading goes from the
 * top level down, so a property missing below keeps the value found above. The fixture gives each
 * test its own settings in memory.
 */
#include "kernel/look/PhValClass.h"

#include "framework/core/Resources.h"
#include "framework/testsupport/MemorySettings.h"
#include "kernel/base/PhProfile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The store key of a class path as the store layout names it.
std::string ClassKey(const char* relative) {
    // An empty relative path gives the Values key itself, which holds the list of top-level
    // classes; the separator is added just for the levels below.
    return std::string(PH_PROFILE_KEY) + "Values" + (*relative ? "\\" : "") + relative;
}

std::string Stored(const char* relativeKey, const char* valueName) {
    CString text;
    // Returns a marker for a missing value, so that a test can tell it from a stored empty text.
    if (!GetRegString(PH_ROOT_USER, ClassKey(relativeKey).c_str(), valueName, text))
        return "<missing>";
    return text.str();
}

void Store(const char* relativeKey, const char* valueName, const char* text) {
    // A failed assertion here leaves this helper and marks the test as failed, but the calling
    // test goes on.
    ASSERT_EQ(RegisterString(PH_ROOT_USER, ClassKey(relativeKey).c_str(), valueName, text), 1);
}

// Clears the whole field first and copies at most size - 1 characters, so the text always ends
// with a zero and the bytes after it are zero too. Comparing records with memcmp depends on this.
void Put(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

// Builds a full record for tests that need values SetValueClass has no parameters for, such as
// colours and a step. The sixteen colours count up from firstColor: 0x000100 gives 0x00010F in the
// last slot.
VALCLASSID Record(const char* id, const char* name, const char* unit, const char* localName,
                  const char* scaleName, const char* scaleUnit, COLORREF firstColor,
                  COLORREF scaleColor, float step) {
    VALCLASSID r;
    std::memset(&r, 0, sizeof r);
    Put(r.id, sizeof r.id, id);
    Put(r.name, sizeof r.name, name);
    Put(r.unit, sizeof r.unit, unit);
    Put(r.localName, sizeof r.localName, localName);
    Put(r.scaleName, sizeof r.scaleName, scaleName);
    Put(r.scaleUnit, sizeof r.scaleUnit, scaleUnit);
    for (int i = 0; i < PH_VALCLASS_COLORS; ++i)
        r.colors[i] = firstColor + static_cast<COLORREF>(i);
    r.scaleColor = scaleColor;
    r.histoStep = step;
    return r;
}

// A record to read into. Starting from zeros matters, because reading leaves fields alone for
// which the store has no value.
VALCLASSID Zeroed() {
    VALCLASSID r;
    std::memset(&r, 0, sizeof r);
    return r;
}

// What the time-series plug-ins register when their device type starts (class before sub-class).
const ValueClassDef kTimeSeriesClasses[] = {
    {"Voltage", "U", "V", 22002, "U", "V"},
    {"Current", "I", "A", 22003, "I", "A"},
    {"PwFactor", "PF", " ", 22004, "PF", " "},
    {"Power", "P", "W", 22005, "PQS", " "},
    {"Power.Cin", "P", "W", 22006},
    {"Power.Jal", "Q", "var", 22007},
    {"Power.Zdan", "S", "VA", 22008},
    {"Work", "A", "Wh", 22015, "A", " "},
    {"Work.Cin", "AP", "Wh", 22016},
    {"Work.Jal", "AQ", "varh", 22017},
    {"Work.Zdan", "AS", "VAh", 22018},
};

// The same one call at a time.
void TimeSeriesInitDevice() {
    // Makes eleven separate calls, one per table row, where SetValueClasses takes the whole table
    // at once. Parents stand before their children in the table.
    for (const ValueClassDef& c : kTimeSeriesClasses)
        SetValueClass(c.id, c.name, c.unit, c.localNameId, c.scaleName, c.scaleUnit);
}

// What the waveform plug-ins register.
void WaveformInitDevice() {
    // The first three classes are also in the time-series table; Bits, Harm and Phase are not, so
    // after both registrations the top level has eight classes.
    SetValueClass("Voltage", "U", "V", 22002, "U", "V");
    SetValueClass("Current", "I", "A", 22003, "I", "A");
    SetValueClass("PwFactor", "PF", " ", 22004, "PF", " ");
    SetValueClass("Bits", "D", " ", 22011, "D", " ");
    SetValueClass("Harm", "H", "%", 22013, "H(N)", "%");
    SetValueClass("Phase", "Fi", "deg", 22019, "Fi", "deg");
}

// Fresh settings in memory and the kernel's value-class names in the resource chain.
class ValClassFixture : public testing::Test {
protected:
    // The settings member is constructed before this body runs, and the strings must be registered
    // before a class is, since the local name is looked up and written at registration.
    ValClassFixture() { fw::RegisterResourceModule(kModule).AddStrings(PhValClassStrings()); }
    ~ValClassFixture() override { fw::UnregisterResourceModule(kModule); }

    // The whole user store as one text, so a test can show that nothing in it has changed.
    std::string UserStore() const { return settings_.Text(fw::RegRoot::CurrentUser); }

    // The same name registers and unregisters the module, so the strings of one test do not stay
    // behind for the next.
    static constexpr const char* kModule = "PhValClassTest";
    fw::test::MemorySettings settings_;
};

} // namespace

// The golden bytes are written by hand at fixed offsets and compared with the encoder's output
// first. The decoder is then checked against the original record, so both directions are tied to
// the same layout.
TEST(ValClassLayout, EncodesEachFieldAtItsOffsetAndDecodesBack) {
    const VALCLASSID record =
        Record("Power.Cin", "P", "kW", "Active power", "PQS", "W", 0x00102030, 0x00C0FFEE, 2.5f);

    std::vector<uint8_t> golden(200, 0);
    // Copies no terminator; the zeroed buffer provides it.
    const auto text = [&](size_t at, const char* s) { std::memcpy(&golden[at], s, strlen(s)); };
    const auto u32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) golden[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    text(0, "Power.Cin");
    text(32, "P");
    text(48, "kW");
    text(64, "Active power");
    text(96, "PQS");
    text(112, "W");
    for (uint32_t i = 0; i < 16; ++i) u32(128 + 4 * i, 0x00102030 + i);
    u32(192, 0x00C0FFEE);
    u32(196, 0x40200000); // 2.5f

    std::array<uint8_t, VALCLASSID_SIZE> bytes{};
    EncodeValClassId(record, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), golden);

    const VALCLASSID back = DecodeValClassId(bytes);
    EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0);
}

TEST(ValClassLayout, FullFieldsAreCutAndJunkAfterTheTerminatorIsDropped) {
    // Every text field filled to its last byte; the name has junk after a terminator.
    struct Field {
        size_t at;
        size_t size;
    } const fields[] = {{0, 32}, {32, 16}, {48, 16}, {64, 32}, {96, 16}, {112, 16}};
    std::array<uint8_t, VALCLASSID_SIZE> bytes{};
    // The offset picks the letter: 0 gives 'a', 64 gives 'm' (64 % 26 = 12) and 112 gives 'i'. The
    // six fields get six different letters, so text that runs over into a neighbour would be seen.
    for (const Field& f : fields)
        std::memset(&bytes[f.at], 'a' + static_cast<int>(f.at % 26), f.size);
    // Overwrites the first six bytes of the name; the ten after them still hold the fill letter
    // and must disappear as well.
    std::memcpy(&bytes[32], "U\0junk", 6);

    const VALCLASSID record = DecodeValClassId(bytes);
    EXPECT_EQ(std::string(record.id), std::string(31, 'a'));
    EXPECT_EQ(std::string(record.name), "U");
    EXPECT_EQ(std::string(record.localName), std::string(31, 'a' + 64 % 26));
    EXPECT_EQ(std::string(record.scaleUnit), std::string(15, 'a' + 112 % 26));

    // Written back, every field ends with its zero and nothing follows it.
    std::array<uint8_t, VALCLASSID_SIZE> again{};
    EncodeValClassId(record, again);
    // Bytes 31 and 127 are the last of the id and of the scale unit, both filled with letters in
    // the input.
    EXPECT_EQ(again[31], 0);
    EXPECT_EQ(std::memcmp(&again[32], "U\0\0\0\0\0", 6), 0);
    EXPECT_EQ(again[127], 0);
}

TEST_F(ValClassFixture, RegistrationWritesTheTreeAndItsProperties) {
    TimeSeriesInitDevice();

    EXPECT_EQ(Stored("", "Class1"), "Voltage");
    // Numbers count within one level in the order of registration. Power is the fourth top-level
    // class, and its sub-classes do not use up numbers there, so Work gets Class5.
    EXPECT_EQ(Stored("", "Class4"), "Power");
    EXPECT_EQ(Stored("", "Class5"), "Work");
    EXPECT_EQ(Stored("", "Class6"), "<missing>");
    // A level stores just the last part of the path, here "Cin" and not "Power.Cin".
    EXPECT_EQ(Stored("Power", "Class1"), "Cin");
    EXPECT_EQ(Stored("Power", "Class3"), "Zdan");
    EXPECT_EQ(Stored("Work", "Class2"), "Jal");

    EXPECT_EQ(Stored("Power", "Name"), "P");
    EXPECT_EQ(Stored("Power", "Local name"), "Power");
    EXPECT_EQ(Stored("Power", "Scale name"), "PQS");
    // A single blank is a value of its own and not an empty text, so sub-classes inherit the
    // blank.
    EXPECT_EQ(Stored("Power", "Scale unit"), " ");
    EXPECT_EQ(Stored("Power", "Scale color"), "000000");
    EXPECT_EQ(Stored("Power", "Histo step"), "0.000000");
    EXPECT_EQ(Stored("Power", "Color16"), "000000");
    // A sub-class without a scale name writes no scale properties: they stay inherited.
    EXPECT_EQ(Stored("Power\\Jal", "Unit"), "var");
    EXPECT_EQ(Stored("Power\\Jal", "Local name"), "Reactive power");
    EXPECT_EQ(Stored("Power\\Jal", "Scale name"), "<missing>");
    EXPECT_EQ(Stored("Power\\Jal", "Scale unit"), "<missing>");
    EXPECT_EQ(Stored("Power\\Jal", "Scale color"), "<missing>");
    EXPECT_EQ(Stored("Power\\Jal", "Color1"), "000000");
}

TEST_F(ValClassFixture, RegisteringAgainLeavesTheTreeUnchanged) {
    TimeSeriesInitDevice();
    const std::string before = UserStore();

    TimeSeriesInitDevice();
    EXPECT_EQ(UserStore(), before);
    // Other texts, another case: still nothing changes.
    EXPECT_EQ(SetValueClass("POWER.cin", "X", "Y", 22009, "Z", "Z"), 1);
    EXPECT_EQ(SetValueClass("voltage", "V", "kV", 0), 1);
    EXPECT_EQ(UserStore(), before);

    // A second plug-in adds only the classes that are new.
    WaveformInitDevice();
    // Voltage, Current and PwFactor exist already, so the new classes continue after Work as
    // Class6 to Class8.
    EXPECT_EQ(Stored("", "Class6"), "Bits");
    EXPECT_EQ(Stored("", "Class8"), "Phase");
    EXPECT_EQ(Stored("", "Class9"), "<missing>");
    const std::string afterBoth = UserStore();
    WaveformInitDevice();
    TimeSeriesInitDevice();
    EXPECT_EQ(UserStore(), afterBoth);
}

// Each registration is one write of the store, a device type's classes together are one, and
// classes that are all there already write nothing.
TEST_F(ValClassFixture, RegistrationsWriteOnceAndExistingClassesNothing) {
    const fw::RegRoot user = fw::RegRoot::CurrentUser;
    TimeSeriesInitDevice();
    // One write for each of the eleven classes, however many values a class has.
    EXPECT_EQ(settings_.Writes(user), 11);
    const std::string oneByOne = UserStore();
    TimeSeriesInitDevice();
    EXPECT_EQ(settings_.Writes(user), 11);

    // While this second object lives, the store functions work on it and not on the fixture's
    // settings, so its count starts at zero.
    fw::test::MemorySettings fresh;
    EXPECT_EQ(SetValueClasses(kTimeSeriesClasses), 1);
    EXPECT_EQ(fresh.Writes(user), 1);
    // Registering in one go must leave exactly the store that eleven single calls leave.
    EXPECT_EQ(fresh.Written(user), oneByOne);
    EXPECT_EQ(SetValueClasses(kTimeSeriesClasses), 1);
    EXPECT_EQ(fresh.Writes(user), 1);
}

// A registration is all or nothing: when the write fails, the result is 0 and later reads must not
// see the new classes either, neither in the store text nor through GetValueClassId.
TEST_F(ValClassFixture, AFailedWriteRegistersNothing) {
    const fw::RegRoot user = fw::RegRoot::CurrentUser;
    SetValueClass("Voltage", "U", "V", 22002, "U", "V");
    const std::string before = UserStore();
    settings_.FailWrites(user, true);
    EXPECT_EQ(SetValueClasses(kTimeSeriesClasses), 0);
    EXPECT_EQ(UserStore(), before);
    EXPECT_EQ(SetValueClass("Current", "I", "A", 22003, "I", "A"), 0);
    EXPECT_EQ(UserStore(), before);
    EXPECT_EQ(GetValueClassId("Current", nullptr), 0);
    settings_.FailWrites(user, false);
    EXPECT_EQ(SetValueClasses(kTimeSeriesClasses), 1);
    // The failed attempts used up no number, so Current follows Voltage directly.
    EXPECT_EQ(Stored("", "Class2"), "Current");
}

TEST_F(ValClassFixture, SubClassInheritsWhatItDoesNotSet) {
    const VALCLASSID power = Record("Power", "P", "W", "Power", "PQS", "kW", 0x000100, 0x0000FF, 5);
    ASSERT_EQ(SetValueClassId(&power), 1);
    // No scale name is passed, so the scale texts and the scale colour are not written for
    // Power.Cin and come from Power.
    ASSERT_EQ(SetValueClass("Power.Cin", "Pc", "MW", 22006), 1);
    Store("Power\\Cin", "Unit", ""); // empty: inherited like a missing one

    VALCLASSID found = Zeroed();
    ASSERT_EQ(GetValueClassId("Power.Cin", &found), 1);
    EXPECT_STREQ(found.id, "Power.Cin");
    EXPECT_STREQ(found.name, "Pc");
    // "MW" was overwritten by the empty text, so the unit is Power's "W".
    EXPECT_STREQ(found.unit, "W");
    EXPECT_STREQ(found.localName, "Active power");
    EXPECT_STREQ(found.scaleName, "PQS");
    EXPECT_STREQ(found.scaleUnit, "kW");
    EXPECT_EQ(found.scaleColor, 0x0000FFu);
    // Its own colours are written at registration (black), and its own step 0 reads as 1.0.
    for (COLORREF color : found.colors) EXPECT_EQ(color, 0u);
    // Power's step of 5 is not inherited here, because Power.Cin has a stored "0.000000" of its
    // own.
    EXPECT_EQ(found.histoStep, 1.0f);

    VALCLASSID top = Zeroed();
    ASSERT_EQ(GetValueClassId("Power", &top), 1);
    EXPECT_EQ(top.colors[15], 0x00010Fu);
    EXPECT_EQ(top.histoStep, 5.0f);
}

TEST_F(ValClassFixture, LookupIgnoresCaseAndGivesTheIdAsStored) {
    TimeSeriesInitDevice();
    VALCLASSID found = Zeroed();
    // Without a parent path, each part of the id takes the spelling in the store.
    ASSERT_EQ(GetValueClassId("power.cin", &found), 1);
    EXPECT_STREQ(found.id, "Power.Cin");
    EXPECT_EQ(GetValueClassId("WORK", nullptr), 1);

    // Below a parent path, the id keeps the parent's spelling and the found name as stored.
    found = Zeroed();
    ASSERT_EQ(GetValueSubClassId("power.zdan", "power", &found), 1);
    EXPECT_STREQ(found.id, "power.Zdan");
    EXPECT_STREQ(found.unit, "VA");
}

TEST_F(ValClassFixture, MissingClassesGiveZeroAfterFillingTheLevelsFound) {
    TimeSeriesInitDevice();
    VALCLASSID found = Zeroed();
    // The record is filled level by level on the way down. Power is found and written into it
    // before Xyz fails, so a caller must go by the return value and not by whether the record has
    // content.
    EXPECT_EQ(GetValueClassId("Power.Xyz", &found), 0);
    EXPECT_STREQ(found.id, "Power");
    EXPECT_STREQ(found.scaleName, "PQS");
    EXPECT_EQ(found.histoStep, 1.0f);

    // An empty part at the start, in the middle or at the end makes a path invalid, and so does a
    // level below a class without children.
    const char* const missing[] = {"Xyz", "", ".Cin", "Power.", "Power..Cin", "Power.Cin.Deep"};
    for (const char* id : missing) EXPECT_EQ(GetValueClassId(id, nullptr), 0) << id;
    // The id must lie below the parent path.
    EXPECT_EQ(GetValueSubClassId("Voltage", "Power", nullptr), 0);
    EXPECT_EQ(GetValueSubClassId("Power", "Power", nullptr), 0);
    // Starting with the parent's letters is not enough; a separator must follow them.
    EXPECT_EQ(GetValueSubClassId("PowerX.Cin", "Power", nullptr), 0);
}

TEST_F(ValClassFixture, ClassListEndsAtTheFirstGap) {
    Store("", "Class1", "Voltage");
    // An empty value ends the list like a missing one, so Class3 is not reached although it is
    // stored.
    Store("", "Class2", "");
    Store("", "Class3", "Current");
    EXPECT_EQ(GetValueClassId("Voltage", nullptr), 1);
    EXPECT_EQ(GetValueClassId("Current", nullptr), 0);
    EXPECT_EQ(ph::GetValSubClassNames("").size(), 1u);

    // The next registration takes the first free number.
    ASSERT_EQ(SetValueClass("Freq", "f", "Hz", 22010, "f", "Hz"), 1);
    EXPECT_EQ(Stored("", "Class2"), "Freq");
    EXPECT_EQ(GetValueClassId("Freq", nullptr), 1);
}

// The id is checked before anything is written. A bad part further on must not leave the valid
// start of the path changed or a nameless class behind.
TEST_F(ValClassFixture, BadIdsAreRefusedAndWriteNothing) {
    SetValueClass("Power", "P", "W", 0, "PQS", " ");
    const std::string before = UserStore();
    for (const char* id : {"", ".", ".Cin", "Power.", "Power..Cin"}) {
        EXPECT_EQ(SetValueClass(id, "P", "W", 0), 0) << id;
        EXPECT_EQ(SetValueClassId(nullptr), 0);
    }
    EXPECT_EQ(UserStore(), before);
}

TEST_F(ValClassFixture, FillReadsStoredPropertiesByTheirRules) {
    struct Case {
        const char* stored; // "Histo step"; null: missing
        // The step in the record before the call. It survives a missing or empty value if it is
        // above zero; otherwise the result is 1.0.
        float before;
        float expected;
    } const steps[] = {
        {nullptr, 0.0f, 1.0f}, {nullptr, 2.5f, 2.5f},    {nullptr, -1.0f, 1.0f}, {"", 0.0f, 1.0f},
        {"", 0.25f, 0.25f},    {"2.500000", 0.0f, 2.5f}, {"0.25xyz", 7, 0.25f},  {" 10", 7, 10.0f},
        {"abc", 7, 1.0f},      {"0.000000", 7, 1.0f},    {"-3.000000", 7, 1.0f}, {"nan", 7, 1.0f},
        {"inf", 7, 1.0f},      {"1e300", 7, 1.0f},       {"2,5", 7, 2.0f},
    };
    for (const Case& c : steps) {
        // New settings for each case, so a step stored by the case before cannot answer for a
        // missing one.
        fw::test::MemorySettings fresh;
        // Gives the Temp key some content even in the cases where no step is stored.
        Store("Temp", "Name", "T");
        if (c.stored) Store("Temp", "Histo step", c.stored);
        VALCLASSID r = Zeroed();
        r.histoStep = c.before;
        FillValclassId("Temp", &r);
        // A stored text is read as far as it is a number: "0.25xyz" gives 0.25 and "2,5" stops at
        // the comma and gives 2. If the outcome is not a positive finite float, the step becomes
        // 1.0 and the earlier 7 is not kept.
        EXPECT_EQ(r.histoStep, c.expected)
            << (c.stored ? c.stored : "<missing>") << " " << c.before;
    }

    struct ColorCase {
        const char* stored;
        COLORREF expected;
    } const colors[] = {
        {"FF8000", 0xFF8000}, {"ff8000", 0xFF8000}, {"000000", 0},           {"12", 0x12},
        {"xyz", 0xABCDEF},    {"", 0xABCDEF},       {"1FFFFFFFF", 0xABCDEF}, {"-1", 0xABCDEF},
    };
    for (const ColorCase& c : colors) {
        fw::test::MemorySettings fresh;
        Store("Temp", "Color7", c.stored);
        Store("Temp", "Scale color", c.stored);
        VALCLASSID r = Zeroed();
        // Color7 in the store is index 6 here, as the stored names count from 1.
        r.colors[6] = 0xABCDEF;
        r.scaleColor = 0xABCDEF;
        FillValclassId("Temp", &r);
        // Unlike a bad step, a bad colour leaves the earlier value in place. That covers text that
        // is not hexadecimal, an empty text, a negative number and "1FFFFFFFF", which needs 33
        // bits. Valid digits are taken as the number they spell, so "12" is 0x12.
        EXPECT_EQ(r.colors[6], c.expected) << c.stored;
        EXPECT_EQ(r.scaleColor, c.expected) << c.stored;
        EXPECT_EQ(r.colors[5], 0u);
    }

    // Texts longer than their fields are cut to them; either separator names the key.
    fw::test::MemorySettings fresh;
    Store("Power\\Cin", "Name", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    Store("Power\\Cin", "Local name", std::string(40, 'x').c_str());
    VALCLASSID r = Zeroed();
    // No Unit is stored for this class, so these 15 letters must still be there after the call.
    std::memset(r.unit, 'u', sizeof r.unit - 1);
    FillValclassId("Power.Cin", &r);
    EXPECT_STREQ(r.name, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(std::string(r.localName), std::string(31, 'x'));
    EXPECT_EQ(std::string(r.unit), std::string(15, 'u'));
    VALCLASSID same = Zeroed();
    FillValclassId("Power\\Cin", &same);
    EXPECT_STREQ(same.name, "ABCDEFGHIJKLMNO");
}

TEST_F(ValClassFixture, StoredStepsUseAPointUnderAnyLocale) {
    const VALCLASSID freq =
        Record("Freq", "f", "Hz", "Frequency", "f", "Hz", 0xFF0000, 0xFF, 0.05f);
    ASSERT_EQ(SetValueClassId(&freq), 1);
    // Steps are written with six decimals and colours as six hexadecimal digits with leading
    // zeros, so 0xFF becomes "0000FF".
    EXPECT_EQ(Stored("Freq", "Histo step"), "0.050000");
    EXPECT_EQ(Stored("Freq", "Color1"), "FF0000");
    EXPECT_EQ(Stored("Freq", "Color16"), "FF000F");
    EXPECT_EQ(Stored("Freq", "Scale color"), "0000FF");
    VALCLASSID back = Zeroed();
    ASSERT_EQ(GetValueClassId("Freq", &back), 1);
    // Compared with a small tolerance, because the step has passed through decimal text.
    EXPECT_FLOAT_EQ(back.histoStep, 0.05f);
}

TEST_F(ValClassFixture, LocalNamesComeFromTheKernelStrings) {
    WaveformInitDevice();
    const struct {
        const char* id;
        const char* localName;
    } cases[] = {{"Voltage", "Voltage"},
                 {"PwFactor", "Power factor"},
                 {"Harm", "Harmonics"},
                 {"Phase", "Phase"}};
    for (const auto& c : cases) {
        VALCLASSID r = Zeroed();
        ASSERT_EQ(GetValueClassId(c.id, &r), 1) << c.id;
        EXPECT_STREQ(r.localName, c.localName);
    }
    // String id 0 leaves the local name empty.
    SetValueClass("Siglev", "L", "%", 0, "L", "%");
    EXPECT_EQ(Stored("Siglev", "Local name"), "");
}

TEST_F(ValClassFixture, EnumerationCachesRecordsUntilTheOutermostEnd) {
    TimeSeriesInitDevice();
    BeginEnumValClasses();
    // The pointer belongs to the cache. It stays valid while further classes are looked up, and
    // becomes invalid at the outermost EndEnumValClasses.
    VALCLASSID* cin = EnumValueClassId("Power.Cin");
    ASSERT_NE(cin, nullptr);
    EXPECT_STREQ(cin->id, "Power.Cin");
    EXPECT_EQ(EnumValueClassId("Power.Cin"), cin);
    EXPECT_EQ(EnumValueClassId("POWER.CIN"), cin);
    // An unknown class gives null and not a partly filled record, in contrast to GetValueClassId.
    EXPECT_EQ(EnumValueClassId("Power.Xyz"), nullptr);
    EXPECT_EQ(EnumValueClassId(nullptr), nullptr);
    VALCLASSID* voltage = EnumValueClassId("Voltage");
    ASSERT_NE(voltage, nullptr);
    EXPECT_NE(voltage, cin);

    // A nested building shares the cache and does not free what the outer one holds.
    BeginEnumValClasses();
    EXPECT_EQ(EnumValueClassId("power.cin"), cin);
    // Ends just the inner pair; the next two lines still read records of the outer one.
    EndEnumValClasses();
    EXPECT_STREQ(cin->unit, "W");
    EXPECT_STREQ(voltage->scaleName, "U");
    EndEnumValClasses();

    // A cache read after its end sees the store anew (the records were freed).
    Store("Power\\Cin", "Unit", "kW");
    BeginEnumValClasses();
    VALCLASSID* fresh = EnumValueClassId("Power.Cin");
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->unit, "kW");
    EndEnumValClasses();

    // Unbalanced ends and a look-up outside a pair neither crash nor leak.
    EndEnumValClasses();
    EXPECT_NE(EnumValueClassId("Work"), nullptr);
    EndEnumValClasses();
}

TEST_F(ValClassFixture, TreeIsReadInPreOrderWithInheritedProperties) {
    TimeSeriesInitDevice();
    Store("Power", "Color3", "00FF00");
    Store("Power\\Cin", "Scale name", "Pin");
    // Writes the list entry by hand instead of registering the class, so Deep has a name and
    // nothing else, and the rest must come from above.
    Store("Power\\Cin", "Class1", "Deep");
    Store("Power\\Cin\\Deep", "Name", "Pd");

    const std::vector<ph::ValClassNode> tree = ph::ReadValClassTree();
    std::vector<std::pair<std::string, int>> shape;
    for (const ph::ValClassNode& node : tree) shape.emplace_back(node.record.id, node.depth);
    const std::vector<std::pair<std::string, int>> expected = {
        {"Voltage", 0},   {"Current", 0},        {"PwFactor", 0},  {"Power", 0},
        {"Power.Cin", 1}, {"Power.Cin.Deep", 2}, {"Power.Jal", 1}, {"Power.Zdan", 1},
        {"Work", 0},      {"Work.Cin", 1},       {"Work.Jal", 1},  {"Work.Zdan", 1},
    };
    EXPECT_EQ(shape, expected);

    // Index 5 is Power.Cin.Deep, the one class here at depth 2.
    const VALCLASSID& deep = tree[5].record;
    EXPECT_STREQ(deep.name, "Pd");
    EXPECT_STREQ(deep.unit, "W");
    EXPECT_STREQ(deep.localName, "Active power");
    EXPECT_STREQ(deep.scaleName, "Pin");
    // Comes from two levels up: Power.Cin has its own scale name but no scale unit, so Power's
    // blank passes through.
    EXPECT_STREQ(deep.scaleUnit, " ");
    EXPECT_EQ(tree[3].record.colors[2], 0x00FF00u);
    // Power.Cin writes its own colours, so Power's green is not inherited.
    EXPECT_EQ(tree[4].record.colors[2], 0u);
    // Deep has no colours of its own and gets the black of Power.Cin, its nearest level with a
    // value, not Power's green.
    EXPECT_EQ(deep.colors[2], 0u);
    // The registered classes store a step of 0, which reads as 1.0, and Deep stores none.
    for (const ph::ValClassNode& node : tree) EXPECT_EQ(node.record.histoStep, 1.0f);
}
