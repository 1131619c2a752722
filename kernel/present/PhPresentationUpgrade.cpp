// CPhPresentation::Upgrade: filling a presentation from a previous-generation graph or signal.
// The conversion itself belongs with the previous-generation classes; until they exist the base
// leaves the presentation as it is.

#include "kernel/present/PhPresentation.h"

void CPhPresentation::Upgrade(CObject* /*old*/, DWORD /*param*/) {}
