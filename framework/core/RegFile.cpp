/*
 * Reads REGEDIT4 text into a tree of keys and writes such a tree back as text. Reader takes the
 * text apart line by line: Next joins continued hex data, Handle sends the line to HandleKey or
 * HandleValue, and a key line sets the key that the following values go to. A line that cannot be
 * read is reported with its original text and reading goes on, so one bad line does not lose the
 * rest. WriteRegText walks the tree and writes values in forms that ParseData understands for the
 * types in use. The file is UTF-8, while the tree holds Windows-1250 bytes.
 */
#include "framework/core/RegFile.h"

#include "framework/core/CodePage.h"

#include <algorithm>
#include <optional>

namespace fw {

namespace {

// The value types ParseData accepts. The numbers also appear in the file as the n of "hex(n):", so
// they cannot be changed freely.
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr std::string_view kHeader = "REGEDIT4";
constexpr size_t kHexLineWidth = 77; // a hex line is continued before it grows past this

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsSpace(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Folds case with the Windows-1250 table, so accented letters match too, not only ASCII ones. It
// works byte by byte, so root names must be passed in the code page.
bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto la = static_cast<char>(Cp1250ToLower(static_cast<unsigned char>(a[i])));
        const auto lb = static_cast<char>(Cp1250ToLower(static_cast<unsigned char>(b[i])));
        if (la != lb) return false;
    }
    return true;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        // The lead byte and all its followers must be there: with extra = 2, at least 3 bytes have
        // to remain. This guards the reads in the loop below.
        if (s.size() - i <= static_cast<size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest code point that needs each length, by number of extra bytes. C0 80 decodes
        // to 0, which is below 0x80, and is refused as overlong.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A quoted string at the start of `s` with the escapes \\ and \"; `s` is left after the closing
// quote. Nothing when it is not closed or holds another escape.
std::optional<std::string> TakeQuoted(std::string_view& s) {
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::string out;
    for (size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (c == '\\') {
            // A backslash must be followed by a second one or by a quote; "\n" or a backslash at
            // the end fails the whole string. Otherwise the second character is taken as it is, so
            // an escaped quote does not close the string.
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) return std::nullopt;
            out += s[++i];
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// "0a,0b , ff" as bytes; nothing on any other form (an empty list is empty data).
std::optional<std::vector<uint8_t>> ParseHexList(std::string_view s) {
    std::vector<uint8_t> bytes;
    s = Trim(s);
    if (s.empty()) return bytes;
    bytes.reserve(s.size() / 3 + 1);
    for (;;) {
        const size_t comma = s.find(',');
        const std::string_view item = Trim(s.substr(0, comma));
        // An empty item also comes from a trailing or doubled comma, so "0a," is refused. A single
        // digit is allowed: "a" reads as 0x0a.
        if (item.empty() || item.size() > 2) return std::nullopt;
        int value = 0;
        for (const char c : item) {
            const int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            value = value * 16 + d;
        }
        bytes.push_back(static_cast<uint8_t>(value));
        if (comma == std::string_view::npos) return bytes;
        s.remove_prefix(comma + 1);
    }
}

// A value's data after "=": a text, dword:, hex: or hex(n):. Sets `reason` when it cannot be read.
std::optional<RegValue> ParseData(std::string_view s, std::string& reason) {
    RegValue value;
    s = Trim(s);
    if (!s.empty() && s.front() == '"') {
        std::optional<std::string> text = TakeQuoted(s);
        // Only spaces may follow the closing quote; anything else makes the whole value
        // unreadable.
        if (!text || !Trim(s).empty()) {
            reason = "the text is not a closed quoted string";
            return std::nullopt;
        }
        const std::string cp = Utf8ToCp1250(*text);
        value.type = kRegSz;
        value.data.assign(cp.begin(), cp.end());
        return value;
    }
    // Everything before the first colon is the kind. Without a colon the rest is empty, so a bare
    // "dword" fails for lack of digits and a bare "hex" is refused further down.
    const size_t colon = s.find(':');
    const std::string_view kind = colon == std::string_view::npos ? s : s.substr(0, colon);
    const std::string_view rest = colon == std::string_view::npos ? "" : s.substr(colon + 1);
    if (EqualsNoCaseAscii(kind, "dword")) {
        const std::string_view digits = Trim(rest);
        uint32_t number = 0;
        // The limit of 8 digits keeps the number within 32 bits. The loop runs to the end even
        // after a failure, which does no harm because the number is then dropped.
        bool ok = !digits.empty() && digits.size() <= 8;
        for (const char c : digits) {
            const int d = HexDigit(c);
            ok = ok && d >= 0;
            number = number * 16 + static_cast<uint32_t>(d < 0 ? 0 : d);
        }
        if (!ok) {
            reason = "a dword needs 1 to 8 hexadecimal digits";
            return std::nullopt;
        }
        value.type = kRegDword;
        // Lowest byte first, the order AppendValue expects: "dword:1f" is kept as 1f 00 00 00.
        for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<uint8_t>(number >> (8 * i)));
        return value;
    }
    uint32_t type = kRegBinary;
    bool isHex = EqualsNoCaseAscii(kind, "hex");
    // Longer than 5 means at least one character between the brackets. For "hex(1)" the length is
    // 6, and the substring from 4 with 6 - 5 characters is "1". The number is hexadecimal, so
    // "hex(10)" is type 16.
    if (!isHex && kind.size() > 5 && EqualsNoCaseAscii(kind.substr(0, 4), "hex(") &&
        kind.back() == ')') {
        const std::string_view n = kind.substr(4, kind.size() - 5);
        type = 0;
        isHex = !n.empty() && n.size() <= 8;
        for (const char c : n) {
            const int d = HexDigit(c);
            isHex = isHex && d >= 0;
            type = type * 16 + static_cast<uint32_t>(d < 0 ? 0 : d);
        }
    }
    if (!isHex || colon == std::string_view::npos) {
        reason = "the value is neither a text, a dword nor hex data";
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> bytes = ParseHexList(rest);
    if (!bytes) {
        reason = "bad hex data";
        return std::nullopt;
    }
    value.type = type;
    value.data = std::move(*bytes);
    // Cuts at the first zero: 41 42 00 becomes "AB". The resize also ends the loop, as i is then
    // no longer below the size.
    if (type == kRegSz) {
        // Code-page bytes with their terminating zero, which the tree does not keep.
        for (size_t i = 0; i < value.data.size(); ++i)
            if (value.data[i] == 0) value.data.resize(i);
    } else if (type == kRegDword) {
        if (value.data.size() != 4) {
            reason = "a dword needs 4 bytes";
            return std::nullopt;
        }
    } else if (type != kRegBinary) {
        reason = "a value type the settings do not use";
        return std::nullopt;
    }
    return value;
}

// Whether a value line holds hex data (which may go on in the next lines).
bool IsHexValueLine(std::string_view line) {
    // Works on its own copy of the view, so the value name can be taken off without touching the
    // caller's line. The name has to be parsed and not searched, since it may itself hold "=" or
    // "hex".
    line = Trim(line);
    if (!line.empty() && line.front() == '@') {
        line.remove_prefix(1);
    } else if (!TakeQuoted(line)) {
        return false;
    }
    line = Trim(line);
    if (line.empty() || line.front() != '=') return false;
    line = Trim(line.substr(1));
    // The prefix covers both "hex:" and "hex(n):". A text value starts with a quote, so a path
    // ending in a backslash is not mistaken for continued data.
    return line.size() >= 3 && EqualsNoCaseAscii(line.substr(0, 3), "hex");
}

// One logical line of the file: physical lines joined where hex data goes on.
struct Line {
    int number = 0;
    std::string text;     // joined, continuation marks and indents removed
    std::string original; // the physical lines as they stand
};

// Good for one Run: the text is used up from the front and the problems are moved out at the end.
// It holds views and a reference, so the text, the root names and the tree must outlive it.
class Reader {
public:
    Reader(std::string_view text, std::span<const RegFileRootName> roots, RegKeyNode& tree)
        : text_(text), roots_(roots), tree_(tree) {}

    std::vector<RegFileProblem> Run() {
        // Skips a UTF-8 byte order mark, which would otherwise keep the first line from matching
        // the header.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
        bool first = true;
        while (std::optional<Line> line = Next()) {
            const std::string_view t = Trim(line->text);
            if (first && !t.empty()) {
                first = false;
                // The match is exact, including case. A first line that is something else is
                // reported and then handled like any other line, so a key there still counts.
                if (t == kHeader) continue;
                Problem(*line, "the first line is not \"REGEDIT4\"");
            }
            if (t.empty()) continue;
            Handle(*line, t);
        }
        return std::move(problems_);
    }

private:
    std::string_view NextPhysical() {
        const size_t end = text_.find('\n');
        std::string_view line = text_.substr(0, end);
        // The last line may lack its '\n'; the view is then emptied, which is how Next knows the
        // end.
        text_.remove_prefix(end == std::string_view::npos ? text_.size() : end + 1);
        ++lineNo_;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

    std::optional<Line> Next() {
        if (text_.empty()) return std::nullopt;
        Line line;
        // The number of the first physical line, counted from 1, even when more lines are joined
        // to it.
        line.number = lineNo_ + 1;
        const std::string_view first = NextPhysical();
        line.text = first;
        line.original = first;
        // Hex data that ends in "\" goes on in the next line.
        if (!IsHexValueLine(line.text)) return line;
        while (!Trim(line.text).empty() && Trim(line.text).back() == '\\' && !text_.empty()) {
            // Drops the mark and any spaces after it, and the next line is added without its
            // indent: "hex:0a,\" and "  0b" give "hex:0a,0b". A mark with no line after it stays
            // in the text, and ParseHexList then refuses it.
            line.text.resize(line.text.find_last_of('\\'));
            const std::string_view more = NextPhysical();
            line.text += Trim(more);
            line.original += '\n';
            line.original += more;
        }
        return line;
    }

    void Problem(const Line& line, std::string reason) {
        problems_.push_back(RegFileProblem{line.number, line.original, std::move(reason)});
    }

    void Handle(const Line& line, std::string_view t) {
        // Both tests look at the original, so they cover every joined line. They come before any
        // conversion to the code page.
        const bool zero = line.original.find('\0') != std::string::npos;
        if (zero || !IsValidUtf8(line.original)) {
            // An unreadable key line must still end the previous key, or the values below it would
            // land in the wrong place.
            if (t.front() == '[') {
                key_ = nullptr;
                keyBad_ = true;
            }
            return Problem(line,
                           zero ? "the line holds a zero byte" : "the line is not UTF-8 text");
        }
        if (t.front() == ';') return Problem(line, "comment lines are not kept");
        if (t.front() == '[') return HandleKey(line, t);
        if (t.front() == '"' || t.front() == '@') return HandleValue(line, t);
        Problem(line, "neither a key nor a value");
    }

    void HandleKey(const Line& line, std::string_view t) {
        // Cleared before the first test, so that each early return leaves the values below this
        // line skipped instead of added to the previous key. Only a line that passes every test
        // sets them again.
        key_ = nullptr;
        keyBad_ = true;
        // Also catches a lone "[", so at least two characters are left for the substring below.
        // Key paths have no escapes: a backslash only separates names.
        if (t.back() != ']') return Problem(line, "the key line does not end with \"]\"");
        const std::string path = Utf8ToCp1250(t.substr(1, t.size() - 2));
        if (!path.empty() && path.front() == '-')
            return Problem(line, "deleting keys is not supported here");
        const size_t sep = path.find('\\');
        const std::string_view rootName = std::string_view(path).substr(0, sep);
        const RegFileRootName* root = nullptr;
        // There is no early exit, so of several entries with an equal name the last one wins.
        for (const RegFileRootName& r : roots_)
            if (EqualsNoCaseAscii(rootName, r.name)) root = &r;
        if (!root) return Problem(line, "the key is not below this file's root");

        // The root's own path comes first, then what follows the name in the file. With name R
        // standing for "A", "[R\B\\C]" gives "A\B\\C" and the parts A, B and C: empty parts from
        // doubled or trailing backslashes are dropped.
        std::string full(root->keyPath);
        if (sep != std::string::npos) full += '\\' + path.substr(sep + 1);
        std::vector<std::string_view> parts;
        for (std::string_view rest = full; !rest.empty();) {
            const size_t s = rest.find('\\');
            const std::string_view part = rest.substr(0, s);
            if (!part.empty()) parts.push_back(part);
            rest.remove_prefix(s == std::string_view::npos ? rest.size() : s + 1);
        }
        // Depth and name lengths are checked before the tree is touched, so a refused key leaves
        // no half-made branch. The depth includes the root's own path, and lengths are counted in
        // code-page bytes.
        if (parts.size() > static_cast<size_t>(kRegMaxKeyDepth))
            return Problem(line, "the key lies too deep");
        for (const std::string_view part : parts)
            if (part.size() > static_cast<size_t>(kRegMaxKeyNameLength))
                return Problem(line, "a key name is too long");

        // With no parts the key is the tree itself. key_ stays behind as a plain pointer after
        // hold is gone, so the tree must keep the node alive while reading goes on.
        RegKeyNode* key = &tree_;
        std::shared_ptr<RegKeyNode> hold;
        for (const std::string_view part : parts) {
            hold = key->AddSubkey(CString(part));
            key = hold.get();
        }
        key_ = key;
        keyBad_ = false;
        ReportLossy(line);
    }

    void HandleValue(const Line& line, std::string_view t) {
        if (!key_) {
            return Problem(line, keyBad_ ? "the value belongs to a key line that was skipped"
                                         : "a value before any key line");
        }
        std::string name;
        // "@" leaves the name empty, which is how the tree marks the default value and how
        // AppendValue recognises it.
        if (t.front() == '@') {
            t.remove_prefix(1);
        } else {
            std::optional<std::string> quoted = TakeQuoted(t);
            if (!quoted) return Problem(line, "the value name is not a closed quoted string");
            name = std::move(*quoted);
        }
        t = Trim(t);
        if (t.empty() || t.front() != '=') return Problem(line, "\"=\" is missing");
        t.remove_prefix(1);
        if (Trim(t) == "-") return Problem(line, "deleting values is not supported here");
        std::string reason;
        std::optional<RegValue> value = ParseData(t, reason);
        if (!value) return Problem(line, std::move(reason));
        // The name was unescaped as UTF-8 and is converted only now, once the data has been read;
        // a line that fails earlier changes nothing in the tree.
        value->name = CString(Utf8ToCp1250(name));
        key_->SetValue(std::move(*value));
        ReportLossy(line);
    }

    // Characters the code page lacks are read as '?': the line is read, and reported so that the
    // original is kept.
    void ReportLossy(const Line& line) {
        // Compares a round trip through the code page with the text. A '?' that the file itself
        // holds comes back unchanged and is not reported.
        if (Cp1250ToUtf8(Utf8ToCp1250(line.text)) != line.text)
            Problem(line, "characters the settings cannot hold were replaced by \"?\"");
    }

    std::string_view text_;
    std::span<const RegFileRootName> roots_;
    RegKeyNode& tree_;
    RegKeyNode* key_ = nullptr; // the key that value lines go to
    bool keyBad_ = false;       // the last key line was skipped
    int lineNo_ = 0;
    std::vector<RegFileProblem> problems_;
};

void AppendQuoted(std::string& out, std::string_view cp1250) {
    out += '"';
    // Most texts are ASCII with no character that takes a backslash: appended whole.
    const bool plain = std::all_of(cp1250.begin(), cp1250.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && c != '\\' && c != '"';
    });
    if (plain) {
        out.append(cp1250);
        out += '"';
        return;
    }
    // ASCII is the same in UTF-8: only other text is converted first.
    const bool ascii = std::all_of(cp1250.begin(), cp1250.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Stays empty for ASCII text, which is then used in place. It must live as long as the view
    // below, which may point into it.
    const std::string converted = ascii ? std::string() : Cp1250ToUtf8(cp1250);
    const std::string_view text = ascii ? cp1250 : std::string_view(converted);
    // The runs between the characters that take a backslash, appended whole.
    const char* run = text.data();
    const char* const end = run + text.size();
    for (const char* p = run; p < end; ++p) {
        if (*p != '\\' && *p != '"') continue;
        out.append(run, static_cast<size_t>(p - run));
        out += '\\';
        // The run starts again at the special character itself, so it is copied right after its
        // backslash: a"b is written as a, then \, then "b.
        run = p;
    }
    out.append(run, static_cast<size_t>(end - run));
    out += '"';
}

// Whether a text can stand in quotes and read back the same.
bool IsQuotable(const std::vector<uint8_t>& text) {
    // Control characters such as line ends would break the line, and bytes without a character in
    // the code page would not come back the same. Such texts go out as hex(1) data instead.
    for (const uint8_t b : text)
        if (b < 0x20 || (b >= 0x80 && Cp1250ToUnicode(b) == 0xFFFD)) return false;
    return true;
}

void AppendHex(std::string& out, std::string_view prefix, const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += prefix;
    // Counts what already stands on the current line, name and prefix included. Without any '\n'
    // rfind gives npos, and npos + 1 is 0, so the whole buffer counts.
    size_t width = out.size() - (out.rfind('\n') + 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const size_t cell = i + 1 < bytes.size() ? 3 : 2;
        // The first byte stays beside the prefix however long the name is. A continued line starts
        // at width 2 and takes 25 cells of 3, which makes 77; the backslash comes after that.
        if (i > 0 && width + cell > kHexLineWidth) {
            out += "\\\n  ";
            width = 2;
        }
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
        if (i + 1 < bytes.size()) out += ',';
        width += cell;
    }
}

void AppendValue(std::string& out, const RegValue& value) {
    if (value.name.IsEmpty()) {
        out += '@';
    } else {
        AppendQuoted(out, value.name.str());
    }
    out += '=';
    if (value.type == kRegSz && IsQuotable(value.data)) {
        AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                           value.data.size()));
    } else if (value.type == kRegSz) {
        std::vector<uint8_t> bytes = value.data;
        // The tree keeps texts without their terminating zero, so it is added here and cut off
        // again by ParseData: the single byte 0a is written as "hex(1):0a,00".
        bytes.push_back(0);
        AppendHex(out, "hex(1):", bytes);
    } else if (value.type == kRegDword && value.data.size() == 4) {
        static constexpr char kDigits[] = "0123456789abcdef";
        uint32_t n = 0;
        // Puts the number together from its highest byte down, as the data is stored lowest byte
        // first: 1f 00 00 00 is written as "dword:0000001f", with all 8 digits.
        for (int i = 3; i >= 0; --i) n = (n << 8) | value.data[static_cast<size_t>(i)];
        out += "dword:";
        for (int shift = 28; shift >= 0; shift -= 4) out += kDigits[(n >> shift) & 0x0F];
    } else if (value.type == kRegBinary) {
        AppendHex(out, "hex:", value.data);
    } else {
        // Takes any other type, and also a dword whose data is not 4 bytes long, which goes out as
        // "hex(4):".
        std::string prefix = "hex(";
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string digits;
        // Builds the digits from the lowest up. The test for empty digits makes type 0 come out as
        // "0".
        for (uint32_t t = value.type; t != 0 || digits.empty(); t >>= 4)
            digits.insert(digits.begin(), kDigits[t & 0x0F]);
        AppendHex(out, prefix + digits + "):", value.data);
    }
    out += '\n';
}

// About the length of the text of a tree, so that it is written into one buffer.
size_t TextSizeHint(const RegKeyNode& root, std::string_view rootName) {
    // Only a guess for reserve: each hex byte counts as 3 characters, and escapes or longer UTF-8
    // forms are left out. If it is too small, the buffer merely grows.
    size_t size = kHeader.size() + 2;
    std::vector<std::pair<const RegKeyNode*, size_t>> pending{{&root, rootName.size()}};
    while (!pending.empty()) {
        const auto [key, pathSize] = pending.back();
        pending.pop_back();
        size += pathSize + 4;
        for (const RegValue& value : key->Values())
            size +=
                value.name.str().size() + value.data.size() * (value.type == kRegSz ? 1 : 3) + 8;
        for (const auto& sub : key->Subkeys())
            pending.emplace_back(sub.get(), pathSize + 1 + sub->Name().str().size());
    }
    return size;
}

} // namespace

std::vector<RegFileProblem>
ReadRegText(std::string_view text, std::span<const RegFileRootName> rootNames, RegKeyNode& root) {
    return Reader(text, rootNames, root).Run();
}

std::string WriteRegText(const RegKeyNode& root, std::string_view rootName) {
    std::string out;
    out.reserve(TextSizeHint(root, rootName));
    out += kHeader;
    out += "\n\n";
    // Pre-order walk without recursion; each entry holds a key and its path below the root.
    std::vector<std::pair<const RegKeyNode*, std::string>> pending{{&root, std::string()}};
    while (!pending.empty()) {
        // Moved out before the pop, so key and path stay valid while the loop below adds entries
        // to the same vector.
        auto [key, path] = std::move(pending.back());
        pending.pop_back();
        // The root gets a line only when it has values of its own. Any other key is written even
        // when empty, so that reading the text creates it again.
        if (key != &root || !key->Values().empty()) {
            out += '[';
            out += rootName;
            out += path;
            out += "]\n";
            for (const RegValue& value : key->Values()) AppendValue(out, value);
            out += '\n';
        }
        const auto& subkeys = key->Subkeys();
        // Pushed in reverse because the last entry is taken first. Subkeys A and B, with A1 below
        // A, are written as A, A\A1, B.
        for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it)
            pending.emplace_back(it->get(), path + '\\' + Cp1250ToUtf8((*it)->Name().str()));
    }
    return out;
}

} // namespace fw
