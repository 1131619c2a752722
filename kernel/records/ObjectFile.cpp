/*
 * Opens an object file under a lock, repairs it from a leftover rollback file, and gives checked
 * access to its head, data blocks and entry list. A change in place runs BeginChange, then the
 * writes, then EndChange; m_changing and m_image hold the saved state in between, and leaving
 * early leads to RollBack. A change that builds a whole new file goes through CObjectCopy instead,
 * which writes beside the object file until PutInPlace. The free functions at the end copy bytes
 * between files and turn the entry list into archive bytes and back.
 */
#include "kernel/records/ObjectFile.h"

#include "framework/core/Archive.h"
#include "framework/core/ObArray.h"
#include "framework/core/Path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kex {
namespace {

// Upper bound of one Read or Write call, whose counts are 32-bit, and of the buffer in
// CopyFileBytes.
constexpr uint32_t kCopyPiece = 1u << 20;

[[noreturn]] void ThrowDamaged(const CString& path, const std::string& what) {
    const std::string name = fw::ToFsPath(path);
    throw CFileException(CFileException::invalidFile, 0, name,
                         "The object file '" + name + "' is damaged: " + what);
}

void OpenOrThrow(CFile& file, const char* path, unsigned flags) {
    CFileException error(CFileException::none, 0, "", "");
    if (!file.OpenLocked(path, flags, &error)) throw error;
}

} // namespace

CString ObjectFilePath(const CString& nodePath) {
    return fw::ResolveFileCase(nodePath + ".kme");
}

CString ObjectCopyPath(const CString& nodePath) {
    return nodePath + "._KM";
}

CString ObjectRollbackPath(const CString& nodePath) {
    return nodePath + "._KJ";
}

CObjectChangedException::CObjectChangedException(const std::string& fileName)
    : CFileException(CFileException::generic, 0, fileName,
                     "The object file '" + fileName + "' was changed by another program") {}

// ---- CObjectFile ------------------------------------------------------------------------------

CObjectFile::CObjectFile(const CString& nodePath, Access access)
    : CObjectFile(nodePath, access, ObjectFilePath(nodePath)) {}

// Recovery is part of construction, so a caller never gets an object whose recovery threw. In that
// case the destructor does not run either, and a rollback file not yet removed waits for the next
// operation.
CObjectFile::CObjectFile(const CString& nodePath, Access access, const CString& path)
    : m_nodePath(nodePath), m_path(path), m_rollbackPath(ObjectRollbackPath(nodePath)) {
    const unsigned flags =
        (access == write ? CFile::modeReadWrite : CFile::modeRead) | CFile::typeBinary;
    OpenOrThrow(m_file, m_path, flags);
    Recover(access);
}

CObjectFile::~CObjectFile() {
    // Still set when an operation threw between BeginChange and EndChange. The catch is needed
    // because an exception leaving a destructor ends the program.
    if (m_changing) {
        try {
            RollBack();
        } catch (const CException&) {
            // The rollback file stays; the next operation puts it back.
        }
    }
    // Comes last, since RollBack still writes through m_file.
    m_file.Abort();
}

void CObjectFile::Recover(Access access) {
    // A rollback file of this file is put back; a reader becomes a writer for that. Another
    // program may do the same meanwhile, so a reader looks again once it reads.
    for (int attempt = 0; attempt < 4 && CFile::Exists(m_rollbackPath); ++attempt) {
        RollbackImage image;
        if (!RollbackOfThisFile(image)) {
            // Incomplete, or left by another file of the same name: it says nothing about this
            // one. A reader that may not remove it leaves it.
            try {
                fw::SeamRemove(m_rollbackPath);
            } catch (const CFileException&) {
                // A writer stops here rather than start a change beside a rollback file it could
                // not clear.
                if (access == write) throw;
            }
            break;
        }
        // A writer already holds the lock it needs, so the image just checked still fits.
        // m_changing must be set first, as RollBack returns at once without it.
        if (access == write) {
            m_image = std::move(image);
            m_changing = true;
            RollBack();
            break;
        }
        // The file is unlocked between Abort and the new open, so another program may finish the
        // repair in that gap. The image is therefore checked again under the write lock before it
        // is used.
        m_file.Abort();
        OpenOrThrow(m_file, m_path, CFile::modeReadWrite | CFile::typeBinary);
        if (RollbackOfThisFile(image)) {
            m_image = std::move(image);
            m_changing = true;
            RollBack();
        }
        // Going back to read access opens the same gap once more, which is why the loop tests for
        // a rollback file again, at most four times.
        m_file.Abort();
        OpenOrThrow(m_file, m_path, CFile::modeRead | CFile::typeBinary);
    }
    // Runs after the repair and for writers alone; a reader leaves a working copy where it is.
    if (access == write) {
        const CString copy = ObjectCopyPath(m_nodePath);
        if (CFile::Exists(copy)) fw::SeamRemove(copy);
    }
}

