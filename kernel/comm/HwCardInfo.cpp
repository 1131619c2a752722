/*
 * Reads and writes recorder data in a mailbox file instead of over a line. Open loads or creates
 * the file and sets the size limit; FindDevice or SetToDevice then picks a device, and CardRac
 * either stores a request for it or answers one from its stored records, depending on m_bSetMode.
 * The picked device's directory entry lives in m_dev as a working copy, which has to be written
 * back before stored entries are read or moved. Close writes that entry and the head, then drops
 * the selection.
 */
#include "kernel/comm/HwCardInfo.h"

#include "framework/core/Archive.h"
#include "framework/core/MessageService.h"
#include "framework/core/Path.h"
#include "framework/core/Resources.h"
#include "framework/core/WinTypes.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhProfile.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace hw {
namespace {

constexpr fw::StringResource kStrings[] = {
    {kStrCantReadFunction, "Communication|Can't read function required."},
    {kStrNoFreeMemory, "Communication|No free memory at disk / PC/card."},
    {kStrNotPreExtended,
     "Communication|The mailbox %s does not lie at the root of a memory card and was not "
     "pre-extended: a recorder can write only inside the file's present length."},
    {kStrNoDeviceData, "Communication|No data from the device at PC-card"},
    {kStrCantCommunicateCard, "Communication|Can't communicate with PC-card / file"},
    {kStrControlFileNotFound, "Communication|Control file not found"},
};

constexpr unsigned kFailureStyle = MB_OK | MB_ICONEXCLAMATION;
// Both steps add kMailGrowStep entries at once; the code that inserts these bytes must raise the
// matching capacity by the same step.
constexpr uint32_t kDirGrowBytes = kMailGrowStep * kMailDeviceSize;   // 144
constexpr uint32_t kTableGrowBytes = kMailGrowStep * kMailRecordSize; // 112
constexpr uint64_t kMaxFreeSpace = 0x7FFFFFF0;

// The replaceable hook lives in a function-local static, so it is constructed on first use. While
// it is empty, the file system is asked instead.
FreeSpaceProvider& Provider() {
    static FreeSpaceProvider provider;
    return provider;
}

CardRootPredicate& CardRootTest() {
    static CardRootPredicate predicate;
    return predicate;
}

bool SameDevice(const char* path, dev_t device) {
    struct stat st {};
    // A null path counts as another device, which covers an unset HOME variable.
    return path && ::stat(path, &st) == 0 && st.st_dev == device;
}

uint64_t FreeSpace(const std::string& fsPath) {
    // The folder is asked, not the file, because the mailbox may not exist yet.
    const std::string folder = fw::FsDirName(fsPath);
    // A provider's figure is just capped; the reserve that UsableFreeSpace holds back applies to
    // the statvfs figure alone.
    if (Provider()) return std::min(Provider()(folder), kMaxFreeSpace);
    struct statvfs st {};
    // A failed query counts as no free space, so a file off a card cannot grow past its present
    // length.
    if (::statvfs(folder.c_str(), &st) != 0) return 0;
    return UsableFreeSpace(uint64_t{st.f_bavail} * uint64_t{st.f_frsize});
}

// Data stretches merged in table order: a stretch beginning inside the last kept one joins it.
struct Stretch {
    // `end` lies one past the last byte, so a stretch is end - begin bytes long.
    uint64_t begin;
    uint64_t end;
};

} // namespace

// The former provider is returned so that the caller can put it back later.
FreeSpaceProvider SetFreeSpaceProvider(FreeSpaceProvider provider) {
    FreeSpaceProvider previous = std::move(Provider());
    Provider() = std::move(provider);
    return previous;
}

bool IsCardRoot(const std::string& folder) {
    if (CardRootTest()) return CardRootTest()(folder);
    struct stat st {};
    struct stat up {};
    if (::stat(folder.c_str(), &st) != 0 || ::stat((folder + "/..").c_str(), &up) != 0)
        return false;
    // A folder is a mount root when its parent lies on another device, or when it is its own
    // parent, as at the top of the file tree.
    const bool mountRoot = st.st_dev != up.st_dev || st.st_ino == up.st_ino;
    // The system disk and the one holding the home folder are mount roots too, but must not be
    // taken for a card.
    return mountRoot && !SameDevice("/", st.st_dev) && !SameDevice(std::getenv("HOME"), st.st_dev);
}

