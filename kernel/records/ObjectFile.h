#pragma once
// The object file under one operation of the object document. Each operation opens the file by
// its node path, keeps it locked from start to end (exclusively when it writes, shared when it
// only reads; a lock held elsewhere is awaited up to 2 s) and closes it again; nothing stays
// open between operations.
//
// Under the lock, before anything is read, a rollback file left by an operation that did not
// finish is put back (or thrown away when it belongs to another file), and a writer removes a
// leftover working copy. Bytes an operation overwrites or cuts in place are saved in the
// rollback file first (BeginChange); whole new files are written as the working copy and put in
// the object file's place in one rename (CObjectCopy). An operation that fails midway restores
// the file from the rollback file before it returns.
//
// A data block: its head (EMEDOCLIP, 128 bytes), a copy of the object record (152 bytes), then
// the document's archive from block offset + 280. Blocks lie back to back from the first data
// block to the entry archive offset; a head of device type -1 marks a deleted block.

#include "framework/core/ChangeSeam.h"
#include "framework/core/ObArray.h"
#include "framework/core/String.h"
#include "kernel/records/EmeDocHdr.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/ObjectRollback.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr uint32_t EMEDOC_BLOCK_HEAD_SIZE = EMEDOCLIP_SIZE + EMEOBJREC_SIZE; // 280

namespace kex {

// The object file of a node path: "<node path>.kme", or where that name is missing the one
// file of its folder whose name equals it without regard to case.
CString ObjectFilePath(const CString& nodePath);
// The working copy and the rollback file of a node path.
CString ObjectCopyPath(const CString& nodePath);
CString ObjectRollbackPath(const CString& nodePath);

// The head and the entry archive as the object document last read or wrote them.
struct ObjectSnapshot {
    bool known = false;
    std::array<uint8_t, EMEDOCHDR_SIZE> head{};
    std::vector<uint8_t> list;
};

// The file is no longer what the object document last read or wrote: another program changed it.
class CObjectChangedException : public CFileException {
public:
    explicit CObjectChangedException(const std::string& fileName);
};

// One data block as the walk found it.
struct ObjectBlock {
    uint32_t offset = 0;
    uint32_t size = 0;
    EMEDOCLIP head;
    std::array<uint8_t, EMEDOCLIP_SIZE> headBytes{};
    bool IsDeleted() const { return head.deviceType < 0; }
};

// A span of the file that a change will overwrite or cut.
struct ByteSpan {
    uint64_t offset = 0;
    uint64_t size = 0;
};

class CObjectFile {
public:
    enum Access { read, write };

    // Opens and locks the node path's object file, then recovers as described above. Throws
    // CFileException (sharingViolation when the lock could not be had in time).
    CObjectFile(const CString& nodePath, Access access);
    // The same for the file of that path, which a listing found already.
    CObjectFile(const CString& nodePath, Access access, const CString& path);
    // An unfinished change is rolled back first.
    ~CObjectFile();
    CObjectFile(const CObjectFile&) = delete;
    CObjectFile& operator=(const CObjectFile&) = delete;

    CFile& File() { return m_file; }
    const CString& NodePath() const { return m_nodePath; }
    const CString& Path() const { return m_path; }
    uint64_t Length() const { return m_file.GetLength(); }

    // Exactly `size` bytes at `offset`, or CFileException (endOfFile).
    void ReadAt(uint64_t offset, void* data, size_t size);
    void WriteAt(uint64_t offset, const void* data, size_t size);

    // The head, checked: version tag "20", 364 <= first data block <= entry archive offset <=
    // the file's length. A file of the previous generation or of an unknown tag throws too;
    // look at the tag first (ReadTag).
    EMEDOCHDR ReadHead();
    // The first two bytes of the file (fewer at a shorter file).
    std::array<char, 2> ReadTag();
    // Throws CObjectChangedException when head or entry archive differ from the snapshot.
    void CheckUnchanged(const ObjectSnapshot& snapshot);
    // The blocks from the first data block to the entry archive offset. A head sized below 280
    // bytes or reaching past the entry archive offset throws a file error.
    std::vector<ObjectBlock> WalkBlocks(const EMEDOCHDR& head);

    // Saves what the spans hold now (within the file) and the file's length in the rollback
    // file, flushed with its folder. One change at a time.
    void BeginChange(const std::vector<ByteSpan>& spans);
    // The change is done: the file is flushed and the rollback file removed.
    void EndChange();
    // Puts the saved bytes and the length back and removes the rollback file.
    void RollBack();
    bool Changing() const { return m_changing; }

    // Closes the file (after EndChange).
    void Close();

private:
    void Recover(Access access);
    // Reads the rollback file; true when it is a whole one made for this very file.
    bool RollbackOfThisFile(RollbackImage& image);

    CString m_nodePath;
    CString m_path;
    CString m_rollbackPath;
    fw::SeamFile m_file;
    bool m_changing = false;
    RollbackImage m_image;
};

// The working copy "<node path>._KM" of an object file, written aside (fw::WriteAside): made new
// and locked, put in the object file's place in one rename and still locked then, removed again
// when it was not put in place.
class CObjectCopy {
public:
    // `target` is the object file it will replace.
    CObjectCopy(const CString& nodePath, const CString& target);
    CObjectCopy(const CObjectCopy&) = delete;
    CObjectCopy& operator=(const CObjectCopy&) = delete;

    CFile& File() { return m_file; }
    void WriteAt(uint64_t offset, const void* data, size_t size);
    // Flushes the copy and renames it over the object file, then flushes the folder; the copy
    // stays open and locked (it is the object file now) until Close.
    void PutInPlace();
    void Close();

private:
    fw::SeamFile m_file;
    fw::WriteAside m_aside;
};

// Copies `size` bytes from one file's offset to another's, in pieces.
void CopyFileBytes(CFile& from, uint64_t fromOffset, CFile& to, uint64_t toOffset, uint64_t size);

// The entry list: a CObArray of CEmeItem, each an object of its own, read as a list that owns
// them; `raw` gets the archive's bytes. Throws CArchiveException or CFileException.
fw::OwnedObArray ReadEntryList(CFile& file, uint64_t offset, std::vector<uint8_t>* raw);
std::vector<uint8_t> EncodeEntryList(const CObArray& list);

} // namespace kex
