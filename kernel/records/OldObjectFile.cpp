/*
 * Reads the head of a previous-generation object file and, from the offset found there, its entry
 * list. A caller reads the head first and hands it to ReadOldEntryList; a short file or an offset
 * behind its end raises an exception that names the file.
 */
#include "kernel/records/OldObjectFile.h"

#include "framework/core/ByteFields.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/records/ObjectFile.h"

#include <cstring>

namespace {
constexpr size_t kTag = 0;
constexpr size_t kArchive = 2;
constexpr size_t kName = 6;
} // namespace

// Decoded field by field: the file holds the offset at byte 2, while in memory it is aligned to 4,
// so the struct cannot be read in one piece.
OLDOBJHDR DecodeOldObjHdr(std::span<const uint8_t, OLDOBJHDR_SIZE> in) {
    OLDOBJHDR head;
    std::memcpy(head.tag, in.data() + kTag, sizeof head.tag);
    head.archiveOffset = fw::le::GetU32(in.data() + kArchive);
    fw::le::GetText(head.name, in.data() + kName, sizeof head.name);
    return head;
}

namespace kex {

OLDOBJHDR ReadOldObjHdr(CFile& file) {
    uint8_t bytes[OLDOBJHDR_SIZE];
    file.Seek(0, CFile::begin);
    if (file.Read(bytes, OLDOBJHDR_SIZE) != OLDOBJHDR_SIZE) {
        const std::string name = file.GetFsPath();
        throw CFileException(CFileException::endOfFile, 0, name,
                             "The old object file '" + name + "' ends within its head");
    }
    return DecodeOldObjHdr(bytes);
}

fw::OwnedObArray ReadOldEntryList(CFile& file, const OLDOBJHDR& head) {
    // The destructor resets the level also when the read throws; otherwise later reads would still
    // run at level 1.
    struct Level {
        Level() { SetUpgradeFlag(1); }
        ~Level() { SetUpgradeFlag(0); }
    } level;
    if (head.archiveOffset > file.GetLength()) {
        const std::string name = file.GetFsPath();
        throw CFileException(CFileException::invalidFile, 0, name,
                             "The old object file '" + name + "' names no entry list");
    }
    return ReadEntryList(file, head.archiveOffset, nullptr);
}

} // namespace kex