CardRootPredicate SetCardRootPredicate(CardRootPredicate predicate) {
    CardRootPredicate previous = std::move(CardRootTest());
    CardRootTest() = std::move(predicate);
    return previous;
}

uint64_t UsableFreeSpace(uint64_t freeBytes) {
    // One part in 256 stays in reserve: 256000 free bytes give 255000. A result of 2 GiB or more
    // becomes kMaxFreeSpace, which still fits a signed 32-bit number.
    const uint64_t usable = freeBytes - freeBytes / 256;
    return usable >= 0x80000000u ? kMaxFreeSpace : usable;
}

} // namespace hw

std::span<const fw::StringResource> HwCardInfoStrings() {
    return hw::kStrings;
}

IMPLEMENT_SERIAL(CHwCardInfo, CHwInfo, 0)

CHwCardInfo::CHwCardInfo() = default;

CHwCardInfo::~CHwCardInfo() {
    // An object destroyed while open still gets its device entry and head written.
    if (m_bOpened) Close();
}

void CHwCardInfo::InitFromRegs(const char* section) {
    m_strFileName = PhGetProfileString(section, "File name", hw::kDefaultMailboxName);
    m_bCard = static_cast<int>(PhGetProfileInt(section, "Card", 1));
}

void CHwCardInfo::SaveToRegs(const char* section) {
    PhWriteProfileString(section, "File name", m_strFileName);
    PhWriteProfileInt(section, "Card", m_bCard);
}

// Copies the settings but not the open file or the selected device, so the copy needs its own
// Open. A source of another kind leaves the card settings as they are.
void CHwCardInfo::Create(const CHwInfo* pOther) {
    CHwInfo::Create(pOther);
    if (const auto* other = dynamic_cast<const CHwCardInfo*>(pOther)) {
        m_bCard = other->m_bCard;
        m_strFileName = other->m_strFileName;
        m_bSetMode = other->m_bSetMode;
        m_nRacSchema = other->m_nRacSchema;
        m_bAddrRevert = other->m_bAddrRevert;
    }
}

void CHwCardInfo::OpArchive(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_bCard << m_nShared << m_strFileName;
    } else {
        ar >> m_bCard >> m_nShared >> m_strFileName;
    }
}

void CHwCardInfo::OnUpgrade(const HWUPGINFO& info) {
    const int drive = info.nCardDrive;
    // Drives count from 1: 3 gives C, while 0 and negative numbers fall back to A.
    const char letter = static_cast<char>('A' + (drive > 0 ? drive - 1 : 0));
    m_strFileName.Format("%c:\\TRACDATA.JVQ", letter);
}

void CHwCardInfo::GetCommIdent(CString& text) {
    text = "Memory card";
}

void CHwCardInfo::GetCommName(CString& text) {
    text = m_strFileName;
}

// Takes down the notice before showing the message, and returns 0 so that request methods can
// return its result directly. Methods that give an index have to return -1 themselves.
int CHwCardInfo::Fail(unsigned stringId) {
    DestroyNotify();
    ShowMessage(stringId, hw::kFailureStyle);
    return 0;
}

// Tries the existing file first and makes a new one just in set mode. m_bOpened is set at the very
// end, so each failing path leaves the way closed. A second call on an open way changes nothing.
int CHwCardInfo::Open() {
    if (m_bOpened) return 1;
    const std::string fsPath = fw::ToFsPath(m_strFileName);
    const unsigned rw = CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary;
    m_nCurDevice = -1;
    const bool card = m_bCard && hw::IsCardRoot(fw::FsDirName(fsPath));
    try {
        if (m_file.Open(m_strFileName, rw)) {
            // On a card the recorder wrote only into the file's allocated length.
            m_nSizeLimit =
                static_cast<int64_t>(m_file.GetLength() + (card ? 0 : hw::FreeSpace(fsPath)));
            try {
                m_mail.Load();
            } catch (const CArchiveException&) {
                // Contents that cannot be loaded end the attempt here; file errors go to the outer
                // handler, which aborts the file.
                m_file.Close();
                return Fail(hw::kStrCantCommunicateCard);
            }
        } else if (!m_bSetMode) {
            // The message tells a file that exists but could not be opened from one that is
            // missing.
            return Fail(CFile::Exists(m_strFileName) ? hw::kStrCantCommunicateCard
                                                     : hw::kStrControlFileNotFound);
        } else {
            // Only a missing file is made: one held by someone else is never truncated.
            const unsigned create = rw | CFile::modeCreate;
            if (CFile::Exists(m_strFileName) || !m_file.Open(m_strFileName, create))
                return Fail(hw::kStrCantCommunicateCard);
            // A new file has no length to add, so the free space alone is its limit.
            m_nSizeLimit = static_cast<int64_t>(hw::FreeSpace(fsPath));
            m_mail.Create();
            if (card) {
                // PreExtend has already closed and removed the file when it fails, so there is
                // nothing left to clean up here.
                if (!PreExtend()) return Fail(hw::kStrNoFreeMemory);
            } else if (m_bCard) {
                // The user asked for a card but the folder is not the root of one: the mailbox
                // stays usable, and the user is told about the limit.
                NoteNotPreExtended();
            }
        }
    } catch (const CFileException&) {
        if (m_file.IsOpen()) m_file.Abort();
        return Fail(hw::kStrCantCommunicateCard);
    }
    m_bOpened = 1;
    return 1;
}

