/*
 * Implements the text operations on a std::string in which one byte is one character, so positions
 * and counts are plain byte numbers. Positions and counts are checked or clamped before they reach
 * the std::string, which would throw or misread a negative value, and null text is mostly taken as
 * empty. Case changes go through the code page functions and formatting through fw::VFormatC.
 * Extraction and joining give new objects, while the editing methods change the text in place.
 */
#include "framework/core/String.h"

#include "framework/core/CodePage.h"
#include "framework/core/Numbers.h"

#include <algorithm>
#include <cstring>

namespace {

// A fixed set instead of isspace, so the locale has no say and bytes above 127, which may be
// negative as char, are simply not spaces.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The sign is tested before the cast, which would turn -1 into a huge number. With hi 5, -3 gives
// 0 and 9 gives 5.
size_t Clamp(int v, size_t hi) { return v < 0 ? 0 : std::min(static_cast<size_t>(v), hi); }

} // namespace

CString::CString(const char* text, int length) {
    // The length is an upper limit: copying stops at a 0 byte before it, and the source needs no
    // terminator within it.
    if (text && length > 0) s_.assign(text, strnlen(text, static_cast<size_t>(length)));
}

CString::CString(char c, int repeat) : s_(repeat > 0 ? static_cast<size_t>(repeat) : 0, c) {}

CString CString::FromUtf8(std::string_view utf8) { return CString(fw::Utf8ToCp1250(utf8)); }

std::string CString::ToUtf8() const { return fw::Cp1250ToUtf8(s_); }

char CString::GetAt(int i) const {
    return i >= 0 && static_cast<size_t>(i) < s_.size() ? s_[static_cast<size_t>(i)] : '\0';
}

void CString::SetAt(int i, char c) {
    if (i >= 0 && static_cast<size_t>(i) < s_.size()) s_[static_cast<size_t>(i)] = c;
}

CString& CString::operator=(const char* text) {
    s_ = text ? text : "";
    return *this;
}

CString& CString::operator+=(const CString& other) {
    s_ += other.s_;
    return *this;
}

CString& CString::operator+=(const char* text) {
    if (text) s_ += text;
    return *this;
}

CString& CString::operator+=(char c) {
    s_ += c;
    return *this;
}

CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b ? b : "")); }
CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.s_); }
CString operator+(const CString& a, char b) { return CString(a.s_ + b); }

