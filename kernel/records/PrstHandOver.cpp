/*
 * Turns the raw pointer held by a record document into an owning one; a second call gets null.
 */
#include "kernel/records/PrstHandOver.h"

#include "kernel/model/PhPresentation.h"
#include "kernel/records/TradaDoc.h"

namespace kex {

std::unique_ptr<CPhPresentation> TakeHandedOverPresentation(CDocument* doc) {
    auto* record = dynamic_cast<CTradaDoc*>(doc);
    if (!record) return nullptr;
    std::unique_ptr<CPhPresentation> pres(record->m_pPrstPtr);
    // Cleared so that the returned pointer is the sole owner.
    record->m_pPrstPtr = nullptr;
    return pres;
}

} // namespace kex
