/*
 * Moves a panel to and from one fixed 44-byte buffer, with the same offsets in both directions.
 * Loading checks the value count before it assigns any member, so a refused record leaves the
 * panel unchanged.
 */
#include "kernel/model/legacy/GrPanel.h"

#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Numbers.h"
#include "framework/core/ByteFields.h"

IMPLEMENT_SERIAL(CGrPanel, CObject, 0)

namespace {

using namespace fw::le;

constexpr unsigned kFlags = 0, kCount = 2, kIndexes = 4, kName = 12;
static_assert(kName + CGrPanel::kNameSize == CGrPanel::kRecordSize);

} // namespace

void CGrPanel::Serialize(CArchive& ar) {
    uint8_t rec[kRecordSize] = {};
    if (ar.IsStoring()) {
        PutU16(rec + kFlags, m_wFlags);
        PutU16(rec + kCount, static_cast<uint16_t>(m_nValues));
        // All four slots are stored whatever the count is, which keeps the name at offset 12.
        for (int i = 0; i < kMaxValues; ++i)
            PutU16(rec + kIndexes + 2 * i, static_cast<uint16_t>(m_nValIdx[i]));
        PutText(rec + kName, m_szName, kNameSize);
        ar.Write(rec, kRecordSize);
        return;
    }
    ar.Read(rec, kRecordSize);
    // Read as signed: a stored 0xFFFF becomes -1 and fails the lower bound.
    const int16_t count = GetI16(rec + kCount);
    // A count beyond the four entries would index past them.
    if (count < 0 || count > kMaxValues)
        throw CArchiveException(CArchiveException::generic,
                                fw::FormatC("old panel value count %d out of range", count));
    m_wFlags = GetU16(rec + kFlags);
    m_nValues = count;
    for (int i = 0; i < kMaxValues; ++i) m_nValIdx[i] = GetI16(rec + kIndexes + 2 * i);
    GetText(m_szName, rec + kName, kNameSize);
}
