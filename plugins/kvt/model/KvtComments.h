#pragma once
// The channel comments of a KVT recorder: the notebook holds one 32-byte comment per entry of
// this list, in its order (the settings' comments editor shows the same list): the voltages, the
// phase currents, their power factors, the average powers (per phase, or once for a three-phase
// power), the first frequency and the temperatures. Neutral currents, power totals, the second
// power set and the contact have no comment.

#include "framework/core/String.h"

#include <vector>

namespace kvt {

enum class CommentQuantity { Voltage, Current, PowerFactor, Power, Frequency, Temperature };

struct CommentSlot {
    CommentQuantity quantity;
    int index; // within its quantity, from 0
    CString label;
};

struct CommentLayout {
    int voltages = 0;
    int phaseCurrents = 0;
    bool powerFactors = false;
    int powers = 0;
    bool totalOnly = false; // one three-phase power
    char powerLetter = 'P';
    bool frequency = false;
    int temperatures = 0;
};

// "U%d", "I%d", "cfi%d", "%c%d" or "3%c", "f1", "T%d".
std::vector<CommentSlot> CommentList(const CommentLayout& layout);

// Bytes of one comment: 31 characters and a terminating zero; four to a notebook page.
inline constexpr int kCommentSize = 32;
inline constexpr int kCommentsPerPage = 4;

} // namespace kvt
