#include "framework/core/RegKey.h"

#include "framework/core/CodePage.h"

#include <algorithm>

namespace fw {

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
    key->parent_ = this;
    subkeys_.insert(subkeys_.begin() + static_cast<std::ptrdiff_t>(pos), key);
    return key;
}

void RegKeyNode::Reattach(const std::shared_ptr<RegKeyNode>& key) {
    const size_t pos = SubkeyPosition(key->name_);
    key->parent_ = this;
    key->MarkSubtree(false);
    subkeys_.insert(subkeys_.begin() + static_cast<std::ptrdiff_t>(pos), key);
}

std::shared_ptr<RegKeyNode> RegKeyNode::RemoveSubkey(const char* name) {
    const size_t pos = SubkeyPosition(name);
    if (pos >= subkeys_.size() || subkeys_[pos]->name_.CompareNoCase(name) != 0) return nullptr;
    std::shared_ptr<RegKeyNode> key = subkeys_[pos];
    subkeys_.erase(subkeys_.begin() + static_cast<std::ptrdiff_t>(pos));
    key->parent_ = nullptr;
    key->MarkSubtree(true);
    return key;
}

size_t RegKeyNode::FoldedHash::operator()(std::string_view name) const {
    // FNV-1a over the lower-case bytes.
    size_t h = 14695981039346656037u;
    for (const char c : name) {
        h ^= Cp1250ToLower(static_cast<unsigned char>(c));
        h *= 1099511628211u;
    }
    return h;
}

bool RegKeyNode::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Cp1250ToLower(static_cast<unsigned char>(a[i])) !=
            Cp1250ToLower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

int RegKeyNode::ValueIndex(const char* name) const {
    const auto it = valueIndex_.find(std::string_view(name ? name : ""));
    return it == valueIndex_.end() ? -1 : static_cast<int>(it->second);
}

void RegKeyNode::ReindexValues() {
    valueIndex_.clear();
    // The first of equal names is the one found, as a scan in order would find it.
    for (size_t i = 0; i < values_.size(); ++i)
        valueIndex_.emplace(std::string(values_[i].name.c_str()), i);
}

const RegValue* RegKeyNode::FindValue(const char* name) const {
    const int i = ValueIndex(name);
    return i < 0 ? nullptr : &values_[static_cast<size_t>(i)];
}

int RegKeyNode::SetValue(RegValue value, RegValue* replaced) {
    const int i = ValueIndex(value.name);
    if (i < 0) {
        valueIndex_.emplace(std::string(value.name.c_str()), values_.size());
        values_.push_back(std::move(value));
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
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), values_.size());
    values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(at), std::move(value));
    ReindexValues();
}

int RegKeyNode::RemoveValue(const char* name, RegValue* removed) {
    const int i = ValueIndex(name);
    if (i < 0) return -1;
    if (removed) *removed = std::move(values_[static_cast<size_t>(i)]);
    values_.erase(values_.begin() + i);
    ReindexValues();
    return i;
}

void RegKeyNode::MarkSubtree(bool deleted) {
    std::vector<RegKeyNode*> pending{this};
    while (!pending.empty()) {
        RegKeyNode* key = pending.back();
        pending.pop_back();
        key->deleted_ = deleted;
        for (const auto& sub : key->subkeys_) pending.push_back(sub.get());
    }
}

} // namespace fw
