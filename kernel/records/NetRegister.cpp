#include "kernel/records/NetRegister.h"

#include "framework/core/ByteFields.h"
#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "framework/core/MessageService.h"
#include "framework/core/Numbers.h"
#include "framework/core/Path.h"
#include "framework/core/String.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhModlMsg.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace reg {

using namespace fw::le;

namespace {

// Text list columns.
constexpr size_t kNameColumn = 28;
constexpr size_t kStationNameLength = 50;
constexpr size_t kTrafoBase = 78; // cells begin one column after it
constexpr size_t kTrafoCell = 14;
constexpr size_t kMaxNameLength = 63;
constexpr size_t kMaxObjNumberLength = 11;
constexpr size_t kMaxTrafoNameLength = 15;

// Lines between two looks at the progress sink.
constexpr unsigned kTrackEvery = 256;
constexpr size_t kIoChunk = 64 * 1024;

CString TablePath(const char* folder, const char* name) {
    return CString(fw::FormatC("%s\\%s", folder ? folder : "", name).c_str());
}

[[noreturn]] void ThrowDamaged(const CString& path, const char* why) {
    const std::string fs = fw::ToFsPath(path);
    throw CFileException(
        CFileException::invalidFile, 0, fs,
        fw::FormatC("The network register table %s is damaged: %s", fs.c_str(), why));
}

// Offsets into the tables are 32-bit: a table must stay below 4 GiB.
void CheckTableSize(const CString& path, uint64_t bytes) {
    if (bytes > UINT32_MAX) {
        const std::string fs = fw::ToFsPath(path);
        throw CFileException(
            CFileException::diskFull, 0, fs,
            fw::FormatC("The network register table %s would exceed 4 GB", fs.c_str()));
    }
}

bool OpenForReading(CFile& file, const CString& path) {
    return file.Open(path, CFile::modeRead | CFile::shareDenyWrite);
}

// Progress of a step in the current sink's main line; Track gives false once the user
// cancelled there.
class Progress {
public:
    explicit Progress(uint64_t total) : m_sink(PhGetModlMsg()) {
        m_scale = total > INT_MAX ? total / INT_MAX + 1 : 1;
        if (m_sink) m_sink->SetProgresMax(static_cast<int>(total / m_scale));
    }
    ~Progress() {
        if (m_sink) m_sink->SetText("", 0);
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    bool Track(uint64_t done) {
        if (!m_sink || ++m_calls % kTrackEvery != 0) return true;
        CString percent;
        m_sink->SetPercent(percent, static_cast<int>(done / m_scale));
        m_sink->SetText(percent, 0);
        return m_sink->UserTrack() == 0;
    }

private:
    CPhModlMsg* m_sink;
    uint64_t m_scale = 1;
    unsigned m_calls = 0;
};

// A table written under a temporary name beside its place and renamed over it by Commit; without
// Commit the temporary file goes and the table in place stays as it was.
class AsideTable {
public:
    explicit AsideTable(const CString& path)
        : m_path(path), m_temp(path + ".~new"), m_fsTemp(fw::ToFsPath(m_temp)) {
        CFileException error(CFileException::none, 0, "", "");
        if (!m_file.Open(m_temp, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive,
                         &error))
            throw error;
        m_buffer.reserve(kIoChunk);
    }
    ~AsideTable() {
        m_file.Abort();
        if (!m_committed) {
            std::error_code ec;
            std::filesystem::remove(m_fsTemp, ec);
        }
    }
    AsideTable(const AsideTable&) = delete;
    AsideTable& operator=(const AsideTable&) = delete;

    // The offset the next record gets.
    uint64_t Size() const { return m_size; }

    void Append(const uint8_t* bytes, size_t count) {
        CheckTableSize(m_path, m_size + count);
        m_buffer.insert(m_buffer.end(), bytes, bytes + count);
        m_size += count;
        if (m_buffer.size() >= kIoChunk) FlushBuffer();
    }

