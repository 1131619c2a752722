#include "framework/core/CodePage.h"
#include "framework/core/String.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, CzechLettersRoundTripThroughUtf8) {
    const std::string utf8 = "Příliš žluťoučký kůň úpěl ďábelské ódy";
    const CString text = CString::FromUtf8(utf8);
    EXPECT_EQ(text.GetLength(), 38); // characters, not UTF-8 bytes
    EXPECT_EQ(static_cast<unsigned char>(text[1]), 0xF8); // ř
    EXPECT_EQ(text.ToUtf8(), utf8);
}

TEST(CodePage, UnmappableAndMalformedInputBecomesQuestionMarks) {
    EXPECT_EQ(fw::Utf8ToCp1250("a\u4e2db"), "a?b");   // a character the code page lacks
    EXPECT_EQ(fw::Utf8ToCp1250("a\xC3"), "a?");       // a sequence cut short
    EXPECT_EQ(fw::Utf8ToCp1250("a\xC3" "bc\xC5\x99"), "a?bc\xF8"); // cut short by ASCII, then ř
    EXPECT_EQ(fw::Utf8ToCp1250("\xED\xA0\x80"), "???"); // an encoded surrogate
    EXPECT_EQ(fw::Cp1250ToUtf8("\x81"), "\uFFFD");    // a byte the code page leaves unused
    // Code points beside mapped ones, below and above the whole table, and ones a 16-bit table
    // would wrap onto mapped characters.
    for (char32_t cp :
         {0x80u, 0xA1u, 0x0100u, 0x02DAu, 0x20ABu, 0x2123u, 0xFFFDu, 0x10160u, 0x1017Du})
        EXPECT_EQ(fw::UnicodeToCp1250(cp), '?') << std::hex << static_cast<unsigned>(cp);
}

TEST(CodePage, EveryMappedByteRoundTrips) {
    for (int b = 1; b < 256; ++b) {
        const char32_t cp = fw::Cp1250ToUnicode(static_cast<unsigned char>(b));
        if (cp == 0xFFFD) continue;
        EXPECT_EQ(fw::UnicodeToCp1250(cp), b) << "byte " << b;
    }
}

TEST(String, CaseOperationsKnowCzechLetters) {
    CString s = CString::FromUtf8("Čeřovka ŽÁDOST");
    CString upper = s;
    upper.MakeUpper();
    EXPECT_EQ(upper.ToUtf8(), "ČEŘOVKA ŽÁDOST");
    EXPECT_EQ(s.CompareNoCase(CString::FromUtf8("čEŘOVKA žádost")), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
}

TEST(String, PartsAndSearchesStayInRange) {
    const CString s("Power.Cin");
    struct Case {
        CString got, want;
    } cases[] = {
        {s.Left(5), "Power"},   {s.Mid(6), "Cin"},        {s.Right(3), "Cin"},
        {s.Mid(20), ""},        {s.Mid(-3, 2), "Po"},     {s.Left(-1), ""},
        {s.Right(99), s},       {s.SpanExcluding("."), "Power"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(s.Find('.'), 5);
    EXPECT_EQ(s.Find("Cin"), 6);
    EXPECT_EQ(s.Find('x'), -1);
    EXPECT_EQ(s.Find('P', 50), -1);
    EXPECT_EQ(s.ReverseFind('o'), 1);
    EXPECT_EQ(s.GetAt(100), '\0');
}

TEST(String, EditingOperations) {
    CString s("  a|b|c  ");
    s.Trim();
    EXPECT_EQ(s, "a|b|c");
    EXPECT_EQ(s.Replace("|", "@@"), 2);
    EXPECT_EQ(s, "a@@b@@c");
    EXPECT_EQ(s.Remove('@'), 4);
    s.Insert(1, "-");
    s.Delete(0);
    EXPECT_EQ(s, "-bc");
    char* buf = s.GetBuffer(10);
    buf[0] = 'x';
    buf[1] = '\0';
    s.ReleaseBuffer();
    EXPECT_EQ(s, "x");
}

} // namespace
