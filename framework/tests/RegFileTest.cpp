/*
 * Checks the conversion between a tree of registry keys and REGEDIT4 text in both directions.
 * Small helpers build values and key paths; WriteRegText turns a tree into text, and ReadRegText
 * fills a tree from text and returns a list of problems. Round trips compare the tree read back
 * with the one written, while hand-written texts cover other spellings, damaged lines and size
 * limits. Throughout, reading goes on after a bad line, so the tests look at both the reported
 * problems and what was still loaded.
 */
#include "framework/core/RegFile.h"

#include "framework/core/CodePage.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_view_literals;
using fw::RegFileProblem;
using fw::RegFileRootName;
using fw::RegKeyNode;
using fw::RegValue;

// The type numbers of the Windows registry. The same numbers appear in the text form, where hex(1)
// is a text and hex(4) a dword written as bytes.
constexpr uint32_t kSz = 1, kBinary = 3, kDword = 4;

// Each entry pairs a root name used in the file with the path in the tree where its keys go. With
// kMachine, HKEY_CLASSES_ROOT\.kme ends up below Software\Classes, next to what HKEY_LOCAL_MACHINE
// brings. Root names not in the table are refused.
constexpr RegFileRootName kUser[] = {{"HKEY_CURRENT_USER", ""}};
constexpr RegFileRootName kMachine[] = {{"HKEY_LOCAL_MACHINE", ""},
                                        {"HKEY_CLASSES_ROOT", "Software\\Classes"}};

// A text's data is held as code page 1250 bytes without a closing zero, so an empty text has no
// bytes at all. The name is passed as UTF-8 as well.
RegValue Text(const char* name, std::string_view utf8) {
    const std::string cp = fw::Utf8ToCp1250(utf8);
    return RegValue{CString::FromUtf8(name), kSz, {cp.begin(), cp.end()}};
}

// The data bytes run from the lowest to the highest: 10 becomes 0a 00 00 00.
RegValue Dword(const char* name, uint32_t n) {
    return RegValue{
        name, kDword, {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}};
}

RegValue Binary(const char* name, std::vector<uint8_t> bytes) {
    return RegValue{name, kBinary, std::move(bytes)};
}

// Looks up without creating anything. The result belongs to the tree and is valid only as long as
// the root lives.
RegKeyNode* Key(RegKeyNode& root, std::initializer_list<const char*> path) {
    RegKeyNode* key = &root;
    for (const char* part : path) key = key->FindSubkey(CString::FromUtf8(part)).get();
    return key;
}

// AddSubkey hands back an existing key of that name, so paths sharing a beginning meet in the same
// branch instead of doubling it.
RegKeyNode* MakeKey(RegKeyNode& root, std::initializer_list<const char*> path) {
    RegKeyNode* key = &root;
    for (const char* part : path) key = key->AddSubkey(CString::FromUtf8(part)).get();
    return key;
}

// Compares by index, so the order of values and subkeys counts too. The sizes are asserted first
// to keep the indexes in range; a failed ASSERT leaves only the current call, and the callers up
// the recursion carry on.
void ExpectSameTree(const RegKeyNode& a, const RegKeyNode& b) {
    ASSERT_EQ(a.Values().size(), b.Values().size()) << a.Name().ToUtf8();
    for (size_t i = 0; i < a.Values().size(); ++i) {
        EXPECT_EQ(a.Values()[i].name, b.Values()[i].name);
        EXPECT_EQ(a.Values()[i].type, b.Values()[i].type) << a.Values()[i].name.ToUtf8();
        EXPECT_EQ(a.Values()[i].data, b.Values()[i].data) << a.Values()[i].name.ToUtf8();
    }
    ASSERT_EQ(a.Subkeys().size(), b.Subkeys().size()) << a.Name().ToUtf8();
    for (size_t i = 0; i < a.Subkeys().size(); ++i) {
        EXPECT_EQ(a.Subkeys()[i]->Name(), b.Subkeys()[i]->Name());
        ExpectSameTree(*a.Subkeys()[i], *b.Subkeys()[i]);
    }
}