    void Commit() {
        FlushBuffer();
        m_file.Flush();
        m_file.Close();
        const std::string fsTarget = fw::ToFsPath(m_path);
        std::error_code ec;
        std::filesystem::rename(m_fsTemp, fsTarget, ec);
        if (ec) throw fw::MakeFileException(ec.value(), fsTarget, "Cannot write file");
        m_committed = true;
    }

private:
    void FlushBuffer() {
        if (m_buffer.empty()) return;
        m_file.Write(m_buffer.data(), static_cast<uint32_t>(m_buffer.size()));
        m_buffer.clear();
    }

    CString m_path;
    CString m_temp;
    std::string m_fsTemp;
    CFile m_file;
    std::vector<uint8_t> m_buffer;
    uint64_t m_size = 0;
    bool m_committed = false;
};

// Fixed records of a table in order; a piece of a record at the end marks a damaged table.
class RecordReader {
public:
    RecordReader(CFile& file, const CString& path, size_t recordSize)
        : m_file(file), m_path(path), m_recordSize(recordSize) {}

    // The next record's bytes, or null at the end.
    const uint8_t* Next() {
        if (m_pos + m_recordSize > m_buffer.size()) {
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<ptrdiff_t>(m_pos));
            m_pos = 0;
            const size_t kept = m_buffer.size();
            m_buffer.resize(kept + kIoChunk);
            const uint32_t got = m_file.Read(m_buffer.data() + kept, kIoChunk);
            m_buffer.resize(kept + got);
            if (m_buffer.empty()) return nullptr;
            if (m_buffer.size() < m_recordSize) ThrowDamaged(m_path, "its last record is cut");
        }
        const uint8_t* record = m_buffer.data() + m_pos;
        m_pos += m_recordSize;
        m_offset += m_recordSize;
        return record;
    }
    // The offset of the record Next gave last.
    uint64_t Offset() const { return m_offset - m_recordSize; }
    uint64_t Done() const { return m_offset; }

private:
    CFile& m_file;
    CString m_path;
    size_t m_recordSize;
    std::vector<uint8_t> m_buffer;
    size_t m_pos = 0;
    uint64_t m_offset = 0;
};

// Lines of a text list, each at most kMaxLineLength characters without its line end.
class LineReader {
public:
    explicit LineReader(CFile& file) : m_file(file) {}

