#pragma once
// The table export of a presentation's values as a dBase table (kernel/base/DbFile.h): one record
// per position of the visible span (first .. last - 1, both one later with presentation flag
// 0x400), first the coordinate columns of the presentation's class (its GetDbFieldNames and
// PutDbCoordFields, kernel/model/PhTableColumns.h), then one numeric column per value, shown or
// hidden.
//
// A value column is named as the value ("V<n>" for a value without a name, n from 1); in mode 2 a
// power factor is "COF" and its name from its first digit on. Names are cut to the table's 10
// characters and kept unique without regard to case ("COF", "COF_2", ...). A value gives Get at
// the position, 0 for a missing sample; a power factor then its cos phi (1 - v for v >= 0,
// -1 - v below), so a missing one reads 1.00; a bit set its 32 bits as the exact whole number.
// A table holds 256 columns: values beyond them are left out.

#include "framework/core/Resources.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"
#include "kernel/model/PhTableColumns.h"

#include <span>

class CDbFile;
class CPhPresentation;
class CPhValue;

// The presentation flag that moves the exported span one position later.
inline constexpr DWORD PH_PRST_SHIFTED = 0x400;

// "Export to DBF|%d quantities did not fit into the table and were left out." and the progress
// line. A failed export shows IDS_PH_CANNOT_WRITE (PhHelpers.h).
inline constexpr unsigned IDS_PH_EXPORT_LEFT_OUT = 22171;
inline constexpr unsigned IDS_PH_EXPORT_PROGRESS = 22173;

// The export's strings as the kernel's string table carries them.
std::span<const fw::StringResource> PhTableExportStrings();

namespace ph {

// Columns of a table: at most this many, coordinate columns included.
inline constexpr int kExportMaxColumns = 256;
// The current sink's UserTrack runs once every this many records (and before the first).
inline constexpr DWORD kExportTrackRows = 4096;

// The column-name mode of the profile.
int GetTableExportMode();

// Writes the presentation's table to the file at `path` (created or replaced; `reserved` is not
// used), after NormaliseSpan. The table is written beside it and takes the file's place only
// when complete. Runs with the wait cursor and the current sink's progress; its UserTrack can
// cancel. 1 when written; 2 when written without the values that did not fit (ValuesLeftOut);
// 0 when the file cannot be written, a file operation fails or the user cancelled: the file at
// `path` is then as it was, and every failure but the cancel has been shown to the user
// (IDS_PH_CANNOT_WRITE).
int ExportValues(CPhPresentation& prst, const char* path, int reserved);
// How many of the presentation's values do not fit into a table beside its coordinate columns.
int ValuesLeftOut(const CPhPresentation& prst);

// The positions exported: first .. end - 1 (both bounds one later with PH_PRST_SHIFTED), never
// past the position count.
struct ExportRowSpan {
    DWORD first = 0;
    DWORD end = 0;
    bool operator==(const ExportRowSpan&) const = default;
};
ExportRowSpan ExportRows(const CPhPresentation& prst);

// The coordinate columns of the presentation in a mode (its GetDbFieldNames): names and field
// column types into the first places; returns how many (never more than the places).
int GetDbFieldNames(const CPhPresentation& prst, std::span<CString> names, std::span<CString> types,
                    int mode);
// Puts the coordinate fields of a position into the table's current record (fields 0 upward).
void PutDbCoordFields(const CPhPresentation& prst, CDbFile& table, DWORD position);

// The column name of a value in a mode (before cutting and making it unique).
CString ValueColumnName(const CPhValue& value, int mode);
// The number a value puts into its column at a position.
double ValueColumnNumber(const CPhValue& value, DWORD position);
// Cuts every name to 10 characters and renames a name met before (without regard to case) by
// a suffix "_2", "_3", ... within the 10 characters.
void MakeUniqueColumnNames(std::span<CString> names);

} // namespace ph