TEST(RegFile, WritesTheExportFormAndReadsItBackUnchanged) {
    RegKeyNode tree{CString()};
    // Created in an order other than that of the output: Paths is made before Globals and "Empty
    // key" last, yet the text lists subkeys by name. Values, in contrast, stay in the order they
    // were set.
    RegKeyNode* paths = MakeKey(tree, {"Software", "JVQ Systems", "Kexal32", "Paths"});
    paths->SetValue(Text("Root Data", "C:\\Data\\Měření"));
    paths->SetValue(Text("Quote", "say \"ahoj\""));
    paths->SetValue(Text("", "výchozí"));
    paths->SetValue(Text("Empty", ""));
    RegKeyNode* globals = MakeKey(tree, {"Software", "JVQ Systems", "Kexal32", "Globals"});
    globals->SetValue(Dword("Selected way", 10));
    // All bits set, to catch a writer or reader that treats the number as signed.
    globals->SetValue(Dword("Max", 0xFFFFFFFFu));
    globals->SetValue(Binary("Block", {0x0a, 0x0b, 0xff}));
    globals->SetValue(Binary("Nothing", {}));
    // Line breaks, a tab and a byte the code page leaves unused: "první\r\ndruhá\t\x81".
    globals->SetValue(
        RegValue{"Lines",
                 kSz,
                 {'p', 'r', 'v', 'n', 0xED, '\r', '\n', 'd', 'r', 'u', 'h', 0xE1, '\t', 0x81}});
    MakeKey(tree, {"Software", "Empty key"});

    const std::string text = WriteRegText(tree, "HKEY_CURRENT_USER");
    // Texts appear as UTF-8 with backslashes and quotes escaped, and the unnamed value is written
    // as "@". "Lines" cannot be a quoted text because of its control characters, so it goes out as
    // hex(1): its 14 bytes plus a closing 00, which reading takes off again.
    const std::string expected = "REGEDIT4\n\n"
                                 "[HKEY_CURRENT_USER\\Software]\n\n"
                                 "[HKEY_CURRENT_USER\\Software\\Empty key]\n\n"
                                 "[HKEY_CURRENT_USER\\Software\\JVQ Systems]\n\n"
                                 "[HKEY_CURRENT_USER\\Software\\JVQ Systems\\Kexal32]\n\n"
                                 "[HKEY_CURRENT_USER\\Software\\JVQ Systems\\Kexal32\\Globals]\n"
                                 "\"Selected way\"=dword:0000000a\n"
                                 "\"Max\"=dword:ffffffff\n"
                                 "\"Block\"=hex:0a,0b,ff\n"
                                 "\"Nothing\"=hex:\n"
                                 "\"Lines\"=hex(1):70,72,76,6e,ed,0d,0a,64,72,75,68,e1,09,81,00\n"
                                 "\n"
                                 "[HKEY_CURRENT_USER\\Software\\JVQ Systems\\Kexal32\\Paths]\n"
                                 "\"Root Data\"=\"C:\\\\Data\\\\Měření\"\n"
                                 "\"Quote\"=\"say \\\"ahoj\\\"\"\n"
                                 "@=\"výchozí\"\n"
                                 "\"Empty\"=\"\"\n"
                                 "\n";
    EXPECT_EQ(text, expected);

    RegKeyNode back{CString()};
    const std::vector<RegFileProblem> problems = ReadRegText(text, kUser, back);
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front().reason;
    ExpectSameTree(tree, back);
}

TEST(RegFile, LongHexDataGoesOnOverLinesAndReadsBack) {
    RegKeyNode tree{CString()};
    std::vector<uint8_t> bytes(100);
    // The cast keeps the low byte, so the pattern wraps instead of just rising: index 37 gives
    // 259, stored as 3.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    MakeKey(tree, {"K"})->SetValue(Binary("Setup", bytes));

    const std::string text = WriteRegText(tree, "HKEY_LOCAL_MACHINE");
    size_t lines = 0;
    // Walks the text line by line; the length checked leaves out the line break but includes the
    // backslash of a continued line.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1, ++lines)
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
    // 100 bytes take 299 characters with their commas, which needs at least four lines of 80.
    // Together with the other four lines that makes 8 or more.
    EXPECT_GT(lines, 6u); // header, blank, key, several data lines, blank
    // A continued line ends in a comma and a backslash, and the next one starts with two blanks.
    EXPECT_NE(text.find(",\\\n  "), std::string::npos);

    RegKeyNode back{CString()};
    EXPECT_TRUE(ReadRegText(text, kMachine, back).empty());
    ExpectSameTree(tree, back);
}