bool CHwCardInfo::PreExtend() {
    try {
        // At least kMailNewEnd bytes are asked for, even when less is free; the allocation then
        // fails and the mailbox is given up.
        m_file.Allocate(static_cast<uint64_t>(std::max<int64_t>(m_nSizeLimit, hw::kMailNewEnd)));
        return true;
    } catch (const CFileException&) {
        // No mailbox that the card cannot hold is left behind.
        m_file.Abort();
        // The error code form keeps a failed removal from throwing out of this handler.
        std::error_code ec;
        std::filesystem::remove(fw::ToFsPath(m_strFileName), ec);
        return false;
    }
}

void CHwCardInfo::NoteNotPreExtended() {
    CString text;
    text.Format(LoadChars(hw::kStrNotPreExtended), static_cast<const char*>(m_strFileName));
    ShowMessage(text, MB_OK | MB_ICONINFORMATION);
}

// Stores the working copy m_dev in its directory entry; with no device selected (-1) it does
// nothing.
void CHwCardInfo::WriteBackDevice() {
    if (m_nCurDevice >= 0) m_mail.WriteDevice(static_cast<uint32_t>(m_nCurDevice), m_dev);
}

void CHwCardInfo::Close() {
    DestroyNotify();
    if (!m_bOpened) return;
    try {
        // The entry and head go out before the file closes, since both may have changed in memory
        // alone.
        WriteBackDevice();
        m_mail.WriteHead();
        m_file.Close();
    } catch (const CFileException&) {
        m_file.Abort();
        ShowMessage(hw::kStrCantCommunicateCard, hw::kFailureStyle);
    }
    // Reached after a failed write as well: the way counts as closed and the changes are not tried
    // again.
    m_bOpened = 0;
    m_nCurDevice = -1;
}

int CHwCardInfo::GetConDevsCount() {
    return static_cast<int>(m_mail.Head().devices);
}

// Makes room for n bytes at pos. m_dev is stored first and read again afterwards, so that the copy
// in memory matches its entry after the shift. When there is no room it returns false and m_dev
// stays as it was. References into m_dev see new values after a success.
bool CHwCardInfo::Grow(uint32_t pos, uint32_t n) {
    WriteBackDevice();
    if (!m_mail.OpenUp(pos, n, static_cast<uint64_t>(m_nSizeLimit))) return false;
    if (m_nCurDevice >= 0) m_dev = m_mail.ReadDevice(static_cast<uint32_t>(m_nCurDevice));
    return true;
}

// The counterpart of Grow: takes n bytes out at pos, with the same write-back and reload of m_dev
// around it. Record copies held by the caller are not refreshed and must be read again.
void CHwCardInfo::Cut(uint32_t pos, uint32_t n) {
    WriteBackDevice();
    m_mail.CutOut(pos, n);
    if (m_nCurDevice >= 0) m_dev = m_mail.ReadDevice(static_cast<uint32_t>(m_nCurDevice));
}

