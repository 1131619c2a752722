/*
 * Holds one process-wide object pointer; the setter returns the one it replaces, so a caller can
 * restore it.
 */
#include "kernel/base/PhAppServe.h"

IMPLEMENT_DYNAMIC(CPhAppServe, CObject)

namespace {

CPhAppServe* g_appServe = nullptr;

} // namespace

CPhAppServe* PhGetAppServe() {
    return g_appServe;
}

CPhAppServe* PhSetAppServe(CPhAppServe* pAppServe) {
    CPhAppServe* previous = g_appServe;
    g_appServe = pAppServe;
    return previous;
}
