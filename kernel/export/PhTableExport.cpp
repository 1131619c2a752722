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
#include <vector>

namespace {

constexpr fw::StringResource kStrings[] = {
    {IDS_PH_EXPORT_FAILED, "Export to DBF|The table %s was not written.\n%s"},
    {IDS_PH_EXPORT_COLUMNS, "A table holds at most 256 columns; this graph needs %d."},
    {IDS_PH_EXPORT_STRUCT, "The graph's columns cannot be described as a dBase table."},
    {IDS_PH_EXPORT_PROGRESS, "Export to DBF %s"},
};

CString FailureText(const char* path, const CString& reason) {
    CString text;
    text.Format(LoadChars(IDS_PH_EXPORT_FAILED), path ? path : "", reason.c_str());
    return text;
}

void ShowFailure(const char* path, const CString& reason) {
    PropsMsg(FailureText(path, reason), MB_OK | MB_ICONEXCLAMATION);
}

// The export's progress in the current sink's main line; Track gives false once the user
// cancelled there.
class ExportProgress {
public:
    explicit ExportProgress(DWORD rows) : m_sink(PhGetModlMsg()) {
        if (m_sink) m_sink->SetProgresMax(static_cast<int>(std::min<DWORD>(rows, INT32_MAX)));
    }
    ~ExportProgress() {
        if (m_sink) m_sink->SetText("", 0);
    }
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;

    bool Track(DWORD done) {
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

enum class Outcome { written, cancelled };

// Writes every record of the span into the table, unless the user cancels.
Outcome WriteRecords(const CPhPresentation& prst, CDbFile& table, int coordColumns) {
    DWORD first = prst.m_dwFirst;
    DWORD last = prst.m_dwLast;
    if (prst.m_dwFlags & PH_PRST_SHIFTED) {
        ++first;
        ++last;
    }
    const DWORD rows = last > first ? last - first : 0;
    const int values = prst.GetValueCount();
    std::vector<const CPhValue*> columns(static_cast<size_t>(values));
    for (int i = 0; i < values; ++i) columns[static_cast<size_t>(i)] = prst.GetValue(i);

    ExportProgress progress(rows);
    for (DWORD row = 0; row < rows; ++row) {
        if (!progress.Track(row)) return Outcome::cancelled;
        const DWORD p = first + row;
        ph::PutDbCoordFields(prst, table, p);
        for (int i = 0; i < values; ++i) {
            const int field = coordColumns + i;
            double number = 0.0;
            const CPhValue* value = columns[static_cast<size_t>(i)];
            if (value && ph::ValueColumnNumber(*value, p, &number))
                table.PutNumber(field, number);
            else
                table.PutBlank(field);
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
    const CString name(value.m_szName,
                       static_cast<int>(strnlen(value.m_szName, sizeof value.m_szName)));
    if (mode != PH_EXPORT_NAMES_ALL || !(value.m_dwFlags & PH_VAL_POWERFACTOR)) return name;
    const int digit = name.FindOneOf("0123456789");
    return digit < 0 ? CString("COF") : "COF" + name.Mid(digit);
}

bool ValueColumnNumber(const CPhValue& value, DWORD position, double* number) {
    if (value.m_dwFlags & PH_VAL_BITS) {
        *number = static_cast<double>(value.GetBits(position));
        return true;
    }
    float v = value.Get(position);
    if (ISPWOFF(v)) return false;
    // The stored deviation from 1 back to the power factor, negative for the capacitive kind.
    if (value.m_dwFlags & PH_VAL_POWERFACTOR) v = v >= 0.0f ? 1.0f - v : -1.0f - v;
    *number = v;
    return true;
}

void MakeUniqueColumnNames(std::span<CString> names) {
    const auto taken = [&](size_t upTo, const CString& name) {
        for (size_t j = 0; j < upTo; ++j)
            if (names[j].CompareNoCase(name) == 0) return true;
        return false;
    };
    for (size_t i = 0; i < names.size(); ++i) {
        const CString base = names[i].Left(CDbFile::kMaxNameLength);
        CString name = base;
        for (int n = 2; taken(i, name); ++n) {
            const CString suffix(fw::FormatC("_%d", n));
            name = base.Left(CDbFile::kMaxNameLength - suffix.GetLength()) + suffix;
        }
        names[i] = name;
    }
}

// ---- the export ------------------------------------------------------------------------------

int ExportValues(CPhPresentation& prst, const char* path, int /*reserved*/) {
    const int mode = GetTableExportMode();
    std::vector<CString> names(kExportMaxColumns), types(kExportMaxColumns);
    const int coordColumns = GetDbFieldNames(prst, names, types, mode);
    const int values = prst.GetValueCount();
    const int columns = coordColumns + values;
    if (columns > kExportMaxColumns) {
        CString reason;
        reason.Format(LoadChars(IDS_PH_EXPORT_COLUMNS), columns);
        ShowFailure(path, reason);
        return 0;
    }
    for (int i = 0; i < values; ++i) {
        const CPhValue* value = prst.GetValue(i);
        names[static_cast<size_t>(coordColumns + i)] = value ? ValueColumnName(*value, mode) : "";
        types[static_cast<size_t>(coordColumns + i)] = "N";
    }
    names.resize(static_cast<size_t>(columns));
    types.resize(static_cast<size_t>(columns));
    MakeUniqueColumnNames(names);

    CString failure;
    {
        CWaitCursor wait;
        try {
            // The table is written beside the file and takes its place only when complete.
            CDbFile table;
            fw::WriteAside aside(path, fw::WriteAside::kLockTarget);
            aside.Open(table);
            if (!table.CreateDbStruct(names, types, 0)) {
                failure = LoadChars(IDS_PH_EXPORT_STRUCT);
            } else if (WriteRecords(prst, table, coordColumns) == Outcome::cancelled) {
                return 0;
            } else {
                table.UpdateDbStruct();
                table.CloseDbStruct();
                aside.Commit();
                return 1;
            }
        } catch (const CFileException& e) {
            failure = CString::FromUtf8(e.what());
        } catch (const CMemoryException& e) {
            failure = CString::FromUtf8(e.what());
        }
    }
    ShowFailure(path, failure);
    return 0;
}

} // namespace ph
