#pragma once
// Number texts for files, reports, exports, recorders and screens: always in the C locale, whatever
// locale the process or the user has, so that no decimal comma can leak in.

#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// printf-style formatting in the C locale.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatC(const char* format, va_list args);

// Parsing in the C locale. Leading white space is skipped; the whole rest must be the number unless
// `rest` is given, which then receives the position after it. Empty on no number or an overflow.
std::optional<double> ParseDoubleC(std::string_view text, size_t* rest = nullptr);
std::optional<long> ParseLongC(std::string_view text, int base = 10, size_t* rest = nullptr);

// atof / atoi as the old runtime had them: the leading number, 0 when there is none.
double AtofC(std::string_view text);
int AtoiC(std::string_view text);

} // namespace fw
