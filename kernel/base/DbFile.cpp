/*
 * Turns columns and values into the fixed-width bytes of a table and back. CreateDbStruct or
 * GetDbStruct lays the fields out and sizes the single record buffer; the Put and Get methods then
 * work on that buffer alone, while AddRecord and GetRecord move it to and from the file. Added
 * records gather in m_pending, and the overridden file operations write them out before they touch
 * the file, which keeps the order of bytes right. An empty m_record means that no structure is in
 * force, and the field and record methods then return 0. The record count is kept in memory until
 * UpdateDbStruct rewrites the header.
 */
#include "kernel/base/DbFile.h"

#include "framework/core/ByteFields.h"
#include "framework/core/Numbers.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Header offsets.
constexpr unsigned kHdrVersion = 0;
constexpr unsigned kHdrYear = 1;
constexpr unsigned kHdrMonth = 2;
constexpr unsigned kHdrDay = 3;
constexpr unsigned kHdrRecords = 4;
constexpr unsigned kHdrHeaderLength = 8;
constexpr unsigned kHdrRecordLength = 10;
constexpr BYTE kVersion = 3;

// Descriptor offsets.
constexpr unsigned kFldName = 0;
constexpr unsigned kFldNameSize = 11;
constexpr unsigned kFldType = 11;
constexpr unsigned kFldWidth = 16;
constexpr unsigned kFldDecimals = 17;

// Collected records are written once they fill this much.
constexpr size_t kPendingLimit = size_t{1} << 20;

constexpr char kBlank = ' ';
constexpr char kOverflow = '*';
constexpr char kCR = 13;
constexpr char kLF = 10;

struct DbHeader {
    BYTE year = 0, month = 0, day = 0;
    DWORD records = 0;
    unsigned headerLength = 0;
    unsigned recordLength = 0;
};

std::array<BYTE, CDbFile::kHeaderSize> EncodeHeader(const DbHeader& h) {
    // The braces zero the whole array, which supplies the unused bytes 12 to 31. The record length
    // fits its 16 bits even at the limits: 1 + 256 x 255 = 65281.
    std::array<BYTE, CDbFile::kHeaderSize> b{};
    b[kHdrVersion] = kVersion;
    b[kHdrYear] = h.year;
    b[kHdrMonth] = h.month;
    b[kHdrDay] = h.day;
    fw::le::PutU32(&b[kHdrRecords], h.records);
    fw::le::PutU16(&b[kHdrHeaderLength], h.headerLength);
    fw::le::PutU16(&b[kHdrRecordLength], h.recordLength);
    return b;
}

DbHeader DecodeHeader(const BYTE* b) {
    DbHeader h;
    h.year = b[kHdrYear];
    h.month = b[kHdrMonth];
    h.day = b[kHdrDay];
    h.records = fw::le::GetU32(&b[kHdrRecords]);
    h.headerLength = fw::le::GetU16(&b[kHdrHeaderLength]);
    h.recordLength = fw::le::GetU16(&b[kHdrRecordLength]);
    return h;
}

// Bytes 12-15 (the in-memory offset) stay zero in the file.
void EncodeField(const PHDBFIELD& f, BYTE* b) {
    std::memset(b, 0, CDbFile::kFieldSize);
    // Copies 10 of the 11 name bytes; the memset above leaves the eleventh zero, so the stored
    // name is terminated even at full length.
    std::memcpy(b + kFldName, f.szName, CDbFile::kMaxNameLength);
    b[kFldType] = static_cast<BYTE>(f.cType);
    b[kFldWidth] = f.nWidth;
    b[kFldDecimals] = f.nDecimals;
}

PHDBFIELD DecodeField(const BYTE* b) {
    PHDBFIELD f;
    std::memcpy(f.szName, b + kFldName, CDbFile::kMaxNameLength); // terminated after 10
    f.cType = static_cast<char>(b[kFldType]);
    f.nWidth = b[kFldWidth];
    f.nDecimals = b[kFldDecimals];
    static_assert(kFldNameSize == sizeof f.szName);
    return f;
}

// Field offsets from 1 in column order; the record length they need.
DWORD LayOut(std::vector<PHDBFIELD>& fields) {
    // Byte 0 of a record is its mark, so fields start at 1. Widths 8, 8 and 1 give offsets 1, 9
    // and 17 and a record length of 18. CreateDbStruct takes the length from here, and GetDbStruct
    // compares it with the one in the header.
    DWORD offset = 1;
    for (PHDBFIELD& f : fields) {
        f.dwOffset = offset;
        offset += f.nWidth;
    }
    return offset;
}

