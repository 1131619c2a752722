// CPhValue::Upgrade: a previous-generation graph or signal value becomes a current value.

#include "kernel/model/legacy/GrVal.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/legacy/SigVal.h"

#include <algorithm>
#include <cstring>

namespace {

// An old text field into a wider current one, always terminated.
template <size_t N> void CopyText(char (&dest)[N], const char* source, size_t sourceSize) {
    // The source may fill its field without a terminator, so its length is bounded by sourceSize;
    // an unterminated 8-character name keeps all 8 characters if the new field has room.
    const size_t n = std::min(strnlen(source, sourceSize), N - 1);
    std::memset(dest, 0, N);
    std::memcpy(dest, source, n);
}

void SetClass(CPhValue& value) {
    // The flag decides before the name does, so flags and name must both be set when this runs.
    if (value.m_dwFlags & PH_VAL_BITS)
        std::strcpy(value.m_szClass, "Bits");
    else
        SetValClassViaName(value.m_szClass, value.m_szName, 0);
}

void FromGraphValue(CPhValue& value, const CGrVal& old, DWORD headerSize) {
    DWORD flags = 0;
    if (old.m_dwFlags & CGrVal::kPowerFactor) flags |= PH_VAL_POWERFACTOR | PH_VAL_LC;
    if (old.m_dwFlags & CGrVal::kVisible) flags |= PH_VAL_SHOWN;
    if (old.m_dwFlags & CGrVal::kBits) {
        flags |= PH_VAL_BITS;
        value.m_nPenWidth = 3;
    }
    // An old graph sample stands for the interval that ends at it.
    value.m_dwFlags = flags | PH_VAL_STEPS | PH_VAL_ENDSTAMP;
    value.m_nScale = old.m_nScale;
    CopyText(value.m_szName, old.m_szName, CGrVal::kNameSize);
    CopyText(value.m_szUnit, old.m_szUnit, CGrVal::kUnitSize);
    CopyText(value.m_szComment, old.m_szComment, CGrVal::kCommentSize);
    // Limited to the samples really held, so the copy cannot read past the array. AllocMem also
    // runs for 0 samples; only the copy is then skipped.
    const DWORD n = static_cast<DWORD>(std::min<size_t>(old.m_dwCount, old.m_values.size()));
    // The samples' 4 bytes are taken as they are (bit sets too).
    if (value.AllocMem(n, 0, headerSize, 128, 16) && n)
        std::memcpy(value.m_pValues, old.m_values.data(), size_t{n} * 4);
    SetClass(value);
    value.m_dwFirstPos = 1;
}

void FromSignalValue(CPhValue& value, const CSigVal& old, DWORD headerSize) {
    // Without a change block the stored count is ignored, so neither the flag nor the loop at the
    // end relies on changes that are not there.
    const DWORD m = old.m_changeBlock.empty() ? 0 : old.m_wChanges;
    DWORD flags = 0;
    if (old.m_dwFlags & CSigVal::kVisible) flags |= PH_VAL_SHOWN;
    if (m) flags |= PH_VAL_CHANGES;
    if (old.m_dwFlags & CSigVal::kBits) {
        flags |= PH_VAL_BITS;
        // Bit values take their bit count as pen width when it lies in 1 to 16, otherwise 16: 8
        // stays 8, while 0 and 20 both give 16.
        value.m_nPenWidth = old.m_nBitCount >= 1 && old.m_nBitCount <= 16 ? old.m_nBitCount : 16;
    }
    value.m_dwFlags = flags;
    value.m_nScale = old.m_nScale;
    value.m_nAddScale = old.m_nAddScale;
    CopyText(value.m_szName, old.m_szName, CSigVal::kNameSize);
    CopyText(value.m_szUnit, old.m_szUnit, CSigVal::kUnitSize);
    CopyText(value.m_szAddUnit, old.m_szAddUnit, CSigVal::kUnitSize);
    // Comment, bit names and samples share one block and are found by computed offsets, so they
    // are read only if its size matches the counts exactly. Otherwise all three are left out,
    // while the changes, held in their own block, are still converted.
    const bool hasBlock = old.m_block.size() == old.GetSampleBlockSize();
    if (hasBlock) {
        CopyText(value.m_szComment, old.Comment(), CSigVal::kCommentSize);
        // The names users gave the inputs are kept.
        for (int i = 0; i < old.GetBitNameCount(); ++i)
            CopyText(value.m_szBitNames[i], old.BitName(i), CSigVal::kBitNameSize);
    }
    const DWORD n = hasBlock ? old.m_dwCount : 0;
    // If the memory cannot be had, the flags, texts and scale indexes set above remain, but no
    // samples or changes are copied.
    if (!value.AllocMem(n, m, headerSize, 128, 16)) return;
    for (DWORD i = 0; i < n; ++i) {
        const float v = old.GetSample(i);
        std::memcpy(value.m_pValues + i, &v, 4);
    }
    for (DWORD k = 0; k < m; ++k) {
        value.m_pAddValues[k] = old.GetChangeValue(k);
        value.m_pAddPos[k] = old.GetChangePos(k);
    }
}

} // namespace

// Null or any other class leaves the value untouched. Signal samples start at position 0, graph
// samples at 1. The graph path sets its class itself, the signal path here, once flags and name
// are known.
void CPhValue::Upgrade(CObject* old, DWORD headerSize) {
    if (!old) return;
    if (old->IsKindOf(RUNTIME_CLASS(CGrVal))) {
        FromGraphValue(*this, *static_cast<const CGrVal*>(old), headerSize);
    } else if (old->IsKindOf(RUNTIME_CLASS(CSigVal))) {
        FromSignalValue(*this, *static_cast<const CSigVal*>(old), headerSize);
        SetClass(*this);
        m_dwFirstPos = 0;
    }
}
