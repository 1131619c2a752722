// The dBase III table: golden bytes of a whole table built here from the format's layout, the
// text each field type puts into a record, reading back, and headers the reader refuses.
//
// Checked once by hand with independent readers from Debian (python3-dbfread 2.0.7 and dbview
// 1.0.4) on the table of GoldenTableOfFourFields and on an export with overflow and blank
// fields: both gave the header count, the field types and the values as asserted here, and
// blanks as no value. The tests do not need them.

#include "kernel/base/DbFile.h"

#include "framework/core/Numbers.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/testsupport/LocalTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using phtest::LocalTime;

// The clock of the header's date for one test.
class FixedClock {
public:
    // The lambda holds its own copy of the time, so it does not depend on this object. The
    // destructor puts an empty function in its place, which keeps the fixed time from reaching
    // later tests.
    explicit FixedClock(int64_t t) {
        SetPhClock([t] { return t; });
    }
    ~FixedClock() { SetPhClock({}); }
};

void Append(Bytes& b, std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
}
// Shifting puts the lowest byte first whatever the byte order of the machine: 161 in two bytes
// becomes A1 00.
void AppendLe(Bytes& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The 32-byte header.
Bytes Header(int yearsSince1900, int month, int day, uint32_t records, int fields,
             int recordLength) {
    Bytes b{3, static_cast<uint8_t>(yearsSince1900), static_cast<uint8_t>(month),
            static_cast<uint8_t>(day)};
    AppendLe(b, records, 4);
    // The header length counts the 32 fixed bytes, 32 for each descriptor and 1 for the
    // terminator, so four fields give 161.
    AppendLe(b, static_cast<uint32_t>(32 * fields + 33), 2);
    AppendLe(b, static_cast<uint32_t>(recordLength), 2);
    b.resize(32, 0);
    return b;
}

// One 32-byte field descriptor.
Bytes Descriptor(std::string_view name, char type, int width, int decimals) {
    Bytes b(name.begin(), name.end());
    // The name takes 11 bytes filled up with zeros, which puts the type at byte 11. The next
    // resize leaves four zero bytes, so that the width is at byte 16 and the decimals at byte 17.
    b.resize(11, 0);
    b.push_back(static_cast<uint8_t>(type));
    b.resize(16, 0);
    b.push_back(static_cast<uint8_t>(width));
    b.push_back(static_cast<uint8_t>(decimals));
    b.resize(32, 0);
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes ReadFile(const std::string& path) {
    return fw::ReadWholeFile(path.c_str());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    f.Close();
}

std::vector<CString> Strings(std::initializer_list<const char*> texts) {
    return std::vector<CString>(texts.begin(), texts.end());
}

// A table of one field of that column type, open for writing.
struct OneField {
    // Members are destroyed in reverse order, so the table goes first, while the directory of its
    // file still exists. Keep the directory declared before the table.
    fw::test::TempDir dir;
    CDbFile table;
    explicit OneField(const char* type) {
        table.Open(dir.File("t.dbf").c_str(), CFile::modeCreate | CFile::modeReadWrite);
        // A constructor cannot use the ASSERT macros, which return from the function, so a refused
        // type is reported here and the test runs on.
        EXPECT_EQ(table.CreateDbStruct(Strings({"F"}), Strings({type}), 0), 1) << type;
    }
    std::string Field() const { return table.GetRawField(0).str(); }
};

} // namespace

TEST(DbFile, GoldenTableOfFourFields) {
    // The header must carry this date, not the day on which the test runs.
    FixedClock clock(LocalTime(2024, 3, 15, 12, 30));
    fw::test::TempDir dir;
    const std::string path = dir.File("golden.dbf");
    {
        CDbFile table(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        ASSERT_EQ(table.CreateDbStruct(Strings({"NAZEV", "DATUM", "HODNOTA_NAPETI", "PLATNY"}),
                                       Strings({"A8", "D", "N", "S"}), 0),
                  1);
        // One byte for the deletion mark, then 8 + 8 + 8 + 1 for the fields.
        EXPECT_EQ(table.GetRecordLength(), 26u);
        const float a = 3.14159f, b = -12345.6f;
        const char yes = 1, no = 0;
        ASSERT_EQ(table.PutField("Plze\xF2", 0, 0), 1);
        // One minute before midnight still has to store 15 March: the time of day is dropped, not
        // rounded.
        ASSERT_EQ(table.PutField(nullptr, LocalTime(2024, 3, 15, 23, 59), 1), 1);
        ASSERT_EQ(table.PutField(&a, 0, 2), 1);
        ASSERT_EQ(table.PutField(&yes, 0, 3), 1);
        ASSERT_EQ(table.AddRecord(), 1);
        // The second record replaces each field of the first, and its text is shorter once the CR
        // has become CR LF: four bytes and four blanks. Remains of the first record would show up
        // in the comparison below.
        table.PutField("a\rb", 0, 0);
        table.PutField(nullptr, LocalTime(1999, 12, 1), 1);
        table.PutField(&b, 0, 2);
        table.PutField(&no, 0, 3);
        table.AddRecord();
        EXPECT_EQ(table.GetNRecs(), 2u);
        ASSERT_EQ(table.UpdateDbStruct(), 1);
        // The update leaves the position right behind the fixed header, where the descriptors
        // start.
        EXPECT_EQ(table.GetPosition(), 32u);
        table.CloseDbStruct();
        table.Close();
    }
    // The bytes are put together by the helpers above and not by the table's code, so an error in
    // the writer cannot hide in the expected value. Year 124 is 2024 - 1900, and each record
    // starts with a blank as its deletion mark.
    const Bytes expected = Cat({
        Header(124, 3, 15, 2, 4, 26),
        Descriptor("NAZEV", 'C', 8, 0),
        Descriptor("DATUM", 'D', 8, 0),
        Descriptor("HODNOTA_NA", 'N', 8, 2), // cut to 10 characters
        Descriptor("PLATNY", 'L', 1, 0),
        Bytes{0x0D},
        Bytes(1, ' '),
        Bytes{'P', 'l', 'z', 'e', 0xF2, ' ', ' ', ' '},
        Bytes{'2', '0', '2', '4', '0', '3', '1', '5'},
        Bytes{' ', ' ', ' ', ' ', '3', '.', '1', '4'},
        Bytes{'T'},
        Bytes(1, ' '),
        Bytes{'a', '\r', '\n', 'b', ' ', ' ', ' ', ' '},
        Bytes{'1', '9', '9', '9', '1', '2', '0', '1'},
        Bytes{'-', '1', '2', '3', '4', '5', '.', '6'},
        Bytes{'F'},
    });
    // 32 bytes of header, 4 * 32 of descriptors and the terminator make 161, so the file has 213
    // bytes.
    EXPECT_EQ(expected.size(), 161u + 2 * 26u); // no 0x1A after the last record
    EXPECT_EQ(ReadFile(path), expected);
}

TEST(DbFile, TextsOfEachFieldType) {
    struct Case {
        const char* type;
        const char* text; // C: the text; L: its first byte
        double number;
        int64_t time;
        const char* field;
    };
    // Text is padded with blanks or cut to the width, and a CR gains its LF even when one follows
    // already. Year 999 is padded to four places with a blank. Year 12345 would need nine
    // characters, 123450102, of which the field keeps the first eight. A logical field depends on
    // whether the first byte is zero, so the empty string gives F.
    const Case cases[] = {
        {"A5", "ab", 0, 0, "ab   "},
        {"A3", "abcdef", 0, 0, "abc"},
        {"A0", "abc", 0, 0, ""},
        {"A4", "", 0, 0, "    "},
        // Every CR gains a LF; on the last character the LF is dropped.
        {"A4", "ab\rc", 0, 0, "ab\r\n"},
        {"A3", "ab\r", 0, 0, "ab\r"},
        {"A6", "a\r\nb", 0, 0, "a\r\n\nb "},
        {"D", nullptr, 0, LocalTime(2024, 3, 15, 23, 59, 59), "20240315"},
        {"D", nullptr, 0, LocalTime(999, 1, 2), " 9990102"},
        {"D", nullptr, 0, LocalTime(12345, 1, 2), "12345010"},
        {"S", "x", 0, 0, "T"},
        {"S", "", 0, 0, "F"},
    };
    for (const Case& c : cases) {
        // Each case gets a new table in its own directory, so no field content carries over from
        // the case before.
        OneField t(c.type);
        ASSERT_EQ(t.table.PutField(c.text, c.time, 0), 1) << c.type << " " << c.field;
        EXPECT_EQ(t.Field(), c.field) << c.type;
    }
}

TEST(DbFile, NumbersKeepTheirIntegerDigitsOrOverflow) {
    struct Case {
        double v;
        const char* field;
    };
    // The number is laid out with two decimals and cut to eight characters as long as its sign and
    // integer digits fit. 99999999.00 has its point at index 8 and loses only decimals;
    // -10000000.00 has it at index 9, where a cut would drop a digit, so stars fill the field.
    const Case cases[] = {
        {3.14159, "    3.14"},
        {-12345.6, "-12345.6"}, // first 8 characters of -12345.60
        {-0.0, "   -0.00"},     // as printf
        {0.125, "    0.12"},    // ties to even, as printf
        {0.375, "    0.38"},
        {99999.995, "99999.99"},  // 99999.99499... rounds down
        {12345678.0, "12345678"}, // only decimals cut
        {1234567.89, "1234567."},
        {-1234567.0, "-1234567"},
        {99999999.0, "99999999"},
        {100000000.0, "********"}, // 100000000.00 would shrink to 10000000
        {-10000000.0, "********"},
        {1e16, "********"},
        {std::numeric_limits<double>::infinity(), "********"},
        {std::numeric_limits<double>::quiet_NaN(), "********"},
    };
    for (const Case& c : cases) {
        OneField t("N");
        // An overflow still counts as a stored field: the call returns 1 for the rows of stars
        // too.
        ASSERT_EQ(t.table.PutNumber(0, c.v), 1);
        EXPECT_EQ(t.Field(), c.field) << c.v;
    }
}

TEST(DbFile, NumberTextEqualsPrintfWhereItFits) {
    // The fast formatting gives printf's "%8.2f" text, cut to 8, for every number that fits:
    // random floats of every magnitude, then floats next to the ties of the second decimal.
    const auto check = [](float f) {
        const std::string printf = fw::FormatC("%8.2f", f);
        // The formatter fills exactly the width and the buffer has no room for a terminating zero,
        // so the string below is built with an explicit length.
        char out[8];
        ph::FormatDbNumber(f, 8, 2, out);
        const std::string ours(out, 8);
        // With the point at index 8 the integer part just fills the field. Beyond that integer
        // digits would be lost, and stars are expected instead of the cut text.
        if (printf.find('.') > 8) return ours == "********";
        return ours == printf.substr(0, 8);
    };
    // A fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    std::mt19937 random(20240315);
    // The exponents run from numbers that print as 0.00 up to just below 100000000. Negative
    // numbers from 10000000 on need nine places before the point, so the overflow branch is
    // exercised as well.
    std::uniform_real_distribution<double> magnitude(-9.0, 8.0);
    std::uniform_int_distribution<int> sign(0, 1);
    for (int i = 0; i < 100000; ++i) {
        const float f =
            static_cast<float>((sign(random) ? -1 : 1) * std::pow(10.0, magnitude(random)));
        ASSERT_TRUE(check(f)) << f;
    }
    // The steps of 0.005 cover -1000 to 1000, and each odd k lies halfway between two values of
    // the second decimal. A float seldom holds such a tie exactly, so its neighbours on both sides
    // are tried too; a shortcut in the rounding would fail here first.
    for (int k = -200000; k <= 200000; ++k) {
        const float tie = static_cast<float>(k * 0.005 + 0.0);
        ASSERT_TRUE(check(tie)) << k;
        ASSERT_TRUE(check(std::nextafter(tie, 1e9f))) << k;
        ASSERT_TRUE(check(std::nextafter(tie, -1e9f))) << k;
    }
    // Other widths and decimals (foreign tables), against "%*.*f".
    for (int i = 0; i < 20000; ++i) {
        // The exponent now runs from -5 to 12. The longest text has a sign, 12 integer digits, the
        // point and 6 decimals, exactly 20 characters, so the whole printf text can be compared
        // without a cut or an overflow.
        const double v = (sign(random) ? -1 : 1) * std::pow(10.0, magnitude(random) + 4);
        for (int decimals : {0, 1, 3, 4, 6}) {
            const std::string printf = fw::FormatC("%20.*f", decimals, v);
            char out[20];
            ph::FormatDbNumber(v, 20, decimals, out);
            ASSERT_EQ(std::string(out, 20), printf) << v << " " << decimals;
        }
    }
}

TEST(DbFile, PutRefusesAnotherTypeAndIndexesOutside) {
    fw::test::TempDir dir;
    CDbFile table(dir.File("t.dbf").c_str(), CFile::modeCreate | CFile::modeReadWrite);
    EXPECT_EQ(table.PutText(0, "x"), 0); // no structure yet
    // Column 0 is text and column 1 a number; the calls below address each with a function for
    // another type, then go one past the last index and to -1.
    ASSERT_EQ(table.CreateDbStruct(Strings({"C", "N"}), Strings({"A2", "N"}), 0), 1);
    EXPECT_EQ(table.PutText(1, "x"), 0);
    EXPECT_EQ(table.PutNumber(0, 1.0), 0);
    EXPECT_EQ(table.PutDate(0, 0), 0);
    EXPECT_EQ(table.PutLogical(1, 1), 0);
    EXPECT_EQ(table.PutField("x", 0, 2), 0);
    EXPECT_EQ(table.PutField("x", 0, -1), 0);
    CString text;
    float v = 0;
    EXPECT_EQ(table.GetText(1, text), 0);
    EXPECT_EQ(table.GetNumber(0, &v), 0);
    // Closing the structure takes the record layout away, so no record can be added afterwards.
    table.CloseDbStruct();
    EXPECT_EQ(table.AddRecord(), 0);
}

TEST(DbFile, StructuresRefusedWriteNothing) {
    // One column more than the 256 that are accepted at the end of this test.
    std::vector<CString> many(257, CString("V"));
    std::vector<CString> manyTypes(257, CString("N"));
    struct Case {
        std::vector<CString> names;
        std::vector<CString> types;
    };
    // A text width must be plain digits up to 255: a sign, a missing number or trailing letters
    // are refused. 4294967304 is 2^32 + 8 and would pass as 8 if it were cut to 32 bits. In the
    // first row only the second column is wrong, so a writer that put out columns one by one would
    // leave a trace.
    const Case cases[] = {
        {Strings({"A", "B"}), Strings({"N", "X"})},
        {Strings({"A"}), Strings({"A256"})},
        {Strings({"A"}), Strings({"A-1"})},
        {Strings({"A"}), Strings({""})},
        {Strings({"A"}), Strings({"A"})},
        {Strings({"A"}), Strings({"Ax"})},
        {Strings({"A"}), Strings({"A8x"})},
        {Strings({"A"}), Strings({"A4294967304"})},
        {Strings({"A"}), Strings({"A+8"})},
        {Strings({"A", "B"}), Strings({"N"})},
        {many, manyTypes},
    };
    for (const Case& c : cases) {
        fw::test::TempDir dir;
        const std::string path = dir.File("t.dbf");
        CDbFile table(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        EXPECT_EQ(table.CreateDbStruct(c.names, c.types, 0), 0) << c.names.size();
        EXPECT_EQ(table.AddRecord(), 0);
        table.Close();
        // Opening with modeCreate makes the file, so it exists, but a refused structure must not
        // have put a byte into it.
        EXPECT_TRUE(ReadFile(path).empty());
    }
    // 256 columns of the widest text are a table.
    fw::test::TempDir dir;
    CDbFile table(dir.File("t.dbf").c_str(), CFile::modeCreate | CFile::modeReadWrite);
    // The record length 1 + 256 * 255 = 65281 still fits the header's two bytes. The repeated
    // column name is accepted.
    EXPECT_EQ(table.CreateDbStruct(std::vector<CString>(256, CString("T")),
                                   std::vector<CString>(256, CString("A255")), 0),
              1);
    EXPECT_EQ(table.GetRecordLength(), 1u + 256u * 255u);
}

TEST(DbFile, ZeroFieldsAndRecordsWithoutUpdate) {
    FixedClock clock(LocalTime(2024, 3, 15));
    fw::test::TempDir dir;
    const std::string path = dir.File("t.dbf");
    {
        CDbFile table(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        // Without fields a record is only its deletion mark, one byte long, and the header is 33
        // bytes with its terminator.
        ASSERT_EQ(table.CreateDbStruct({}, {}, 0), 1);
        for (int i = 0; i < 3; ++i) table.AddRecord();
        EXPECT_EQ(table.GetNRecs(), 3u);
        table.CloseDbStruct();
        table.Close();
    }
    // The count reaches the file only through UpdateDbStruct.
    EXPECT_EQ(ReadFile(path), Cat({Header(124, 3, 15, 0, 0, 1), Bytes{0x0D, ' ', ' ', ' '}}));
}

TEST(DbFile, ReadsBackWhatItWrote) {
    fw::test::TempDir dir;
    const std::string path = dir.File("t.dbf");
    constexpr DWORD kRecords = 20000; // 1.2 MB: the write buffer is flushed on the way
    {
        CDbFile table(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        ASSERT_EQ(table.CreateDbStruct(Strings({"TEXT", "DAY", "VALUE", "OK"}),
                                       Strings({"A50", "D", "N", "S"}), 0),
                  1);
        for (DWORD i = 0; i < kRecords; ++i) {
            // The first text has a CR and trailing blanks, the others only blanks, to show what is
            // left of each after reading.
            table.PutText(0, i == 0 ? "a\rb  " : "  ");
            // The factor is widened before the multiplication: in 32 bits the product would
            // overflow from i = 50 on, 4320000000 milliseconds.
            table.PutDate(1, LocalTime(2024, 3, 15, 17) + int64_t{i} * 86400000);
            // Halves up to 9999.5 are exact in the two decimals of the field and in a float, so
            // they can be compared for equality below.
            table.PutNumber(2, i * 0.5);
            table.PutLogical(3, i % 2 == 0);
            table.AddRecord();
            // Position and length count the collected records.
            if (i == 1) {
                EXPECT_EQ(table.GetLength(), table.GetPosition());
            }
        }
        table.UpdateDbStruct();
        table.CloseDbStruct();
        table.Close();
    }
    // A record has 1 + 50 + 8 + 8 + 1 = 68 bytes. A wrong size here would point to a lost or
    // doubled flush.
    EXPECT_EQ(ReadFile(path).size(), 161u + kRecords * 68u);

    CDbFile table(path.c_str(), CFile::modeRead);
    std::vector<CString> names, types;
    int count = 0;
    // The structure has to be read first: it gives the layout by which GetRecord and the getters
    // find their fields.
    ASSERT_EQ(table.GetDbStruct(names, types, &count, 0), 1);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(names, Strings({"TEXT", "DAY", "VALUE", "OK"}));
    EXPECT_EQ(types, Strings({"A50", "D", "N", "S"}));
    EXPECT_EQ(table.GetNRecs(), kRecords);
    // The name has to match the column at that index, upper and lower case included; index 4 is
    // one past the last column.
    EXPECT_EQ(table.IsValidField("VALUE", 2), 1);
    EXPECT_EQ(table.IsValidField("value", 2), 0);
    EXPECT_EQ(table.IsValidField("VALUE", 4), 0);
    for (DWORD i = 0; i < kRecords; ++i) {
        ASSERT_EQ(table.GetRecord(), 1);
        // Each record is read, but only the first and the last are compared. An error in the
        // record length would add up on the way and show in the last one.
        if (i != 0 && i != kRecords - 1) continue;
        CString text;
        int64_t day = 0;
        float v = 0;
        // Starting from -1, a getter that reports success without storing a value is noticed.
        int ok = -1;
        ASSERT_EQ(table.GetText(0, text), 1);
        ASSERT_EQ(table.GetDate(1, &day), 1);
        ASSERT_EQ(table.GetNumber(2, &v), 1);
        ASSERT_EQ(table.GetLogical(3, &ok), 1);
        EXPECT_EQ(text, i == 0 ? "a\rb" : ""); // CR LF back to CR, blanks gone
        EXPECT_EQ(day, LocalTime(2024, 3, 15, 0, 0, 10) + int64_t{i} * 86400000); // 00:00:10
        EXPECT_EQ(v, i * 0.5f);
        EXPECT_EQ(ok, i % 2 == 0 ? 1 : 0);
    }
    EXPECT_EQ(table.GetRecord(), 0); // past the last record
}

TEST(DbFile, ReadsForeignFieldsByTheirOwnWidth) {
    fw::test::TempDir dir;
    const std::string path = dir.File("t.dbf");
    // N 10.3, L 1, D 4; a valid record, one marked deleted, and a third that is missing.
    Bytes file = Cat({Header(124, 1, 1, 3, 3, 16), Descriptor("N", 'N', 10, 3),
                      Descriptor("L", 'L', 1, 0), Descriptor("D", 'D', 4, 0), Bytes{0x0D}});
    // Sixteen bytes: the blank mark, ten characters of number, Y for the logical field and a date
    // that has only its year.
    Append(file, " -12345.678Y2024");
    Append(file, "*          t    ");
    WriteFile(path, file);

    CDbFile table(path.c_str(), CFile::modeRead);
    std::vector<CString> names, types;
    int count = 0;
    ASSERT_EQ(table.GetDbStruct(names, types, &count, 0), 1);
    // The column types come back in the caller's letters: L is reported as S, and the foreign
    // widths of the number and the date do not appear.
    EXPECT_EQ(types, Strings({"N", "S", "D"}));
    ASSERT_EQ(table.GetRecord(), 1);
    float v = 0;
    int on = 0;
    int64_t day = 0;
    table.GetNumber(0, &v);
    table.GetLogical(1, &on);
    table.GetDate(2, &day);
    EXPECT_FLOAT_EQ(v, -12345.678f);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(day, LocalTime(2024, 1, 1, 0, 0, 10)); // no month and day given
    EXPECT_EQ(table.GetRecord(), 0);                 // marked deleted
    // The getters work on the record just refused. Its own values must come back, 0 for the
    // lower-case t and 0 for the blank number, not the 1 and -12345.678 of the record before.
    table.GetLogical(1, &on);
    EXPECT_EQ(on, 0);
    table.GetNumber(0, &v);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(table.GetRecord(), 0); // the header's third record is missing
}

TEST(DbFile, RefusesMalformedHeaders) {
    const Bytes field = Descriptor("V", 'N', 8, 2);
    const auto withLengths = [&](unsigned headerLength, unsigned recordLength) {
        Bytes b = Cat({Header(124, 1, 1, 0, 1, 9), field, Bytes{0x0D}});
        // Bytes 8 to 11 hold the two lengths, low byte first. Correct values for this single field
        // would be 65 and 9.
        b[8] = static_cast<uint8_t>(headerLength);
        b[9] = static_cast<uint8_t>(headerLength >> 8);
        b[10] = static_cast<uint8_t>(recordLength);
        b[11] = static_cast<uint8_t>(recordLength >> 8);
        // The file grows to the length it claims, so that a long header is refused for its value
        // and not because the file ends early. The maximum keeps small claims such as 0 from
        // cutting the 65 bytes.
        b.resize(std::max<size_t>(b.size(), headerLength), 0);
        return b;
    };
    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes noTerminator = Cat({Header(124, 1, 1, 0, 1, 9), field, Bytes{0x00}});
    Bytes unknownType = Cat({Header(124, 1, 1, 0, 1, 9), Descriptor("M", 'M', 8, 0), Bytes{0x0D}});
    // Each case breaks one rule of a header that is otherwise consistent. The header 66 is one
    // byte more than one field needs, and the record lengths 8 and 12 lie on either side of the
    // correct 9.
    const Case cases[] = {
        {"header length 32", withLengths(32, 9)},
        {"header length 0", withLengths(0, 9)},
        {"header length not 33 + 32 x fields", withLengths(66, 9)},
        {"257 fields", withLengths(33 + 32 * 257, 9)},
        {"fields past the record", withLengths(65, 8)},
        {"record longer than its fields", withLengths(65, 12)},
        {"record length 0", withLengths(65, 0)},
        {"no terminator", noTerminator},
        {"unknown type", unknownType},
    };
    for (const Case& c : cases) {
        fw::test::TempDir dir;
        const std::string path = dir.File("t.dbf");
        WriteFile(path, c.file);
        CDbFile table(path.c_str(), CFile::modeRead);
        std::vector<CString> names, types;
        // A refused header must leave the caller's count alone, which the value -1 makes visible.
        int count = -1;
        EXPECT_EQ(table.GetDbStruct(names, types, &count, 0), 0) << c.what;
        EXPECT_EQ(count, -1) << c.what;
        EXPECT_EQ(table.GetRecord(), 0) << c.what; // no structure to read into
    }
    // Cut inside the header or the descriptors, or a header claiming more than the file holds.
    Bytes claims = withLengths(33 + 32 * 256, 1 + 8 * 256);
    claims.resize(100);
    // The sizes end the file before the header, inside it, inside the descriptor and just before
    // the terminator; 100 selects the header that claims too much.
    for (size_t size : {0u, 20u, 40u, 64u, 100u}) {
        fw::test::TempDir dir;
        const std::string path = dir.File("t.dbf");
        Bytes b = size == 100u ? claims : Cat({Header(124, 1, 1, 0, 1, 9), field, Bytes{0x0D}});
        b.resize(size);
        WriteFile(path, b);
        CDbFile table(path.c_str(), CFile::modeRead);
        std::vector<CString> names, types;
        int count = -1;
        EXPECT_EQ(table.GetDbStruct(names, types, &count, 0), 0) << size;
        EXPECT_EQ(count, -1) << size;
    }
}