// Writes `value` with at least `width` digits, zero-padded; returns the end.
char* PutDigits(char* out, unsigned value, int width) {
    char digits[12];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    // Pads short numbers only: 3 with width 2 becomes "03", while a value with more digits than
    // the width is written whole.
    for (int n = static_cast<int>(end - digits); n < width; ++n) *out++ = '0';
    return std::copy(digits, end, out);
}

// printf's "%.*f" text of a finite v (correctly rounded, ties to even); its length, 0 when it
// does not fit, and in *integerPart the characters before the point. Most numbers take the short
// way: v x 10^decimals rounded to an integer, which is exact unless the product lies within its
// rounding error of a tie; those, and large numbers, take the exact conversion.
size_t FixedText(double v, int decimals, char* text, size_t size, size_t* integerPart) {
    constexpr double kPow10[] = {1, 10, 100, 1000, 10000};
    constexpr double kShortLimit = 1099511627776.0; // 2^40: the product's error below 2^-13
    if (decimals >= 0 && decimals <= 4) {
        const double x = v * kPow10[decimals];
        const double r = std::nearbyint(x);
        // For 2.675 with 2 decimals the product is about 267.5, and rounding it would give 268,
        // though the double lies slightly below 2.675. The distance from a tie is under 1e-3, so
        // the exact conversion runs and gives "2.67". A NaN or infinity must be kept out by the
        // caller, as FormatDbNumber does.
        if (std::fabs(x) < kShortLimit && std::fabs(std::fabs(x - r) - 0.5) > 1e-3) {
            uint64_t n = static_cast<uint64_t>(std::fabs(r));
            char digits[24];
            char* p = digits + sizeof digits;
            // Digits are produced from the right, so the buffer fills backwards. For -3.14159 with
            // 2 decimals n is 314: "14" comes first, then the point, then "3", then the sign. The
            // length is 5 and the integer part, sign included, is 2.
            for (int i = 0; i < decimals; ++i, n /= 10) *--p = static_cast<char>('0' + n % 10);
            if (decimals > 0) *--p = '.';
            // Runs at least once, so that 0.05 gets its leading zero and becomes "0.05" rather
            // than ".05".
            do {
                *--p = static_cast<char>('0' + n % 10);
                n /= 10;
            } while (n);
            // The sign comes from v and not from the rounded integer, which has none: -0.001 with
            // 2 decimals gives "-0.00", as printf does.
            if (std::signbit(v)) *--p = '-';
            const size_t length = static_cast<size_t>(digits + sizeof digits - p);
            if (length > size) return 0;
            *integerPart = decimals > 0 ? length - 1 - static_cast<size_t>(decimals) : length;
            std::memcpy(text, p, length);
            return length;
        }
    }
    const auto [end, ec] = std::to_chars(text, text + size, v, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return 0;
    const size_t length = static_cast<size_t>(end - text);
    const char* point = static_cast<const char*>(std::memchr(text, '.', length));
    *integerPart = point ? static_cast<size_t>(point - text) : length;
    return length;
}

} // namespace

