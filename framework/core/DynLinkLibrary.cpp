/*
 * Registers a resource module by name on construction and unregisters that name on destruction.
 */
#include "framework/core/DynLinkLibrary.h"

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CObject)

CDynLinkLibrary::CDynLinkLibrary(std::string_view moduleName)
    : m_strName(moduleName), m_pModule(&fw::RegisterResourceModule(moduleName)) {}

CDynLinkLibrary::~CDynLinkLibrary() {
    fw::UnregisterResourceModule(m_strName);
}
