#pragma once
// The event list of a time record: an object array that owns its events (CPhEvent and its
// subclasses), each held once. It is archived as a CObArray written by reference.

#include <cstdint>

class CArchive;
class CObArray;
class CPhEvent;

namespace kex {

// Reads an owned event list (or null): a CObArray made by this read whose elements are events
// made by it, each once (fw::ReadOwnedList). Anything else is a CArchiveException, and what the
// read made is deleted.
CObArray* ReadEventList(CArchive& ar);

// A new list with a copy of every event, each of the event's own class (a plain CPhEvent copy
// where that class cannot be made), in the same order.
CObArray* CopyEventList(const CObArray& source);

// Deletes the events and the list, and clears the pointer.
void DeleteEventList(CObArray*& list);

// The element as an event, or null (outside the list or not an event).
CPhEvent* EventAt(const CObArray* list, int index);

// The index of the event nearest to `time`, over a list in time order: the first event at or
// after the time or the one before it, whichever is nearer, the later one on a tie; the last
// event when all are before. 0 without a list, -1 for an empty one.
int NearestEvent(const CObArray* list, int64_t time);

} // namespace kex
