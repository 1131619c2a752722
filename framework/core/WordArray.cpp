/*
 * Reads and writes the value arrays in one archive format on either byte order: a little-endian
 * machine moves the block whole, others go element by element.
 */
#include "framework/core/WordArray.h"

#include "framework/core/Archive.h"

#include <bit>
#include <climits>

IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)

namespace fw {

template <class T> void ValueArray<T>::Serialize(CArchive& ar) {
    auto& data = this->m_data;
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<uint32_t>(data.size()));
        if constexpr (std::endian::native == std::endian::little) {
            ar.Write(data.data(), static_cast<unsigned>(data.size() * sizeof(T)));
        } else {
            for (T v : data) ar << v;
        }
        return;
    }
    const uint32_t n = ar.ReadCount();
    // In 32 bits, 0x40000000 four-byte values would come out as 0 bytes and the check below would
    // test nothing.
    const uint64_t bytes = uint64_t{n} * sizeof(T);
    ar.CheckBytesLeft(bytes);
    if (n > static_cast<uint32_t>(INT_MAX)) {
        throw CArchiveException(CArchiveException::generic, "Archive: array too large");
    }
    // Reached only once the count has passed, so a rejected count leaves the old elements in
    // place.
    data.assign(n, T{});
    if constexpr (std::endian::native == std::endian::little) {
        ar.Read(data.data(), static_cast<unsigned>(bytes));
    } else {
        for (T& v : data) ar >> v;
    }
}

// Pairs with the extern template lines in the header; a new element type needs both.
template class ValueArray<uint8_t>;
template class ValueArray<uint16_t>;
template class ValueArray<uint32_t>;

} // namespace fw
