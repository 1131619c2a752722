/*
 * Provides stateless helpers for sample values, lines, texts, bytes and files. Value texts come
 * from a chain: GetLogFloat finds the decimal exponent, GetWeightNoFromLog turns it into a prefix
 * index, and GetFloatStr scales the value, picks the decimals and appends the prefix. GetPowFloat
 * and GetMaxFloor build on the same exponent. The case conversions work in the caller's buffer,
 * whereas CopyFiles reports a short source by exception.
 */
#include "kernel/base/PhHelpers.h"

#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "framework/core/MessageService.h"
#include "kernel/base/PhMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

float SETRNG(float v) {
    // Infinity becomes the marker too, but NaN fails both comparisons and is returned as it came.
    if (std::fabs(v) >= PH_NOVALUE_LIMIT) return PH_NOVALUE;
    if (std::fabs(v) < PH_ZERO_LIMIT) return 0.0f;
    return v;
}

float SETRNG(double v) {
    // The limits are tested before narrowing, so 1e300 becomes the marker instead of overflowing a
    // float.
    if (std::fabs(v) >= PH_NOVALUE_LIMIT) return PH_NOVALUE;
    if (std::fabs(v) < PH_ZERO_LIMIT) return 0.0f;
    return static_cast<float>(v);
}

int GetLogFloat(float v) {
    // A damaged sample may be infinite or not a number: its logarithm has no integer.
    if (v == 0.0f || !std::isfinite(v)) return 0;
    // Floor, not truncation, keeps fractions in the right decade: 0.05 has a logarithm of about
    // -1.3 and gives -2.
    return static_cast<int>(std::floor(std::log10(std::fabs(static_cast<double>(v)))));
}

float GetPowFloat(float v) {
    return static_cast<float>(std::pow(10.0, GetLogFloat(v)));
}

// Splits v into a base of leading digits and a rest, and rounds only the rest. For v = 1234 and
// digits = 1, q is 100, the base 1200 and the rest 34; its power is 10 and m is 3.4. Rounding up
// takes 5 and gives 1250, rounding down takes 2 and gives 1220.
float GetMaxFloor(float v, int digits, int down) {
    float base = 0.0f;
    float rest = v;
    if (digits > 0) {
        const float q = static_cast<float>(std::pow(10.0, GetLogFloat(v) - digits));
        base = static_cast<float>(std::floor(v / q) * q);
        rest = v - base;
    }
    const float power = GetPowFloat(rest);
    float m = rest / power;
    if (!down) {
        // With no digits kept, 1234 has m = 1.234, which becomes 2 and gives 2000.
        m = m <= 1.0f ? 1.0f : m <= 2.0f ? 2.0f : m <= 5.0f ? 5.0f : 10.0f;
    } else if (m > 0.0f) {
        // A rest of zero skips this step, so rounding down returns the base itself.
        m = m < 2.0f ? 1.0f : m < 5.0f ? 2.0f : m < 10.0f ? 5.0f : 10.0f;
    }
    return power * m + base;
}

float RoundFloat(float v, int decimals) {
    const double p = decimals > 0 ? std::pow(10.0, decimals) : 1.0;
    // Halves go towards plus infinity: with 0 decimals 2.5 gives 3 and -2.5 gives -2.
    return static_cast<float>(std::floor(p * v + 0.5) / p);
}

int GetWeightCoef(int index) {
    return 3 * index;
}

int GetWeightNoFromLog(int exponent) {
    if (exponent == 0) return 0;
    // floor division: -1 gives -1, not 0
    int index = exponent / 3;
    // Division truncates towards zero, so only negative exponents that are not multiples of 3 need
    // the step down: -4 gives -1, then -2, while -6 stays at -2.
    if (exponent % 3 != 0 && exponent < 0) --index;
    return std::clamp(index, PH_WEIGHT_MIN, PH_WEIGHT_MAX);
}

CString GetWeightStr(int index) {
    static const char* const prefixes[] = {"a", "f", "p", "n", "u", "m", "", "k", "M", "G", "T"};
    if (index < PH_WEIGHT_MIN || index > PH_WEIGHT_MAX) return CString();
    return CString(prefixes[index - PH_WEIGHT_MIN]);
}