    bool Next(std::string& line) {
        line.clear();
        bool any = false;
        bool dropping = false;
        for (;;) {
            if (m_pos == m_buffer.size()) {
                m_buffer.resize(kIoChunk);
                const uint32_t got = m_file.Read(m_buffer.data(), kIoChunk);
                m_buffer.resize(got);
                m_pos = 0;
                if (got == 0) break;
            }
            any = true;
            const char c = m_buffer[m_pos++];
            ++m_done;
            if (c == '\n') break;
            if (c == '\0') dropping = true; // the text ends there, as in a C string
            if (dropping) continue;
            if (line.size() < kMaxLineLength + 1) line.push_back(c);
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
        return any;
    }
    uint64_t Done() const { return m_done; }

private:
    CFile& m_file;
    std::vector<char> m_buffer;
    size_t m_pos = 0;
    uint64_t m_done = 0;
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void SkipSpace(std::string_view text, size_t& pos) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
}

// A decimal integer after white space, as "%d" reads it; false when there is none or it does
// not fit 64 bits.
bool ScanInteger(std::string_view text, size_t& pos, long long& value) {
    size_t p = pos;
    SkipSpace(text, p);
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    if (p >= text.size() || text[p] < '0' || text[p] > '9') return false;
    unsigned long long magnitude = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
        magnitude = magnitude * 10 + static_cast<unsigned>(text[p] - '0');
        if (magnitude > (1ULL << 62)) return false;
    }
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    pos = p;
    return true;
}

// A word after white space, as "%s" reads it (empty when the text ends first).
std::string_view ScanWord(std::string_view text, size_t& pos) {
    SkipSpace(text, pos);
    const size_t start = pos;
    while (pos < text.size() && !IsSpace(text[pos])) ++pos;
    return text.substr(start, pos - start);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

void CopyText(char* dest, size_t size, std::string_view text) {
    const size_t n = std::min(text.size(), size - 1);
    if (n > 0) std::memcpy(dest, text.data(), n);
    dest[n] = 0;
}

// The numbers and the word that begin every line; false when the line is to be skipped.
struct LineHead {
    int32_t globalId = 0;
    uint16_t second = 0;
    uint16_t third = 0;
    std::string_view objNumber;
};

bool ParseHead(std::string_view line, LineHead& head) {
    size_t pos = 0;
    long long id = 0, second = 0, third = 0;
    if (!ScanInteger(line, pos, id) || !ScanInteger(line, pos, second) ||
        !ScanInteger(line, pos, third))
        return false;
    // A number outside its field would be stored as another one.
    if (id < INT32_MIN || id > INT32_MAX || second < 0 || second > UINT16_MAX || third < 0 ||
        third > UINT16_MAX)
        return false;
    head.globalId = static_cast<int32_t>(id);
    head.second = static_cast<uint16_t>(second);
    head.third = static_cast<uint16_t>(third);
    head.objNumber = ScanWord(line, pos).substr(0, kMaxObjNumberLength);
    return true;
}

// The first four characters of the object number as a decimal number.
uint16_t VillageCode(std::string_view objNumber) {
    const int code = fw::AtoiC(std::string(objNumber.substr(0, 4)));
    return static_cast<uint16_t>(std::max(code, 0));
}

std::string_view Columns(std::string_view line, size_t from, size_t count = std::string::npos) {
    return from < line.size() ? line.substr(from, count) : std::string_view();
}

} // namespace

bool ParseNnLine(std::string_view line, NNPOL& rec) {
    LineHead head;
    if (!ParseHead(line, head)) return false;
    rec = NNPOL();
    rec.lGlobalId = head.globalId;
    rec.wNumber = head.second;
    rec.wUnit = head.third;
    CopyText(rec.szObjNumber, sizeof rec.szObjNumber, head.objNumber);
    rec.wVillage = VillageCode(head.objNumber);
    std::string_view name = TrimTrailingBlanks(Columns(line, kNameColumn));
    CopyText(rec.szName, sizeof rec.szName, TrimTrailingBlanks(name.substr(0, kMaxNameLength)));
    // "Síť NN (%02d)" in Windows-1250.
    const std::string label = fw::FormatC("S\xED\x9D NN (%02d)", rec.wNumber);
    CopyText(rec.szLabel, sizeof rec.szLabel, label);
    return true;
}

bool ParseDtsLine(std::string_view line, DTSPOL& rec) {
    LineHead head;
    if (!ParseHead(line, head)) return false;
    rec = DTSPOL();
    rec.lGlobalId = head.globalId;
    rec.wType = head.second;
    rec.wUnit = head.third;
    CopyText(rec.szObjNumber, sizeof rec.szObjNumber, head.objNumber);
    rec.wVillage = VillageCode(head.objNumber);
    const std::string_view name =
        TrimTrailingBlanks(Columns(line, kNameColumn, kStationNameLength));
    const size_t dash = name.find('-');
    CopyText(rec.szName1, sizeof rec.szName1, name.substr(0, dash));
    CopyText(rec.szName2, sizeof rec.szName2,
             dash == std::string_view::npos ? std::string_view() : name.substr(dash + 1));

    // Cells of 14 characters from column 79; each gives a name and a value, read from the
    // cell's start on.
    const size_t cells = line.size() > kTrafoBase ? (line.size() - kTrafoBase) / kTrafoCell : 0;
    for (size_t i = 0; i < cells && rec.nTrafos < DTSPOL_MAXTRAFO; ++i) {
        const std::string_view rest = line.substr(kTrafoBase + 1 + i * kTrafoCell);
        size_t pos = 0;
        const std::string_view word = ScanWord(rest, pos);
        if (word.empty()) break;
        size_t used = 0;
        const std::optional<double> value = fw::ParseDoubleC(rest.substr(pos), &used);
        // A number beyond the float's range is no value the record can hold.
        if (!value || std::fabs(*value) > FLT_MAX) break;
        CopyText(rec.szTrafo[rec.nTrafos], sizeof rec.szTrafo[0],
                 word.substr(0, kMaxTrafoNameLength));
        rec.fTrafo[rec.nTrafos] = static_cast<float>(*value);
        ++rec.nTrafos;
    }
    return true;
}

} // namespace reg

