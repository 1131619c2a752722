/*
 * Converts text between Windows-1250 and UTF-8 and maps single bytes to upper or lower case. Both
 * string conversions copy ASCII in runs and take each other character through its Unicode code
 * point. The reverse table is derived from kHigh at compile time, so the two directions cannot
 * drift apart. Input without a counterpart is replaced rather than reported: U+FFFD on the way to
 * Unicode, a question mark on the way back.
 */
#include "framework/core/CodePage.h"

#include <algorithm>
#include <array>

namespace fw {
namespace {

// Bytes 0x80-0xFF of Windows-1250; 0 marks the unused places.
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The mapped high bytes by code point, for the way back.
struct HighByte {
    char16_t cp;
    unsigned char byte;
};
// Counts the used places, 123 of 128, so that the reverse table has no empty entries, which would
// sort to its front as code point 0.
constexpr std::size_t kMapped = static_cast<std::size_t>(
    std::count_if(kHigh.begin(), kHigh.end(), [](char16_t cp) { return cp != 0; }));
constexpr std::array<HighByte, kMapped> kByCodePoint = [] {
    std::array<HighByte, kMapped> bytes{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] != 0) bytes[n++] = {kHigh[i], static_cast<unsigned char>(0x80 + i)};
    // UnicodeToCp1250 searches this table by halves and needs it in ascending code point order.
    std::sort(bytes.begin(), bytes.end(),
              [](const HighByte& a, const HighByte& b) { return a.cp < b.cp; });
    return bytes;
}();

// Upper and lower case pairs among the high bytes (Š/š, Ś/ś, Ť/ť, Ž/ž, Ź/ź, Ł/ł, Ą/ą, Ş/ş, Ľ/ľ,
// Ż/ż, and the letters of 0xC0-0xDE against 0xE0-0xFE but for × and ÷).
struct CasePair {
    unsigned char upper, lower;
};
// These pairs need a list because their distance varies: 0x8A/0x9A lie 16 apart, 0xA5/0xB9 20 and
// 0xBC/0xBE only 2.
constexpr CasePair kPairs[] = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E},
                               {0x8F, 0x9F}, {0xA3, 0xB3}, {0xA5, 0xB9}, {0xAA, 0xBA},
                               {0xBC, 0xBE}, {0xAF, 0xBF}};

struct CaseTables {
    std::array<unsigned char, 256> upper{}, lower{};
    constexpr CaseTables() {
        // Every byte starts as its own counterpart, so digits, signs and unused places come
        // through unchanged.
        for (int i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<unsigned char>(i);
        for (int c = 'a'; c <= 'z'; ++c) {
            upper[c] = static_cast<unsigned char>(c - 32);
            lower[c - 32] = static_cast<unsigned char>(c);
        }
        for (int c = 0xE0; c <= 0xFE; ++c) {
            // 0xF7 and 0xD7 are the division and multiplication signs, which lie 32 apart like
            // letters but are no case pair.
            if (c == 0xF7) continue;
            upper[c] = static_cast<unsigned char>(c - 32);
            lower[c - 32] = static_cast<unsigned char>(c);
        }
        for (const CasePair& p : kPairs) {
            upper[p.lower] = p.upper;
            lower[p.upper] = p.lower;
        }
    }
};
constexpr CaseTables kCase;

// Each continuation byte carries six bits, the highest first. U+20AC takes the three-byte branch:
// 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, giving E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The end of the run of ASCII bytes that begins at text[i].
size_t AsciiRun(std::string_view text, size_t i) {
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

// Decodes one UTF-8 sequence at text[i]; advances i. Returns 0xFFFFFFFF for a malformed byte.
char32_t NextUtf8(std::string_view text, size_t& i) {
    // Needs i < text.size(). The first byte is consumed even when decoding fails, so a caller's
    // loop moves on after malformed input.
    const auto b0 = static_cast<unsigned char>(text[i++]);
    if (b0 < 0x80) return b0;
    int extra;
    char32_t cp;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return 0xFFFFFFFF;
    }
    // A sequence cut off by the end of the text is malformed; this check also keeps the loop below
    // within the view.
    if (i + extra > text.size()) return 0xFFFFFFFF;
    for (int k = 0; k < extra; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0xFFFFFFFF;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest code point for each number of extra bytes, to refuse overlong forms: C0 80
    // decodes to 0, which is below 0x80. Surrogates and values above 0x10FFFF are refused as well.
    constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFFFFFF;
    // The continuation bytes are skipped only on success. After a failure they are looked at again
    // one by one, so a final E2 82 counts as two malformed bytes.
    i += extra;
    return cp;
}

} // namespace

char32_t Cp1250ToUnicode(unsigned char byte) {
    if (byte < 0x80) return byte;
    const char16_t cp = kHigh[byte - 0x80];
    // An unused place such as 0x81 becomes the replacement character, which UnicodeToCp1250 turns
    // into a question mark: such bytes do not survive a round trip.
    return cp ? cp : 0xFFFD;
}

unsigned char UnicodeToCp1250(char32_t cp) {
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    const auto* found =
        std::lower_bound(kByCodePoint.begin(), kByCodePoint.end(), cp,
                         [](const HighByte& entry, char32_t wanted) { return entry.cp < wanted; });
    // The search gives the first entry not below cp, which may be the end or a larger code point,
    // so both are checked, the end before the entry is read.
    return found != kByCodePoint.end() && found->cp == cp ? found->byte : '?';
}

std::string Cp1250ToUtf8(std::string_view text) {
    std::string out;
    // Only an estimate: a high byte grows to two or three bytes, and the string reallocates when
    // there are many.
    out.reserve(text.size() + text.size() / 4);
    for (size_t i = 0; i < text.size();) {
        // ASCII is the same in both: copied a run at a time.
        const size_t run = AsciiRun(text, i);
        out.append(text.data() + i, run - i);
        // Unless the run reached the end, text[i] is a high byte and is converted alone: 0x8A
        // becomes U+0160, written as C5 A0.
        if ((i = run) < text.size())
            AppendUtf8(out, Cp1250ToUnicode(static_cast<unsigned char>(text[i++])));
    }
    return out;
}

std::string Utf8ToCp1250(std::string_view utf8) {
    std::string out;
    // Enough for any input, since each step consumes at least as many bytes as it writes.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const size_t run = AsciiRun(utf8, i);
        out.append(utf8.data() + i, run - i);
        if ((i = run) == utf8.size()) break;
        const char32_t cp = NextUtf8(utf8, i);
        // A valid character outside the code page gives one question mark for its whole sequence,
        // a malformed one gives one for each byte that fails.
        out += cp == 0xFFFFFFFF ? '?' : static_cast<char>(UnicodeToCp1250(cp));
    }
    return out;
}

unsigned char Cp1250ToUpper(unsigned char byte) {
    return kCase.upper[byte];
}
unsigned char Cp1250ToLower(unsigned char byte) {
    return kCase.lower[byte];
}
// The table has 256 entries, indexed by unsigned byte value, and lasts as long as the program;
// callers must not free it.
const unsigned char* Cp1250LowerTable() {
    return kCase.lower.data();
}

} // namespace fw