namespace ph {

// Fills type, width and decimals but leaves the name and offset to the caller. Only the first
// letter counts for D, N and S. On a false return nDecimals may already be 0, so the field should
// not be used.
bool DbFieldFromType(const char* type, PHDBFIELD& field) {
    if (!type) return false;
    field.nDecimals = 0;
    switch (type[0]) {
    case 'A': {
        // Nothing but decimal digits after the letter.
        const char* digits = type + 1;
        const char* end = digits + std::strlen(digits);
        unsigned width = 0;
        const auto [stop, ec] = std::from_chars(digits, end, width);
        // from_chars accepts neither a sign nor leading blanks for an unsigned number, and the
        // stop position must be the end of the text. "A12" gives width 12 and "A007" width 7; "A",
        // "A-5", "A12x" and "A300" are refused.
        if (digits == end || ec != std::errc() || stop != end ||
            width > unsigned{CDbFile::kMaxTextWidth})
            return false;
        field.cType = 'C';
        field.nWidth = static_cast<BYTE>(width);
        return true;
    }
    case 'D':
        field.cType = 'D';
        field.nWidth = 8;
        return true;
    case 'N':
        field.cType = 'N';
        field.nWidth = 8;
        field.nDecimals = 2;
        return true;
    case 'S':
        field.cType = 'L';
        field.nWidth = 1;
        return true;
    default:
        return false;
    }
}

// The width survives only for C. A numeric field of width 10 read from a file becomes plain "N",
// and a table created from that type has width 8 and 2 decimals. GetDbStruct also uses the empty
// result to detect an unknown letter.
CString DbTypeFromField(char type, int width) {
    switch (type) {
    case 'C':
        return CString(fw::FormatC("A%d", width));
    case 'D':
        return "D";
    case 'L':
        return "S";
    case 'N':
        return "N";
    default:
        return CString();
    }
}

// Writes exactly width characters and no terminator, since `out` normally points into the middle
// of a record and the next byte belongs to the following field.
void FormatDbNumber(double v, int width, int decimals, char* out) {
    if (width <= 0) return;
    // Room for every finite double in fixed notation with up to 255 decimals.
    char text[600];
    size_t length = 0;
    size_t integerPart = 0;
    if (std::isfinite(v)) length = FixedText(v, decimals, text, sizeof text, &integerPart);
    // Cutting decimals loses precision only; cutting integer digits would shrink the number.
    const bool fits = length > 0 && integerPart <= static_cast<size_t>(width);
    // With width 8 and 2 decimals, 123456.789 gives the text "123456.79" with an integer part of
    // 6, so it fits and is cut to "123456.7". 123456789 has 9 integer digits and becomes
    // "********". The minus sign counts as part of the integer.
    if (!fits) {
        std::memset(out, kOverflow, static_cast<size_t>(width));
        return;
    }
    const size_t w = static_cast<size_t>(width);
    if (length >= w) {
        std::memcpy(out, text, w);
    } else {
        // Shorter texts are right-aligned: 3.5 with width 8 becomes four blanks and "3.50".
        std::memset(out, kBlank, w - length);
        std::memcpy(out + (w - length), text, length);
    }
}

} // namespace ph

// ---- construction ------------------------------------------------------------------------------

CDbFile::CDbFile(const char* path, unsigned flags) : CFile(path, flags) {}

// The base destructor cannot reach m_pending, so records still collected must be written here.
// After Close or Abort the buffer is empty and this does nothing.
CDbFile::~CDbFile() {
    try {
        WritePending();
    } catch (const CException&) {
        // A destructor cannot report; Close and UpdateDbStruct do.
    }
}

// ---- CFile with the collected records first --------------------------------------------------

void CDbFile::WritePending() {
    if (m_pending.empty()) return;
    std::vector<char> pending;
    // The buffer is emptied before the write. If CFile::Write throws, m_pending stays empty and a
    // later operation or the destructor does not write the same bytes a second time.
    pending.swap(m_pending);
    // The qualified call goes past CDbFile::Write, which would call WritePending again.
    CFile::Write(pending.data(), static_cast<uint32_t>(pending.size()));
    pending.clear();
    m_pending.swap(pending); // keeps the capacity for the next records
}

void CDbFile::Close() {
    WritePending();
    CFile::Close();
}

void CDbFile::Abort() {
    // Cleared before the base call, so that the destructor finds nothing to write after an abort.
    m_pending.clear();
    CFile::Abort();
}

uint32_t CDbFile::Read(void* buffer, uint32_t count) {
    WritePending();
    return CFile::Read(buffer, count);
}

void CDbFile::Write(const void* buffer, uint32_t count) {
    WritePending();
    CFile::Write(buffer, count);
}

uint64_t CDbFile::Seek(int64_t offset, SeekPosition from) {
    WritePending();
    return CFile::Seek(offset, from);
}

uint64_t CDbFile::GetPosition() const {
    // Callers see the position as if the collected records were already in the file: at file
    // position 129 with two collected records of 18 bytes the result is 165.
    return CFile::GetPosition() + m_pending.size();
}

uint64_t CDbFile::GetLength() const {
    // The collected records may end beyond the present end of the file or lie within it after a
    // Seek backwards, so the larger of the two values is the length.
    return std::max(CFile::GetLength(), GetPosition());
}

void CDbFile::SetLength(uint64_t length) {
    WritePending();
    CFile::SetLength(length);
}

void CDbFile::Flush() {
    WritePending();
    CFile::Flush();
}

// ---- structure -------------------------------------------------------------------------------

