#pragma once
// CDbFile: a table in the dBase III file format on a file its user has opened. Every table export
// goes through it (PhTableExport.h). It keeps the header, the field descriptors and one record
// buffer; records are collected in a write buffer and written in large blocks (every CFile
// operation writes the collected records first, so the file reads as if each had been written at
// once).
//
// File layout, little-endian:
//   header, 32 bytes
//      0  1  version 3
//      1  1  year of creation - 1900
//      2  1  month of creation, 1-12
//      3  1  day of creation, 1-31
//      4  4  record count u32 (reaches the file only through UpdateDbStruct)
//      8  2  header length u16 = 32 x fields + 33
//     10  2  record length u16 = 1 + the sum of the widths
//     12 20  zero
//   one 32-byte descriptor per field, in column order
//      0 11  name, at most 10 characters, zero-padded
//     11  1  type letter C, D, N or L
//     12  4  zero
//     16  1  width
//     17  1  decimals
//     18 14  zero
//   terminator 0x0D
//   records: a blank (0x20) for a valid record, then the fields without separators. No 0x1A
//   follows the last record.
//
// Column types, as callers describe columns:
//   "A<n>"  C, width n (0-255, decimal digits only), the text blank-padded
//   "D"     D, width 8, the local date "%4d%02d%02d"
//   "N"     N, width 8, 2 decimals, "%8.2f"
//   "S"     L, width 1, "T" or "F"

#include "framework/core/File.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <cstdint>
#include <span>
#include <vector>

// One field of the table; `offset` is its first byte in the record (the first field at 1).
struct PHDBFIELD {
    char szName[11] = {};
    char cType = 0;
    BYTE nWidth = 0;
    BYTE nDecimals = 0;
    DWORD dwOffset = 0;
};

class CDbFile : public CFile {
public:
    static constexpr int kMaxFields = 256;
    static constexpr int kMaxNameLength = 10;
    static constexpr int kMaxTextWidth = 255;
    static constexpr unsigned kHeaderSize = 32;
    static constexpr unsigned kFieldSize = 32;
    static constexpr BYTE kTerminator = 0x0D;
    static constexpr BYTE kValidRecord = 0x20;
    // The header length of a table without fields.
    static constexpr unsigned kMinHeaderLength = kHeaderSize + 1;
    static constexpr unsigned kMaxHeaderLength = kMinHeaderLength + kFieldSize * kMaxFields;

    CDbFile() = default;
    // Opens at once; throws CFileException on failure.
    CDbFile(const char* path, unsigned flags);
    // Writes the collected records as Close would, but never throws.
    ~CDbFile() override;

    // --- Writing: CreateDbStruct; per record PutField (or the typed Put*) for every field, then
    // AddRecord; UpdateDbStruct; CloseDbStruct; close the file.
    // Starts a table at the current position (an empty file at its start): the header (version
    // 3, today's local date, 0 records), one descriptor per column (name cut to 10 characters,
    // type, width and decimals from the column type) and the terminator. 1; 0, with nothing
    // written, for a column type of another letter, an "A" width outside 0-255, more than 256
    // columns or names and column types of different counts.
    int CreateDbStruct(std::span<const CString> names, std::span<const CString> types,
                       int reserved);
    // One field of the record buffer from the argument its type uses: C the text at `data`
    // (a CR gains a LF; cut at the width; blank-padded), D `time`, L the first byte at `data`
    // (non-zero "T", else "F"), N the 32-bit float at `data`. 0 for an index outside the table.
    int PutField(const void* data, int64_t time, int index);
    // The typed forms; 0 for a field of another type or an index outside the table.
    int PutText(int index, const char* text);
    int PutDate(int index, int64_t time);
    int PutLogical(int index, int on);
    // "%8.2f" (the field's width and decimals). A text longer than the width keeps its first
    // width characters when only decimals are lost; a number whose integer digits do not fit, or
    // that is not finite, is the overflow marker: the field full of "*".
    int PutNumber(int index, double v);
    // Writes the record (first byte a blank) at the current position and counts it. The buffer
    // is not cleared: a field not put keeps the previous record's text.
    int AddRecord();
    // Writes the header again at the file's start (the only time the record count reaches the
    // file); the position is left after the header.
    int UpdateDbStruct();
    // Writes the collected records and releases the record buffer; the file stays open.
    void CloseDbStruct();

    // --- Reading: GetDbStruct; GetNRecs times GetRecord and the Get* of the wanted fields.
    // Reads the header, descriptors and terminator from the file's start into names and
    // column types ("A<width>", "D", "N", "S"). 1; 0 for a structure this reader refuses: a
    // file shorter than its header and descriptors, a header length below 33, above
    // 33 + 32 x 256 or not 33 + 32 x fields, a missing terminator, an unknown type letter or a
    // record length other than 1 + the widths.
    int GetDbStruct(std::vector<CString>& names, std::vector<CString>& types, int* count,
                    int reserved);
    // Reads the record at the current position: 1 when it is valid (first byte a blank), 0 when
    // it is marked otherwise or the file ends inside it.
    int GetRecord();
    // The reverse of the Put* for one field; 0 for a field of another type or an index outside.
    // C: trailing blanks removed, CR LF back to CR.
    int GetText(int index, CString& text) const;
    // D: that day at 00:00:10.
    int GetDate(int index, int64_t* time) const;
    // L: 1 for "T" or "Y", else 0.
    int GetLogical(int index, int* on) const;
    // N: the number of the field's text (of its own width); 0 when it holds none.
    int GetNumber(int index, float* v) const;
    // The field's bytes as they stand; empty for an index outside.
    CString GetRawField(int index) const;

    // 1 when `name` equals the stored name of field `index` exactly.
    int IsValidField(const char* name, int index) const;
    int GetNFlds() const { return static_cast<int>(m_fields.size()); }
    // The records counted in memory (read from the file after GetDbStruct).
    DWORD GetNRecs() const { return m_dwRecords; }
    DWORD GetRecordLength() const { return m_dwRecordLength; }
    // The field, or null for an index outside the table.
    const PHDBFIELD* GetFieldInfo(int index) const;

    // The date the header holds: years since 1900, month, day.
    BYTE m_nYear = 0;
    BYTE m_nMonth = 0;
    BYTE m_nDay = 0;

    // --- CFile, with the collected records written first
    void Close() override;
    void Abort() override;
    uint32_t Read(void* buffer, uint32_t count) override;
    void Write(const void* buffer, uint32_t count) override;
    uint64_t Seek(int64_t offset, SeekPosition from) override;
    uint64_t GetPosition() const override;
    uint64_t GetLength() const override;
    void SetLength(uint64_t length) override;
    void Flush() override;

private:
    // The field behind an index when it has that type (0: any type), else null.
    const PHDBFIELD* Field(int index, char type) const;
    char* FieldBytes(const PHDBFIELD& field);
    // Writes the collected records at the position.
    void WritePending();

    std::vector<PHDBFIELD> m_fields;
    DWORD m_dwRecords = 0;
    DWORD m_dwRecordLength = 0;
    std::vector<char> m_record; // empty: no table structure in force
    std::vector<char> m_pending;
};

namespace ph {

// The descriptor of a column type ("A8", "D", "N", "S"); false for one CDbFile refuses.
bool DbFieldFromType(const char* type, PHDBFIELD& field);
// The column type of a type letter and width; empty for an unknown letter.
CString DbTypeFromField(char type, int width);

// The text PutNumber puts into a numeric field of that width and decimals (exactly `width`
// characters).
void FormatDbNumber(double v, int width, int decimals, char* out);

} // namespace ph
