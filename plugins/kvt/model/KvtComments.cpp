/*
 * Turns a recorder's channel counts into the ordered list of labelled comment slots. The order of
 * the calls in CommentList is the order of the comments in the notebook, so moving one would
 * attach stored comments to the wrong channels.
 */
#include "plugins/kvt/model/KvtComments.h"

namespace kvt {

namespace {

void AddSeries(std::vector<CommentSlot>& list, CommentQuantity q, int count, const char* format) {
    // Labels count from 1 while the index counts from 0; a count of 0 adds nothing.
    for (int i = 0; i < count; ++i) {
        CString label;
        label.Format(format, i + 1);
        list.push_back({q, i, label});
    }
}

} // namespace

std::vector<CommentSlot> CommentList(const CommentLayout& layout) {
    std::vector<CommentSlot> list;
    AddSeries(list, CommentQuantity::Voltage, layout.voltages, "U%d");
    AddSeries(list, CommentQuantity::Current, layout.phaseCurrents, "I%d");
    // Uses the current count, giving one power factor per phase current.
    if (layout.powerFactors)
        AddSeries(list, CommentQuantity::PowerFactor, layout.phaseCurrents, "cfi%d");
    if (layout.powers > 0) {
        // One slot such as "3P", whatever the number of powers.
        if (layout.totalOnly) {
            CString label;
            label.Format("3%c", layout.powerLetter);
            list.push_back({CommentQuantity::Power, 0, label});
        } else {
            for (int i = 0; i < layout.powers; ++i) {
                CString label;
                label.Format("%c%d", layout.powerLetter, i + 1);
                list.push_back({CommentQuantity::Power, i, label});
            }
        }
    }
    if (layout.frequency) list.push_back({CommentQuantity::Frequency, 0, "f1"});
    AddSeries(list, CommentQuantity::Temperature, layout.temperatures, "T%d");
    return list;
}

} // namespace kvt