// False means that the rollback file does not apply and may be removed; an exception means that
// this could not be found out.
bool CObjectFile::RollbackOfThisFile(RollbackImage& image) {
    std::vector<uint8_t> bytes;
    try {
        bytes = fw::ReadWholeFile(m_rollbackPath);
    } catch (const CFileException& e) {
        // The file can vanish after the Exists test when another program has put it back. Other
        // read errors are passed on, or else a rollback file that is merely unreadable would count
        // as foreign and be removed.
        if (e.m_cause == CFileException::fileNotFound) return false;
        throw;
    }
    if (!DecodeRollback(bytes, image)) return false;
    uint8_t objrec[EMEOBJREC_SIZE] = {};
    // Tested beforehand because ReadAt would throw on a file too short to hold an object record.
    if (Length() < EMEDOC_OBJREC_OFFSET + EMEOBJREC_SIZE) return false;
    ReadAt(EMEDOC_OBJREC_OFFSET, objrec, EMEOBJREC_SIZE);
    return RollbackNamesFile(image, m_file.GetIdentity(), objrec);
}

// Reads in pieces, 2.5 MiB as 1 + 1 + 0.5. When a piece comes up short it throws, and the earlier
// pieces are then already in the buffer.
void CObjectFile::ReadAt(uint64_t offset, void* data, size_t size) {
    m_file.Seek(static_cast<int64_t>(offset), CFile::begin);
    auto* p = static_cast<uint8_t*>(data);
    while (size > 0) {
        const uint32_t want = static_cast<uint32_t>(std::min<size_t>(size, kCopyPiece));
        if (m_file.Read(p, want) != want) {
            const std::string name = m_file.GetFsPath();
            throw CFileException(CFileException::endOfFile, 0, name,
                                 "The object file '" + name + "' ends too early");
        }
        p += want;
        size -= want;
    }
}

void CObjectFile::WriteAt(uint64_t offset, const void* data, size_t size) {
    m_file.Seek(static_cast<int64_t>(offset), CFile::begin);
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(size, kCopyPiece));
        m_file.Write(p, n);
        p += n;
        size -= n;
    }
}

std::array<char, 2> CObjectFile::ReadTag() {
    std::array<char, 2> tag{};
    m_file.Seek(0, CFile::begin);
    // The count is not checked: the array starts as zeros, so an empty file gives two zero bytes
    // instead of an exception.
    m_file.Read(tag.data(), 2);
    return tag;
}

EMEDOCHDR CObjectFile::ReadHead() {
    const uint64_t length = Length();
    if (length < EMEDOC_EXTRA_OFFSET) ThrowDamaged(m_path, "its head is incomplete");
    uint8_t bytes[EMEDOCHDR_SIZE];
    ReadAt(0, bytes, EMEDOCHDR_SIZE);
    const EMEDOCHDR head = DecodeEmeDocHdr(bytes);
    if (std::memcmp(head.tag, EMEDOC_TAG_CURRENT, 2) != 0)
        ThrowDamaged(m_path, "its version tag is unknown");
    // Equal offsets are valid and mean a file without data blocks. WalkBlocks and the reading of
    // the entry list build on this order.
    if (head.firstBlock < EMEDOC_EXTRA_OFFSET || head.archiveOffset < head.firstBlock ||
        head.archiveOffset > length) {
        ThrowDamaged(m_path, "the offsets of its head lie outside the file");
    }
    return head;
}