int CDbFile::CreateDbStruct(std::span<const CString> names, std::span<const CString> types,
                            int /*reserved*/) {
    // All checks on counts and types come before the first Write, which is what keeps a refused
    // table from leaving bytes in the file.
    if (names.size() != types.size() || names.size() > static_cast<size_t>(kMaxFields)) return 0;
    std::vector<PHDBFIELD> fields(names.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!ph::DbFieldFromType(types[i], fields[i])) return 0;
        // strncpy may fill all 10 characters without a terminator; the eleventh byte of szName is
        // zero from its initializer and ends the name.
        std::strncpy(fields[i].szName, names[i], kMaxNameLength);
    }
    const DWORD recordLength = LayOut(fields);

    SYSTEMTIME today{};
    OurLocaltime(today, GetPhClock());
    DbHeader header;
    header.year = static_cast<BYTE>(today.wYear - 1900);
    header.month = static_cast<BYTE>(today.wMonth);
    header.day = static_cast<BYTE>(today.wDay);
    header.headerLength = kMinHeaderLength + kFieldSize * static_cast<unsigned>(fields.size());
    header.recordLength = recordLength;

    std::vector<BYTE> bytes(header.headerLength);
    const auto head = EncodeHeader(header);
    std::copy(head.begin(), head.end(), bytes.begin());
    for (size_t i = 0; i < fields.size(); ++i)
        EncodeField(fields[i], &bytes[kHeaderSize + kFieldSize * i]);
    // The byte vector starts as zeros and has one byte more than the header and descriptors need;
    // that last byte is the terminator. Three fields give 33 + 96 = 129 bytes, with the terminator
    // at offset 128.
    bytes.back() = kTerminator;
    Write(bytes.data(), static_cast<uint32_t>(bytes.size()));

    // The members change only after Write has returned, so an exception from it leaves the
    // previous structure in force.
    m_fields = std::move(fields);
    m_nYear = header.year;
    m_nMonth = header.month;
    m_nDay = header.day;
    m_dwRecords = 0;
    m_dwRecordLength = recordLength;
    m_record.assign(recordLength, kBlank);
    return 1;
}

int CDbFile::UpdateDbStruct() {
    DbHeader header;
    header.year = m_nYear;
    header.month = m_nMonth;
    header.day = m_nDay;
    header.records = m_dwRecords;
    header.headerLength = kMinHeaderLength + kFieldSize * static_cast<unsigned>(m_fields.size());
    header.recordLength = m_dwRecordLength;
    const auto bytes = EncodeHeader(header);
    // Seek writes the collected records at their own position before it moves to the header. The
    // creation date is written back unchanged. To add more records afterwards, the caller must
    // first seek back to the end.
    Seek(0, begin);
    Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return 1;
}

// Once the record buffer is empty, Field returns null and the Put and Get methods return 0. The
// field list stays, so GetNFlds, GetFieldInfo and UpdateDbStruct still work.
void CDbFile::CloseDbStruct() {
    WritePending();
    m_record.clear();
    m_record.shrink_to_fit();
}

int CDbFile::GetDbStruct(std::vector<CString>& names, std::vector<CString>& types, int* count,
                         int /*reserved*/) {
    Seek(0, begin);
    const uint64_t length = GetLength();
    BYTE head[kHeaderSize];
    if (length < kHeaderSize || Read(head, kHeaderSize) != kHeaderSize) return 0;
    const DbHeader header = DecodeHeader(head);
    // The length is checked before it sizes a buffer, which bounds the read below to 8193 bytes. A
    // length of 129 leaves 96 after the minimum of 33, a multiple of 32, and so means three
    // fields.
    if (header.headerLength < kMinHeaderLength || header.headerLength > kMaxHeaderLength ||
        (header.headerLength - kMinHeaderLength) % kFieldSize != 0 || length < header.headerLength)
        return 0;

    const unsigned rest = header.headerLength - kHeaderSize; // descriptors and terminator
    std::vector<BYTE> bytes(rest);
    if (Read(bytes.data(), rest) != rest) return 0;
    if (bytes.back() != kTerminator) return 0;

    std::vector<PHDBFIELD> fields((rest - 1) / kFieldSize);
    for (size_t i = 0; i < fields.size(); ++i) {
        fields[i] = DecodeField(&bytes[kFieldSize * i]);
        if (ph::DbTypeFromField(fields[i].cType, 0).IsEmpty()) return 0;
    }
    // Every byte of a record belongs to its mark or to one field.
    if (LayOut(fields) != header.recordLength) return 0;

    // The caller's lists and the members are replaced only after the whole structure has been
    // accepted; a refusal changes the file position but neither of them. On success the position
    // is at the first record.
    names.clear();
    types.clear();
    for (const PHDBFIELD& f : fields) {
        names.emplace_back(f.szName);
        types.push_back(ph::DbTypeFromField(f.cType, f.nWidth));
    }
    if (count) *count = static_cast<int>(fields.size());
    m_fields = std::move(fields);
    m_nYear = header.year;
    m_nMonth = header.month;
    m_nDay = header.day;
    m_dwRecords = header.records;
    m_dwRecordLength = header.recordLength;
    m_record.assign(header.recordLength, kBlank);
    return 1;
}

