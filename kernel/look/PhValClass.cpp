#include "kernel/look/PhValClass.h"

#include "framework/core/CodePage.h"
#include "framework/core/Numbers.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhProfile.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

namespace {

static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559);
// No padding: records compare and copy as a whole.
static_assert(sizeof(VALCLASSID) == VALCLASSID_SIZE);

// Offsets of the stored record's fields (their sizes are those of the record's arrays).
constexpr size_t kIdAt = 0;
constexpr size_t kNameAt = 32;
constexpr size_t kUnitAt = 48;
constexpr size_t kLocalNameAt = 64;
constexpr size_t kScaleNameAt = 96;
constexpr size_t kScaleUnitAt = 112;
constexpr size_t kColorsAt = 128;
constexpr size_t kScaleColorAt = 192;
constexpr size_t kHistoStepAt = 196;
static_assert(kHistoStepAt + 4 == VALCLASSID_SIZE);

constexpr int kMaxTreeDepth = 62;
constexpr const char* kValuesSection = "Values";

// The text fields of a record with their stored offsets and their store value names.
struct TextField {
    size_t at;
    const char* valueName;
    std::span<char> (*field)(VALCLASSID&);
};

constexpr TextField kTextFields[] = {
    {kIdAt, nullptr, [](VALCLASSID& r) { return std::span<char>(r.id); }},
    {kNameAt, "Name", [](VALCLASSID& r) { return std::span<char>(r.name); }},
    {kUnitAt, "Unit", [](VALCLASSID& r) { return std::span<char>(r.unit); }},
    {kLocalNameAt, "Local name", [](VALCLASSID& r) { return std::span<char>(r.localName); }},
    {kScaleNameAt, "Scale name", [](VALCLASSID& r) { return std::span<char>(r.scaleName); }},
    {kScaleUnitAt, "Scale unit", [](VALCLASSID& r) { return std::span<char>(r.scaleUnit); }},
};

// The kernel's local names of value classes.
constexpr fw::StringResource kValClassStrings[] = {
    {22002, "Voltage"},
    {22003, "Current"},
    {22004, "Power factor"},
    {22005, "Power"},
    {22006, "Active power"},
    {22007, "Reactive power"},
    {22008, "Apparent Power"},
    {22009, "Temperature"},
    {22010, "Frequency"},
    {22011, "Bits"},
    {22012, "THD values"},
    {22013, "Harmonics"},
    {22014, "Maximum harmonic c."},
    {22015, "El. energy"},
    {22016, "Active energy"},
    {22017, "Reactive energy"},
    {22018, "Apparent energy"},
    {22019, "Phase"},
    {22020, "Signal level"},
};

// A text field's text: up to its terminating zero, never past the field.
std::string_view FieldView(std::span<const char> field) {
    const void* zero = std::memchr(field.data(), 0, field.size());
    const size_t length =
        zero ? static_cast<size_t>(static_cast<const char*>(zero) - field.data()) : field.size();
    return std::string_view(field.data(), length);
}

CString FieldText(std::span<const char> field) {
    return CString(FieldView(field));
}

// Puts a text into a field: at most its size less one characters, the rest zero.
void SetField(std::span<char> field, const char* text) {
    std::fill(field.begin(), field.end(), '\0');
    if (!text) return;
    const size_t length = strnlen(text, field.size() - 1);
    std::memcpy(field.data(), text, length);
}