// Compares the head and the entry list byte for byte; the data blocks are not looked at. A
// snapshot that is not known accepts any file.
void CObjectFile::CheckUnchanged(const ObjectSnapshot& snapshot) {
    if (!snapshot.known) return;
    const EMEDOCHDR kept = DecodeEmeDocHdr(snapshot.head);
    const uint64_t length = Length();
    // Makes sure the reads below stay inside the file. With the list at 5000 and 300 bytes long,
    // the file needs at least 5300 bytes. The offset is compared before the subtraction, which
    // would wrap around otherwise.
    bool same = length >= EMEDOCHDR_SIZE && kept.archiveOffset <= length &&
                length - kept.archiveOffset >= snapshot.list.size();
    if (same) {
        std::array<uint8_t, EMEDOCHDR_SIZE> head;
        ReadAt(0, head.data(), head.size());
        same = head == snapshot.head;
    }
    // The heads are equal at this point, so the kept offset is also the one in the file.
    if (same) {
        std::vector<uint8_t> list(snapshot.list.size());
        ReadAt(kept.archiveOffset, list.data(), list.size());
        same = list == snapshot.list;
    }
    if (!same) throw CObjectChangedException(m_file.GetFsPath());
}

// Follows the block sizes from one head to the next and returns deleted blocks as well; callers
// tell them apart by IsDeleted.
std::vector<ObjectBlock> CObjectFile::WalkBlocks(const EMEDOCHDR& head) {
    std::vector<ObjectBlock> blocks;
    for (uint64_t at = head.firstBlock; at < head.archiveOffset;) {
        ObjectBlock block;
        block.offset = static_cast<uint32_t>(at);
        if (head.archiveOffset - at < EMEDOC_BLOCK_HEAD_SIZE)
            ThrowDamaged(m_path, "a data block reaches past the entry list");
        ReadAt(at, block.headBytes.data(), block.headBytes.size());
        block.head = DecodeEmeDocClip(block.headBytes);
        block.size = block.head.blockSize;
        // This minimum also keeps the walk moving: a size of 0 would leave it at the same offset
        // forever.
        if (block.size < EMEDOC_BLOCK_HEAD_SIZE)
            ThrowDamaged(m_path, "a data block is smaller than its head");
        // Compares with the room that is left. With the entry list at 1364 and a block at 764, a
        // size of 600 ends the walk exactly and 601 throws.
        if (block.size > head.archiveOffset - at)
            ThrowDamaged(m_path, "a data block reaches past the entry list");
        at += block.size;
        blocks.push_back(block);
    }
    return blocks;
}

// Must return before the first byte of the object file is changed. Everything is read and encoded
// first, so a failure up to there leaves no rollback file behind.
void CObjectFile::BeginChange(const std::vector<ByteSpan>& spans) {
    RollbackImage image;
    image.identity = m_file.GetIdentity();
    image.length = Length();
    ReadAt(EMEDOC_OBJREC_OFFSET, image.objectRecord, EMEOBJREC_SIZE);
    for (const ByteSpan& span : spans) {
        // Bytes past the present end have no old content to save; restoring the length takes them
        // away again.
        if (span.offset >= image.length || span.size == 0) continue;
        RollbackRange range;
        range.offset = span.offset;
        // Cut at the end of the file: at length 1000, a span of 300 bytes from 900 saves 100.
        range.bytes.resize(static_cast<size_t>(std::min(span.size, image.length - span.offset)));
        ReadAt(range.offset, range.bytes.data(), range.bytes.size());
        image.ranges.push_back(std::move(range));
    }
    const std::vector<uint8_t> bytes = EncodeRollback(image);
    {
        fw::SeamFile roll;
        CFileException error(CFileException::none, 0, "", "");
        if (!roll.Open(m_rollbackPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary,
                       &error)) {
            throw error;
        }
        // When writing fails, m_changing is still false and the object file untouched, so removing
        // the partial file is all there is to undo.
        try {
            roll.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
            roll.Flush();
            roll.Close();
        } catch (const CException&) {
            roll.Abort();
            try {
                fw::SeamRemove(m_rollbackPath);
            } catch (const CException&) {
                // Left incomplete; whoever finds it throws it away.
            }
            throw;
        }
    }
    // Set before the folder is synced: if that throws, the destructor rolls back and removes the
    // rollback file.
    m_image = std::move(image);
    m_changing = true;
    fw::SeamSyncFolderOf(m_rollbackPath);
}