namespace {

using reg::ImportResult;

// One text list into its table (committed by the caller): every line that parses gives one
// record.
template <typename Record, size_t Size>
ImportResult ConvertList(CFile& text, reg::AsideTable& table,
                         bool (*parse)(std::string_view, Record&),
                         void (*encode)(const Record&, std::span<uint8_t, Size>)) {
    reg::Progress progress(text.GetLength());
    reg::LineReader lines(text);
    std::string line;
    std::array<uint8_t, Size> bytes{};
    while (lines.Next(line)) {
        if (!progress.Track(lines.Done())) return ImportResult::cancelled;
        Record rec;
        if (!parse(line, rec)) continue;
        encode(rec, bytes);
        table.Append(bytes.data(), bytes.size());
    }
    return ImportResult::done;
}

// A village while the table is built.
struct Village {
    uint16_t unit = 0;
    uint16_t code = 0;
    char name[sizeof VILLAGEPOL::szName] = {};
    int32_t stations = 0;
    int32_t networks = 0;
    uint32_t firstStation = 0;
    uint32_t firstNetwork = 0;
};

void EncodeVillage(const Village& v, uint8_t* p) {
    VILLAGEPOL rec;
    rec.wUnit = v.unit;
    rec.wCode = v.code;
    std::memcpy(rec.szName, v.name, sizeof rec.szName);
    rec.nStations = v.stations;
    rec.nNetworks = v.networks;
    rec.dwFirstStation = v.firstStation;
    rec.dwFirstNetwork = v.firstNetwork;
    reg::EncodeVillagePol(rec, std::span<uint8_t, reg::kVillageSize>(p, reg::kVillageSize));
}

// The first village of that code or a higher one; a binary search when the table is ordered by
// code (as grouped lists give it), else the walk from the start that unordered lists need.
std::vector<Village>::iterator FirstNotBelow(std::vector<Village>& villages, bool sorted,
                                             uint16_t code) {
    if (sorted)
        return std::lower_bound(villages.begin(), villages.end(), code,
                                [](const Village& v, uint16_t c) { return v.code < c; });
    return std::find_if(villages.begin(), villages.end(),
                        [&](const Village& v) { return v.code >= code; });
}

uint16_t VillageUnit(const uint8_t* p) {
    return reg::DecodeVillagePol(std::span<const uint8_t, reg::kVillageSize>(p, reg::kVillageSize))
        .wUnit;
}

} // namespace