void PutU32(std::span<uint8_t> out, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(std::span<const uint8_t> in, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= uint32_t{in[at + i]} << (8 * i);
    return v;
}

// A word and a decimal number, as "%s%d" writes them.
CString NumberedName(const char* word, int number) {
    char text[32];
    const size_t length = std::strlen(word);
    std::memcpy(text, word, length);
    const auto end = std::to_chars(text + length, text + sizeof text, number).ptr;
    return CString(text, static_cast<int>(end - text));
}

CString ColorValueName(int number) {
    return NumberedName("Color", number);
}

CString ClassValueName(int number) {
    return NumberedName("Class", number);
}

std::string ProfileKey(const CString& section) {
    return std::string(PH_PROFILE_KEY) + section.str();
}

// A value of a class key that is present and not empty.
bool ReadText(const std::string& key, const char* valueName, CString& text) {
    return GetRegString(PH_ROOT_USER, key.c_str(), valueName, text) && !text.IsEmpty();
}

// "%06X": upper-case hexadecimal digits, at least six, into `text`; their number.
int PutHexColor(COLORREF color, char (&text)[16]) {
    int length = 0;
    for (unsigned v = color; v != 0 || length < 6; v >>= 4)
        text[length++] = "0123456789ABCDEF"[v & 15];
    std::reverse(text, text + length);
    return length;
}

// A stored colour: a hexadecimal number of 32 bits at most, leading white space allowed.
bool ParseColor(const CString& text, COLORREF& color) {
    size_t rest = 0;
    const std::optional<long> v = fw::ParseLongC(text.str(), 16, &rest);
    if (!v || *v < 0 || *v > 0xFFFFFFFFL) return false;
    color = static_cast<COLORREF>(*v);
    return true;
}

bool UsableStep(float step) {
    return std::isfinite(step) && step > 0.0f;
}

// Splits a class path at its dots; false when a component is empty.
bool SplitPath(const CString& path, std::vector<CString>& components) {
    components.clear();
    int start = 0;
    for (;;) {
        int end = path.Find('.', start);
        if (end < 0) end = path.GetLength();
        if (end == start) return false;
        components.push_back(path.Mid(start, end - start));
        if (end == path.GetLength()) return true;
        start = end + 1;
    }
}

// Walks the sub-class names listed at a class key in their order ("Class1", "Class2", ... up to
// the first one missing, empty or not a text) until `visit` returns true; the count walked.
// The key is opened once for the whole list; `visit` gets each name as a zero-terminated text and
// its length.
template <class Visit> int WalkListedNames(const CString& classPath, Visit visit) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(GetRegRootKey(PH_ROOT_USER),
                     ProfileKey(ph::ValClassSection(classPath)).c_str(), 0, KEY_READ,
                     &key) != ERROR_SUCCESS)
        return 0;
    int count = 0;
    std::vector<BYTE> text(64);
    char valueName[24] = "Class";
    for (int number = 1;; ++number) {
        const auto end = std::to_chars(valueName + 5, valueName + sizeof valueName - 1, number).ptr;
        *end = '\0';
        DWORD type = REG_NONE;
        DWORD size = static_cast<DWORD>(text.size());
        LONG rc = RegQueryValueEx(key, valueName, nullptr, &type, text.data(), &size);
        if (rc == ERROR_MORE_DATA) {
            text.resize(size);
            rc = RegQueryValueEx(key, valueName, nullptr, &type, text.data(), &size);
        }
        if (rc != ERROR_SUCCESS || type != REG_SZ || size <= 1) break;
        ++count;
        if (visit(reinterpret_cast<const char*>(text.data()), static_cast<int>(size - 1))) break;
    }
    RegCloseKey(key);
    return count;
}

// Whether `name` is listed at a class key, without regard to case; the name as stored.
bool FindListedName(const CString& parentPath, const CString& name, CString& stored) {
    bool found = false;
    WalkListedNames(parentPath, [&](const char* listed, int length) {
        found = length == name.GetLength() && name.CompareNoCase(listed) == 0;
        if (found) stored = listed;
        return found;
    });
    return found;
}

