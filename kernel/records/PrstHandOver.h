#pragma once
// The hand-over of a presentation from a record document to the view opened next on it (the
// histogram and harmonics windows): the view takes it once and owns it from then on.

#include <memory>

class CDocument;
class CPhPresentation;

namespace kex {

// The record document's handed-over presentation (null when there is none or the document is
// no record); the document's field is cleared.
std::unique_ptr<CPhPresentation> TakeHandedOverPresentation(CDocument* doc);

} // namespace kex
