/*
 * Loads and stores graph values with their one or two sample arrays, and derives a class name from
 * a value's short name. Serialize picks the reader by upgrade level, while storing uses the later
 * layout whatever the value was loaded from. Both readers check the sample count against the bytes
 * left before they change a member, then set the flags and call Set, which sizes the arrays by
 * those flags. They also record where the comment lies in the file.
 */
#include "kernel/model/legacy/GrVal.h"

#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "framework/core/ByteFields.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhUpgradeLevel.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string_view>

IMPLEMENT_SERIAL(CGrVal, CObject, 0)

namespace {

using namespace fw::le;

// Offsets in the head of the record at every level but 3.
constexpr unsigned kCount = 0, kScale = 4, kFlags = 6, kSpare = 10, kName = 14, kUnit = 22,
                   kReserved = 30, kComment = 46;
static_assert(kComment + CGrVal::kCommentSize == CGrVal::kHeadSize);
// Offsets in the head of the earliest record.
constexpr unsigned kECount = 0, kEScale = 4, kEFlags = 6, kEName = 10, kEComment = 18;
static_assert(kEComment + CGrVal::kCommentSize == CGrVal::kEarliestHeadSize);

// Marks a missing sample among the 16-bit raw values; the second samples are floats and are not
// compared with it.
constexpr uint16_t kEarliestNoValue = 0xFFFF;

// The file position the archive has reached.
uint64_t Position(CArchive& ar) {
    ar.Flush();
    return ar.GetFile()->GetPosition();
}

struct StemClass {
    std::string_view stem;
    const char* classId;
};

// Stems are compared whole and with case, which is why both "F" and "f" are listed.
constexpr StemClass kValueTable[] = {
    {"U", "Voltage"},    {"I", "Current"},    {"cfi", "PwFactor"}, {"PF", "PwFactor"},
    {"F", "Freq"},       {"f", "Freq"},       {"T", "Temp"},       {"P", "Power.Cin"},
    {"Q", "Power.Jal"},  {"S", "Power.Zdan"}, {"AP", "Work.Cin"},  {"AQ", "Work.Jal"},
    {"AS", "Work.Zdan"}, {"Amax", "Work"},
};
constexpr StemClass kScaleTable[] = {
    {"U", "Voltage"}, {"I", "Current"}, {"cfi", "PwFactor"}, {"PF", "PwFactor"}, {"F", "Freq"},
    {"f", "Freq"},    {"T", "Temp"},    {"PQS", "Power"},    {"A", "Work"},
};

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

// Drops one leading digit, then cuts at the next digit: "1U2" gives "U" and so "Voltage". In "12U"
// the stem is empty after the cut, and the result is an empty text. `classId` needs room for the
// longest entry, 11 bytes with its zero, and must not overlap `name`, which is still being
// compared after `classId` is cleared.
void SetValClassViaName(char* classId, const char* name, int scaleTable) {
    std::string_view stem(name);
    if (!stem.empty() && IsDigit(stem.front())) stem.remove_prefix(1);
    for (size_t i = 0; i < stem.size(); ++i) {
        if (IsDigit(stem[i])) {
            stem = stem.substr(0, i);
            break;
        }
    }
    classId[0] = 0;
    auto find = [&](const auto& table) {
        for (const StemClass& entry : table) {
            if (entry.stem == stem) {
                std::strcpy(classId, entry.classId);
                return;
            }
        }
    };
    if (scaleTable)
        find(kScaleTable);
    else
        find(kValueTable);
}

// The flags must be set before this call, as they decide whether the second array gets any
// samples. If memory runs out, both arrays are emptied and the count is 0, so the count never
// promises samples that are not there.
float* CGrVal::Set(DWORD count) {
    Free();
    try {
        m_values.assign(count, 0.0f);
        if (m_dwFlags & kSecond) m_values2.assign(count, 0.0f);
    } catch (const std::bad_alloc&) {
        Free();
        throw CMemoryException("Not enough memory for the samples of an old graph value");
    }
    m_dwCount = count;
    return m_values.data();
}

void CGrVal::Free() {
    m_values = {};
    m_values2 = {};
    m_dwCount = 0;
}

void CGrVal::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        Store(ar);
    else if (IsUpgrade() == 3)
        LoadEarliest(ar);
    else
        Load(ar);
}