// Compares up to the first 0 byte, unlike operator== between two CStrings, which compares the
// whole stored length.
int CString::Compare(const char* other) const {
    const int r = std::strcmp(s_.c_str(), other ? other : "");
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CString::CompareNoCase(const char* other) const {
    const char* a = s_.c_str();
    const char* b = other ? other : "";
    const unsigned char* lower = fw::Cp1250LowerTable();
    // No lengths are needed: where one text ends first, its 0 differs from the other's byte and
    // decides. This relies on the table mapping 0, and nothing else, to 0. The order is that of
    // the lowered byte values, not of an alphabet.
    for (;; ++a, ++b) {
        const int ca = lower[static_cast<unsigned char>(*a)];
        const int cb = lower[static_cast<unsigned char>(*b)];
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// The count is clamped to what remains after the start: on "abcdef", Mid(4, 10) takes 2 bytes and
// gives "ef", while Mid(9, 1) starts at 6 and gives an empty text.
CString CString::Mid(int first, int count) const {
    const size_t from = Clamp(first, s_.size());
    const size_t n = Clamp(count, s_.size() - from);
    return CString(s_.substr(from, n));
}

CString CString::Left(int count) const { return CString(s_.substr(0, Clamp(count, s_.size()))); }

CString CString::Right(int count) const {
    const size_t n = Clamp(count, s_.size());
    return CString(s_.substr(s_.size() - n));
}

CString CString::SpanIncluding(const char* set) const {
    // When every byte is in the set the search gives npos, which min turns into the whole length.
    // A null set gives an empty text.
    return Left(static_cast<int>(std::min(s_.find_first_not_of(set ? set : ""), s_.size())));
}

CString CString::SpanExcluding(const char* set) const {
    // Here a null or empty set stops nothing, so the whole text comes back.
    return Left(static_cast<int>(std::min(s_.find_first_of(set ? set : ""), s_.size())));
}

namespace {
int ToIndex(size_t pos) { return pos == std::string::npos ? -1 : static_cast<int>(pos); }
} // namespace

int CString::Find(char c, int start) const {
    if (start < 0 || static_cast<size_t>(start) >= s_.size()) return -1;
    return ToIndex(s_.find(c, static_cast<size_t>(start)));
}

int CString::Find(const char* sub, int start) const {
    // A start equal to the length is allowed here, unlike in the search for a character, because
    // an empty text can still match at the end.
    if (!sub || start < 0 || static_cast<size_t>(start) > s_.size()) return -1;
    return ToIndex(s_.find(sub, static_cast<size_t>(start)));
}

int CString::ReverseFind(char c) const { return ToIndex(s_.rfind(c)); }

int CString::FindOneOf(const char* set) const { return ToIndex(s_.find_first_of(set ? set : "")); }

void CString::MakeUpper() {
    for (char& c : s_) c = static_cast<char>(fw::Cp1250ToUpper(static_cast<unsigned char>(c)));
}

void CString::MakeLower() {
    for (char& c : s_) c = static_cast<char>(fw::Cp1250ToLower(static_cast<unsigned char>(c)));
}

void CString::MakeReverse() { std::reverse(s_.begin(), s_.end()); }

int CString::Replace(char from, char to) {
    int n = 0;
    for (char& c : s_)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}

int CString::Replace(const char* from, const char* to) {
    // An empty search text would match at the same position again and again, and the loop below
    // would not end.
    if (!from || !*from) return 0;
    // Copies, so both arguments may point into this very text.
    const std::string f(from), t(to ? to : "");
    int n = 0;
    std::string out;
    size_t pos = 0;
    // The search goes on behind each hit in the old text, so inserted text is not searched again:
    // replacing "aa" by "a" in "aaa" gives "aa" and a count of 1.
    for (size_t hit; (hit = s_.find(f, pos)) != std::string::npos; pos = hit + f.size(), ++n)
        out.append(s_, pos, hit - pos).append(t);
    if (n == 0) return 0;
    out.append(s_, pos, std::string::npos);
    s_ = std::move(out);
    return n;
}

int CString::Remove(char c) {
    const size_t before = s_.size();
    s_.erase(std::remove(s_.begin(), s_.end(), c), s_.end());
    return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, char c) { return Insert(index, std::string(1, c).c_str()); }

int CString::Insert(int index, const char* text) {
    // A position outside the text is moved to its nearest end, so a negative one inserts at the
    // front.
    s_.insert(Clamp(index, s_.size()), text ? text : "");
    return GetLength();
}

int CString::Delete(int index, int count) {
    // A position outside the text deletes nothing rather than being clamped as in Insert; a count
    // reaching past the end is cut by erase.
    if (index >= 0 && static_cast<size_t>(index) < s_.size() && count > 0)
        s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

void CString::TrimLeft() {
    size_t i = 0;
    while (i < s_.size() && IsSpace(s_[i])) ++i;
    s_.erase(0, i);
}

void CString::TrimRight() {
    while (!s_.empty() && IsSpace(s_.back())) s_.pop_back();
}

// A text made up of c alone gives npos, clamped to the length, so all of it goes.
void CString::TrimLeft(char c) { s_.erase(0, std::min(s_.find_first_not_of(c), s_.size())); }

void CString::TrimRight(char c) {
    while (!s_.empty() && s_.back() == c) s_.pop_back();
}

// The new text is complete before the old one is replaced, so an argument may point into this
// text.
void CString::FormatV(const char* format, va_list args) { s_ = fw::VFormatC(format, args); }

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    s_ += fw::VFormatC(format, args);
    va_end(args);
}

// The text keeps its padded length until ReleaseBuffer: GetBuffer(10) on "abc" makes GetLength()
// 10. The pointer is good only until the text next changes size.
char* CString::GetBuffer(int minLength) {
    if (minLength > 0 && static_cast<size_t>(minLength) > s_.size())
        s_.resize(static_cast<size_t>(minLength), '\0');
    return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        // The search is bounded by the length, so a buffer filled without a 0 byte keeps all its
        // bytes.
        s_.resize(strnlen(s_.c_str(), s_.size()));
    } else {
        // Only shortens; a length beyond the buffer leaves it as it is.
        s_.resize(std::min(static_cast<size_t>(newLength), s_.size()));
    }
}
