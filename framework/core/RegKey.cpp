/*
 * Finds, adds, removes and restores the subkeys and values of one settings key. Subkeys are found
 * by binary search in a sorted list, values through a hash table holding their positions in the
 * value list, so a change that shifts positions ends in ReindexValues. RemoveSubkey and
 * RemoveValue hand back what they took out, and Reattach and InsertValue put it back, which is how
 * the registry calls undo a change. Nothing here locks; those calls take the store's lock first.
 */
#include "framework/core/RegKey.h"

#include "framework/core/CodePage.h"

#include <algorithm>
#include <cstring>

namespace fw {

// Gives the list's size when every name sorts below `name`, so a lookup checks the bound before
// comparing. With "Alpha" and "Paths" present, "paths" gives 1 and "Root" gives 2, the place where
// a new key keeps the order.
size_t RegKeyNode::SubkeyPosition(const char* name) const {
    // Subkeys stay sorted by name without regard to case: the first not below `name`.
    const auto it = std::lower_bound(subkeys_.begin(), subkeys_.end(), name,
                                     [](const std::shared_ptr<RegKeyNode>& key, const char* n) {
                                         return key->name_.CompareNoCase(n) < 0;
                                     });
    return static_cast<size_t>(it - subkeys_.begin());
}

std::shared_ptr<RegKeyNode> RegKeyNode::FindSubkey(const char* name) const {
    const size_t pos = SubkeyPosition(name);
    if (pos < subkeys_.size() && subkeys_[pos]->name_.CompareNoCase(name) == 0)
        return subkeys_[pos];
    return nullptr;
}

std::shared_ptr<RegKeyNode> RegKeyNode::AddSubkey(const CString& name, bool* created) {
    const size_t pos = SubkeyPosition(name);
    const bool found = pos < subkeys_.size() && subkeys_[pos]->name_.CompareNoCase(name) == 0;
    if (created) *created = !found;
    if (found) return subkeys_[pos];
    auto key = std::make_shared<RegKeyNode>(name);
    // The parent's list owns the child; this plain pointer back owns nothing, so the two do not
    // keep each other alive.
    key->parent_ = this;
    subkeys_.insert(subkeys_.begin() + static_cast<std::ptrdiff_t>(pos), key);
    return key;
}

void RegKeyNode::Reattach(const std::shared_ptr<RegKeyNode>& key) {
    // Searched again because siblings may have come or gone since the key was taken out.
    const size_t pos = SubkeyPosition(key->name_);
    key->parent_ = this;
    // Handles still open on the key or below it pass the IsDeleted check again after this.
    key->MarkSubtree(false);
    subkeys_.insert(subkeys_.begin() + static_cast<std::ptrdiff_t>(pos), key);
}

std::shared_ptr<RegKeyNode> RegKeyNode::RemoveSubkey(const char* name) {
    const size_t pos = SubkeyPosition(name);
    if (pos >= subkeys_.size() || subkeys_[pos]->name_.CompareNoCase(name) != 0) return nullptr;
    // This share keeps the key alive once the list drops its own. Its subkeys stay attached to it,
    // so Reattach brings back the whole subtree.
    std::shared_ptr<RegKeyNode> key = subkeys_[pos];
    subkeys_.erase(subkeys_.begin() + static_cast<std::ptrdiff_t>(pos));
    key->parent_ = nullptr;
    key->MarkSubtree(true);
    return key;
}

namespace {

// A name as the comparison without regard to case sees it: up to its first zero.
std::string_view NameOf(const CString& name) {
    const std::string& s = name.str();
    return std::string_view(s.data(), strnlen(s.data(), s.size()));
}

// FNV-1a over the lower-case bytes.
uint32_t FoldedHash(std::string_view name) {
    // Must fold and mix exactly as HashedName does, or lookups would miss values that SetValue
    // entered. An empty name leaves 2166136261, whose low four bits are 5, so among 16 places its
    // search starts at 5.
    const unsigned char* lower = Cp1250LowerTable();
    uint32_t h = 2166136261u;
    for (const char c : name) {
        h ^= lower[static_cast<unsigned char>(c)];
        h *= 16777619u;
    }
    return h;
}

// A stored name as NameOf gives it, and its hash, in one pass.
std::string_view HashedName(const CString& name, uint32_t& h) {
    const std::string& s = name.str();
    const unsigned char* lower = Cp1250LowerTable();
    h = 2166136261u;
    size_t n = 0;
    for (; n < s.size() && s[n] != '\0'; ++n) {
        h ^= lower[static_cast<unsigned char>(s[n])];
        h *= 16777619u;
    }
    return std::string_view(s.data(), n);
}

bool FoldedEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const unsigned char* lower = Cp1250LowerTable();
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower[static_cast<unsigned char>(a[i])] != lower[static_cast<unsigned char>(b[i])])
            return false;
    }
    return true;
}

} // namespace