// The decimals shrink as the scaled value gains digits. An automatic 12345 has exponent 4 and so
// index 1; s is 12.345 with log 1, which leaves 2 - 1 = 1 decimal and the text "12.3 k".
CString GetFloatStr(float v, int precise, int index) {
    if (index > PH_WEIGHT_AUTO) index = GetWeightNoFromLog(GetLogFloat(v));
    // An index outside the table is not valid; bounding it keeps the text finite.
    index = std::clamp(index, PH_WEIGHT_MIN, PH_WEIGHT_MAX);
    const float s = v / static_cast<float>(std::pow(10.0, GetWeightCoef(index)));
    // The lower bound stops small values from asking for ever more decimals; without `precise`,
    // 0.001 at index 0 counts as -1 and prints as "0.00 ".
    const int log = std::max(GetLogFloat(s), precise ? -2 : -1);
    int decimals = (precise ? 3 : 2) - log;
    // The zero before the decimal point takes a place, so 0.5 prints as "0.50 " and not "0.500 ".
    if (s > -1.0f && s < 1.0f) --decimals;
    decimals = std::max(decimals, 0);
    CString text;
    text.Format("%.*f ", decimals, static_cast<double>(s));
    text += GetWeightStr(index);
    return text;
}

int IsinIntr(int v, int a, int b) {
    return (v >= a && v <= b) || (v >= b && v <= a) ? 1 : 0;
}

namespace {

bool Between(int64_t v, int64_t a, int64_t b) {
    return (v >= a && v <= b) || (v >= b && v <= a);
}

} // namespace

// Solves the line equation at each edge and accepts a point lying on both the segment and that
// edge. For a rectangle from 0 to 10 both ways and the segment (0, -5)-(10, 5), dy is 10, dx is
// -10 and c is 50; the top edge gives x = 50 / 10 = 5, so the result is (5, 0). A segment wholly
// inside, touching no edge, gives 0.
int IntersectLines(const RECT& rect, int* x, int* y, int x1, int y1, int x2, int y2) {
    // The line dy*x + dx*y = c with dx = x1 - x2; products in 64 bits so that no coordinate of a
    // screen or printer page can overflow them.
    const int64_t dy = int64_t{y2} - y1;
    const int64_t dx = int64_t{x1} - x2;
    const int64_t c = dy * x1 + dx * y1;
    auto fitsX = [&](int64_t cx, int64_t edgeY) {
        return Between(cx, x1, x2) && Between(cx, rect.left, rect.right) && Between(edgeY, y1, y2);
    };
    auto fitsY = [&](int64_t cy, int64_t edgeX) {
        return Between(cy, y1, y2) && Between(cy, rect.top, rect.bottom) && Between(edgeX, x1, x2);
    };
    // A horizontal segment has no single crossing with the top or bottom edge, and dividing by dy
    // would fail.
    if (dy != 0) {
        for (const int64_t edge : {int64_t{rect.top}, int64_t{rect.bottom}}) {
            const int64_t cx = (c - edge * dx) / dy;
            if (fitsX(cx, edge)) {
                *x = static_cast<int>(cx);
                *y = static_cast<int>(edge);
                return 1;
            }
        }
    }
    if (dx != 0) {
        for (const int64_t edge : {int64_t{rect.left}, int64_t{rect.right}}) {
            const int64_t cy = (c - edge * dy) / dx;
            if (fitsY(cy, edge)) {
                *x = static_cast<int>(edge);
                *y = static_cast<int>(cy);
                return 1;
            }
        }
    }
    return 0;
}

void ZarovStr(CString& text, int width) {
    width = std::max(width, 0);
    std::string& s = text.str();
    s.resize(static_cast<size_t>(width), ' ');
}

std::vector<std::string> SplitCommentLines(const char* comment, size_t maxLine) {
    std::vector<std::string> lines;
    if (!comment || !*comment) return lines;
    // Without the cast, codes from 128 up would be negative where char is signed and would count
    // as control characters.
    const auto isText = [](char c) { return static_cast<unsigned char>(c) >= 32; };
    // A limit of 0 would never advance past a printable character, and the loop would not end.
    const size_t limit = std::max<size_t>(maxLine, 1);
    const char* p = comment;
    do {
        const char* start = p;
        while (*p && isText(*p) && static_cast<size_t>(p - start) < limit) ++p;
        lines.emplace_back(start, p);
        while (*p && !isText(*p)) ++p;
    } while (*p);
    return lines;
}

