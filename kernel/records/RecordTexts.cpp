/*
 * Holds the record windows' texts as one id-to-text table and picks title additions from it.
 * ProfileTitleId turns a profile kind into an id, and PutAdditionalTitle loads the text of an id.
 */
#include "kernel/records/RecordTexts.h"

#include "kernel/base/PhMessages.h"
#include "kernel/records/InteZpr.h"

namespace {

// The placeholders must fit the arguments of the code that formats each text, in number, order and
// type.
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
    {IDS_TRADA_OTHER_OBJECT, "Device|Different object number. Continue ?"},
    {IDS_TRADA_MEMORY_ERROR, "Device|Memory error %02X, retry device setup."},
    {IDS_TRADA_NO_RECORD, "Device|No record in device"},
    {IDS_TRADA_SERIAL_NO, "Device serial no.:@%05d"},
    {IDS_TRADA_RECORD_START, "Start of record:@%s,%s"},
    {IDS_TRADA_CUTOUT_START, "Start of cutout:@%s,%s"},
    {IDS_TRADA_RECORD_END, "End of record:@%s,%s"},
    {IDS_TRADA_CUTOUT_END, "End of cutout:@%s,%s"},
};

} // namespace

// The span refers to a static array, so it stays valid while the program runs.
std::span<const fw::StringResource> TradaRecordStrings() {
    return kStrings;
}

namespace kex {

// Replaces the text instead of appending to it; the 1 reports that there is an addition.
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
    // Kind 0 and unknown kinds end here, so each value gets a title.
    default:
        return IDS_TRADA_DATA_RECORDED;
    }
}

} // namespace kex
