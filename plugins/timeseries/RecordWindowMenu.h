#pragma once
// The menu of a plug-in's record window (its template resource): the object menu, the record's
// own menu (graph or signal commands) second, then the view, settings, windows and help menus,
// the five shared ones under the library's titles.

#include "kernel/records/SharedWindowMenus.h"

#include <span>

namespace fw {
class ResourceModule;
}

namespace ts {

struct RecordMenuTitles {
    kex::SharedMenuTitles shared;
    const char* record; // "&Graf", "&Graph", "&Signál"
};

void AddRecordWindowMenu(fw::ResourceModule& module, unsigned id, const RecordMenuTitles& titles,
                         std::span<const kex::MenuLine> recordMenu);

} // namespace ts
