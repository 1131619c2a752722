#pragma once
// Conversion between the system's 8-bit text (Windows-1250, as files, records and recorders hold it)
// and UTF-8, by a table of our own. Characters that have no place in the code page become '?'.

#include <string>
#include <string_view>

namespace fw {

// One code-page byte as a Unicode code point (0xFFFD for the five bytes the code page leaves unused).
char32_t Cp1250ToUnicode(unsigned char byte);
// A Unicode code point as a code-page byte; '?' when the code page has no such character.
unsigned char UnicodeToCp1250(char32_t cp);

std::string Cp1250ToUtf8(std::string_view text);
// Malformed UTF-8 sequences become '?', one for each byte that starts no valid sequence.
std::string Utf8ToCp1250(std::string_view utf8);

// Case folding of code-page text, Czech letters included (Č ↔ č, Ř ↔ ř, …).
unsigned char Cp1250ToUpper(unsigned char byte);
unsigned char Cp1250ToLower(unsigned char byte);
// The 256 bytes of Cp1250ToLower, for loops that fold many bytes.
const unsigned char* Cp1250LowerTable();

} // namespace fw