void CGrVal::Store(CArchive& ar) const {
    uint8_t head[kHeadSize] = {};
    PutU32(head + kCount, m_dwCount);
    PutU16(head + kScale, static_cast<uint16_t>(m_nScale));
    PutU32(head + kFlags, m_dwFlags);
    PutU32(head + kSpare, m_dwSpare);
    PutText(head + kName, m_szName, kNameSize);
    PutText(head + kUnit, m_szUnit, kUnitSize);
    std::memcpy(head + kReserved, m_reserved, kReservedSize);
    PutText(head + kComment, m_szComment, kCommentSize);
    ar.Write(head, kHeadSize);
    // With no samples the record ends at the head.
    if (m_dwCount == 0) return;
    // Arrays shorter than the count (never Set) are filled with the no-value marker.
    auto write = [&](const std::vector<float>& values) {
        for (DWORD i = 0; i < m_dwCount; ++i) ar << (i < values.size() ? values[i] : PH_NOVALUE);
    };
    write(m_values);
    if (m_dwFlags & kSecond) write(m_values2);
}

void CGrVal::Load(CArchive& ar) {
    // Taken before the head is read, because the comment's file offset is counted from the
    // record's start.
    const uint64_t start = Position(ar);
    uint8_t head[kHeadSize];
    ar.Read(head, kHeadSize);
    const DWORD count = GetU32(head + kCount);
    const DWORD flags = GetU32(head + kFlags);
    const uint64_t arrays = (flags & kSecond) ? 2 : 1;
    // The product is formed in 64 bits; in 32 bits a count of 0x40000000 times 4 would wrap to 0
    // and pass the test.
    if (uint64_t{count} * 4 * arrays > ar.GetBytesLeft())
        throw CArchiveException(
            CArchiveException::endOfFile,
            "An old graph value's sample count reaches past the end of the file");
    m_dwFlags = flags;
    m_nScale = GetI16(head + kScale);
    m_dwSpare = GetU32(head + kSpare);
    GetText(m_szName, head + kName, kNameSize);
    GetText(m_szUnit, head + kUnit, kUnitSize);
    std::memcpy(m_reserved, head + kReserved, kReservedSize);
    GetText(m_szComment, head + kComment, kCommentSize);
    m_dwCmtFilePos = start + kComment;
    Set(count);
    for (float& v : m_values) ar >> v;
    // Without the second-array flag Set leaves this array empty, and the loop reads nothing.
    for (float& v : m_values2) ar >> v;
}

void CGrVal::LoadEarliest(CArchive& ar) {
    const uint64_t start = Position(ar);
    uint8_t head[kEarliestHeadSize];
    ar.Read(head, kEarliestHeadSize);
    const DWORD count = GetU32(head + kECount);
    const DWORD flags = GetU16(head + kEFlags);
    // A first sample takes 2 bytes and a second one 4, so 10 samples need 20 bytes, or 60 with the
    // second array.
    const uint64_t bytes = uint64_t{count} * ((flags & kSecond) ? 6 : 2);
    if (bytes > ar.GetBytesLeft())
        throw CArchiveException(
            CArchiveException::endOfFile,
            "An old graph value's sample count reaches past the end of the file");
    m_dwFlags = flags;
    m_nScale = GetI16(head + kEScale);
    // This layout has no spare, unit or reserved bytes. They are cleared so that a reused object
    // does not keep those of an earlier load.
    m_dwSpare = 0;
    GetText(m_szName, head + kEName, kNameSize);
    std::memset(m_szUnit, 0, sizeof m_szUnit);
    std::memset(m_reserved, 0, sizeof m_reserved);
    GetText(m_szComment, head + kEComment, kCommentSize);
    m_dwCmtFilePos = start + kEComment;
    Set(count);
    for (float& v : m_values) {
        uint16_t raw = 0;
        ar >> raw;
        // Raw numbers are taken over unscaled: 1200 becomes 1200.0, and only 0xFFFF turns into the
        // no-value marker.
        v = raw == kEarliestNoValue ? PH_NOVALUE : static_cast<float>(raw);
    }
    for (float& v : m_values2) ar >> v;
}
