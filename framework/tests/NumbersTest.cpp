#include "framework/core/Numbers.h"
#include "framework/core/String.h"

#include <clocale>
#include <gtest/gtest.h>

namespace {

// The tests run under a Czech locale, whose decimal separator is a comma; this shows the process
// really has it, so that the cases below prove our texts do not depend on it.
TEST(Numbers, ProcessRunsUnderTheCzechLocale) {
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    if (std::string(numeric).rfind("cs_CZ", 0) != 0) GTEST_SKIP() << "Czech locale not installed";
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

TEST(Numbers, FormattingUsesThePointWhateverTheLocale) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {fw::FormatC("%f", 1.5), "1.500000"},
        {fw::FormatC("%.1f %s", 230.04, "V"), "230.0 V"},
        {fw::FormatC("%06X", 0xA0B0C0u), "A0B0C0"},
        {fw::FormatC("%g", 1e16), "1e+16"},
        {fw::FormatC("%u.%02u", 1u, 5u), "1.05"},
        {fw::FormatC("%2d %%", 7), " 7 %"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    CString s;
    s.Format("%.3f", -0.25);
    EXPECT_EQ(s, "-0.250");
    s.AppendFormat("|%e", 2.0);
    EXPECT_EQ(s, "-0.250|2.000000e+00");
}

TEST(Numbers, LongTextsAreFormattedWhole) {
    const std::string long300(300, 'x');
    EXPECT_EQ(fw::FormatC("%s|%.2f", long300.c_str(), 0.5), long300 + "|0.50");
}

TEST(Numbers, ParsingUsesThePointWhateverTheLocale) {
    EXPECT_EQ(fw::ParseDoubleC("1.25"), 1.25);
    EXPECT_EQ(fw::ParseDoubleC("  -3e2"), -300.0);
    EXPECT_FALSE(fw::ParseDoubleC("1,25"));  // trailing text is refused...
    size_t rest = 0;
    EXPECT_EQ(fw::ParseDoubleC("1,25", &rest), 1.0); // ...unless the caller takes the rest
    EXPECT_EQ(rest, 1u);
    EXPECT_FALSE(fw::ParseDoubleC(""));
    EXPECT_FALSE(fw::ParseDoubleC("abc"));
    EXPECT_FALSE(fw::ParseDoubleC("1e999"));
    EXPECT_EQ(fw::ParseLongC("ff", 16), 255);
    EXPECT_FALSE(fw::ParseLongC("99999999999999999999"));
    EXPECT_EQ(fw::AtofC("2.5 kV"), 2.5);
    EXPECT_EQ(fw::AtofC("kV"), 0.0);
    EXPECT_EQ(fw::AtoiC("42abc"), 42);
}

} // namespace