// Values written into one key through one handle of it, the key made below `parent` when missing
// (as RegisterString writes them, without opening the key for every value).
class KeyTexts {
public:
    KeyTexts(HKEY parent, const char* subkey) {
        if (RegCreateKeyEx(parent, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &key_, nullptr) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~KeyTexts() {
        if (key_) RegCloseKey(key_);
    }
    KeyTexts(const KeyTexts&) = delete;
    KeyTexts& operator=(const KeyTexts&) = delete;

    HKEY get() const { return key_; }

    bool Write(const char* valueName, std::string_view text) const {
        return key_ &&
               RegSetValueEx(key_, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                             static_cast<DWORD>(text.size())) == ERROR_SUCCESS;
    }
    bool WriteColor(const char* valueName, COLORREF color) const {
        char text[16];
        return Write(valueName,
                     std::string_view(text, static_cast<size_t>(PutHexColor(color, text))));
    }

private:
    HKEY key_ = nullptr;
};

// Writes a class key's properties as a first registration does, the key made below its parent's.
bool WriteClassKey(HKEY parent, const CString& name, const VALCLASSID& record) {
    const KeyTexts out(parent, name);
    bool ok = out.Write("Name", FieldView(record.name)) &&
              out.Write("Unit", FieldView(record.unit)) &&
              out.Write("Local name", FieldView(record.localName));
    if (ok && record.scaleName[0] != '\0') {
        ok = out.Write("Scale name", FieldView(record.scaleName)) &&
             out.Write("Scale unit", FieldView(record.scaleUnit)) &&
             out.WriteColor("Scale color", record.scaleColor);
    }
    // "%f": six decimals.
    char step[64];
    const auto stepEnd =
        std::to_chars(step, step + sizeof step, static_cast<double>(record.histoStep),
                      std::chars_format::fixed, 6);
    ok = ok && stepEnd.ec == std::errc() &&
         out.Write("Histo step", std::string_view(step, static_cast<size_t>(stepEnd.ptr - step)));
    char colorName[24] = "Color";
    for (int i = 0; ok && i < PH_VALCLASS_COLORS; ++i) {
        *std::to_chars(colorName + 5, colorName + sizeof colorName - 1, i + 1).ptr = '\0';
        ok = out.WriteColor(colorName, record.colors[i]);
    }
    return ok;
}

void AddTreeLevel(const CString& parentPath, const VALCLASSID& parent, int depth,
                  std::vector<ph::ValClassNode>& out) {
    if (depth > kMaxTreeDepth) return;
    for (const CString& name : ph::GetValSubClassNames(parentPath)) {
        // A hand-made name holding a separator could never be looked up.
        if (name.FindOneOf(".\\") >= 0) continue;
        const CString path = parentPath.IsEmpty() ? name : parentPath + "." + name;
        VALCLASSID record = parent;
        SetField(record.id, path);
        FillValclassId(path, &record);
        out.push_back({record, depth});
        AddTreeLevel(path, record, depth + 1, out);
    }
}

// The look-up cache; its records stay until the outermost end.
struct EnumCache {
    int openCount = 0;
    std::vector<std::unique_ptr<VALCLASSID>> records;
};

EnumCache& Cache() {
    static EnumCache cache;
    return cache;
}

} // namespace

void EncodeValClassId(const VALCLASSID& record, std::span<uint8_t, VALCLASSID_SIZE> out) {
    std::fill(out.begin(), out.end(), uint8_t{0});
    VALCLASSID copy = record;
    for (const TextField& text : kTextFields) {
        const CString value = FieldText(text.field(copy));
        // Cut to the field less one, so that a reader always finds the terminating zero.
        const size_t length =
            std::min(static_cast<size_t>(value.GetLength()), text.field(copy).size() - 1);
        std::memcpy(out.data() + text.at, value.c_str(), length);
    }
    for (int i = 0; i < PH_VALCLASS_COLORS; ++i)
        PutU32(out, kColorsAt + 4 * static_cast<size_t>(i), record.colors[i]);
    PutU32(out, kScaleColorAt, record.scaleColor);
    PutU32(out, kHistoStepAt, std::bit_cast<uint32_t>(record.histoStep));
}

VALCLASSID DecodeValClassId(std::span<const uint8_t, VALCLASSID_SIZE> in) {
    VALCLASSID record{};
    for (const TextField& text : kTextFields) {
        std::span<char> field = text.field(record);
        const std::span<const char> stored(reinterpret_cast<const char*>(in.data()) + text.at,
                                           field.size());
        SetField(field, FieldText(stored).c_str());
    }
    for (int i = 0; i < PH_VALCLASS_COLORS; ++i)
        record.colors[i] = GetU32(in, kColorsAt + 4 * static_cast<size_t>(i));
    record.scaleColor = GetU32(in, kScaleColorAt);
    record.histoStep = std::bit_cast<float>(GetU32(in, kHistoStepAt));
    return record;
}

void FillValclassId(const char* classPath, VALCLASSID* record) {
    if (!record) return;
    CString path(classPath);
    path.Replace('\\', '.');
    const std::string key = ProfileKey(ph::ValClassSection(path));

    CString text;
    for (const TextField& field : kTextFields) {
        if (field.valueName && ReadText(key, field.valueName, text))
            SetField(field.field(*record), text);
    }
    if (ReadText(key, "Histo step", text)) {
        size_t rest = 0;
        const std::optional<double> step = fw::ParseDoubleC(text.str(), &rest);
        const bool fits = step && std::abs(*step) <= std::numeric_limits<float>::max();
        record->histoStep = fits ? static_cast<float>(*step) : 1.0f;
    }
    // Histograms divide by the step: 0 (what plug-ins register), negative or not finite is 1.0.
    if (!UsableStep(record->histoStep)) record->histoStep = 1.0f;

    for (int i = 0; i < PH_VALCLASS_COLORS; ++i) {
        COLORREF color = 0;
        if (ReadText(key, ColorValueName(i + 1), text) && ParseColor(text, color))
            record->colors[i] = color;
    }
    COLORREF color = 0;
    if (ReadText(key, "Scale color", text) && ParseColor(text, color)) record->scaleColor = color;
}

int GetValueSubClassId(const char* id, const char* parentPath, VALCLASSID* record) {
    const CString target(id);
    CString parent(parentPath);
    int start = 0;
    if (!parent.IsEmpty()) {
        const int n = parent.GetLength();
        if (target.GetLength() <= n + 1 || target.Left(n).CompareNoCase(parent) != 0 ||
            target[n] != '.')
            return 0;
        start = n + 1;
    }
    for (;;) {
        int end = target.Find('.', start);
        if (end < 0) end = target.GetLength();
        if (end == start) return 0;
        CString stored;
        if (!FindListedName(parent, target.Mid(start, end - start), stored)) return 0;
        const CString path = parent.IsEmpty() ? stored : parent + "." + stored;
        if (record) {
            FillValclassId(path, record);
            SetField(record->id, path);
        }
        if (end == target.GetLength()) return 1;
        parent = path;
        start = end + 1;
    }
}

int GetValueClassId(const char* id, VALCLASSID* record) {
    return GetValueSubClassId(id, "", record);
}

namespace {

// The sub-classes listed at parent paths, read once for a batch of registrations and kept up to
// date by them: the parent path (as given), the number of names and the names in lower case (as
// CString::CompareNoCase compares them).
struct Listing {
    CString parentPath;
    int count = 0;
    std::unordered_set<std::string> folded;
    std::unique_ptr<KeyTexts> key; // the parent's key, once a class was written below it
};
using Listings = std::vector<Listing>;

std::string Folded(const char* text) {
    const unsigned char* lower = fw::Cp1250LowerTable();
    std::string out(text);
    for (char& c : out) c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
    return out;
}

int RegisterClass(const VALCLASSID& record, Listings* listings) {
    const CString id = FieldText(record.id);
    std::vector<CString> components;
    if (!SplitPath(id, components)) return 0;
    const int lastDot = id.ReverseFind('.');
    const CString parentPath = lastDot < 0 ? CString() : id.Left(lastDot);
    const CString& name = components.back();
    const auto same = [&](const char* stored, int length) {
        return length == name.GetLength() && name.CompareNoCase(stored) == 0;
    };

    // One walk of the parent's list (or the list known to the batch) finds the class or the
    // number of the next entry.
    bool listed = false;
    int count = 0;
    Listing* listing = nullptr;
    if (listings) {
        auto it = std::find_if(listings->begin(), listings->end(), [&](const Listing& l) {
            return l.parentPath.CompareNoCase(parentPath) == 0;
        });
        if (it == listings->end()) {
            Listing fresh{parentPath, 0, {}, nullptr};
            for (const CString& n : ph::GetValSubClassNames(parentPath)) {
                fresh.folded.insert(Folded(n));
                ++fresh.count;
            }
            listings->push_back(std::move(fresh));
            it = listings->end() - 1;
        }
        listing = &*it;
        listed = listing->folded.contains(Folded(name));
        count = listing->count;
    } else {
        count = WalkListedNames(parentPath, [&](const char* stored, int length) {
            listed = same(stored, length);
            return listed;
        });
    }
    if (listed) return 1;
    // The properties, then the list entry, written together; a failed write leaves nothing.
    PhProfileBatch batch;
    // The class key is made below its parent's key, which is opened once for a batch's classes.
    std::unique_ptr<KeyTexts> own;
    std::unique_ptr<KeyTexts>& parentKey = listing ? listing->key : own;
    if (!parentKey) {
        parentKey = std::make_unique<KeyTexts>(GetRegRootKey(PH_ROOT_USER),
                                               ProfileKey(ph::ValClassSection(parentPath)).c_str());
    }
    if (!parentKey->get() || !WriteClassKey(parentKey->get(), name, record) ||
        !parentKey->Write(ClassValueName(count + 1), name.str()))
        return 0;
    if (batch.Commit() != ERROR_SUCCESS) return 0;
    if (listing) {
        listing->folded.insert(Folded(name));
        ++listing->count;
    }
    return 1;
}

VALCLASSID TextRecord(const char* id, const char* name, const char* unit, unsigned localNameId,
                      const char* scaleName, const char* scaleUnit) {
    VALCLASSID record;
    std::memset(&record, 0, sizeof record);
    SetField(record.id, id);
    SetField(record.name, name);
    SetField(record.unit, unit);
    if (localNameId != 0) SetField(record.localName, LoadChars(localNameId));
    SetField(record.scaleName, scaleName);
    SetField(record.scaleUnit, scaleUnit);
    return record;
}

} // namespace

int SetValueClassId(const VALCLASSID* record) {
    return record ? RegisterClass(*record, nullptr) : 0;
}

int SetValueClasses(std::span<const ValueClassDef> classes) {
    PhProfileBatch batch;
    Listings listings;
    for (const ValueClassDef& c : classes) {
        const VALCLASSID record =
            TextRecord(c.id, c.name, c.unit, c.localNameId, c.scaleName, c.scaleUnit);
        if (!RegisterClass(record, &listings)) return 0;
    }
    return batch.Commit() == ERROR_SUCCESS ? 1 : 0;
}

int SetValueClass(const char* id, const char* name, const char* unit, unsigned localNameId,
                  const char* scaleName, const char* scaleUnit) {
    return RegisterClass(TextRecord(id, name, unit, localNameId, scaleName, scaleUnit), nullptr);
}

void BeginEnumValClasses() {
    ++Cache().openCount;
}

VALCLASSID* EnumValueClassId(const char* id) {
    if (!id) return nullptr;
    EnumCache& cache = Cache();
    for (const auto& record : cache.records)
        if (FieldText(record->id).CompareNoCase(id) == 0) return record.get();
    auto record = std::make_unique<VALCLASSID>();
    if (!GetValueClassId(id, record.get())) return nullptr;
    cache.records.push_back(std::move(record));
    return cache.records.back().get();
}

void EndEnumValClasses() {
    EnumCache& cache = Cache();
    if (cache.openCount > 0) --cache.openCount;
    if (cache.openCount == 0) cache.records.clear();
}

std::span<const fw::StringResource> PhValClassStrings() {
    return kValClassStrings;
}

namespace ph {

CString ValClassSection(const char* classPath) {
    CString section(kValuesSection);
    CString path(classPath);
    if (path.IsEmpty()) return section;
    path.Replace('.', '\\');
    return section + "\\" + path;
}

std::vector<CString> GetValSubClassNames(const char* classPath) {
    std::vector<CString> names;
    WalkListedNames(classPath, [&](const char* name, int) {
        names.emplace_back(name);
        return false;
    });
    return names;
}

std::vector<ValClassNode> ReadValClassTree() {
    std::vector<ValClassNode> nodes;
    VALCLASSID top;
    std::memset(&top, 0, sizeof top);
    AddTreeLevel(CString(), top, 0, nodes);
    return nodes;
}

} // namespace ph
