#pragma once
// Small helpers the whole system shares: the no-value convention of measured samples, decimal
// magnitudes and SI prefixes for scales and value texts, the 1-2-5 rounding of scale ranges, the
// clip of a line against a rectangle, fixed-width and ASCII case conversions, value-class ids,
// byte-order reversal of recorder data and file copying.

#include "framework/core/Resources.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CFile;

// A sample of magnitude 1e15 or more means "no value"; it is stored as the float nearest to 1e16
// (bits 0x5A0E1BCA). Magnitudes below 1e-12 are stored as 0.
inline constexpr float PH_NOVALUE = 1e16f;
inline constexpr float PH_NOVALUE_LIMIT = 1e15f;
inline constexpr float PH_ZERO_LIMIT = 1e-12f;

// SI prefix indexes: index i stands for 10^(3i), "a" (-6) to "T" (4).
inline constexpr int PH_WEIGHT_MIN = -6;
inline constexpr int PH_WEIGHT_MAX = 4;
// A prefix argument above this asks GetFloatStr to choose the index from the value.
inline constexpr int PH_WEIGHT_AUTO = 80;

// 1 when |v| marks "no value".
inline int ISPWOFF(float v) {
    return std::fabs(v) >= PH_NOVALUE_LIMIT ? 1 : 0;
}
// The stored form of a sample: the no-value marker, 0 for tiny magnitudes, else v.
float SETRNG(float v);
float SETRNG(double v);

// floor(log10|v|), 0 for v = 0 (and for infinities and NaN); and 10 to that power.
int GetLogFloat(float v);
float GetPowFloat(float v);
// Rounds v to a step of the 1-2-5 series of its decade (up, or down when `down` is non-zero),
// keeping its `digits` leading digits when digits > 0.
float GetMaxFloor(float v, int digits, int down);
// v rounded half up to `decimals` (0 to 4) decimals.
float RoundFloat(float v, int decimals);

// The decimal exponent 3 * index of a prefix index.
int GetWeightCoef(int index);
// The prefix index for a decimal exponent: floor(exponent / 3), bounded to -6..4.
int GetWeightNoFromLog(int exponent);
// The prefix text of an index ("" for 0 and for indexes outside -6..4).
CString GetWeightStr(int index);
// v with three significant digits (four when `precise`), a blank and the prefix text of `index`
// (chosen from v when above 80): 1234 with index 1 gives "1.23 k".
CString GetFloatStr(float v, int precise, int index);

// 1 when v lies between a and b inclusive, in either order.
int IsinIntr(int v, int a, int b);
// Where the segment (x1, y1)-(x2, y2) first crosses an edge of `rect`, trying top, bottom, left,
// right; 1 with the point in x and y, else 0 with x and y untouched.
int IntersectLines(const RECT& rect, int* x, int* y, int x1, int y1, int x2, int y2);

// Makes the text exactly `width` characters: cut, or padded with blanks.
void ZarovStr(CString& text, int width);
// The printed lines of a multi-line comment: from the start, each line is the longest run of
// blanks and printable characters (codes 32 and above, every code of 128 and above), and the
// control characters (1 to 31) after it are skipped as one separator. So a comment that begins
// with a line break prints an empty first line, while empty lines further on disappear. A run
// longer than `maxLine` goes on in the next line. Nothing for an empty or null comment.
std::vector<std::string> SplitCommentLines(const char* comment, size_t maxLine);
// ASCII letters to lower or upper case, in place; other bytes stay.
void ToStrLwr(char* text);
void ToStrUpr(char* text);
// Upper-cases the ASCII letters, cuts trailing blanks and returns the number of leading blanks
// (they stay in the buffer).
int ToStrUng(char* text);
// Compares value-class ids without regard to case; a class id without "." matches an id up to its
// first "." ("Power.Cin" matches "Power"). At most 31 characters of `id` are read.
// It reads the two texts only (no side effects), which lets a loop keep what it read before.
[[gnu::pure]] int IsEqualValClass(const char* id, const char* classId);

// dst[i] = src[n - 1 - i]: big-endian recorder integers to the machine's order and back.
void RevertBytes(void* dst, const void* src, int n);
// Copies `count` bytes from the source's current position to the destination's. A source that
// ends early throws CFileException (endOfFile); other failures come as the files' exceptions.
void CopyFiles(CFile* dst, CFile* src, uint32_t count);
// 1 when the path names a file that can be opened for reading.
int IsFileExist(const char* path);

// --- File names asked of the user ---

// Filters of the file dialogs, "Label|*.ext|": the last character separates the fields.
inline constexpr unsigned IDS_PH_FILTER_ALL = 22160;
inline constexpr unsigned IDS_PH_FILTER_OBJECTS = 22161;
inline constexpr unsigned IDS_PH_FILTER_DBF = 22162;
inline constexpr unsigned IDS_PH_FILTER_COLORS = 22163;
inline constexpr unsigned IDS_PH_FILTER_QUANTITIES = 22164;
inline constexpr unsigned IDS_PH_FILTER_TEXT = 22165;

// "Export|Cannot write the file %s": the one message of a file the user chose that could not be
// written (the file itself then stays as it was).
inline constexpr unsigned IDS_PH_CANNOT_WRITE = 22166;

// The filter strings (and IDS_PH_CANNOT_WRITE) as the kernel's string table carries them, for its
// registration.
std::span<const fw::StringResource> PhFileFilterStrings();

// Shows IDS_PH_CANNOT_WRITE for the path, with OK.
void PhCannotWriteMsg(const char* path);

// Runs the open (open non-zero) or save file dialog of the main window: the filter of string
// `filterId` (IDS_PH_FILTER_ALL when 0) with its first entry chosen, the file-name field
// starting with that entry's pattern, the folder `path`; the read-only box hidden and an
// overwrite asked before, plus the caller's OFN_ flags. 1 with the chosen full path in `path`;
// 0 when cancelled, `path` then unchanged. A window: built with the windowed kernel
// (PhAskFileName.cpp).
int AskFileName(CString& path, UINT filterId, int open, DWORD flags);
