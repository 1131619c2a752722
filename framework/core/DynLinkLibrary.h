#pragma once
// CDynLinkLibrary: a library's place in the resource chain. A library makes one from its start
// function: its module joins the chain (behind the program's and the libraries started before)
// and takes the resources the library adds to it. Deleting it at the library's end takes the
// module and all its resources out of the chain again.
//
//     auto* library = new CDynLinkLibrary("Kexkvt");
//     library->Module().AddStrings(kKvtStrings);
//     ...
//     delete library;

#include "framework/core/Object.h"
#include "framework/core/Resources.h"

#include <string>
#include <string_view>

class CDynLinkLibrary : public CObject {
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    explicit CDynLinkLibrary(std::string_view moduleName);
    ~CDynLinkLibrary() override;

    fw::ResourceModule& Module() const { return *m_pModule; }

private:
    std::string m_strName;
    fw::ResourceModule* m_pModule;
};
