/*
 * Serves day and month names from three lists held in one static array. InitDayNames fills them
 * from the string resources, or from the built-in text where loading fails. A lookup that finds
 * its list still empty splits the built-in text first. The lookups choose a list by position, so
 * the order inside Lists() must agree with the numbers passed to Name.
 */
#include "kernel/base/PhDayNames.h"

#include "kernel/base/PhMessages.h"

#include <array>
#include <vector>

namespace {

constexpr fw::StringResource kNameStrings[] = {
    {IDS_PH_DAYNAMES_SHORT, "Su|Mo|Tu|We|Th|Fr|Sa"},
    {IDS_PH_DAYNAMES, "Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday"},
    {IDS_PH_MONTHNAMES, "January|February|March|April|May|June|July|August|September|October|"
                        "November|December"},
};

struct NameList {
    unsigned id;
    std::vector<CString> names;
};

std::array<NameList, 3>& Lists() {
    static std::array<NameList, 3> lists = {
        NameList{IDS_PH_DAYNAMES_SHORT, {}},
        NameList{IDS_PH_DAYNAMES, {}},
        NameList{IDS_PH_MONTHNAMES, {}},
    };
    return lists;
}

CString BuiltIn(unsigned id) {
    for (const auto& entry : kNameStrings)
        if (entry.id == id) return CString::FromUtf8(entry.utf8);
    return CString();
}

// `which` is the list's place in Lists().
CString Name(size_t which, int index) {
    NameList& list = Lists()[which];
    // Names asked for before the library's start come from the built-in lists.
    if (list.names.empty()) list.names = ph::SplitFields(BuiltIn(list.id));
    // Weekday 7 or -1 gives an empty string; so does an index past the end of a loaded list that
    // has too few fields.
    if (index < 0 || index >= static_cast<int>(list.names.size())) return CString();
    return list.names[static_cast<size_t>(index)];
}

} // namespace

std::span<const fw::StringResource> PhDayNameStrings() {
    return kNameStrings;
}

void InitDayNames() {
    for (NameList& list : Lists()) {
        CString text;
        if (!LoadString(text, list.id)) text = BuiltIn(list.id);
        // Replaces the whole list, so a later call discards names that an early lookup took from
        // the built-in text.
        list.names = ph::SplitFields(text);
    }
}

CString GetDayNameShort(int weekday) {
    return Name(0, weekday);
}
CString GetDayName(int weekday) {
    return Name(1, weekday);
}
CString GetMonName(int month) {
    return Name(2, month);
}