// Looks for the first entry with this object number and the low 16 bits of typeId. When none fits,
// set mode appends a new device and read mode fails with -1.
int CHwCardInfo::FindDevice(int typeId, WORD object) {
    if (!m_bOpened) return -1;
    try {
        // The search reads stored entries, so pending changes of the selected device must be there
        // first. Dropping the selection then means that a failed search leaves no device selected.
        WriteBackDevice();
        m_nCurDevice = -1;
        hw::MailHead& head = m_mail.Head();
        for (uint32_t i = 0; i < head.devices; ++i) {
            const hw::MailDevice dev = m_mail.ReadDevice(i);
            if (dev.typeId == static_cast<uint32_t>(typeId & 0xFFFF) && dev.object == object) {
                m_dev = dev;
                m_nCurDevice = static_cast<int>(i);
                return m_nCurDevice;
            }
        }
        if (!m_bSetMode) {
            Fail(hw::kStrNoDeviceData);
            return -1;
        }
        const bool full = head.devices >= head.capacity;
        // All the room is checked up front: 112 bytes for the table, or 112 + 144 = 256 when the
        // directory is full too. Otherwise the directory could grow and the table then find no
        // room.
        const uint64_t need = hw::kTableGrowBytes + (full ? hw::kDirGrowBytes : 0);
        if (head.devices >= 0xFFFF || head.end + need > static_cast<uint64_t>(m_nSizeLimit)) {
            Fail(hw::kStrNoFreeMemory);
            return -1;
        }
        if (full) {
            const uint32_t dirEnd = hw::kMailHeadSize + head.capacity * hw::kMailDeviceSize;
            if (!Grow(dirEnd, hw::kDirGrowBytes)) {
                Fail(hw::kStrNoFreeMemory);
                return -1;
            }
            // Raised after Grow succeeded, so a failed attempt does not promise entries that have
            // no room.
            head.capacity += hw::kMailGrowStep;
        }
        hw::MailDevice dev;
        dev.object = object;
        dev.typeId = static_cast<uint32_t>(typeId & 0xFFFF);
        // `head` is a reference, so this is the end of the used part after any directory growth,
        // not the one tested above.
        dev.table = head.end;
        // The new table starts out as zeros, so no old file contents can show up as records.
        const std::vector<uint8_t> zeros(hw::kTableGrowBytes, 0);
        m_mail.WriteAt(head.end, zeros.data(), hw::kTableGrowBytes);
        head.end += hw::kTableGrowBytes;
        const uint32_t index = head.devices++;
        m_mail.WriteDevice(index, dev);
        // The head goes last: the stored device count takes in the new entry once its table and
        // entry have been written.
        m_mail.WriteHead();
        m_dev = dev;
        m_nCurDevice = static_cast<int>(index);
        return m_nCurDevice;
    } catch (const CException&) {
        // After an exception m_dev may not match any stored entry, so the selection goes and Close
        // will not write it.
        m_nCurDevice = -1;
        Fail(hw::kStrCantCommunicateCard);
        return -1;
    }
}

int CHwCardInfo::SetToDevice(int index) {
    if (!m_bOpened || index < 0) return -1;
    if (static_cast<uint32_t>(index) >= m_mail.Head().devices) return -1;
    try {
        WriteBackDevice();
        // No device is selected while the entry is being read; a failed read therefore cannot
        // leave the new index paired with the old m_dev.
        m_nCurDevice = -1;
        m_dev = m_mail.ReadDevice(static_cast<uint32_t>(index));
        m_nCurDevice = index;
        return index;
    } catch (const CException&) {
        Fail(hw::kStrCantCommunicateCard);
        return -1;
    }
}

int CHwCardInfo::AskForDevice(WORD* pObject) {
    // Without a selected device the type is 0, and so is the object number.
    if (m_nCurDevice < 0) {
        if (pObject) *pObject = 0;
        return 0;
    }
    if (pObject) *pObject = static_cast<WORD>(m_dev.object);
    return static_cast<int>(m_dev.typeId);
}

int CHwCardInfo::AskForDeviceEx(TRACTYPE* pType) {
    if (!pType) return 0;
    *pType = TRACTYPE{};
    if (m_nCurDevice < 0) return 0;
    pType->dwDevType = m_dev.typeId;
    pType->wTypeWord = static_cast<WORD>(m_dev.typeWord);
    pType->wFirmware = static_cast<WORD>(m_dev.firmware);
    pType->wObjNumber = static_cast<WORD>(m_dev.object);
    pType->dwFurther = 1;
    return 1;
}

