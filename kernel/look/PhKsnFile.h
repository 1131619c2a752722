#pragma once
// Quantities scheme files (".ksn"): the value-class tree as the users exchange it. No header; a
// sequence of 204-byte entries in pre-order (a class, then its sub-classes and theirs, then the
// next class of its level):
//   bytes 0-199    the class record, full id and every property, inherited ones included
//                  (layout in PhValClass.h)
//   bytes 200-203  depth, signed 32-bit little-endian: 0 at the top, one more per level below
// The list ends with an entry whose record holds the id "end" and depth -1; readers stop at any
// negative depth and ignore that record.

#include "framework/core/String.h"
#include "kernel/look/PhValClass.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ph {

inline constexpr size_t KSN_ENTRY_SIZE = VALCLASSID_SIZE + 4;
// The deepest level a scheme can hold.
inline constexpr int KSN_MAX_DEPTH = 62;

struct KsnScheme {
    // The classes read, in file order.
    std::vector<ValClassNode> classes;
    // The list was ended early at an entry that cannot be placed (deeper than KSN_MAX_DEPTH, or
    // more than one level below the entry before it); `classes` holds the entries before it and
    // `error` says why, for the caller to report before it uses them.
    bool damaged = false;
    CString error;
};

// The bytes of a scheme: every class, then the end entry. Throws CException when a depth cannot be
// read back as given (negative, over KSN_MAX_DEPTH, or more than one below the class before it).
std::vector<uint8_t> EncodeKsn(std::span<const ValClassNode> classes);
// Reads a scheme up to its end entry. The end of the bytes ends the list as the end entry does
// (an incomplete last entry is dropped); texts that fill their whole field are cut to the field's
// size less one.
KsnScheme DecodeKsn(std::span<const uint8_t> bytes);

// The same on files (the system's path text). Writing replaces the file safely (written aside,
// then renamed). Reading stops at the end entry. A file that cannot be opened, read or written
// throws CFileException.
void WriteKsnFile(const char* path, std::span<const ValClassNode> classes);
KsnScheme ReadKsnFile(const char* path);

} // namespace ph
