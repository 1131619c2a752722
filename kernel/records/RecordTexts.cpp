#include "kernel/records/RecordTexts.h"

#include "kernel/base/PhMessages.h"
#include "kernel/records/InteZpr.h"

namespace {

const fw::StringResource kStrings[] = {
    {IDS_TRADA_DATA_RECORDED, "Data recorded"},
    {IDS_TRADA_EVENT_LIST, "Event list"},
    {IDS_TRADA_SELECTED_PROFILE, "Selected profile"},
    {IDS_TRADA_MAXIMUM_PROFILE, "Maximum profile"},
    {IDS_TRADA_OBJECT_NO, "Object no.:@%s"},
    {IDS_TRADA_OBJECT_NAME, "Object name:@%s, %s. record"},
    {IDS_TRADA_RECORD_NAME, "Record name:@%s"},
    {IDS_TRADA_RECORD_REPORT, "Record report"},
    {IDS_TRADA_INTE_INTERVAL, "Energy calculation interval "},
    {IDS_TRADA_INTE_POWEROFF, "Power-off %s:"},
};

} // namespace

std::span<const fw::StringResource> TradaRecordStrings() {
    return kStrings;
}

namespace kex {

int PutAdditionalTitle(CString& text, unsigned stringId) {
    text = LoadChars(stringId);
    return 1;
}

unsigned ProfileTitleId(int profileKind) {
    switch (profileKind) {
    case 1:
        return IDS_TRADA_SELECTED_PROFILE;
    case 2:
        return IDS_TRADA_MAXIMUM_PROFILE;
    default:
        return IDS_TRADA_DATA_RECORDED;
    }
}

} // namespace kex