// Sets the two lengths that NakedCardRac works with; a null buffer forces both to 0. When reading,
// `send` counts the request bytes and `recv` the whole buffer, request included. When storing,
// `send` counts all the bytes and `recv` the address bytes at their front.
int CHwCardInfo::CardRac(int command, void* buffer, int send, int recv, WORD flags) {
    m_nSendLen = buffer ? send : 0;
    m_nAnswerLen = buffer ? recv : 0;
    return NakedCardRac(command, buffer, flags);
}

// Compares the low byte of the command and takes the first match. When it returns -1, `rec` holds
// the last record read, so a caller that goes on must reset it.
int CHwCardInfo::FindRecord(uint32_t command, hw::MailRecord& rec) {
    for (uint32_t j = 0; j < m_dev.records; ++j) {
        rec = m_mail.ReadRecord(m_dev, j);
        if (rec.command == (command & 0xFF)) return static_cast<int>(j);
    }
    return -1;
}

// Checks what both directions need, then stores or answers according to m_bSetMode. Exceptions
// from the file end here as a failed request and do not reach the caller.
int CHwCardInfo::NakedCardRac(int command, void* buffer, WORD flags) {
    if (!m_bOpened) return AnswerNotOpen(buffer, m_nAnswerLen);
    if (m_nCurDevice < 0)
        return Fail(m_bSetMode ? hw::kStrCantCommunicateCard : hw::kStrCantReadFunction);
    if (m_nSendLen < 0 || m_nAnswerLen < 0 || (!buffer && (m_nSendLen || m_nAnswerLen)))
        return Fail(hw::kStrCantReadFunction);
    try {
        auto* bytes = static_cast<uint8_t*>(buffer);
        return m_bSetMode ? StoreRac(command, bytes, flags) : AnswerRac(command, bytes);
    } catch (const CException&) {
        // A failed write or a damaged file fails the request; the head is written at Close.
        return Fail(hw::kStrCantCommunicateCard);
    }
}

// Finds the record of the command, turns the address fields in the request into a file position
// and copies the answer behind the request bytes. With n = 4 and m = 20, 16 bytes go to buffer +
// 4.
int CHwCardInfo::AnswerRac(int command, uint8_t* buffer) {
    if (IsUserCancel()) return 0;
    const int n = m_nSendLen;
    const int m = m_nAnswerLen;
    hw::MailRecord rec;
    if (FindRecord(static_cast<uint32_t>(command), rec) < 0 || (rec.flags & hw::kRacNoRead) ||
        rec.dataLength < static_cast<uint32_t>(m)) {
        return Fail(hw::kStrCantReadFunction);
    }
    if (rec.dataLength == 0 || m <= n) return 1;
    const int a = rec.BlockFieldLen();
    const int b = rec.ItemFieldLen();
    // The address fields are decoded from the n request bytes, so those must hold both of them.
    if (n < a + b) return Fail(hw::kStrCantReadFunction);
    const hw::RacAddress addr = hw::DecodeAddress(rec, buffer, m_bAddrRevert != 0);

    // Positions are kept in 64 bits, so that products of sizes and address numbers do not wrap at
    // 32 bits before the range tests below.
    const uint64_t dataStart = rec.dataOffset;
    const uint64_t dataEnd = dataStart + rec.dataLength;
    uint64_t pos = dataStart;
    uint64_t ring = rec.dataLength;
    uint64_t perBlock = 0; // bytes per block from the block table's head
    if (a) {
        if (rec.flags & hw::kRacIndexed) {
            // The data begins with a block head followed by 4-byte offsets. The length is tested
            // first because the subtraction in the second test would wrap on a shorter record.
            if (rec.dataLength < hw::kMailBlockHeadSize ||
                addr.block >= (rec.dataLength - hw::kMailBlockHeadSize) / 4) {
                return Fail(hw::kStrCantReadFunction);
            }
            const hw::MailBlockHead blockHead = m_mail.ReadBlockHead(rec);
            perBlock = blockHead.perBlock;
            ring = blockHead.ring;
            // Table offsets count from the start of the record's data, not from the start of the
            // file.
            pos = dataStart + m_mail.ReadBlockOffset(rec, addr.block);
        } else {
            pos += uint64_t{rec.blockSize} * addr.block;
        }
    }
    if (b) {
        if (perBlock) {
            // Items must fit a block: no division by zero on a damaged record.
            const bool fits = rec.itemSize != 0 && perBlock >= rec.itemSize;
            if (!fits) return Fail(hw::kStrCantReadFunction);
            const uint64_t j = perBlock / rec.itemSize;
            // Items do not cross a block's end. With 100 bytes a block and items of 30, j is 3;
            // item 7 is then the second item of the third block, at 1 * 30 + 2 * 100 = 230, and
            // the last 10 bytes of each block are skipped.
            pos += (addr.item % j) * rec.itemSize + (addr.item / j) * perBlock;
        } else {
            pos += uint64_t{rec.itemSize} * addr.item;
        }
    }
    // A position past the record's data wraps back once by the ring's length; the read then goes
    // on from there as the recorders' own reading does, also past the record's data, but never
    // past the used part of the file: what lies behind it reads as zeros.
    if (pos >= dataEnd) {
        // Keeps the unsigned subtraction from wrapping when the ring is longer than the position.
        if (ring > pos) return Fail(hw::kStrCantReadFunction);
        // For data from 1000 to 1500 and a ring of 500, position 1600 becomes 1100.
        pos -= ring;
    }
    const uint64_t usedEnd = m_mail.Head().end;
    if (pos >= usedEnd) return Fail(hw::kStrCantReadFunction);
    const auto count = static_cast<uint32_t>(m - n);
    // When 16 bytes are wanted and 10 are left before the used end, 10 are read and the other 6
    // are cleared below.
    const auto inside = static_cast<uint32_t>(std::min<uint64_t>(count, usedEnd - pos));
    m_mail.ReadAt(pos, buffer + n, inside);
    std::memset(buffer + n + inside, 0, count - inside);
    return 1;
}

