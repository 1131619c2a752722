#pragma once
// CByteArray, CWordArray, CDWordArray: arrays of 8-, 16- and 32-bit values, archived as a count
// and the elements little-endian, back to back.

#include "framework/core/ArrayBase.h"

#include <cstdint>

namespace fw {

template <class T> class ValueArray : public ArrayBase<T> {
public:
    // Storing: WriteCount + the elements. Loading replaces the contents; a count larger than the
    // bytes left throws before anything is allocated.
    void Serialize(CArchive& ar) override;

protected:
    ValueArray() = default;
};

extern template class ValueArray<uint8_t>;
extern template class ValueArray<uint16_t>;
extern template class ValueArray<uint32_t>;

} // namespace fw

class CByteArray : public fw::ValueArray<uint8_t> {
    DECLARE_SERIAL(CByteArray)
public:
    CByteArray() = default;
};

class CWordArray : public fw::ValueArray<uint16_t> {
    DECLARE_SERIAL(CWordArray)
public:
    CWordArray() = default;
};

class CDWordArray : public fw::ValueArray<uint32_t> {
    DECLARE_SERIAL(CDWordArray)
public:
    CDWordArray() = default;
};