TEST(RegFile, ReadsTheFormsOtherWritersUse) {
    // Mixes what the writer itself does not produce: a byte order mark, both kinds of line ends, a
    // root name in small letters, blanks around "=", type words in capitals, short dwords and
    // uneven indents on continued lines.
    const std::string text = "\xEF\xBB\xBFREGEDIT4\r\n"
                             "\r\n"
                             "[hkey_local_machine\\Software\\A]\r\n"
                             "\"Number\" = DWORD:FF\r\n"
                             "\"Bytes\"=HEX:01, 02,\\\r\n"
                             "    03,\\\r\n"
                             "  04\r\n"
                             "\"Four\"=hex(4):01,00,00,00\r\n"
                             "\"Text\"=hex(1):41,42,00,43\r\n"
                             "[HKEY_CLASSES_ROOT\\.kme]\n"
                             "@=\"Kexal32.Obj\"\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\a]\n"
                             "\"number\"=dword:2\n";
    RegKeyNode tree{CString()};
    const std::vector<RegFileProblem> problems = ReadRegText(text, kMachine, tree);
    EXPECT_TRUE(problems.empty()) << problems.front().line << ": " << problems.front().reason;

    RegKeyNode* a = Key(tree, {"Software", "A"});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Name(), "A"); // the spelling first read stays
    // Five value lines give four values, as "number" under the second spelling of the key replaces
    // "Number": FF is read first and 2 remains.
    ASSERT_EQ(a->Values().size(), 4u);
    EXPECT_EQ(a->Values()[0].name, "Number"); // merged with the later "number", in its place
    EXPECT_EQ(a->Values()[0].data, Dword("", 2).data);
    EXPECT_EQ(a->Values()[1].data, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(a->Values()[2].type, kDword);
    // hex(4) with 01,00,00,00 has to equal a plain dword of 1.
    EXPECT_EQ(a->Values()[2].data, Dword("", 1).data);
    EXPECT_EQ(a->Values()[3].type, kSz);
    // A text given as hex ends at its first zero byte, so 41,42,00,43 leaves "AB" and the last
    // byte is dropped.
    EXPECT_EQ(a->Values()[3].data, (std::vector<uint8_t>{'A', 'B'}));

    RegKeyNode* kme = Key(tree, {"Software", "Classes", ".kme"});
    ASSERT_NE(kme, nullptr);
    ASSERT_NE(kme->FindValue(""), nullptr);
    EXPECT_EQ(kme->FindValue("")->data, Text("", "Kexal32.Obj").data);
}