int RegKeyNode::ValueIndex(std::string_view wanted, uint32_t h) const {
    if (valueIndex_.empty()) return -1;
    const size_t mask = valueIndex_.size() - 1;
    // Steps on from the hash's place, from the last back to 0. It ends only at a match or an empty
    // place, so the table must never be full.
    for (size_t at = h & mask;; at = (at + 1) & mask) {
        const IndexSlot& slot = valueIndex_[at];
        if (slot.valuePlusOne == 0) return -1;
        const size_t i = slot.valuePlusOne - 1;
        // Different names can share a hash, so the names decide; the hash just spares most
        // comparisons.
        if (slot.hash == h && FoldedEqual(NameOf(values_[i].name), wanted))
            return static_cast<int>(i);
    }
}

void RegKeyNode::IndexValue(size_t i, uint32_t h) {
    const size_t mask = valueIndex_.size() - 1;
    for (size_t at = h & mask;; at = (at + 1) & mask) {
        IndexSlot& slot = valueIndex_[at];
        if (slot.valuePlusOne == 0) {
            slot = IndexSlot{h, static_cast<uint32_t>(i + 1)};
            return;
        }
        if (slot.hash == h &&
            FoldedEqual(NameOf(values_[slot.valuePlusOne - 1].name), NameOf(values_[i].name)))
            return;
    }
}

void RegKeyNode::ReindexValues() {
    size_t places = 8;
    while (places < values_.size() * 2) places *= 2;
    valueIndex_.assign(places, IndexSlot{});
    // In order, so that of equal names the first is found, as a scan in order would find it.
    for (size_t i = 0; i < values_.size(); ++i) IndexValue(i, FoldedHash(NameOf(values_[i].name)));
}

void RegKeyNode::GrowValueIndex() {
    std::vector<IndexSlot> old(std::max<size_t>(valueIndex_.size(), 8) * 2);
    // After the swap `old` holds the former places and the member the new empty ones.
    old.swap(valueIndex_);
    // The names entered differ from each other: each goes to the first free place of its hash.
    const size_t mask = valueIndex_.size() - 1;
    for (const IndexSlot& slot : old) {
        if (slot.valuePlusOne == 0) continue;
        // A wider mask uses one more bit of the hash: hash 21 starts at 5 among 16 places, at 21
        // among 32.
        size_t at = slot.hash & mask;
        while (valueIndex_[at].valuePlusOne != 0) at = (at + 1) & mask;
        valueIndex_[at] = slot;
    }
}

// A null name means the default value. The pointer leads into the value list, so adding or
// removing values can invalidate it.
const RegValue* RegKeyNode::FindValue(const char* name) const {
    const std::string_view wanted(name ? name : "");
    const int i = ValueIndex(wanted, FoldedHash(wanted));
    return i < 0 ? nullptr : &values_[static_cast<size_t>(i)];
}

int RegKeyNode::SetValue(RegValue&& value, RegValue* replaced) {
    uint32_t h = 0;
    // This view points into `value`, so it is used up before the move below; afterwards only the
    // hash is needed.
    const std::string_view name = HashedName(value.name, h);
    const int i = ValueIndex(name, h);
    if (i < 0) {
        // Keys mostly get a few values, one by one.
        if (values_.empty()) values_.reserve(8);
        values_.push_back(std::move(value));
        // At most half of the places used.
        if (values_.size() * 2 > valueIndex_.size()) GrowValueIndex();
        // Comes after growing, which carries over only values already entered. For a new key the
        // first value makes 16 places and the ninth, as 18 > 16, makes 32.
        IndexValue(values_.size() - 1, h);
        return -1;
    }
    RegValue& old = values_[static_cast<size_t>(i)];
    // The value keeps the spelling of its name from when it was first written, as a key does.
    value.name = old.name;
    if (replaced) *replaced = std::move(old);
    old = std::move(value);
    return i;
}

void RegKeyNode::InsertValue(int index, RegValue value) {
    // Clamps the index: with 4 values, -1 becomes 0 and 9 becomes 4, an append.
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), values_.size());
    values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(at), std::move(value));
    ReindexValues();
}

void RegKeyNode::RemoveValueAt(size_t index) {
    if (index >= values_.size()) return;
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(index));
    ReindexValues();
}

int RegKeyNode::RemoveValue(const char* name, RegValue* removed) {
    const std::string_view wanted(name ? name : "");
    const int i = ValueIndex(wanted, FoldedHash(wanted));
    if (i < 0) return -1;
    if (removed) *removed = std::move(values_[static_cast<size_t>(i)]);
    values_.erase(values_.begin() + i);
    ReindexValues();
    return i;
}

void RegKeyNode::MarkSubtree(bool deleted) {
    // A list of pending keys instead of recursion, so deep trees do not use up the call stack.
    std::vector<RegKeyNode*> pending{this};
    while (!pending.empty()) {
        RegKeyNode* key = pending.back();
        pending.pop_back();
        key->deleted_ = deleted;
        for (const auto& sub : key->subkeys_) pending.push_back(sub.get());
    }
}

} // namespace fw
