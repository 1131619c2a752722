#include "kernel/export/PhTableExport.h"

#include "framework/core/File.h"
#include "framework/core/MessageService.h"
#include "framework/core/Numbers.h"
#include "framework/gui/CmdTarget.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhModlMsg.h"
#include "kernel/base/PhProfile.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/export/DbFile.h"
#include "kernel/model/PhEventSignal.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/PhValueGraph.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr fw::StringResource kStrings[] = {
    {IDS_PH_EXPORT_LEFT_OUT,
     "Export to DBF|%d quantities did not fit into the table and were left out."},
    {IDS_PH_EXPORT_PROGRESS, "Export to DBF %s"},
};

// Coordinate column names by mode 0 / 1 / 2.
constexpr const char* kDateNames[] = {"DATUM", "DATE", "DAT"};
constexpr const char* kTimeNames[] = {"CAS", "TIME", "CAS"};

const char* ByMode(const char* const (&names)[3], int mode) {
    return names[mode >= 0 && mode < 3 ? mode : PH_EXPORT_NAMES_CZ];
}

// Fills places from the first; returns how many fitted.
int Place(std::span<CString> names, std::span<CString> types,
          std::initializer_list<std::pair<const char*, const char*>> columns) {
    int n = 0;
    for (const auto& [name, type] : columns) {
        if (static_cast<size_t>(n) >= names.size() || static_cast<size_t>(n) >= types.size()) break;
        names[static_cast<size_t>(n)] = name;
        types[static_cast<size_t>(n)] = type;
        ++n;
    }
    return n;
}

