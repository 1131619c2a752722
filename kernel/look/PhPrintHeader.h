#pragma once
// CPhPrintHeader: the header line above a printed graph or report, expanded from the template of
// a print kind (section "Printers") with "#" placeholders:
//   #F? company name (any second character), #NC node code, #ND device type name,
//   #NM record title, #NN node name, #TA #TD #TF #TT #TW the time range; any other pair is
//   dropped. Codes are read without regard to case.

#include "framework/core/Object.h"
#include "framework/core/Resources.h"
#include "framework/core/String.h"

#include <cstdint>
#include <span>

// Print kinds of Load.
inline constexpr int PH_PRINT_KINDS = 9;
inline constexpr int PH_PRINT_GRAPH_TITLE = 0;
inline constexpr int PH_PRINT_GRAPH_CUT = 1;
inline constexpr int PH_PRINT_TLG_TITLE = 2;
inline constexpr int PH_PRINT_GRAPH_VALUES = 3;
inline constexpr int PH_PRINT_GRAPH_REPORT = 4;
inline constexpr int PH_PRINT_DEV_SETTINGS = 5;
inline constexpr int PH_PRINT_SEL_PROFILE = 6;
inline constexpr int PH_PRINT_MAX_PROFILE = 7;
inline constexpr int PH_PRINT_KIND_8 = 8;

// The labels of the print kinds, "|"-separated: the default templates.
inline constexpr unsigned IDS_PH_PRINT_KINDS = 22131;

class CPhPrintHeader : public CObject {
    DECLARE_DYNCREATE(CPhPrintHeader)
public:
    CPhPrintHeader() = default;

    // Template of the kind (its label when empty or missing) and the company of "Globals".
    void Load(int printKind);
    // Expands the template into m_strResult.
    void Create();

    CString m_strTemplate;
    CString m_strResult;
    CString m_strNodeName;
    CString m_strNodeCode;
    CString m_strRecordTitle;
    CString m_strDevTypeName;
    CString m_strCompany;
    int64_t m_timeFrom = 0; // 0: not set
    int64_t m_timeTo = 0;
};

namespace ph {
// The value name of a print kind in "Printers" (kind 8 is named "Prn_graph.dev"); empty for a
// kind outside 0-8.
const char* PrintTitleValueName(int printKind);
// The label of a print kind: field `printKind` of string 22131, else the built-in text.
CString PrintKindLabel(int printKind);
} // namespace ph

// The string table of print headers (22131).
std::span<const fw::StringResource> PhPrintHeaderStrings();