const PHDBFIELD* CDbFile::GetFieldInfo(int index) const {
    if (index < 0 || index >= GetNFlds()) return nullptr;
    return &m_fields[static_cast<size_t>(index)];
}

// The common gate of the field methods: the index must be in the table, a record buffer must exist
// and the type must match. Once it returns a field, the field's offset and width lie inside
// m_record, because LayOut gave the buffer its size.
const PHDBFIELD* CDbFile::Field(int index, char type) const {
    const PHDBFIELD* f = GetFieldInfo(index);
    if (!f || m_record.empty() || (type && f->cType != type)) return nullptr;
    return f;
}

char* CDbFile::FieldBytes(const PHDBFIELD& field) {
    return m_record.data() + field.dwOffset;
}

int CDbFile::IsValidField(const char* name, int index) const {
    const PHDBFIELD* f = GetFieldInfo(index);
    return f && name && std::strcmp(f->szName, name) == 0 ? 1 : 0;
}

// ---- records -----------------------------------------------------------------------------------

int CDbFile::AddRecord() {
    if (m_record.empty()) return 0;
    // Set every time, because GetRecord may have left another mark in the shared buffer.
    m_record[0] = static_cast<char>(kValidRecord);
    m_pending.insert(m_pending.end(), m_record.begin(), m_record.end());
    ++m_dwRecords;
    // The limit is tested after the append, so a block holds whole records and may exceed it
    // slightly: records of 18 bytes are written after 58255 of them, at 1048590 bytes.
    if (m_pending.size() >= kPendingLimit) WritePending();
    return 1;
}

int CDbFile::GetRecord() {
    if (m_record.empty()) return 0;
    // Reads straight into the record buffer, so a short read leaves a mix of new and old bytes
    // there. A record with another mark is loaded in full and the position moves past it, so the
    // next call reads the following record. The record count is not consulted here; the caller
    // keeps to GetNRecs.
    const uint32_t n = Read(m_record.data(), m_dwRecordLength);
    if (n != m_dwRecordLength) return 0; // the file ends inside the record
    return static_cast<BYTE>(m_record[0]) == kValidRecord ? 1 : 0;
}

// ---- fields ----------------------------------------------------------------------------------

int CDbFile::PutField(const void* data, int64_t time, int index) {
    const PHDBFIELD* f = Field(index, 0);
    if (!f) return 0;
    const auto* bytes = static_cast<const char*>(data);
    switch (f->cType) {
    case 'C':
        return PutText(index, bytes);
    case 'D':
        return PutDate(index, time);
    case 'L':
        return PutLogical(index, bytes && *bytes);
    case 'N': {
        float v = 0.0f;
        // Copied bytewise because `data` need not be aligned for a float. A null pointer stores 0.
        if (data) std::memcpy(&v, data, sizeof v);
        return PutNumber(index, v);
    }
    default:
        return 0;
    }
}

int CDbFile::PutText(int index, const char* text) {
    const PHDBFIELD* f = Field(index, 'C');
    if (!f) return 0;
    char* out = FieldBytes(*f);
    const int width = f->nWidth;
    int i = 0;
    // In a field of width 4, "ab", CR, "c" is stored as "ab", CR, LF, and the "c" is cut. A CR in
    // the last byte stands without its LF, and GetText accepts both forms. A null text gives a
    // blank field.
    for (const char* p = text ? text : ""; *p && i < width; ++p) {
        out[i++] = *p;
        // A line feed that would fall beyond the field is dropped.
        if (*p == kCR && i < width) out[i++] = kLF;
    }
    std::memset(out + i, kBlank, static_cast<size_t>(width - i));
    return 1;
}