// "hh:mm:ss" of a time value.
void TimeOfDayText(int64_t time, char (&text)[9]) {
    SYSTEMTIME st{};
    OurLocaltime(st, time);
    const unsigned parts[] = {st.wHour, st.wMinute, st.wSecond};
    for (int i = 0; i < 3; ++i) {
        text[3 * i] = static_cast<char>('0' + parts[i] / 10 % 10);
        text[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
        if (i < 2) text[3 * i + 2] = ':';
    }
    text[8] = 0;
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

// Writes every record of the span into the table, unless the user cancels. The first
// `valueColumns` values have a column.
Outcome WriteRecords(const CPhPresentation& prst, CDbFile& table, int coordColumns,
                     int valueColumns) {
    const ph::ExportRowSpan span = ph::ExportRows(prst);
    const DWORD rows = span.end - span.first;
    std::vector<const CPhValue*> columns(static_cast<size_t>(valueColumns));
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
    const CString mode = PhGetProfileString("Globals", "Time export", "cz");
    if (mode == "en") return PH_EXPORT_NAMES_EN;
    if (mode == "vse") return PH_EXPORT_NAMES_ALL;
    return PH_EXPORT_NAMES_CZ;
}

// ---- hooks ---------------------------------------------------------------------------------

int TimeGraphDbFieldNames(std::span<CString> names, std::span<CString> types, int mode) {
    return Place(names, types, {{ByMode(kDateNames, mode), "D"}, {ByMode(kTimeNames, mode), "A8"}});
}

void TimeGraphPutDbCoordFields(const CPhTimeGraph& graph, CDbFile& table, DWORD position) {
    const int64_t t = graph.GetPosTime(position);
    char text[9];
    TimeOfDayText(t, text);
    table.PutDate(0, t);
    table.PutText(1, text);
}

int ValueGraphDbFieldNames(const CPhValueGraph& graph, std::span<CString> names,
                           std::span<CString> types, int /*mode*/) {
    const CString name(graph.m_szCoordName,
                       static_cast<int>(strnlen(graph.m_szCoordName, sizeof graph.m_szCoordName)));
    return Place(names, types, {{name.c_str(), "N"}});
}

void ValueGraphPutDbCoordFields(const CPhValueGraph& graph, CDbFile& table, DWORD position) {
    const float x = graph.m_fOrigin + static_cast<float>(position) * graph.m_fStep;
    table.PutNumber(0, x);
}

int EventSignalDbFieldNames(std::span<CString> names, std::span<CString> types, int mode) {
    return Place(names, types, {{ByMode(kTimeNames, mode), "N"}});
}

void EventSignalPutDbCoordFields(const CPhEventSignal& signal, CDbFile& table, DWORD position) {
    // Microseconds in floating point (p x period can pass 32 bits); the pre-trigger is signed.
    const double us = static_cast<double>(position) * signal.m_dwSamplePeriod -
                      static_cast<double>(static_cast<int32_t>(signal.m_dwPreTrigger));
    table.PutNumber(0, static_cast<float>(us / 1000.0));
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

double ValueColumnNumber(const CPhValue& value, DWORD position) {
    // The whole 32 bits: a float would round sets above 2^24.
    if (value.m_dwFlags & PH_VAL_BITS) return static_cast<double>(value.GetBits(position));
    float v = value.Get(position);
    if (ISPWOFF(v)) v = 0.0f;
    // The stored deviation from 1 back to the power factor, negative for the capacitive kind.
    if (value.m_dwFlags & PH_VAL_POWERFACTOR) v = v >= 0.0f ? 1.0f - v : -1.0f - v;
    return v;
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

ExportRowSpan ExportRows(const CPhPresentation& prst) {
    int64_t first = prst.m_dwFirst;
    int64_t end = prst.m_dwLast;
    if (prst.m_dwFlags & PH_PRST_SHIFTED) {
        ++first;
        ++end;
    }
    end = std::min<int64_t>(end, prst.m_dwCount);
    first = std::min(first, end);
    return {DWORD(first), DWORD(end)};
}

namespace {

int CoordColumnCount(const CPhPresentation& prst, int mode, std::vector<CString>& names,
                     std::vector<CString>& types) {
    return std::clamp(GetDbFieldNames(prst, names, types, mode), 0, kExportMaxColumns);
}

} // namespace

int ValuesLeftOut(const CPhPresentation& prst) {
    std::vector<CString> names(kExportMaxColumns), types(kExportMaxColumns);
    const int coordColumns = CoordColumnCount(prst, GetTableExportMode(), names, types);
    return std::max(0, prst.GetValueCount() - (kExportMaxColumns - coordColumns));
}

int ExportValues(CPhPresentation& prst, const char* path, int /*reserved*/) {
    prst.NormaliseSpan();
    const int mode = GetTableExportMode();
    std::vector<CString> names(kExportMaxColumns), types(kExportMaxColumns);
    const int coordColumns = CoordColumnCount(prst, mode, names, types);
    const int values = std::min(prst.GetValueCount(), kExportMaxColumns - coordColumns);
    for (int i = 0; i < values; ++i) {
        const CPhValue* value = prst.GetValue(i);
        CString name = value ? ValueColumnName(*value, mode) : CString();
        if (name.IsEmpty()) name = CString(fw::FormatC("V%d", i + 1));
        names[static_cast<size_t>(coordColumns + i)] = name;
        types[static_cast<size_t>(coordColumns + i)] = "N";
    }
    const int columns = coordColumns + values;
    names.resize(static_cast<size_t>(columns));
    types.resize(static_cast<size_t>(columns));
    MakeUniqueColumnNames(names);

    {
        CWaitCursor wait;
        try {
            // The table is written beside the file and takes its place only when complete.
            CDbFile table;
            fw::WriteAside aside(path, fw::WriteAside::kLockTarget);
            aside.Open(table);
            if (table.CreateDbStruct(names, types, 0)) {
                if (WriteRecords(prst, table, coordColumns, values) == Outcome::cancelled) return 0;
                table.UpdateDbStruct();
                table.CloseDbStruct();
                aside.Commit();
                return values < prst.GetValueCount() ? 2 : 1;
            }
        } catch (const CFileException&) {
        } catch (const CMemoryException&) {
        } catch (const std::bad_alloc&) {
        }
    }
    PhCannotWriteMsg(path);
    return 0;
}

} // namespace ph

int CPhTimeGraph::GetDbFieldNames(std::span<CString> names, std::span<CString> types,
                                  int mode) const {
    return ph::TimeGraphDbFieldNames(names, types, mode);
}

void CPhTimeGraph::PutDbCoordFields(CDbFile* table, DWORD position) const {
    if (table) ph::TimeGraphPutDbCoordFields(*this, *table, position);
}

int CPhValueGraph::GetDbFieldNames(std::span<CString> names, std::span<CString> types,
                                   int mode) const {
    return ph::ValueGraphDbFieldNames(*this, names, types, mode);
}

void CPhValueGraph::PutDbCoordFields(CDbFile* table, DWORD position) const {
    if (table) ph::ValueGraphPutDbCoordFields(*this, *table, position);
}

int CPhEventSignal::GetDbFieldNames(std::span<CString> names, std::span<CString> types,
                                    int mode) const {
    return ph::EventSignalDbFieldNames(names, types, mode);
}

void CPhEventSignal::PutDbCoordFields(CDbFile* table, DWORD position) const {
    if (table) ph::EventSignalPutDbCoordFields(*this, *table, position);
}