namespace {

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

void ToStrLwr(char* text) {
    for (; *text; ++text) *text = AsciiLower(*text);
}

void ToStrUpr(char* text) {
    for (; *text; ++text) *text = AsciiUpper(*text);
}

int ToStrUng(char* text) {
    ToStrUpr(text);
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
    int leading = 0;
    while (text[leading] == ' ') ++leading;
    return leading;
}

int IsEqualValClass(const char* id, const char* classId) {
    // Value-class ids live in 32-byte fields: at most 31 characters of the id count.
    size_t idLength = strnlen(id, 31);
    const size_t classLength = std::strlen(classId);
    // Only a class id without a dot shortens the id: "Power.Cin" then compares as 5 characters
    // instead of 9. With a dot in the class id, the whole id must match.
    if (std::memchr(classId, '.', classLength) == nullptr) {
        if (const void* dot = std::memchr(id, '.', idLength))
            idLength = static_cast<size_t>(static_cast<const char*>(dot) - id);
    }
    if (idLength != classLength) return 0;
    for (size_t i = 0; i < idLength; ++i)
        if (AsciiLower(id[i]) != AsciiLower(classId[i])) return 0;
    return 1;
}

void RevertBytes(void* dst, const void* src, int n) {
    auto* out = static_cast<unsigned char*>(dst);
    const auto* in = static_cast<const unsigned char*>(src);
    // The two buffers must not overlap: reversing in place would overwrite bytes of the first half
    // before they are read.
    for (int i = 0; i < n; ++i) out[i] = in[n - 1 - i];
}

void CopyFiles(CFile* dst, CFile* src, uint32_t count) {
    // Chunks of 1 MiB keep large blocks fast without asking for the whole count at once (a count
    // read from a damaged file must not become a huge allocation); 1024 bytes under pressure.
    constexpr uint32_t kLargeChunk = 1u << 20;
    constexpr uint32_t kSmallChunk = 1024;
    std::vector<unsigned char> buffer;
    try {
        buffer.resize(std::min(count, kLargeChunk));
    } catch (const std::bad_alloc&) {
        try {
            buffer.resize(std::min(count, kSmallChunk));
        } catch (const std::bad_alloc&) {
            throw CMemoryException();
        }
    }
    // The buffer is empty only when count is 0, and then the loop does not run; otherwise each
    // pass moves at least one byte.
    while (count > 0) {
        const uint32_t chunk = std::min(count, static_cast<uint32_t>(buffer.size()));
        const uint32_t got = src->Read(buffer.data(), chunk);
        // Chunks copied before the short read have already been written to the destination; the
        // incomplete one is not.
        if (got != chunk) {
            const std::string name = src->GetFilePath().ToUtf8();
            throw CFileException(CFileException::endOfFile, 0, name,
                                 "Unexpected end of file '" + name + "'");
        }
        dst->Write(buffer.data(), chunk);
        count -= chunk;
    }
}

int IsFileExist(const char* path) {
    CFile file;
    // A file that exists but cannot be opened for reading also gives 0.
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return 0;
    return 1;
}

namespace {

const fw::StringResource kFileFilterStrings[] = {
    {IDS_PH_FILTER_ALL, "All files|*.*|"},
    {IDS_PH_FILTER_OBJECTS, "Objects measured|*.kme|"},
    {IDS_PH_FILTER_DBF, "Files DBF|*.dbf|"},
    {IDS_PH_FILTER_COLORS, "Colour setup|*.ksc|"},
    {IDS_PH_FILTER_QUANTITIES, "Quantity setup|*.ksn|"},
    {IDS_PH_FILTER_TEXT, "Text file|*.txt|"},
    {IDS_PH_CANNOT_WRITE, "Export|Cannot write the file %s"},
};

} // namespace

std::span<const fw::StringResource> PhFileFilterStrings() {
    return kFileFilterStrings;
}

void PhCannotWriteMsg(const char* path) {
    CString text;
    // The path fills the one %s before PropsMsg splits the text; the caption's bar comes first, so
    // a bar in the path stays in the body.
    text.Format(LoadChars(IDS_PH_CANNOT_WRITE), path ? path : "");
    PropsMsg(text, MB_OK | MB_ICONEXCLAMATION);
}
