#pragma once
// The previous generation of object files: the records in "<node path>.kme" (tagged "10"), the
// devices in "<node path>.kne". Both hold a short head, the documents' archives at the offsets
// their entries give, and the entry list (CEmeItem in its previous-generation record, read while
// the upgrade level is set).
//
// Head (70 bytes, little-endian): 0 tag[2] ("10" in the records' file) | 2 u32 offset of the
// entry list | 6 object name[64], zero-terminated.

#include "framework/core/File.h"
#include "framework/core/ObArray.h"

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr size_t OLDOBJHDR_SIZE = 70;

struct OLDOBJHDR {
    char tag[2] = {};
    uint32_t archiveOffset = 0;
    char name[64] = {};
};

OLDOBJHDR DecodeOldObjHdr(std::span<const uint8_t, OLDOBJHDR_SIZE> in);

namespace kex {

// The head at the file's start; throws CFileException when the file is shorter.
OLDOBJHDR ReadOldObjHdr(CFile& file);
// The entry list at the head's offset, read at upgrade level 1 (the level is 0 again
// afterwards). Throws CArchiveException or CFileException.
fw::OwnedObArray ReadOldEntryList(CFile& file, const OLDOBJHDR& head);

} // namespace kex