int CDbFile::PutDate(int index, int64_t time) {
    const PHDBFIELD* f = Field(index, 'D');
    if (!f) return 0;
    SYSTEMTIME st{};
    OurLocaltime(st, time);
    // "%4d%02d%02d": the year blank-padded to 4, longer years pushing the day out.
    char text[16];
    char* p = text;
    char year[8];
    const auto [yearEnd, ec] = std::to_chars(year, year + sizeof year, unsigned{st.wYear});
    (void)ec;
    for (auto n = yearEnd - year; n < 4; ++n) *p++ = kBlank;
    p = std::copy(year, yearEnd, p);
    p = PutDigits(p, st.wMonth, 2);
    p = PutDigits(p, st.wDay, 2);
    const int width = f->nWidth;
    // Limits the text to 8 characters and to the field, which may have another width when the
    // structure was read from a file. Year 12024, March 5 gives "120240305" and is stored as
    // "12024030".
    const int n = std::min(width, static_cast<int>(std::min<ptrdiff_t>(p - text, 8)));
    char* out = FieldBytes(*f);
    std::memcpy(out, text, static_cast<size_t>(n));
    std::memset(out + n, kBlank, static_cast<size_t>(width - n));
    return 1;
}

int CDbFile::PutLogical(int index, int on) {
    const PHDBFIELD* f = Field(index, 'L');
    if (!f) return 0;
    char* out = FieldBytes(*f);
    std::memset(out, kBlank, f->nWidth);
    // A structure read from a file may give this field width 0, and the byte at its offset would
    // then belong to the next field or lie past the record.
    if (f->nWidth > 0) out[0] = on ? 'T' : 'F';
    return 1;
}

int CDbFile::PutNumber(int index, double v) {
    const PHDBFIELD* f = Field(index, 'N');
    if (!f) return 0;
    ph::FormatDbNumber(v, f->nWidth, f->nDecimals, FieldBytes(*f));
    return 1;
}

CString CDbFile::GetRawField(int index) const {
    const PHDBFIELD* f = Field(index, 0);
    if (!f) return CString();
    return CString(m_record.data() + f->dwOffset, f->nWidth);
}

int CDbFile::GetText(int index, CString& text) const {
    const PHDBFIELD* f = Field(index, 'C');
    if (!f) return 0;
    std::string s = GetRawField(index).str();
    // For an all-blank field find_last_not_of returns npos, and adding 1 wraps to 0, so the whole
    // text is erased. Trailing blanks of the original text cannot be told from padding and are
    // lost as well.
    s.erase(s.find_last_not_of(kBlank) + 1);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        // Skips just one LF after a CR, the one PutText adds. A text that had CR LF itself is
        // stored as CR LF LF and comes back as CR LF.
        if (s[i] == kCR && i + 1 < s.size() && s[i + 1] == kLF) ++i;
    }
    text = CString(std::move(out));
    return 1;
}

int CDbFile::GetDate(int index, int64_t* time) const {
    const PHDBFIELD* f = Field(index, 'D');
    if (!f || !time) return 0;
    const std::string s = GetRawField(index).str();
    // Each part in its range, so that nonsense digits still give a valid time.
    const auto part = [&](size_t from, size_t count, int most) {
        // The check against the size comes first because substr throws when it starts beyond the
        // end; in a field narrower than 8 the parts that begin past its end become 0.
        const int v = from < s.size() ? fw::AtoiC(s.substr(from, count)) : 0;
        return static_cast<uint16_t>(std::clamp(v, 0, most));
    };
    SYSTEMTIME st{};
    st.wYear = part(0, 4, 9999);
    st.wMonth = part(4, 2, 99);
    st.wDay = part(6, 2, 99);
    st.wSecond = 10;
    *time = OurMktime(st);
    return 1;
}

int CDbFile::GetLogical(int index, int* on) const {
    const PHDBFIELD* f = Field(index, 'L');
    if (!f || !on) return 0;
    // A field of width 0 has no byte of its own, so it reads as 0, which gives false.
    const char c = f->nWidth > 0 ? m_record[f->dwOffset] : 0;
    *on = c == 'T' || c == 'Y' ? 1 : 0;
    return 1;
}

int CDbFile::GetNumber(int index, float* v) const {
    const PHDBFIELD* f = Field(index, 'N');
    if (!f || !v) return 0;
    *v = static_cast<float>(fw::AtofC(GetRawField(index).str()));
    return 1;
}
