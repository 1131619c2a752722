#pragma once
// One key of the settings tree: its name, its values in the order they were first written, and
// its subkeys in the order of their names. Names are the system's text (Windows-1250) and compare
// without regard to case, Czech letters included; a key keeps the spelling it was created with.

#include "framework/core/String.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace fw {

// Limits of the registry: a key name's length and the depth of a key below its root.
inline constexpr int kRegMaxKeyNameLength = 255;
inline constexpr int kRegMaxKeyDepth = 512;

struct RegValue {
    CString name; // empty: the key's default value
    uint32_t type = 0;
    std::vector<uint8_t> data; // REG_SZ: the text without a terminating zero
};

class RegKeyNode final {
public:
    explicit RegKeyNode(CString name) : name_(std::move(name)) {}
    RegKeyNode(const RegKeyNode&) = delete;
    RegKeyNode& operator=(const RegKeyNode&) = delete;

    const CString& Name() const { return name_; }
    // The key above, null for a root and for a key taken out of the tree.
    RegKeyNode* Parent() const { return parent_; }
    // True once the key was taken out of the tree (handles still open on it see that).
    bool IsDeleted() const { return deleted_; }

    const std::vector<std::shared_ptr<RegKeyNode>>& Subkeys() const { return subkeys_; }
    std::shared_ptr<RegKeyNode> FindSubkey(const char* name) const;
    // The subkey of that name; created when missing (`created` tells which).
    std::shared_ptr<RegKeyNode> AddSubkey(const CString& name, bool* created = nullptr);
    // Puts a key taken out before back in its place; it must have no sibling of its name.
    void Reattach(const std::shared_ptr<RegKeyNode>& key);
    // Takes a subkey out of the tree with everything below it; null when there is no such key.
    std::shared_ptr<RegKeyNode> RemoveSubkey(const char* name);

    const std::vector<RegValue>& Values() const { return values_; }
    const RegValue* FindValue(const char* name) const;
    // Replaces the value of the same name in its place, or appends it. Gives the value it replaced
    // and its index (-1 for none).
    int SetValue(RegValue&& value, RegValue* replaced = nullptr);
    // Puts a value back at an index (for undoing a deletion).
    void InsertValue(int index, RegValue value);
    // Removes a value; its index, or -1 when there is none of the name.
    int RemoveValue(const char* name, RegValue* removed = nullptr);
    // Removes the value at an index (for undoing an addition).
    void RemoveValueAt(size_t index);

private:
    // One place of the value index: the name's hash and the value's index + 1 (0: empty).
    struct IndexSlot {
        uint32_t hash = 0;
        uint32_t valuePlusOne = 0;
    };

    size_t SubkeyPosition(const char* name) const;
    void MarkSubtree(bool deleted);
    int ValueIndex(std::string_view name, uint32_t hash) const;
    // Enters value i, whose name has that hash, unless a value of its name is entered already
    // (the first one is found).
    void IndexValue(size_t i, uint32_t hash);
    // Twice the places for the values entered, from the hashes the places hold.
    void GrowValueIndex();
    // Indexes every value by its name again (after a value was inserted or removed, or when the
    // index fills up).
    void ReindexValues();

    CString name_;
    RegKeyNode* parent_ = nullptr;
    bool deleted_ = false;
    std::vector<RegValue> values_;
    // The values by their names without regard to case (open addressing, a power of two of
    // places, at most half of them used), so that a key with many values finds one at once.
    std::vector<IndexSlot> valueIndex_;
    std::vector<std::shared_ptr<RegKeyNode>> subkeys_;
};

} // namespace fw
