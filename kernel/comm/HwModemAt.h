#pragma once
// The AT-command side of the modem way: the modem's reply to one command line, read from the
// bytes received so far, and the texts the way shows for the modem's numeric result codes.

#include "framework/core/String.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hw {

// The AT reply buffer holds this many bytes; a modem that fills it without a reply line has
// answered wrongly.
inline constexpr size_t kAtReplyBufferSize = 80;

struct AtReply {
    bool complete = false;
    std::string line; // the reply line, without its line end
};

// The reply to `sent` in the bytes received so far: leading CR and LF are skipped, then the next
// line ended by CR or LF is the reply; a line that begins with `sent` (the modem's echo) is
// skipped with the CR and LF behind it, and the complete line after it is the reply instead.
// Not complete while that line has not ended.
AtReply ParseAtReply(std::span<const uint8_t> received, std::string_view sent);

// The decimal number at the start of a reply (0 when it begins with none).
int AtLeadingNumber(const CString& reply);

// The rate a result code connects at (300, 1200, 2400, 4800, 9600, 19200 for codes 1, 5, 10,
// 11, 12, 16), or 0 for a code that does not connect.
int AtConnectRate(int code);

// The text of a result code: the table's for 0 to 12 and 16, else "Jiná chyba: <code>".
CString AtResultText(int code);

// The status texts shown while the AT way opens and closes.
CString AtStatusText(int index);
enum AtStatus : int {
    kAtSettingUp,  // resetting done, sending the initialisation
    kAtTakingLine, // ATH1
    kAtDialling,   // ATD
    kAtHangingUp,  // while hanging up
    kAtConnected,  // "%d" with the rate
};

// Captions of the AT way's message boxes.
CString AtOpenCaption();
CString AtCloseCaption();

// A telephone number or initialisation text that may go to the modem: no control character
// (below 0x20, or 0x7F), which would end the command line and start another.
bool IsSafeModemText(const CString& text);

} // namespace hw
