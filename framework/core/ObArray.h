#pragma once
// CObArray: an array of CObject pointers. It does not own them: whoever fills it deletes the
// elements (fw::DeleteElements helps). Archived as a count and each element by reference.
//
// A list that owns its elements is read with fw::ReadOwnedList and held as fw::OwnedObArray.

#include "framework/core/ArrayBase.h"

#include <memory>

class CObArray : public fw::ArrayBase<CObject*> {
    DECLARE_SERIAL(CObArray)
public:
    CObArray() = default;
    // Storing: WriteCount + WriteObject of each element. Loading appends the elements read (any
    // class, back-references included); when loading fails midway, the objects it made are
    // deleted and taken out again.
    void Serialize(CArchive& ar) override;
};

namespace fw {

// Deletes every element once (an object held twice is deleted once) and empties the array.
void DeleteElements(CObArray& array);

// Deletes the elements of a list that owns them, then the list.
struct OwnedObArrayDelete {
    void operator()(CObArray* list) const;
};
using OwnedObArray = std::unique_ptr<CObArray, OwnedObArrayDelete>;

// Reads a list that owns its elements: a CObArray by reference whose every element is a new
// object of `element` (or a class derived from it) made by this read. Null when stored as null.
// A list or element that is a back-reference (to an object read before, to the list itself or
// to an object still being read), a null element and one of another class are refused as a
// CArchiveException ("<what>: ..."), and whatever the read made is deleted.
OwnedObArray ReadOwnedList(CArchive& ar, const CRuntimeClass* element, const char* what);

} // namespace fw