TEST(RegFile, SkipsAndReportsWhatItCannotReadAndLoadsTheRest) {
    struct Case {
        // A string_view rather than a plain pointer, because the last case contains a zero byte
        // that would otherwise end the line early.
        std::string_view line;
        const char* why;
    };
    const Case bad[] = {
        {"garbage here", "neither a key nor a value"},
        {"\"Open=1", "the value name is not a closed quoted string"},
        {"\"NoEquals\" \"x\"", "\"=\" is missing"},
        {"\"Unclosed\"=\"abc", "the text is not a closed quoted string"},
        {"\"Trailing\"=\"abc\" extra", "the text is not a closed quoted string"},
        {"\"BadEscape\"=\"a\\nb\"", "the text is not a closed quoted string"},
        {"\"LongDword\"=dword:123456789", "a dword needs 1 to 8 hexadecimal digits"},
        {"\"NotHexDword\"=dword:12g4", "a dword needs 1 to 8 hexadecimal digits"},
        {"\"BadHex\"=hex:0a,zz,0c", "bad hex data"},
        {"\"ThreeDigits\"=hex:0a,123", "bad hex data"},
        {"\"TrailingComma\"=hex:0a,", "bad hex data"},
        {"\"ShortDword\"=hex(4):01,02", "a dword needs 4 bytes"},
        {"\"Multi\"=hex(7):41,00,00", "a value type the settings do not use"},
        {"\"Odd\"=float:1.5", "the value is neither a text, a dword nor hex data"},
        {"\"Gone\"=-", "deleting values is not supported here"},
        {"; a comment", "comment lines are not kept"},
        {"\"Latin1\"=\"\xE9\"", "the line is not UTF-8 text"},
        {"\"Zero\"=\"a\0b\""sv, "the line holds a zero byte"},
    };
    std::string text = "REGEDIT4\n\n\"Early\"=\"before any key\"\n[HKEY_CURRENT_USER\\Good]\n";
    for (const Case& c : bad) text += std::string(c.line) + "\n";
    // Guards the test's own input: the zero byte must have survived the joining, or the last case
    // would check something else.
    ASSERT_NE(text.find("a\0b"sv), std::string::npos);
    // After the bad lines comes a good value, which must still land in the key opened before them.
    // "Lost" is well formed but follows a refused key line, so it must be reported and not slip
    // into the previous key.
    text += "\"Kept\"=\"yes\"\n"
            "[HKEY_LOCAL_MACHINE\\Other]\n"
            "\"Lost\"=dword:1\n"
            "[HKEY_CURRENT_USER\\Unclosed\n"
            "[-HKEY_CURRENT_USER\\Good]\n"
            "[HKEY_CURRENT_USER\\Good]\n"
            "\"Čínský\"=\"a\xE4\xB8\xAD\"\n";

    RegKeyNode tree{CString()};
    const std::vector<RegFileProblem> problems = ReadRegText(text, kUser, tree);

    std::vector<std::pair<int, std::string>> expected = {{3, "a value before any key line"}};
    int line = 5;
    for (const Case& c : bad) expected.emplace_back(line++, c.why);
    line++; // "Kept"
    expected.emplace_back(line++, "the key is not below this file's root");
    expected.emplace_back(line++, "the value belongs to a key line that was skipped");
    expected.emplace_back(line++, "the key line does not end with \"]\"");
    expected.emplace_back(line++, "deleting keys is not supported here");
    line++;
    expected.emplace_back(line, "characters the settings cannot hold were replaced by \"?\"");
    ASSERT_EQ(problems.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(problems[i].line, expected[i].first) << problems[i].text;
        EXPECT_EQ(problems[i].reason, expected[i].second) << problems[i].text;
    }
    EXPECT_EQ(problems[1].text, "garbage here");

    RegKeyNode* good = Key(tree, {"Good"});
    ASSERT_NE(good, nullptr);
    // Only "Kept" and the value with the replaced character remain. The refused deletion has
    // removed nothing, and no bad line left a partial value.
    ASSERT_EQ(good->Values().size(), 2u);
    EXPECT_EQ(good->Values()[0].name, "Kept");
    // A character the code page lacks is read as '?', and the line is reported.
    EXPECT_EQ(good->Values()[1].data, Text("", "a?").data);
    // The key under the foreign root and the unclosed one must not have been created.
    EXPECT_EQ(tree.Subkeys().size(), 1u);
}

TEST(RegFile, AFileWithoutHeaderIsReportedButRead) {
    RegKeyNode tree{CString()};
    const std::vector<RegFileProblem> problems =
        ReadRegText("[HKEY_CURRENT_USER\\A]\n\"x\"=dword:1\n", kUser, tree);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 1);
    EXPECT_EQ(problems[0].reason, "the first line is not \"REGEDIT4\"");
    ASSERT_NE(Key(tree, {"A"}), nullptr);
    // Stored as "x" and found as "X": value names are compared without case.
    EXPECT_NE(Key(tree, {"A"})->FindValue("X"), nullptr);

    // A text that is empty or holds just blanks has no first line to complain about, so it gives
    // no problem.
    EXPECT_TRUE(ReadRegText("", kUser, tree).empty());
    EXPECT_TRUE(ReadRegText("\n  \n", kUser, tree).empty());
}

TEST(RegFile, RefusesKeysTooLongOrTooDeep) {
    std::string deep = "[HKEY_CURRENT_USER";
    // The <= makes one level more than the limit, just as the name below is one character too
    // long, so both keys fail by the smallest step.
    for (int i = 0; i <= fw::kRegMaxKeyDepth; ++i) deep += "\\k";
    const std::string longName =
        "[HKEY_CURRENT_USER\\" + std::string(fw::kRegMaxKeyNameLength + 1, 'n') + "]";
    RegKeyNode tree{CString()};
    const std::vector<RegFileProblem> problems =
        ReadRegText("REGEDIT4\n" + deep + "]\n" + longName + "\n", kUser, tree);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].reason, "the key lies too deep");
    EXPECT_EQ(problems[1].reason, "a key name is too long");
    // The depth must be checked before any part is added: a key refused at its last level may not
    // leave its parents behind.
    EXPECT_TRUE(tree.Subkeys().empty());
}

} // namespace
