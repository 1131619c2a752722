#include "framework/core/ObArray.h"

#include "framework/core/Archive.h"
#include "framework/core/Numbers.h"
#include "framework/core/WordArray.h"

#include <algorithm>
#include <climits>
#include <string>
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
    // A failure deletes the elements made so far (the scope), after they were taken out here.
    CArchive::LoadScope scope(ar);
    m_data.reserve(first + std::min<uint32_t>(n, 1u << 16));
    try {
        for (uint32_t i = 0; i < n; ++i) m_data.push_back(ar.ReadObject(nullptr));
    } catch (...) {
        m_data.resize(first);
        throw;
    }
}

void fw::OwnedObArrayDelete::operator()(CObArray* list) const {
    if (!list) return;
    for (CObject* pOb : *list) delete pOb;
    delete list;
}

fw::OwnedObArray fw::ReadOwnedList(CArchive& ar, const CRuntimeClass* element, const char* what) {
    CArchive::LoadScope scope(ar);
    auto* list = static_cast<CObArray*>(ar.ReadObject(RUNTIME_CLASS(CObArray)));
    if (!list) return {};
    const std::string name(what);
    if (!scope.Holds(list)) {
        throw CArchiveException(CArchiveException::badIndex, name + ": the list is shared");
    }
    // Everything is checked before anything is taken over, so that a refusal leaves all of it to
    // the scope. An element held twice passes Holds twice, hence the set.
    std::unordered_set<const CObject*> elements;
    for (const CObject* pOb : *list) {
        if (!pOb) throw CArchiveException(CArchiveException::badIndex, name + ": a null element");
        if (!pOb->IsKindOf(element)) {
            throw CArchiveException(CArchiveException::badClass,
                                    name + ": an element of class " +
                                        pOb->GetRuntimeClass()->m_lpszClassName);
        }
        if (!scope.Holds(pOb) || !elements.insert(pOb).second) {
            throw CArchiveException(CArchiveException::badIndex, name + ": an element is shared");
        }
    }
    scope.TakeOver(list, what);
    for (const CObject* pOb : *list) scope.TakeOver(pOb, what);
    return OwnedObArray(list);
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
