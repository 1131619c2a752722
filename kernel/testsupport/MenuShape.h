#pragma once
// A menu resource as one line of text, for comparing menus in tests:
// "Title(item=id, -, Sub(…))", texts in UTF-8.

#include "framework/gui/Menu.h"
#include "framework/gui/MenuResources.h"

#include <string>

namespace kextest {

inline std::string MenuShape(const fw::MenuItemResource& item) {
    if (item.flags & MF_SEPARATOR) return "-";
    std::string text = item.text.ToUtf8();
    if (!(item.flags & MF_POPUP)) return text + "=" + std::to_string(item.id);
    text += "(";
    for (size_t i = 0; i < item.popup.size(); ++i)
        text += (i ? ", " : "") + MenuShape(item.popup[i]);
    return text + ")";
}

} // namespace kextest
