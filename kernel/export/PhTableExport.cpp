/*
 * Writes the values of a presentation to a database table, one record per position. ExportValues
 * fixes the column layout, coordinate columns first and value columns after them, makes the names
 * unique, then has WriteRecords fill the rows that ExportRows selects. WriteRecords depends on
 * that same order, since it addresses value columns as coordColumns + i. Values beyond
 * kExportMaxColumns are dropped, and ValuesLeftOut repeats the calculation to count them.
 */
#include "kernel/export/PhTableExport.h"

#include "framework/core/File.h"
#include "framework/core/MessageService.h"
#include "framework/core/Numbers.h"
#include "framework/core/WindowHooks.h"
#include "kernel/base/DbFile.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhModlMsg.h"
#include "kernel/base/PhProfile.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhValue.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr fw::StringResource kStrings[] = {
    {IDS_PH_EXPORT_LEFT_OUT,
     "Export to DBF|%d quantities did not fit into the table and were left out."},
    {IDS_PH_EXPORT_PROGRESS, "Export to DBF %s"},
};

// The export's progress in the current sink's main line; Track gives false once the user
// cancelled there.
class ExportProgress {
public:
    // The sink is fetched once and may be null, in which case progress is silent and the export
    // cannot be cancelled.
    explicit ExportProgress(DWORD rows) : m_sink(PhGetModlMsg()) {
        if (m_sink) m_sink->SetProgresMax(static_cast<int>(std::min<DWORD>(rows, INT32_MAX)));
    }
    ~ExportProgress() {
        if (m_sink) m_sink->SetText("", 0);
    }
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;

    bool Track(DWORD done) {
        // Row 0 passes this test, so the text appears at the start; a cancel is noticed only at
        // multiples of kExportTrackRows.
        if (!m_sink || done % ph::kExportTrackRows != 0) return true;
        CString percent, text;
        m_sink->SetPercent(percent, static_cast<int>(std::min<DWORD>(done, INT32_MAX)));
        text.Format(LoadChars(IDS_PH_EXPORT_PROGRESS), percent.c_str());
        m_sink->SetText(text, 0);
        return m_sink->UserTrack() == 0;
    }

private:
    CPhModlMsg* m_sink;
};

// Write errors have no value here: ExportValues handles them as exceptions.
enum class Outcome { written, cancelled };

// Writes every record of the span into the table, unless the user cancels. The first
// `valueColumns` values have a column.
Outcome WriteRecords(const CPhPresentation& prst, CDbFile& table, int coordColumns,
                     int valueColumns) {
    const ph::ExportRowSpan span = ph::ExportRows(prst);
    // ExportRows keeps first at or below end, so this unsigned difference cannot wrap.
    const DWORD rows = span.end - span.first;
    std::vector<const CPhValue*> columns(static_cast<size_t>(valueColumns));
    // Looked up once instead of per row; a null entry is kept and its column filled with 0.0.
    for (int i = 0; i < valueColumns; ++i) columns[static_cast<size_t>(i)] = prst.GetValue(i);

    ExportProgress progress(rows);
    for (DWORD row = 0; row < rows; ++row) {
        if (!progress.Track(row)) return Outcome::cancelled;
        const DWORD p = span.first + row;
        ph::PutDbCoordFields(prst, table, p);
        for (int i = 0; i < valueColumns; ++i) {
            const CPhValue* value = columns[static_cast<size_t>(i)];
            table.PutNumber(coordColumns + i, value ? ph::ValueColumnNumber(*value, p) : 0.0);
        }
        table.AddRecord();
    }
    return Outcome::written;
}

} // namespace

std::span<const fw::StringResource> PhTableExportStrings() {
    return kStrings;
}

