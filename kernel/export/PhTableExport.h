#pragma once
// The table export of a presentation's values as a dBase table (kernel/base/DbFile.h): one record
// per position of the visible span (first .. last - 1, both one later with presentation flag
// 0x400), first the coordinate columns of the presentation's class (its GetDbFieldNames and
// PutDbCoordFields, kernel/model/PhTableColumns.h), then one numeric column per value, shown or
// hidden.
//
// A value column is named as the value; in mode 2 a power factor is "COF" and its name from its
// first digit on. Names are cut to the table's 10 characters and kept unique without regard to
// case ("COF", "COF_2", ...). A value gives Get at the position; a power factor its cos phi
// (1 - v for v >= 0, -1 - v below); a bit set its 32 bits as a whole number; a missing sample
// leaves the field blank, so that no reading is made up for it.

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

// Messages of a failed export and the progress line.
inline constexpr unsigned IDS_PH_EXPORT_FAILED = 22170;
inline constexpr unsigned IDS_PH_EXPORT_COLUMNS = 22171;
inline constexpr unsigned IDS_PH_EXPORT_STRUCT = 22172;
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
// used). The table is written beside it and takes the file's place only when complete. Runs
// with the wait cursor and the current sink's progress; its UserTrack can cancel. 1 when written;
// 0 when the file cannot be written, the columns do not fit a table, a file operation fails or
// the user cancelled: the file at `path` is then as it was, and every failure but the cancel
// has been shown to the user.
int ExportValues(CPhPresentation& prst, const char* path, int reserved);

// The coordinate columns of the presentation in a mode (its GetDbFieldNames): names and field
// column types into the first places; returns how many (never more than the places).
int GetDbFieldNames(const CPhPresentation& prst, std::span<CString> names, std::span<CString> types,
                    int mode);
// Puts the coordinate fields of a position into the table's current record (fields 0 upward).
void PutDbCoordFields(const CPhPresentation& prst, CDbFile& table, DWORD position);

// The column name of a value in a mode (before cutting and making it unique).
CString ValueColumnName(const CPhValue& value, int mode);
// The number a value puts into its column at a position; false for a missing sample.
bool ValueColumnNumber(const CPhValue& value, DWORD position, double* number);
// Cuts every name to 10 characters and renames a name met before (without regard to case) by
// a suffix "_2", "_3", ... within the 10 characters.
void MakeUniqueColumnNames(std::span<CString> names);

} // namespace ph
