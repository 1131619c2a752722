#include "framework/core/ObArray.h"

#include "framework/core/Archive.h"
#include "framework/core/Numbers.h"
#include "framework/core/WordArray.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

IMPLEMENT_SERIAL(CObArray, CObject, 0)

void fw::ThrowArrayIndex(int index, int size) {
    throw std::out_of_range(fw::FormatC("array index %d outside 0..%d", index, size));
}

void CObArray::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<uint32_t>(m_data.size()));
        for (const CObject* pOb : m_data) ar.WriteObject(pOb);
        return;
    }
    // Every element takes at least its 2-byte tag; grow as elements arrive rather than trust
    // the count with one big allocation.
    const uint32_t n = ar.ReadCount();
    ar.CheckBytesLeft(uint64_t{n} * 2);
    if (n > static_cast<uint32_t>(INT_MAX) - m_data.size()) {
        throw CArchiveException(CArchiveException::generic, "Archive: array too large");
    }
    const size_t first = m_data.size();
    std::vector<CObject*> created;
    m_data.reserve(first + std::min<uint32_t>(n, 1u << 16));
    try {
        for (uint32_t i = 0; i < n; ++i) {
            bool isNew = false;
            CObject* pOb = ar.ReadObject(nullptr, &isNew);
            if (isNew) created.push_back(pOb);
            m_data.push_back(pOb);
        }
    } catch (...) {
        // Nobody else holds the objects made here yet.
        m_data.resize(first);
        for (CObject* pOb : created) delete pOb;
        throw;
    }
}

void fw::DeleteElements(CObArray& array) {
    std::unordered_set<CObject*> seen;
    for (CObject* pOb : array) {
        if (pOb && seen.insert(pOb).second) delete pOb;
    }
    array.RemoveAll();
}

void fw::RegisterFrameworkClasses() {
    RegisterClasses({RUNTIME_CLASS(CObArray), RUNTIME_CLASS(CByteArray), RUNTIME_CLASS(CWordArray),
                     RUNTIME_CLASS(CDWordArray)});
}