// Finds or prepares the record, works out where the payload goes, makes room for it and writes it.
// The record, the device entry and the head follow in that order, so each count is stored after
// what it counts.
int CHwCardInfo::StoreRac(int command, const uint8_t* buffer, WORD flags) {
    const int n = m_nSendLen;
    const int m = m_nAnswerLen;
    hw::MailHead& head = m_mail.Head();
    const auto limit = static_cast<uint64_t>(m_nSizeLimit);
    hw::MailRecord rec;
    int index = FindRecord(static_cast<uint32_t>(command), rec);
    const bool isNew = index < 0;
    if (isNew) {
        if (m_dev.records >= m_dev.capacity) {
            // A full table grows at its own end, in front of whatever follows it in the file.
            if (m_dev.capacity + hw::kMailGrowStep > 0xFFFF ||
                !Grow(m_dev.table + m_dev.capacity * hw::kMailRecordSize, hw::kTableGrowBytes)) {
                return Fail(hw::kStrNoFreeMemory);
            }
            // Grow has just reloaded m_dev, so the new capacity is set afterwards and stored at
            // once.
            m_dev.capacity += hw::kMailGrowStep;
            WriteBackDevice();
        }
        // Clears what FindRecord left behind from the last record it read.
        rec = hw::MailRecord{};
        rec.command = static_cast<uint32_t>(command) & 0xFF;
        rec.itemSize = static_cast<uint32_t>(n) & 0xFF;
        rec.scheme = static_cast<uint32_t>(m_nRacSchema) & 0xFF;
        rec.flags = flags & 0xFF;
        // Taken after any table growth. With no data yet, the record ends at head.end and so
        // counts as the last one below, which lets it grow without a move.
        rec.dataOffset = head.end;
        index = static_cast<int>(m_dev.records);
    }
    // Without any of these scheme bits the request has no address fields: the whole buffer is
    // payload and replaces the old data.
    const bool fields = (rec.scheme & 0x77) != 0;
    const uint8_t* payload = buffer;
    uint32_t length = static_cast<uint32_t>(n);
    uint64_t relative = 0;
    if (fields) {
        // The first m request bytes hold the address fields, the rest is payload.
        if (n < m || m < rec.BlockFieldLen() + rec.ItemFieldLen())
            return Fail(hw::kStrCantReadFunction);
        if (isNew) rec.itemSize = static_cast<uint32_t>(n - m) & 0xFF;
        payload = buffer + m;
        length = static_cast<uint32_t>(n - m);
        if (m_bAddrRevert) {
            const hw::RacAddress addr = hw::DecodeAddress(rec, buffer, true);
            // With no block part, an item size of 16 and item 3, the payload goes 48 bytes into
            // the data.
            relative = uint64_t{rec.blockSize} * addr.block + uint64_t{rec.itemSize} * addr.item;
        }
    }
    // With address fields the data can grow but not shrink: 64 old bytes and 32 new ones at 48
    // give max(64, 80) = 80. Without fields the new length is simply the payload's.
    const uint64_t newLength =
        fields ? std::max<uint64_t>(rec.dataLength, relative + length) : length;
    if (newLength > rec.dataLength) {
        // Data that ends at the used end can grow in place, as nothing lies behind it.
        const bool last = uint64_t{rec.dataOffset} + rec.dataLength == head.end;
        if (last) {
            if (rec.dataOffset + newLength > limit) return Fail(hw::kStrNoFreeMemory);
        } else {
            // Data that would grow into the next data moves to the end of the file first.
            if (head.end + newLength > limit) return Fail(hw::kStrNoFreeMemory);
            // Old bytes are saved just for a partial write; a full replacement has no use for
            // them.
            std::vector<uint8_t> kept(fields ? rec.dataLength : 0);
            if (!kept.empty())
                m_mail.ReadAt(rec.dataOffset, kept.data(), static_cast<uint32_t>(kept.size()));
            if (!isNew) {
                m_mail.WriteRecord(m_dev, static_cast<uint32_t>(index), rec);
                Cut(rec.dataOffset, rec.dataLength);
                // The cut can shift what the table points to, so the record is read again before
                // it is changed.
                rec = m_mail.ReadRecord(m_dev, static_cast<uint32_t>(index));
            }
            // Read after the cut, so this is the end of the file's used part at that moment.
            rec.dataOffset = head.end;
            if (!kept.empty())
                m_mail.WriteAt(head.end, kept.data(), static_cast<uint32_t>(kept.size()));
        }
        // The used end moves up to cover the grown data and does not move down here.
        head.end = static_cast<uint32_t>(
            std::max<uint64_t>(head.end, uint64_t{rec.dataOffset} + newLength));
    }
    if (length) m_mail.WriteAt(rec.dataOffset + relative, payload, length);
    rec.dataLength = static_cast<uint32_t>(newLength);
    m_mail.WriteRecord(m_dev, static_cast<uint32_t>(index), rec);
    // Counted once the record is in the table; the write-back below then stores the new count.
    if (isNew) ++m_dev.records;
    WriteBackDevice();
    head.time = DegradeTime(GetPhClock());
    m_mail.WriteHead();
    return 1;
}

