/*
 * Holds the tree of value classes as a flat list in which each item carries its record and the
 * index of its parent, and edits one current item through text fields and paged colour buttons.
 * The list is filled either from the settings store or from a scheme file; both replace it whole
 * and drop the selection. Edits live in the list alone until SaveData writes them to the store.
 * Shown texts enter the current record through ReadBack, which Select and SaveData call first,
 * whereas colours are changed directly through the pointer ButtonColor gives.
 */
#include "kernel/look/PhValclassPage.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Numbers.h"
#include "framework/core/Resources.h"
#include "kernel/base/PhProfile.h"
#include "kernel/look/PhEnvSheet.h"
#include "kernel/look/PhKsnFile.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace ph {
namespace {

constexpr unsigned IDS_SCALE = 22001;
constexpr int kStepChars = 29;

// Clearing the whole field first leaves the last byte zero after a cut: a 16-byte field takes at
// most 15 characters. The text must not lie in the field itself, as it would be wiped before the
// copy.
void PutField(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

// The length is bounded by the field, so a text without a terminating zero is not read past its
// end.
template <size_t N> CString FieldText(const char (&field)[N]) {
    return CString(field, static_cast<int>(strnlen(field, N)));
}

CString LastComponent(const char* id) {
    const char* dot = std::strrchr(id, '.');
    return CString(dot ? dot + 1 : id);
}

// The digits follow the COLORREF order blue, green, red: pure red, 0x000000FF, gives "0000FF".
CString Hex(COLORREF color) {
    CString text;
    text.Format("%06X", static_cast<unsigned>(color));
    return text;
}

bool SameField(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

void WriteOrRemove(const CString& section, const char* name, bool write, const char* text) {
    if (write)
        PhWriteProfileString(section, name, text);
    else
        PhDeleteProfileValue(section, name);
}

} // namespace

void ValclassTreeModel::FillViaIni() {
    items_.clear();
    current_ = kRoot;
    firstColor_ = 0;
    // Index of the latest item at each depth on the path to the last one added. For depths 0, 1, 0
    // the third class shrinks it to nothing, so its parent is kRoot and not item 0.
    std::vector<int> lastAtDepth;
    for (const ValClassNode& node : ReadValClassTree()) {
        const size_t depth = static_cast<size_t>(node.depth);
        if (depth > lastAtDepth.size()) continue; // a level ReadValClassTree never skips
        lastAtDepth.resize(depth);
        const int parent = depth == 0 ? kRoot : lastAtDepth[depth - 1];
        items_.push_back(Item{node.record, parent, LastComponent(node.record.id)});
        lastAtDepth.push_back(static_cast<int>(items_.size()) - 1);
    }
}

// Names, units, steps and all sixteen colours are written for every class, inherited or not, so a
// later change of a parent's colours no longer reaches its saved sub-classes.
void ValclassTreeModel::FillIniViaTree() const {
    PhProfileBatch batch;
    for (const Item& item : items_) {
        const VALCLASSID& r = item.record;
        const CString section = ValClassSection(r.id);
        PhWriteProfileString(section, "Name", FieldText(r.name));
        PhWriteProfileString(section, "Unit", FieldText(r.unit));
        PhWriteProfileString(section, "Local name", FieldText(r.localName));
        // A top-level class has nothing to inherit from, so its scale is written even when empty.
        const VALCLASSID* parent = item.parent == kRoot ? nullptr : &items_[item.parent].record;
        const bool scaleName =
            !parent || !SameField(FieldText(r.scaleName), FieldText(parent->scaleName));
        const bool scaleUnit =
            !parent || !SameField(FieldText(r.scaleUnit), FieldText(parent->scaleUnit));
        // A sub-class that shares its parent's scale keeps no scale of its own: one stored
        // earlier is removed, else it would come back on the next start and undo the edit.
        WriteOrRemove(section, "Scale name", scaleName, FieldText(r.scaleName));
        WriteOrRemove(section, "Scale unit", scaleUnit, FieldText(r.scaleUnit));
        // The colour goes by the scale name's test and is not compared on its own.
        WriteOrRemove(section, "Scale color", scaleName, Hex(r.scaleColor));
        for (int i = 0; i < PH_VALCLASS_COLORS; ++i) {
            CString name;
            name.Format("Color%d", i + 1);
            PhWriteProfileString(section, name, Hex(r.colors[i]));
        }
        CString step;
        step.Format("%f", static_cast<double>(r.histoStep));
        PhWriteProfileString(section, "Histo step", step);
    }
    batch.Commit();
}

// The shown texts must be taken over first, else the last edits of the current class would miss
// the store.
void ValclassTreeModel::SaveData(const ValFields& shown) {
    ReadBack(shown);
    FillIniViaTree();
}

int ValclassTreeModel::ImportDefault() {
    return Import(ProgramFolderFile("Default.ksn"));
}

int ValclassTreeModel::Import(const char* path) {
    KsnScheme scheme;
    try {
        // Read before anything is cleared, so a file that cannot be read leaves the present tree
        // and selection as they were.
        scheme = ReadKsnFile(path);
    } catch (const CException&) {
        return 0;
    }
    items_.clear();
    current_ = kRoot;
    firstColor_ = 0;
    // A damaged scheme still counts as imported: the classes it gave are taken and the error is
    // kept beside them.
    error_ = scheme.damaged ? scheme.error : CString();
    std::vector<int> lastAtDepth;
    for (const ValClassNode& node : scheme.classes) {
        // DecodeKsn places every depth it gives: at most one below the class before.
        const size_t depth = static_cast<size_t>(node.depth);
        if (node.depth < 0 || depth > lastAtDepth.size()) break;
        lastAtDepth.resize(depth);
        const int parent = depth == 0 ? kRoot : lastAtDepth[depth - 1];
        items_.push_back(Item{node.record, parent, FieldText(node.record.id)});
        lastAtDepth.push_back(static_cast<int>(items_.size()) - 1);
    }
    return 1;
}

// Counts the steps up to the root. The walk ends because a parent is always added before its
// children and so has a smaller index.
int ValclassTreeModel::Depth(int index) const {
    int depth = 0;
    for (int p = items_[index].parent; p != kRoot; p = items_[p].parent) ++depth;
    return depth;
}

// The list is already in the order it was read, so depths alone are enough to carry the parent
// links into the file.
int ValclassTreeModel::Export(const char* path) const {
    std::vector<ValClassNode> nodes;
    nodes.reserve(items_.size());
    for (size_t i = 0; i < items_.size(); ++i)
        nodes.push_back(ValClassNode{items_[i].record, Depth(static_cast<int>(i))});
    try {
        WriteKsnFile(path, nodes);
    } catch (const CException&) {
        return 0;
    }
    return 1;
}

// The pointer leads into the list and is void once the tree is filled or imported again.
VALCLASSID* ValclassTreeModel::CurrentRecord() {
    return current_ == kRoot ? nullptr : &items_[current_].record;
}

ValFields ValclassTreeModel::Fields() const {
    if (current_ == kRoot) return {};
    const VALCLASSID& r = items_[current_].record;
    // Enough digits that showing and reading back keeps the step ("%.1f" would round 0.25).
    CString step(fw::FormatC("%g", static_cast<double>(r.histoStep)));
    return ValFields{FieldText(r.id),
                     FieldText(r.name),
                     FieldText(r.unit),
                     FieldText(r.localName),
                     FieldText(r.scaleName),
                     FieldText(r.scaleUnit),
                     step};
}

// The id is shown but not taken back, so editing cannot move a class in the tree. With no class
// selected nothing happens.
void ValclassTreeModel::ReadBack(const ValFields& shown) {
    VALCLASSID* r = CurrentRecord();
    if (!r) return;
    PutField(r->name, sizeof r->name, shown.name);
    PutField(r->unit, sizeof r->unit, shown.unit);
    PutField(r->localName, sizeof r->localName, shown.localName);
    PutField(r->scaleName, sizeof r->scaleName, shown.scaleName);
    PutField(r->scaleUnit, sizeof r->scaleUnit, shown.scaleUnit);
    const std::string text = shown.step.str().substr(0, kStepChars);
    size_t rest = 0; // the leading number, as a scanned float
    const std::optional<double> step = fw::ParseDoubleC(text, &rest);
    // A step must divide: 0, negative or unreadable is the neutral 1.0.
    r->histoStep = step && std::isfinite(*step) && *step > 0 ? static_cast<float>(*step) : 1.0f;
}

ValFields ValclassTreeModel::Select(int index, const ValFields& shown) {
    // Must come before the selection moves, or the old class's texts would overwrite the new
    // one's.
    ReadBack(shown);
    // An index outside the list selects the root, for which the returned fields are empty.
    current_ = index >= 0 && static_cast<size_t>(index) < items_.size() ? index : kRoot;
    firstColor_ = 0;
    return Fields();
}

void ValclassTreeModel::SetColorPage(int position) {
    if (position < 0) position = 0;
    if (position > 3) position = 3;
    // Positions 0 to 3 start at colours 0, 4, 8 and 12.
    firstColor_ = 4 * position;
}

// Numbers count from 1, and 0 means no curve colour. On page 2, button 1 gives 8 + 1 + 1 = 10,
// stored in colors[9].
int ValclassTreeModel::ColorNumber(int button) const {
    if (button < 0 || button >= kScaleButton) return 0;
    return firstColor_ + button + 1;
}

COLORREF* ValclassTreeModel::ButtonColor(int button) {
    VALCLASSID* r = CurrentRecord();
    if (!r || button < 0 || button > kScaleButton) return nullptr;
    // Handled before the array access, since ColorNumber gives 0 for this button and the index
    // would be -1.
    if (button == kScaleButton) return &r->scaleColor;
    return &r->colors[ColorNumber(button) - 1];
}

// A curve button joins the class's short name and the colour number, as "P10"; it is blank at the
// root, while the scale button keeps its text there.
CString ValclassTreeModel::ButtonLabel(int button) const {
    if (button == kScaleButton) {
        CString text;
        LoadString(text, IDS_SCALE);
        return text;
    }
    CString text;
    if (current_ != kRoot)
        text.Format("%s%d", static_cast<const char*>(FieldText(items_[current_].record.name)),
                    ColorNumber(button));
    return text;
}

} // namespace ph
