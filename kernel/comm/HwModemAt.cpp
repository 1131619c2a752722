/*
 * Turns the bytes received from an AT modem into a reply line, and the modem's result codes into
 * rates and texts to show. The parser keeps nothing between calls, so the caller passes everything
 * received so far each time another byte arrives. The number taken from the reply then selects the
 * rate or the message. Nothing here touches the port.
 */
#include "kernel/comm/HwModemAt.h"

#include <algorithm>

namespace hw {

namespace {

bool IsLineEnd(uint8_t c) {
    return c == '\r' || c == '\n';
}

size_t SkipLineEnds(std::span<const uint8_t> bytes, size_t at) {
    while (at < bytes.size() && IsLineEnd(bytes[at])) ++at;
    return at;
}

bool BeginsWith(std::span<const uint8_t> bytes, size_t at, std::string_view text) {
    // An empty text matches nothing. `at` must not lie past the end, because the unsigned
    // subtraction would wrap.
    if (text.empty() || bytes.size() - at < text.size()) return false;
    return std::equal(text.begin(), text.end(), bytes.begin() + static_cast<long>(at),
                      [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

// Result codes 0 to 16 as the modem names them (13 to 15 are no codes of ours).
constexpr const char* kResultTexts[] = {
    "OK",
    "Connect",
    "Telefon vyzvání",
    "Ztráta spojení",
    "Všeobecná chyba",
    "Connect 1200",
    "Není vyzváněcí tón",
    "Linka je obsazena",
    "Druhá strana neodpovídá",
    "Other",
    "Connect 2400",
    "Connect 4800",
    "Connect 9600",
    nullptr,
    nullptr,
    nullptr,
    "Connect 19200",
};

// Indexed by AtStatus. The last entry is a format that the caller fills with the rate.
constexpr const char* kStatusTexts[] = {
    "Nastavuji modem",  "Zvedám sluchátko",          "Navazuji spojení",
    "Je vzyváněcí tón", "Spojení navázáno na %d Bd",
};

struct ConnectCode {
    int code;
    int rate;
};
constexpr ConnectCode kConnectCodes[] = {{1, 300},   {5, 1200},  {10, 2400},
                                         {11, 4800}, {12, 9600}, {16, 19200}};

} // namespace

// With "ATZ\r" sent and "ATZ\r\r\nOK\r" received, the echo and its line ends are skipped and the
// reply is "OK". Without the final CR the same bytes are still incomplete.
AtReply ParseAtReply(std::span<const uint8_t> received, std::string_view sent) {
    AtReply reply;
    size_t at = SkipLineEnds(received, 0);
    // The echo of the command and the line ends behind it: the reply is the line after them.
    if (BeginsWith(received, at, sent)) at = SkipLineEnds(received, at + sent.size());
    size_t end = at;
    while (end < received.size() && !IsLineEnd(received[end])) ++end;
    if (end == received.size()) return reply;
    reply.complete = true;
    reply.line.assign(received.begin() + static_cast<long>(at),
                      received.begin() + static_cast<long>(end));
    return reply;
}

int AtLeadingNumber(const CString& reply) {
    int value = 0;
    for (int i = 0; i < reply.GetLength(); ++i) {
        const char c = reply[i];
        if (c < '0' || c > '9') break;
        // The cap keeps a long row of digits from overflowing: the largest value before capping is
        // 10,000,009.
        value = std::min(value * 10 + (c - '0'), 1'000'000);
    }
    return value;
}

int AtConnectRate(int code) {
    for (const ConnectCode& c : kConnectCodes)
        if (c.code == code) return c.rate;
    return 0;
}

CString AtResultText(int code) {
    // The empty places count as unknown codes, so 14 gives "Jiná chyba: 14".
    if (code >= 0 && code < static_cast<int>(std::size(kResultTexts)) && kResultTexts[code])
        return CString::FromUtf8(kResultTexts[code]);
    CString text;
    text.Format(CString::FromUtf8("Jiná chyba: %d"), code);
    return text;
}

CString AtStatusText(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kStatusTexts))) return {};
    return CString::FromUtf8(kStatusTexts[index]);
}

CString AtOpenCaption() {
    return CString::FromUtf8("Inicializace modemu");
}

CString AtCloseCaption() {
    return CString::FromUtf8("Ukončení přenosu");
}

bool IsSafeModemText(const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i) {
        // Unsigned, so that bytes above 0x7F pass; as a negative char they would compare below
        // 0x20.
        const auto c = static_cast<uint8_t>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

} // namespace hw