namespace {

ImportResult DoTransformTxtsToDats(const char* folder) {
    CFile nnText;
    if (!reg::OpenForReading(nnText, reg::TablePath(folder, "NN.TXT")))
        return ImportResult::missing;
    reg::AsideTable nnTable(reg::TablePath(folder, "NN.DAT"));
    const ImportResult nn =
        ConvertList<NNPOL, reg::kNnPolSize>(nnText, nnTable, reg::ParseNnLine, reg::EncodeNnPol);
    if (nn != ImportResult::done) return nn;

    // Both tables take their places only when both are complete.
    CFile dtsText;
    if (!reg::OpenForReading(dtsText, reg::TablePath(folder, "DTS.TXT"))) {
        nnTable.Commit();
        return ImportResult::done;
    }
    reg::AsideTable dtsTable(reg::TablePath(folder, "DTS.DAT"));
    const ImportResult dts = ConvertList<DTSPOL, reg::kDtsPolSize>(
        dtsText, dtsTable, reg::ParseDtsLine, reg::EncodeDtsPol);
    if (dts != ImportResult::done) return dts;
    nnTable.Commit();
    dtsTable.Commit();
    return ImportResult::done;
}

ImportResult DoGenerateVillagesFromDats(const char* folder) {
    const CString nnPath = reg::TablePath(folder, "NN.DAT");
    CFile nnFile;
    if (!reg::OpenForReading(nnFile, nnPath)) return ImportResult::missing;
    CFile dtsFile;
    const CString dtsPath = reg::TablePath(folder, "DTS.DAT");
    const bool haveStations = reg::OpenForReading(dtsFile, dtsPath);
    reg::Progress progress(nnFile.GetLength() + (haveStations ? dtsFile.GetLength() : 0));

    // Networks: a village for each run of one village code.
    std::vector<Village> villages;
    reg::CheckTableSize(nnPath, nnFile.GetLength());
    reg::RecordReader networks(nnFile, nnPath, reg::kNnPolSize);
    uint16_t previousCode = 0;
    while (const uint8_t* bytes = networks.Next()) {
        if (!progress.Track(networks.Done())) return ImportResult::cancelled;
        const NNPOL rec =
            reg::DecodeNnPol(std::span<const uint8_t, reg::kNnPolSize>(bytes, reg::kNnPolSize));
        if (villages.empty() || rec.wVillage != previousCode) {
            Village& v = villages.emplace_back();
            v.unit = rec.wUnit;
            v.code = rec.wVillage;
            std::memcpy(v.name, rec.szName, sizeof v.name);
            v.firstNetwork = static_cast<uint32_t>(networks.Offset());
        }
        ++villages.back().networks;
        previousCode = rec.wVillage;
    }
    // An empty network table still gives one village, all zeros.
    if (villages.empty()) villages.emplace_back();

    // Stations: counted in their village, or in a new one inserted before the first village of
    // a higher code (at the end when there is none).
    if (haveStations) {
        reg::CheckTableSize(dtsPath, dtsFile.GetLength());
        reg::RecordReader stations(dtsFile, dtsPath, reg::kDtsPolSize);
        const uint64_t base = nnFile.GetLength();
        // Inserting before the first higher code keeps an ordered table ordered.
        const bool sorted =
            std::is_sorted(villages.begin(), villages.end(),
                           [](const Village& a, const Village& b) { return a.code < b.code; });
        while (const uint8_t* bytes = stations.Next()) {
            if (!progress.Track(base + stations.Done())) return ImportResult::cancelled;
            const DTSPOL rec = reg::DecodeDtsPol(
                std::span<const uint8_t, reg::kDtsPolSize>(bytes, reg::kDtsPolSize));
            const auto at = FirstNotBelow(villages, sorted, rec.wVillage);
            Village* v = nullptr;
            if (at != villages.end() && at->code == rec.wVillage) {
                v = &*at;
            } else {
                v = &*villages.emplace(at);
                v->unit = rec.wUnit;
                v->code = rec.wVillage;
                std::memcpy(v->name, rec.szName1, sizeof v->name);
            }
            if (v->stations == 0) v->firstStation = static_cast<uint32_t>(stations.Offset());
            ++v->stations;
        }
    }

    const CString villagePath = reg::TablePath(folder, "VILLAGE.DAT");
    reg::AsideTable table(villagePath);
    std::array<uint8_t, reg::kVillageSize> bytes{};
    for (const Village& v : villages) {
        EncodeVillage(v, bytes.data());
        table.Append(bytes.data(), bytes.size());
    }
    table.Commit();
    return ImportResult::done;
}

ImportResult DoGenerateVuxFromVillages(const char* folder) {
    const CString villagePath = reg::TablePath(folder, "VILLAGE.DAT");
    CFile villageFile;
    if (!reg::OpenForReading(villageFile, villagePath)) return ImportResult::missing;
    const uint64_t length = villageFile.GetLength();
    reg::CheckTableSize(villagePath, length);
    if (length % reg::kVillageSize != 0) reg::ThrowDamaged(villagePath, "its last record is cut");
    std::vector<uint8_t> table(static_cast<size_t>(length));
    if (villageFile.Read(table.data(), static_cast<uint32_t>(length)) != length)
        reg::ThrowDamaged(villagePath, "it is shorter than its length");
    const size_t count = table.size() / reg::kVillageSize;

    // Units in the order their first village comes; each holds its villages in table order.
    struct Unit {
        uint16_t number = 0;
        std::vector<uint32_t> offsets;
    };
    std::vector<Unit> units;
    // The unit record that takes the next village of each unit number (one pass: the same
    // units, in the same order, as opening a unit at its first village and collecting the rest).
    std::vector<size_t> current(size_t{UINT16_MAX} + 1, SIZE_MAX);
    reg::Progress progress(count);
    for (size_t i = 0; i < count; ++i) {
        if (!progress.Track(i)) return ImportResult::cancelled;
        const uint16_t number = VillageUnit(&table[i * reg::kVillageSize]);
        if (number == 0) continue;
        size_t& at = current[number];
        if (at == SIZE_MAX || units[at].offsets.size() == reg::kVuxPlaces) {
            at = units.size();
            units.emplace_back().number = number;
        }
        units[at].offsets.push_back(static_cast<uint32_t>(i * reg::kVillageSize));
    }
    std::stable_sort(units.begin(), units.end(),
                     [](const Unit& a, const Unit& b) { return a.number < b.number; });

    reg::AsideTable vux(reg::TablePath(folder, "VUX.DAT"));
    std::array<uint8_t, reg::kVuxSize> bytes{};
    for (const Unit& unit : units) {
        VUXPOL rec;
        rec.wUnit = unit.number;
        rec.nVillages = static_cast<uint32_t>(unit.offsets.size());
        std::copy(unit.offsets.begin(), unit.offsets.end(), rec.dwVillages);
        reg::EncodeVuxPol(rec, bytes);
        vux.Append(bytes.data(), bytes.size());
    }
    vux.Commit();
    return ImportResult::done;
}

// A step's failure as its result, with the text for the user: a command must not have to catch.
template <class Step> ImportResult Guarded(Step step, CString* pError) {
    try {
        return step();
    } catch (const CException& e) {
        if (pError) *pError = CString::FromUtf8(e.what());
    } catch (const std::bad_alloc&) {
        if (pError) *pError = "Out of memory";
    }
    return ImportResult::failed;
}

constexpr fw::StringResource kStrings[] = {
    {reg::IDS_REG_IMPORT_FAILED, "Network register|The network register could not be imported: %s"},
};

} // namespace

