/*
 * Formats and parses numbers by the rules of the C locale. Formatting switches the calling
 * thread's locale around vsnprintf, while parsing hands the locale straight to strtod_l and
 * strtol_l. Both parsers leave the verdict to Parsed, and AtofC and AtoiC build on them.
 */
#include "framework/core/Numbers.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace fw {
namespace {

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Switches this thread to the C locale for the lifetime of the object.
class CLocaleScope {
public:
    // uselocale affects the calling thread alone and returns its former locale, which the
    // destructor restores on every way out of the scope.
    CLocaleScope() : old_(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(old_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t old_;
};

// The C library's parsers need a terminated string.
std::string Terminated(std::string_view text) { return std::string(text); }

} // namespace

std::string VFormatC(const char* format, va_list args) {
    CLocaleScope scope;
    char small[256];
    va_list copy;
    // The first vsnprintf uses up its argument list, so it gets a copy and args stays fresh for a
    // second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    // n leaves out the terminator: 255 characters still fit the buffer, 256 need the second pass.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string FormatC(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = VFormatC(format, args);
    va_end(args);
    return out;
}

namespace {

// What a C-library parser found: nothing, an overflow, or a number followed by more text are
// refused unless the caller takes the rest.
template <class T>
std::optional<T> Parsed(const std::string& s, const char* end, T value, size_t* rest) {
    // errno is meaningful only because the callers set it to 0 just before parsing.
    if (end == s.c_str() || errno == ERANGE) return std::nullopt;
    const size_t used = static_cast<size_t>(end - s.c_str());
    // For "12 kg" the parser uses 2 of 5 characters: with rest the result is 12 and rest is 2,
    // without it the text is refused.
    if (rest) {
        *rest = used;
    } else if (used != s.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<double> ParseDoubleC(std::string_view text, size_t* rest) {
    const std::string s = Terminated(text);
    char* end = nullptr;
    errno = 0;
    const double v = strtod_l(s.c_str(), &end, CLocale());
    return Parsed(s, end, v, rest);
}

std::optional<long> ParseLongC(std::string_view text, int base, size_t* rest) {
    const std::string s = Terminated(text);
    char* end = nullptr;
    errno = 0;
    const long v = strtol_l(s.c_str(), &end, base, CLocale());
    return Parsed(s, end, v, rest);
}

double AtofC(std::string_view text) {
    size_t rest = 0;
    // Passing rest is what allows trailing text. An overflow such as "1e999" comes back empty and
    // so gives 0, not infinity.
    return ParseDoubleC(text, &rest).value_or(0.0);
}

int AtoiC(std::string_view text) {
    size_t rest = 0;
    const long v = ParseLongC(text, 10, &rest).value_or(0);
    return static_cast<int>(v);
}

} // namespace fw