void CObjectFile::EndChange() {
    if (!m_changing) return;
    // The new bytes must be flushed before the rollback file goes, because its removal is what
    // makes the change final. If either step throws, m_changing stays set and the destructor
    // restores the old state.
    m_file.Flush();
    fw::SeamRemove(m_rollbackPath);
    m_changing = false;
    m_image = RollbackImage{};
}

// Writes fixed bytes to fixed offsets and removes the rollback file last, so a run broken off
// midway can be repeated from the start.
void CObjectFile::RollBack() {
    if (!m_changing) return;
    for (const RollbackRange& range : m_image.ranges)
        WriteAt(range.offset, range.bytes.data(), range.bytes.size());
    // Cuts what the change appended. A part that was cut off is already back through the writes
    // above: 300 saved bytes at 700 bring the length to 1000 again.
    if (Length() != m_image.length) m_file.SetLength(m_image.length);
    m_file.Flush();
    fw::SeamRemove(m_rollbackPath);
    m_changing = false;
    m_image = RollbackImage{};
}

void CObjectFile::Close() {
    // Closing does not complete a change: without EndChange before it, the old content returns.
    if (m_changing) RollBack();
    m_file.Close();
}

// ---- CObjectCopy ------------------------------------------------------------------------------

CObjectCopy::CObjectCopy(const CString& nodePath, const CString& target)
    : m_aside(target, fw::WriteAside::kKeepOpen, ObjectCopyPath(nodePath)) {
    m_aside.Open(m_file);
}

// Needs no BeginChange, as these bytes go to the working copy and not to the object file.
void CObjectCopy::WriteAt(uint64_t offset, const void* data, size_t size) {
    m_file.Seek(static_cast<int64_t>(offset), CFile::begin);
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(size, kCopyPiece));
        m_file.Write(p, n);
        p += n;
        size -= n;
    }
}

void CObjectCopy::PutInPlace() {
    m_aside.Commit();
}

void CObjectCopy::Close() {
    m_file.Close();
}

// ---- bytes and the entry list ------------------------------------------------------------------

void CopyFileBytes(CFile& from, uint64_t fromOffset, CFile& to, uint64_t toOffset, uint64_t size) {
    // Each file is positioned once and then read or written in sequence, so `from` and `to` must
    // be separate CFile objects. A size of 0 copies nothing.
    std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(size, kCopyPiece)));
    from.Seek(static_cast<int64_t>(fromOffset), CFile::begin);
    to.Seek(static_cast<int64_t>(toOffset), CFile::begin);
    while (size > 0) {
        const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(size, piece.size()));
        if (from.Read(piece.data(), want) != want) {
            const std::string name = from.GetFsPath();
            throw CFileException(CFileException::endOfFile, 0, name,
                                 "The object file '" + name + "' ends too early");
        }
        to.Write(piece.data(), want);
        size -= want;
    }
}

fw::OwnedObArray ReadEntryList(CFile& file, uint64_t offset, std::vector<uint8_t>* raw) {
    file.Seek(static_cast<int64_t>(offset), CFile::begin);
    fw::OwnedObArray list;
    {
        CArchive ar(&file, CArchive::load);
        list = fw::ReadOwnedList(ar, RUNTIME_CLASS(CEmeItem), "The entry list");
        // The archive reads ahead in its buffer. Flush sets the file back to the first unused
        // byte, so that GetPosition below gives the true end of the list.
        ar.Flush();
    }
    if (!list) throw CArchiveException(CArchiveException::badClass, "The entry list is missing");
    const uint64_t end = file.GetPosition();
    if (raw) {
        // The bytes are read a second time, as loading turned them into objects: from 5000 to 5300
        // that makes 300 bytes. The file ends up behind the list again.
        raw->resize(static_cast<size_t>(end - offset));
        file.Seek(static_cast<int64_t>(offset), CFile::begin);
        if (file.Read(raw->data(), static_cast<uint32_t>(raw->size())) != raw->size())
            throw CArchiveException(CArchiveException::endOfFile, "The entry list is incomplete");
    }
    return list;
}

std::vector<uint8_t> EncodeEntryList(const CObArray& list) {
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        ar.WriteObject(&list);
        // Closing empties the archive's buffer into the memory file; it has to happen before
        // Detach takes the bytes.
        ar.Close();
    }
    return mem.Detach();
}

} // namespace kex
