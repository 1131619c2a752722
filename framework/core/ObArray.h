#pragma once
// CObArray: an array of CObject pointers. It does not own them: whoever fills it deletes the
// elements (fw::DeleteElements helps). Archived as a count and each element by reference.

#include "framework/core/ArrayBase.h"

class CObArray : public fw::ArrayBase<CObject*> {
    DECLARE_SERIAL(CObArray)
public:
    CObArray() = default;
    // Storing: WriteCount + WriteObject of each element. Loading appends the elements read (any
    // class); when loading fails midway, the objects it made are deleted and taken out again.
    void Serialize(CArchive& ar) override;
};

namespace fw {

// Deletes every element once (an object held twice is deleted once) and empties the array.
void DeleteElements(CObArray& array);

} // namespace fw
