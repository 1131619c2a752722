/*
 * Builds the header text of a printout from a template with "#" codes. Load fetches the template
 * and the company, the caller fills in the node, record and time members, and Create then expands
 * the template into m_strResult. Create scans the template once from left to right and never
 * rescans inserted text, so a "#" inside a node name is printed as it stands. TimeRange supplies
 * the text of the time codes.
 */
#include "kernel/look/PhPrintHeader.h"

#include "kernel/base/PhMessages.h"
#include "kernel/base/PhProfile.h"
#include "kernel/base/PhTime.h"

#include <cctype>
#include <vector>

IMPLEMENT_DYNCREATE(CPhPrintHeader, CObject)

namespace {

constexpr const char* kValueNames[PH_PRINT_KINDS] = {
    "Graph title",  "Graph cut",   "Tlg title",   "Graph values", "Graph report",
    "Dev settings", "Sel profile", "Max profile", "Prn_graph.dev"};
constexpr const char* kLabels[PH_PRINT_KINDS] = {
    "Data recorded", "Graph cut",       "Telegram",         "Numerical",      "Record report",
    "Device setup",  "El. meter state", "Selected profile", "Maximum profile"};

constexpr fw::StringResource kStrings[] = {
    {IDS_PH_PRINT_KINDS, "Data recorded|Graph cut|Telegram|Numerical|Record report|"
                         "Device setup|El. meter state|Selected profile|Maximum profile"},
};

// ToStr modes of the time parts.
constexpr int kTimeOfDay = 0;
constexpr int kDate = 1;
constexpr int kDayName = 3;

void AddPart(CString& text, int64_t time, int mode) {
    // A time that is not set adds nothing, not even the space, so the text stays empty and
    // TimeRange can test for it.
    if (time <= 0) return;
    text += CPhTime(time).ToStr(mode);
    text += ' ';
}

// The time range of a code T?: from-text and to-text built part by part, then joined.
CString TimeRange(char code, int64_t from, int64_t to) {
    CString a, b;
    auto both = [&](int mode) {
        AddPart(a, from, mode);
        AddPart(b, to, mode);
    };
    CString out;
    switch (code) {
    case 'W':
        both(kDayName);
        both(kDate);
        break;
    case 'D':
        both(kDate);
        break;
    case 'T':
        both(kTimeOfDay);
        break;
    case 'A':
    case 'F':
        if (code == 'A') both(kDayName);
        both(kDate);
        // With both times on one day, D, and times t1 and t2, the date goes out here and both
        // texts start afresh, giving "D t1  - t2 ". Without the reset the date would appear on
        // both sides of the dash.
        if (a == b) { // one day: its date once, then the times alone
            out += a;
            a.Empty();
            b.Empty();
        }
        both(kTimeOfDay);
        break;
    default:
        return out;
    }
    // Without a start text no range is written, even when the end is set. Equal texts are written
    // once, so code D for a single day shows one date and no dash.
    if (!a.IsEmpty()) {
        out += a;
        if (b != a) {
            out += " - ";
            out += b;
        }
    }
    return out;
}

} // namespace

const char* ph::PrintTitleValueName(int printKind) {
    return printKind >= 0 && printKind < PH_PRINT_KINDS ? kValueNames[printKind] : "";
}

CString ph::PrintKindLabel(int printKind) {
    // The kind must be checked before it indexes the fields or kLabels.
    if (printKind < 0 || printKind >= PH_PRINT_KINDS) return CString();
    std::vector<CString> fields;
    LoadCharFld(IDS_PH_PRINT_KINDS, fields);
    // A string with fewer fields than kinds, or with an empty field, falls back to the built-in
    // label.
    if (printKind < static_cast<int>(fields.size()) && !fields[printKind].IsEmpty()) {
        return fields[printKind];
    }
    return CString::FromUtf8(kLabels[printKind]);
}

std::span<const fw::StringResource> PhPrintHeaderStrings() {
    return kStrings;
}

void CPhPrintHeader::Load(int printKind) {
    m_strTemplate = PhGetProfileString("Printers", ph::PrintTitleValueName(printKind), "");
    if (m_strTemplate.IsEmpty()) m_strTemplate = ph::PrintKindLabel(printKind);
    m_strCompany = PhGetProfileString("Globals", "Company", "");
}

void CPhPrintHeader::Create() {
    const CString& t = m_strTemplate;
    const int n = t.GetLength();
    // Emptied first because everything below appends; Create can therefore run again after a
    // member changes.
    m_strResult.Empty();
    int p = 0;
    while (p < n) {
        const int hash = t.Find('#', p);
        if (hash < 0) {
            m_strResult += t.Mid(p);
            break;
        }
        m_strResult += t.Mid(p, hash - p);
        // A code is the two characters after "#"; near the end only what is there is read.
        const int avail = n - hash - 1;
        // The cast to uint8_t keeps characters above 127 from reaching toupper as negative values,
        // which it does not accept.
        const char c1 = avail >= 1 ? char(std::toupper(uint8_t(t[hash + 1]))) : 0;
        const char c2 = avail >= 2 ? char(std::toupper(uint8_t(t[hash + 2]))) : 0;
        // Moves past the "#" and up to two characters, so the loop always advances. "##" is an
        // unknown pair, not an escape: "##NN" drops "##N" and prints "N".
        p = hash + 1 + (avail < 2 ? avail : 2);
        // Tested before the length check so that a final "#F" works. Elsewhere the character after
        // F is swallowed: "#F Report" puts "Report" directly after the company name.
        if (c1 == 'F') {
            m_strResult += m_strCompany; // "#F" at the very end still names the company
        } else if (avail < 2) {
            // "#" or "#X" at the end: dropped
        } else if (c1 == 'N') {
            switch (c2) {
            case 'C':
                m_strResult += m_strNodeCode;
                break;
            case 'D':
                m_strResult += m_strDevTypeName;
                break;
            case 'M':
                m_strResult += m_strRecordTitle;
                break;
            case 'N':
                m_strResult += m_strNodeName;
                break;
            default:
                break;
            }
        } else if (c1 == 'T') {
            m_strResult += TimeRange(c2, m_timeFrom, m_timeTo);
        }
    }
}
