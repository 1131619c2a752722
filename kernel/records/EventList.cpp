#include "kernel/records/EventList.h"

#include "framework/core/Archive.h"
#include "framework/core/ObArray.h"
#include "framework/core/WordArray.h"
#include "kernel/model/PhEvent.h"
#include "kernel/model/PhPresentation.h"

#include <memory>
#include <string>
#include <unordered_set>

namespace {

[[noreturn]] void Refuse(CArchiveException::Cause cause, const std::string& what) {
    throw CArchiveException(cause, "Event list: " + what);
}

// Everything a loaded presentation holds: itself, its lists, their elements and its marks.
void CollectOwned(const CPhPresentation* pres, std::unordered_set<const CObject*>& owned) {
    if (!pres) return;
    owned.insert(pres);
    for (const CObArray* list : {pres->m_pValues, pres->m_pScales, pres->m_pPanels}) {
        if (!list) continue;
        owned.insert(list);
        for (const CObject* item : *list) owned.insert(item);
    }
    if (pres->m_pZoomMarks) owned.insert(pres->m_pZoomMarks);
}

// A refused list: deletes the list and the elements this read made (each once). Elements that
// belong to an earlier presentation, the list itself and nested arrays (whose elements cannot
// be told apart) are left alone.
void DiscardRead(CObArray* list, const std::unordered_set<const CObject*>& earlier) {
    std::unordered_set<const CObject*> seen;
    for (CObject* item : *list) {
        if (!item || item == list || earlier.count(item) || !seen.insert(item).second) continue;
        if (item->IsKindOf(RUNTIME_CLASS(CObArray))) continue;
        delete item;
    }
    list->RemoveAll();
    delete list;
}

} // namespace

namespace kex {

CObArray* ReadEventList(CArchive& ar, std::span<const CPhPresentation* const> earlier) {
    bool created = false;
    CObject* object = ar.ReadObject(RUNTIME_CLASS(CObArray), &created);
    if (!object) return nullptr;
    if (!created) Refuse(CArchiveException::badIndex, "list shared with another object");
    auto* list = static_cast<CObArray*>(object);

    std::unordered_set<const CObject*> before;
    for (const CPhPresentation* pres : earlier) CollectOwned(pres, before);
    std::unordered_set<const CObject*> seen;
    for (const CObject* item : *list) {
        if (!item || !item->IsKindOf(RUNTIME_CLASS(CPhEvent))) {
            DiscardRead(list, before);
            Refuse(CArchiveException::badClass, "element that is no event");
        }
        if (before.count(item) || !seen.insert(item).second) {
            DiscardRead(list, before);
            Refuse(CArchiveException::badIndex, "event held twice");
        }
    }
    return list;
}

CObArray* CopyEventList(const CObArray& source) {
    auto copy = std::make_unique<CObArray>();
    for (const CObject* item : source) {
        if (!item || !item->IsKindOf(RUNTIME_CLASS(CPhEvent))) continue;
        std::unique_ptr<CObject> made(item->GetRuntimeClass()->CreateObject());
        if (!made || !made->IsKindOf(RUNTIME_CLASS(CPhEvent))) made = std::make_unique<CPhEvent>();
        static_cast<CPhEvent*>(made.get())->Create(static_cast<const CPhEvent*>(item));
        copy->Add(made.release());
    }
    return copy.release();
}

void DeleteEventList(CObArray*& list) {
    if (!list) return;
    fw::DeleteElements(*list);
    delete list;
    list = nullptr;
}

CPhEvent* EventAt(const CObArray* list, int index) {
    if (!list || index < 0 || index >= list->GetSize()) return nullptr;
    CObject* item = list->GetAt(index);
    return item && item->IsKindOf(RUNTIME_CLASS(CPhEvent)) ? static_cast<CPhEvent*>(item) : nullptr;
}

int NearestEvent(const CObArray* list, int64_t time) {
    if (!list) return 0;
    const int n = list->GetSize();
    if (n == 0) return -1;
    const auto timeOf = [list](int i) {
        const CPhEvent* event = EventAt(list, i);
        return event ? event->m_time : 0;
    };
    int i = 0;
    while (i < n && timeOf(i) < time) ++i;
    if (i == n) return n - 1;
    if (i == 0) return 0;
    // Differences in 128 bits: times are whole 64-bit numbers.
    const __int128 after = static_cast<__int128>(timeOf(i)) - time;
    const __int128 before = static_cast<__int128>(time) - timeOf(i - 1);
    return after <= before ? i : i - 1;
}

} // namespace kex