namespace ph {

int GetTableExportMode() {
    // A missing setting or an unknown text ends in PH_EXPORT_NAMES_CZ.
    const CString mode = PhGetProfileString("Globals", "Time export", "cz");
    if (mode == "en") return PH_EXPORT_NAMES_EN;
    if (mode == "vse") return PH_EXPORT_NAMES_ALL;
    return PH_EXPORT_NAMES_CZ;
}

int GetDbFieldNames(const CPhPresentation& prst, std::span<CString> names, std::span<CString> types,
                    int mode) {
    return prst.GetDbFieldNames(names, types, mode);
}

void PutDbCoordFields(const CPhPresentation& prst, CDbFile& table, DWORD position) {
    prst.PutDbCoordFields(&table, position);
}

// ---- value columns -------------------------------------------------------------------------

CString ValueColumnName(const CPhValue& value, int mode) {
    // The length is bounded because a name may fill its array without a terminating zero.
    const CString name(value.m_szName,
                       static_cast<int>(strnlen(value.m_szName, sizeof value.m_szName)));
    if (mode != PH_EXPORT_NAMES_ALL || !(value.m_dwFlags & PH_VAL_POWERFACTOR)) return name;
    const int digit = name.FindOneOf("0123456789");
    // The name keeps everything from its first digit on, so "cosL1" becomes "COF1"; without a
    // digit it is just "COF".
    return digit < 0 ? CString("COF") : "COF" + name.Mid(digit);
}

double ValueColumnNumber(const CPhValue& value, DWORD position) {
    // The whole 32 bits: a float would round sets above 2^24.
    if (value.m_dwFlags & PH_VAL_BITS) return static_cast<double>(value.GetBits(position));
    float v = value.Get(position);
    // This must come before the power factor step: an off value becomes 0 there and is exported as
    // 1.0.
    if (ISPWOFF(v)) v = 0.0f;
    // The stored deviation from 1 back to the power factor, negative for the capacitive kind.
    if (value.m_dwFlags & PH_VAL_POWERFACTOR) v = v >= 0.0f ? 1.0f - v : -1.0f - v;
    return v;
}

// Compares each name, ignoring case, with the finished names before it, so the first one keeps its
// form: "I", "i", "I" become "I", "i_2", "I_3".
void MakeUniqueColumnNames(std::span<CString> names) {
    const auto taken = [&](size_t upTo, const CString& name) {
        for (size_t j = 0; j < upTo; ++j)
            if (names[j].CompareNoCase(name) == 0) return true;
        return false;
    };
    for (size_t i = 0; i < names.size(); ++i) {
        // Cutting comes first, since long names that differ only past the limit would otherwise
        // collide in the table.
        const CString base = names[i].Left(CDbFile::kMaxNameLength);
        CString name = base;
        for (int n = 2; taken(i, name); ++n) {
            const CString suffix(fw::FormatC("_%d", n));
            // The base is shortened to make room for the suffix, which keeps the result within
            // kMaxNameLength.
            name = base.Left(CDbFile::kMaxNameLength - suffix.GetLength()) + suffix;
        }
        names[i] = name;
    }
}

// ---- the export ------------------------------------------------------------------------------

ExportRowSpan ExportRows(const CPhPresentation& prst) {
    // 64 bits let the shift below add 1 without wrapping. The end is exclusive: first 0, last 10,
    // shifted, with a count of 10, gives 1 to 11, cut to 1 to 10, which is nine rows.
    int64_t first = prst.m_dwFirst;
    int64_t end = prst.m_dwLast;
    if (prst.m_dwFlags & PH_PRST_SHIFTED) {
        ++first;
        ++end;
    }
    end = std::min<int64_t>(end, prst.m_dwCount);
    // A start beyond the data gives an empty span instead of a reversed one.
    first = std::min(first, end);
    return {DWORD(first), DWORD(end)};
}

namespace {

int CoordColumnCount(const CPhPresentation& prst, int mode, std::vector<CString>& names,
                     std::vector<CString>& types) {
    // The clamp keeps the count usable as an index into the name and type arrays and the remaining
    // column room from going negative.
    return std::clamp(GetDbFieldNames(prst, names, types, mode), 0, kExportMaxColumns);
}

} // namespace

int ValuesLeftOut(const CPhPresentation& prst) {
    std::vector<CString> names(kExportMaxColumns), types(kExportMaxColumns);
    const int coordColumns = CoordColumnCount(prst, GetTableExportMode(), names, types);
    // Must match the column arithmetic in ExportValues, or the number reported would differ from
    // what was dropped.
    return std::max(0, prst.GetValueCount() - (kExportMaxColumns - coordColumns));
}

// Returns 1 when all values were written, 2 when some did not fit, and 0 on cancel or failure. The
// span is normalised first because the row range is taken from it.
int ExportValues(CPhPresentation& prst, const char* path, int /*reserved*/) {
    prst.NormaliseSpan();
    const int mode = GetTableExportMode();
    std::vector<CString> names(kExportMaxColumns), types(kExportMaxColumns);
    const int coordColumns = CoordColumnCount(prst, mode, names, types);
    const int values = std::min(prst.GetValueCount(), kExportMaxColumns - coordColumns);
    for (int i = 0; i < values; ++i) {
        const CPhValue* value = prst.GetValue(i);
        CString name = value ? ValueColumnName(*value, mode) : CString();
        // A null or unnamed value is named by its 1-based place, such as "V3" for the third.
        if (name.IsEmpty()) name = CString(fw::FormatC("V%d", i + 1));
        names[static_cast<size_t>(coordColumns + i)] = name;
        types[static_cast<size_t>(coordColumns + i)] = "N";
    }
    const int columns = coordColumns + values;
    // The unused slots go before the names are made unique; otherwise their empty names would be
    // numbered and created as columns.
    names.resize(static_cast<size_t>(columns));
    types.resize(static_cast<size_t>(columns));
    MakeUniqueColumnNames(names);

    {
        // The inner block ends the wait cursor before the error message below is shown.
        CWaitCursor wait;
        try {
            // The table is written beside the file and takes its place only when complete.
            CDbFile table;
            fw::WriteAside aside(path, fw::WriteAside::kLockTarget);
            aside.Open(table);
            if (table.CreateDbStruct(names, types, 0)) {
                // Cancelling leaves without Commit, so the target is not replaced, and without a
                // message, since the user asked for it.
                if (WriteRecords(prst, table, coordColumns, values) == Outcome::cancelled) return 0;
                table.UpdateDbStruct();
                // The table is completed and closed before Commit puts it in place of the target.
                table.CloseDbStruct();
                aside.Commit();
                return values < prst.GetValueCount() ? 2 : 1;
            }
        } catch (const CFileException&) {
        } catch (const CMemoryException&) {
        } catch (const std::bad_alloc&) {
        }
    }
    // Reached when the structure could not be created or one of the exceptions above was caught.
    PhCannotWriteMsg(path);
    return 0;
}

} // namespace ph