// Removes the data of all records of the selected device from the file, leaving the device with no
// records and the given function word. Needs an open file and a selected device, which the callers
// see to, and lets exceptions through to them.
void CHwCardInfo::EmptyDevice(WORD function) {
    std::vector<hw::Stretch> stretches;
    for (uint32_t j = 0; j < m_dev.records; ++j) {
        const hw::MailRecord rec = m_mail.ReadRecord(m_dev, j);
        if (rec.dataLength) stretches.push_back({rec.dataOffset, rec.dataOffset + rec.dataLength});
    }
    // Overlapping stretches (indexed blocks share data) are cut once, the last first.
    std::sort(stretches.begin(), stretches.end(),
              [](const hw::Stretch& x, const hw::Stretch& y) { return x.begin < y.begin; });
    std::vector<hw::Stretch> merged;
    for (const hw::Stretch& s : stretches) {
        // Stretches that touch are joined as well. 100-200, 150-260 and 300-400 become 100-260 and
        // 300-400, so the shared bytes are not cut twice.
        if (!merged.empty() && s.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, s.end);
        else
            merged.push_back(s);
    }
    // The empty count is stored before the first cut, so the entry does not list records whose
    // data is already gone.
    m_dev.records = 0;
    WriteBackDevice();
    // Going from the back keeps the offsets of the remaining stretches valid, since a cut moves
    // just what lies behind it.
    for (auto it = merged.rbegin(); it != merged.rend(); ++it)
        Cut(static_cast<uint32_t>(it->begin), static_cast<uint32_t>(it->end - it->begin));
    m_dev.function = function;
    m_mail.WriteHead();
    WriteBackDevice();
}

void CHwCardInfo::EmptyCardRac(WORD function) {
    if (!m_bOpened || m_nCurDevice < 0) return;
    try {
        EmptyDevice(function);
    } catch (const CException&) {
        Fail(hw::kStrCantCommunicateCard);
    }
}

