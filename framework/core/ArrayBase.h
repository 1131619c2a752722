#pragma once
// The operations the class framework's arrays share (CObArray, CByteArray, CWordArray,
// CDWordArray), on a std::vector. Indexes are checked: a wrong one throws std::out_of_range
// instead of touching memory that is not the array's. New places are zero (null).

#include "framework/core/Object.h"

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace fw {

[[noreturn]] void ThrowArrayIndex(int index, int size);

template <class T> class ArrayBase : public CObject {
public:
    using Element = T;

    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_data.empty(); }
    int GetUpperBound() const { return GetSize() - 1; }
    // `nGrowBy` is accepted for the old call form; growth is the vector's.
    void SetSize(int nNewSize, int nGrowBy = -1) {
        (void)nGrowBy;
        if (nNewSize < 0) ThrowArrayIndex(nNewSize, GetSize());
        m_data.resize(static_cast<size_t>(nNewSize));
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    T GetAt(int i) const { return m_data[Checked(i)]; }
    void SetAt(int i, T v) { m_data[Checked(i)] = v; }
    T& ElementAt(int i) { return m_data[Checked(i)]; }
    const T& ElementAt(int i) const { return m_data[Checked(i)]; }
    T operator[](int i) const { return GetAt(i); }
    T& operator[](int i) { return ElementAt(i); }
    T* GetData() { return m_data.data(); }
    const T* GetData() const { return m_data.data(); }

    // Sets the element, growing the array first when `i` lies beyond its end.
    void SetAtGrow(int i, T v) {
        if (i < 0) ThrowArrayIndex(i, GetSize());
        if (i >= GetSize()) m_data.resize(static_cast<size_t>(i) + 1);
        m_data[static_cast<size_t>(i)] = v;
    }
    // Returns the new element's index.
    int Add(T v) {
        m_data.push_back(v);
        return GetUpperBound();
    }
    // Appends the other array; returns the index of its first element here.
    int Append(const ArrayBase& other) {
        const int first = GetSize();
        m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
        return first;
    }
    void Copy(const ArrayBase& other) {
        if (&other != this) m_data = other.m_data;
    }
    // Inserts `nCount` copies at `i`; an index beyond the end grows the array up to it first.
    void InsertAt(int i, T v, int nCount = 1) {
        if (i < 0 || nCount < 0) ThrowArrayIndex(i, GetSize());
        if (i > GetSize()) m_data.resize(static_cast<size_t>(i));
        m_data.insert(m_data.begin() + i, static_cast<size_t>(nCount), v);
    }
    // Null elements (the call would otherwise not know which form is meant).
    void InsertAt(int i, std::nullptr_t, int nCount = 1) requires std::is_pointer_v<T> {
        InsertAt(i, T{}, nCount);
    }
    void InsertAt(int i, const ArrayBase* other) {
        if (i < 0 || i > GetSize()) ThrowArrayIndex(i, GetSize());
        const std::vector<T> copy = other->m_data; // `other` may be this array
        m_data.insert(m_data.begin() + i, copy.begin(), copy.end());
    }
    void RemoveAt(int i, int nCount = 1) {
        if (i < 0 || nCount < 0 || nCount > GetSize() - i) ThrowArrayIndex(i, GetSize());
        m_data.erase(m_data.begin() + i, m_data.begin() + i + nCount);
    }

    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

protected:
    ArrayBase() = default;

    size_t Checked(int i) const {
        if (i < 0 || i >= GetSize()) ThrowArrayIndex(i, GetSize());
        return static_cast<size_t>(i);
    }

    std::vector<T> m_data;
};

} // namespace fw