std::span<const fw::StringResource> NetRegisterStrings() {
    return kStrings;
}

ImportResult TransformTxtsToDats(const char* folder, CString* pError) {
    return Guarded([folder] { return DoTransformTxtsToDats(folder); }, pError);
}

ImportResult GenerateVillagesFromDats(const char* folder, CString* pError) {
    return Guarded([folder] { return DoGenerateVillagesFromDats(folder); }, pError);
}

ImportResult GenerateVuxFromVillages(const char* folder, CString* pError) {
    return Guarded([folder] { return DoGenerateVuxFromVillages(folder); }, pError);
}

ImportResult ImportNetworkRegister(const char* folder) {
    using Step = ImportResult (*)(const char*, CString*);
    const Step steps[] = {TransformTxtsToDats, GenerateVillagesFromDats, GenerateVuxFromVillages};
    ImportResult result = ImportResult::done;
    for (Step step : steps) {
        CString error;
        result = step(folder, &error);
        if (result == ImportResult::failed) {
            CString text;
            text.Format(LoadChars(reg::IDS_REG_IMPORT_FAILED), static_cast<const char*>(error));
            PropsMsg(text, MB_OK | MB_ICONEXCLAMATION);
        }
        if (result != ImportResult::done) break;
    }
    return result;
}

int GetGlobalIdViaKorvu(long lGlobalId, DTSPOL* pStation, NNPOL* pNetwork, const char* folder,
                        BOOL bNetwork) {
    const CString path = reg::TablePath(folder, bNetwork ? "NN.DAT" : "DTS.DAT");
    CFile file;
    if (!reg::OpenForReading(file, path)) return 0;
    const size_t size = bNetwork ? reg::kNnPolSize : reg::kDtsPolSize;
    reg::RecordReader records(file, path, size);
    try {
        while (const uint8_t* bytes = records.Next()) {
            if (fw::le::GetI32(bytes) != lGlobalId) continue;
            if (bNetwork) {
                if (pNetwork)
                    *pNetwork = reg::DecodeNnPol(
                        std::span<const uint8_t, reg::kNnPolSize>(bytes, reg::kNnPolSize));
                return 2;
            }
            if (pStation)
                *pStation = reg::DecodeDtsPol(
                    std::span<const uint8_t, reg::kDtsPolSize>(bytes, reg::kDtsPolSize));
            return 1;
        }
    } catch (const CFileException&) {
        // A cut last record holds no whole id: not found.
    }
    return 0;
}
