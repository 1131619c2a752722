/*
 * Builds a record window's menu from the shared menus and the record's own outline, and adds it to
 * the module under the given id.
 */
#include "plugins/timeseries/RecordWindowMenu.h"

#include "framework/core/Resources.h"
#include "framework/gui/MenuResources.h"

namespace ts {

void AddRecordWindowMenu(fw::ResourceModule& module, unsigned id, const RecordMenuTitles& titles,
                         std::span<const kex::MenuLine> recordMenu) {
    std::vector<fw::MenuItemResource> menus = kex::SharedWindowMenus(titles.shared);
    // Index 1, behind the object menu; the later shared menus move up by one.
    menus.insert(menus.begin() + 1, kex::MenuFromOutline(titles.record, recordMenu));
    module.Add<fw::MenuResource>(id, fw::MenuResource{std::move(menus)});
}

} // namespace ts
