/*
 * Reads, copies, frees and searches lists of CPhEvent objects. Reading and copying release a raw
 * pointer to the caller, who then owns the list and its events and ends both with DeleteEventList.
 * Searches reach elements through EventAt, which checks range and class before the cast.
 */
#include "kernel/records/EventList.h"

#include "framework/core/Archive.h"
#include "framework/core/ObArray.h"
#include "kernel/model/PhEvent.h"

#include <memory>

namespace kex {

CObArray* ReadEventList(CArchive& ar) {
    return fw::ReadOwnedList(ar, RUNTIME_CLASS(CPhEvent), "Event list").release();
}

CObArray* CopyEventList(const CObArray& source) {
    auto copy = std::make_unique<CObArray>();
    for (const CObject* item : source) {
        // Null or foreign elements are skipped, so the copy can be shorter than the source and its
        // indexes can differ.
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
        // An element that is not an event counts as time 0.
        return event ? event->m_time : 0;
    };
    int i = 0;
    while (i < n && timeOf(i) < time) ++i;
    if (i == n) return n - 1;
    if (i == 0) return 0;
    // Differences in 128 bits: times are whole 64-bit numbers.
    const __int128 after = static_cast<__int128>(timeOf(i)) - time;
    const __int128 before = static_cast<__int128>(time) - timeOf(i - 1);
    // With events at 10 and 20, time 15 gives 5 against 5 and picks the later; time 14 gives 6
    // against 4 and picks the earlier.
    return after <= before ? i : i - 1;
}

} // namespace kex