// Opens the mailbox, fills one info element for each device and closes it again, even if it was
// open before. Callers that go on working with the file have to open it anew.
int CHwCardInfo::CreateDevInfo() {
    if (!Open()) return 0;
    int count = 0;
    try {
        const uint32_t devices = m_mail.Head().devices;
        if (devices) m_devInfo.assign(devices, TRACDEVINFO{});
        for (uint32_t i = 0; i < devices; ++i) {
            const hw::MailDevice dev = m_mail.ReadDevice(i);
            TRACDEVINFO& info = m_devInfo[i];
            info.wObjNumber = static_cast<WORD>(dev.object);
            info.wDevType = static_cast<WORD>(dev.typeId);
            info.wTypeWord = static_cast<WORD>(dev.typeWord);
            info.wFunction = static_cast<WORD>(dev.function);
            info.nRecords = static_cast<int32_t>(dev.records);
            std::vector<hw::Stretch> kept;
            for (uint32_t j = 0; j < dev.records; ++j) {
                const hw::MailRecord rec = m_mail.ReadRecord(dev, j);
                if (rec.flags & hw::kRacExecuted) ++info.nExecuted;
                const hw::Stretch s{rec.dataOffset, uint64_t{rec.dataOffset} + rec.dataLength};
                // Data shared with the stretch before is counted once, so records at 100-200 and
                // 150-260 add up to 160 bytes.
                if (!kept.empty() && s.begin < kept.back().end)
                    kept.back().end = std::max(kept.back().end, s.end);
                else
                    kept.push_back(s);
            }
            uint64_t size = 0;
            for (const hw::Stretch& s : kept) size += s.end - s.begin;
            // The field is a signed 32-bit number, so larger sums stop at INT32_MAX.
            info.nDataSize = static_cast<int32_t>(std::min<uint64_t>(size, INT32_MAX));
        }
        count = static_cast<int>(devices);
    } catch (const CException&) {
        // A half-filled list is thrown away, and the count returned stays 0.
        m_devInfo.clear();
        Fail(hw::kStrCantCommunicateCard);
    }
    // With the selection dropped, Close writes the head but no device entry.
    m_nCurDevice = -1;
    Close();
    return count;
}

// The pointer leads into m_devInfo, so a later CreateDevInfo or EraseDevice can make it invalid.
const TRACDEVINFO* CHwCardInfo::GetTracInfo() const {
    return m_devInfo.empty() ? nullptr : m_devInfo.data();
}

// Refreshes the device list, empties the chosen device and closes the gap in the directory.
// Returns the number of devices left, or the old count when nothing was erased.
int CHwCardInfo::EraseDevice(int index) {
    const int count = CreateDevInfo();
    if (count <= 0) return 0;
    // An index out of range goes to the nearest device: 9 with three devices becomes 2.
    index = std::clamp(index, 0, count - 1);
    // A second Open is needed because CreateDevInfo has closed the file.
    if (!Open()) return count;
    int remaining = count;
    try {
        if (SetToDevice(index) == index) {
            EmptyDevice(static_cast<WORD>(m_dev.function));
            hw::MailHead& head = m_mail.Head();
            // The later entries move down one place in rising order, so each is read before it is
            // overwritten. Erasing 1 of 4 copies 2 to 1 and 3 to 2, then clears entry 3.
            for (uint32_t i = static_cast<uint32_t>(index) + 1; i < head.devices; ++i)
                m_mail.WriteDevice(i - 1, m_mail.ReadDevice(i));
            m_mail.WriteDevice(head.devices - 1, hw::MailDevice{0, 0, 0, 0, 0, 0, 0, 0});
            // m_dev still holds the erased device, and Close would write it over the entry that
            // has moved into its place.
            m_nCurDevice = -1;
            // Lowered in memory here; Close below stores it with the head.
            --head.devices;
            m_devInfo.erase(m_devInfo.begin() + index);
            remaining = static_cast<int>(head.devices);
        }
    } catch (const CException&) {
        m_nCurDevice = -1;
        Fail(hw::kStrCantCommunicateCard);
    }
    Close();
    return remaining;
}

int CHwCardInfo::EraseCard() {
    // Closing comes first, because Close writes to the file and must be done with it before the
    // removal.
    if (m_bOpened) Close();
    try {
        CFile::Remove(m_strFileName);
    } catch (const CFileException&) {
        return 0;
    }
    return 1;
}
