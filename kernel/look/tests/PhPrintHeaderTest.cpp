/*
 * Tests how CPhPrintHeader turns a template into the header text of a printout. Load fetches the
 * template of a print kind and the company text from the profile, falling back to the kind's
 * label; Create then replaces the codes, each a "#" with two characters, and leaves the text in
 * m_strResult. Expand skips Load and sets the fields directly, so the expansion is tested without
 * stored settings.
 */
#include "kernel/look/PhPrintHeader.h"

#include "framework/testsupport/MemorySettings.h"
#include "kernel/base/PhProfile.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"

#include <gtest/gtest.h>

namespace {

// Times lie in February 2005, on the full hour.
int64_t At(int day, int hour) {
    SYSTEMTIME f{};
    f.wYear = 2005;
    f.wMonth = 2;
    f.wDay = static_cast<uint16_t>(day);
    f.wHour = static_cast<uint16_t>(hour);
    return OurMktime(f);
}

// Asks CPhTime for the day name, so the expected texts follow whatever names it gives.
CString DayName(int64_t t) {
    return CPhTime(t).ToStr(3);
}

// The fields must be set before Create, which builds the result from them.
CString Expand(const char* templ, int64_t from, int64_t to) {
    CPhPrintHeader h;
    h.m_strTemplate = templ;
    h.m_strCompany = "ACME";
    h.m_strNodeName = "Station";
    h.m_strNodeCode = "0815";
    h.m_strRecordTitle = "Week 5";
    h.m_strDevTypeName = "Recorder";
    h.m_timeFrom = from;
    h.m_timeTo = to;
    h.Create();
    return h.m_strResult;
}

} // namespace

TEST(PhPrintHeader, TemplatesExpand) {
    const int64_t from = At(1, 10), to = At(3, 12), sameDay = At(1, 12);
    struct Case {
        const char* templ;
        int64_t from, to;
        CString expected;
    };
    // Each time text ends with a blank and the separator starts with one, hence the two blanks
    // before the dash. A zero time gives an empty text but keeps the separator if the other side
    // has one. When both ends fall on one day, "#TF" and "#TA" leave the second date out. Unknown
    // codes vanish with both their characters, and codes match in either case.
    const Case cases[] = {
        {"Plain text", from, to, "Plain text"},
        {"", from, to, ""},
        {"#F Report", from, to, "ACMEReport"}, // the blank is the code's second character
        {"#fx#FF", from, to, "ACMEACME"},
        {"<#NN|#nc|#ND|#Nm>", from, to, "<Station|0815|Recorder|Week 5>"},
        {"a#XYb#NQc", from, to, "abc"},
        {"#TD", from, to, "1.2.2005  - 3.2.2005 "},
        {"#td", from, 0, "1.2.2005  - "},
        {"#TT", 0, 0, ""},
        {"#TT", from, to, "10:00:00  - 12:00:00 "},
        {"#TF", from, to, "1.2.2005 10:00:00  - 3.2.2005 12:00:00 "},
        {"#TF", from, sameDay, "1.2.2005 10:00:00  - 12:00:00 "},
        {"#TA", from, sameDay, DayName(from) + " 1.2.2005 10:00:00  - 12:00:00 "},
        {"#TA", from, to,
         DayName(from) + " 1.2.2005 10:00:00  - " + DayName(to) + " 3.2.2005 12:00:00 "},
        {"#TW", from, to, DayName(from) + " 1.2.2005  - " + DayName(to) + " 3.2.2005 "},
        {"#TD", from, from, "1.2.2005 "}, // equal texts: no range
        {"#TX", from, to, ""},
        // The end of the template: "#F" still names the company, other fragments go.
        {"End#", from, to, "End"},
        {"End#N", from, to, "End"},
        {"End#T", from, to, "End"},
        {"End#F", from, to, "EndACME"},
        {"End#f", from, to, "EndACME"},
        {"##NN", from, to, "N"}, // "##N" is an unknown code, then "N" stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Expand(c.templ, c.from, c.to), c.expected) << "template " << c.templ;
    }
}

TEST(PhPrintHeader, LoadReadsTheKindsTemplateOrItsLabel) {
    // Starts with empty settings, so the first Load finds neither a template nor a company.
    fw::test::MemorySettings settings;
    CPhPrintHeader h;
    h.Load(PH_PRINT_GRAPH_TITLE);
    EXPECT_EQ(h.m_strTemplate, "Data recorded");
    EXPECT_EQ(h.m_strCompany, "");

    PhWriteProfileString("Globals", "Company", "ACME");
    PhWriteProfileString("Printers", "Prn_graph.dev", "#F max");
    PhWriteProfileString("Printers", "Sel profile", "");
    // Loading again into the same object replaces both the template and the company.
    h.Load(PH_PRINT_KIND_8);
    EXPECT_EQ(h.m_strTemplate, "#F max");
    EXPECT_EQ(h.m_strCompany, "ACME");
    h.Create();
    EXPECT_EQ(h.m_strResult, "ACMEmax");
    h.Load(PH_PRINT_SEL_PROFILE); // an empty stored template gives the label
    EXPECT_EQ(h.m_strTemplate, "El. meter state");

    const char* names[PH_PRINT_KINDS] = {"Graph title",  "Graph cut",    "Tlg title",
                                         "Graph values", "Graph report", "Dev settings",
                                         "Sel profile",  "Max profile",  "Prn_graph.dev"};
    // The kind number is the index into this table, and the name is the profile value under
    // "Printers" that holds the template.
    for (int k = 0; k < PH_PRINT_KINDS; ++k) EXPECT_STREQ(ph::PrintTitleValueName(k), names[k]);
    // Numbers outside the table give empty texts.
    EXPECT_STREQ(ph::PrintTitleValueName(9), "");
    EXPECT_EQ(ph::PrintKindLabel(8), "Maximum profile");
    EXPECT_EQ(ph::PrintKindLabel(-1), "");
}
