#pragma once
// Objects of the network register: their object file names ("%s_%02d" of the record's station
// token and its 16-bit code), the transformer list a station's object file gets, the old-format
// objects a token may still have, and the patch that gives a converted object file its register
// record.

#include "framework/core/String.h"
#include "kernel/records/DtsPol.h"
#include "kernel/records/EmeDocHdr.h"

#include <array>
#include <cstdint>
#include <optional>

class CZuviDoc;

namespace kexal {

// One record of "DTS.DAT" (328 bytes) or "NN.DAT" (164 bytes) as the object commands use it.
struct RegisterRecord {
    std::array<uint8_t, reg::kObjectRecordSize> objectRecord{}; // the first 152 bytes, as stored
    CString token;                                              // at most 11 characters at 152
    uint16_t code = 0;                                          // at offset 4; 75: a station
    bool station = false;                                       // read from DTS.DAT
    DTSPOL dts;                                                 // the station's fields
};

// The station record (DTS.DAT) or the network record (NN.DAT, the first 164 bytes).
RegisterRecord StationRecord(std::span<const uint8_t, reg::kDtsPolSize> bytes);
RegisterRecord NetworkRecord(std::span<const uint8_t, 164> bytes);
// A record of the register's object list (a station when `station`).
RegisterRecord RecordOfChoice(const DTSPOL& chosen, bool station);

// "%s_%02d" of token and code; none when the token is empty or holds a folder separator.
std::optional<CString> RegisterObjectName(const CString& token, uint16_t code);

// The transformer list of a station's record; a station that lists none gets "Tr1" of 100.0,
// which the record then lists too.
EMEDOCTRAFS StationTrafos(DTSPOL& station);

// The old object of a token in a folder: "<folder>\<token>.kme", tried again without the first
// character while the name begins with "0" (00123, 0123, 123); names compared without regard
// to case. 1 with the old base path ("<folder>\<name>") in `oldBase`, else 0.
int FindOldObject(CString& oldBase, const char* token, const char* oldFolder);

// Writes the register's object record at offset 84 of the object file, and for a station the
// transformer list at its place, under the object file's lock; true when done. A file that
// could not be patched is left as it was.
bool PatchConvertedObject(const CString& nodePath, const RegisterRecord& record,
                          const EMEDOCTRAFS* trafs);

// The patch of a converted object file; when it fails the file goes: 1 patched, 0 removed.
int FinishConversion(const CString& newBase, const RegisterRecord& record,
                     const EMEDOCTRAFS* trafs);
// Converts the old object at oldBase into the object file of newBase (the document's node path
// then) and patches it: 1 done; 0 failed, no new object file left; -1 the conversion declined.
int ConvertOldObject(CZuviDoc& doc, const CString& oldBase, const CString& newBase,
                     const RegisterRecord& record, const EMEDOCTRAFS* trafs);

} // namespace kexal
