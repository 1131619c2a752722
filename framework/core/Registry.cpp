#include "framework/core/Registry.h"

#include "framework/core/CodePage.h"
#include "framework/core/Exceptions.h"
#include "framework/core/RegistryStore.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

using fw::RegistryStore;
using fw::RegKeyNode;
using fw::RegRoot;
using fw::RegValue;

// An open key: the store it belongs to (it stops working when another store is put in use) and
// the key, which may be deleted while the handle is open.
struct HKEY__ {
    std::shared_ptr<RegistryStore> store;
    std::shared_ptr<RegKeyNode> key;
    REGSAM access = 0;
};

namespace {

constexpr size_t kMaxValueNameLength = 16383;

// How to take changes back: steps in the order of the changes, taken back from the last, so that
// each step finds the tree as its change left it. Values and keys a step puts back wait in their
// own lists, in the order of their steps.
struct UndoLog {
    enum class Kind : uint8_t {
        RemoveAddedValue, // the value at `index` of `key` was added
        RestoreValue,     // a value of `key` was replaced: the next of `values` goes back
        InsertValue,      // a value was deleted from `index` of `key`: the next of `values`
        RemoveAddedKey,   // `key` was made (with all made below it)
        ReattachKey,      // a subkey of `key` was deleted: the next of `keys` goes back
    };
    struct Step {
        Kind kind;
        uint32_t index;
        RegKeyNode* key;
    };
    std::vector<Step> steps;
    std::vector<RegValue> values;
    std::vector<std::shared_ptr<RegKeyNode>> keys;

    size_t Size() const { return steps.size(); }
    bool Empty() const { return steps.empty(); }

    // Takes back the steps from `from` on, the last first.
    void RunFrom(size_t from) {
        while (steps.size() > from) {
            const Step step = steps.back();
            steps.pop_back();
            RegKeyNode* key = step.key;
            switch (step.kind) {
            case Kind::RemoveAddedValue:
                key->RemoveValueAt(step.index);
                break;
            case Kind::RestoreValue:
                key->SetValue(std::move(values.back()));
                values.pop_back();
                break;
            case Kind::InsertValue:
                key->InsertValue(static_cast<int>(step.index), std::move(values.back()));
                values.pop_back();
                break;
            case Kind::RemoveAddedKey:
                // The key is in the tree: the parent's list holds it while it is taken out.
                key->Parent()->RemoveSubkey(key->Name());
                break;
            case Kind::ReattachKey:
                key->Reattach(keys.back());
                keys.pop_back();
                break;
            }
        }
    }
};

// The handles open now. A caller mostly uses one handle for several calls in a row: the last one
// found open is checked first.
class HandleTable {
public:
    bool Contains(HKEY h) {
        if (h == last_ && h) return true;
        if (!handles_.contains(h)) return false;
        last_ = h;
        return true;
    }
    void Add(std::unique_ptr<HKEY__> handle) {
        HKEY h = handle.get();
        handles_.emplace(h, std::move(handle));
    }
    bool Remove(HKEY h) {
        if (h == last_) last_ = nullptr;
        return handles_.erase(h) != 0;
    }

private:
    std::unordered_map<HKEY, std::unique_ptr<HKEY__>> handles_;
    HKEY last_ = nullptr;
};

HandleTable& OpenHandles() {
    static HandleTable handles;
    return handles;
}

LONG ErrorOf(const std::exception& e) {
    if (const auto* file = dynamic_cast<const CFileException*>(&e)) {
        if (file->m_cause == CFileException::accessDenied) return ERROR_ACCESS_DENIED;
        if (file->m_cause == CFileException::diskFull) return ERROR_DISK_FULL;
    }
    return ERROR_WRITE_FAULT;
}

// The open batch of a store: how deep batches nest and the undo steps of every change so far.
struct Batch {
    int depth = 0;
    UndoLog undo;
};

// The open batches by their stores: one or two at a time, found by a look along the list.
class BatchTable {
public:
    Batch* Find(const RegistryStore* store) {
        for (const auto& [s, batch] : open_)
            if (s == store) return batch.get();
        return nullptr;
    }
    Batch& Open(const RegistryStore* store) {
        if (Batch* batch = Find(store)) return *batch;
        open_.emplace_back(store, std::make_unique<Batch>());
        return *open_.back().second;
    }
    void Close(const RegistryStore* store) {
        std::erase_if(open_, [store](const auto& entry) { return entry.first == store; });
    }

private:
    std::vector<std::pair<const RegistryStore*, std::unique_ptr<Batch>>> open_;
};

BatchTable& Batches() {
    static BatchTable batches;
    return batches;
}

// The changes of one call: noted in the log of their store's open batch, else in the call's own
// log, which takes them back when the store cannot be written.
class Changes {
public:
    // Once the store is known, before the first change.
    void Begin(RegistryStore& store) {
        store_ = &store;
        Batch* batch = Batches().Find(&store);
        log_ = batch ? &batch->undo : (own_ = std::make_unique<UndoLog>()).get();
        from_ = log_->Size();
    }
    UndoLog& Log() { return *log_; }
    bool Any() const { return log_ && log_->Size() > from_; }
    // Writes the store (inside a batch: when the batch ends); when it cannot be written, the
    // changes are taken back.
    LONG Commit() {
        if (!own_) return ERROR_SUCCESS;
        try {
            store_->Commit();
            return ERROR_SUCCESS;
        } catch (const std::exception& e) {
            own_->RunFrom(0);
            return ErrorOf(e);
        }
    }

private:
    RegistryStore* store_ = nullptr;
    UndoLog* log_ = nullptr;
    size_t from_ = 0;
    std::unique_ptr<UndoLog> own_; // outside a batch
};

// The key a handle stands for. `key` is null only for the classes root while its key does not
// exist yet.
struct Base {
    std::shared_ptr<RegistryStore> store;
    std::shared_ptr<RegKeyNode> key;
    REGSAM access = KEY_ALL_ACCESS;
};

bool IsRoot(HKEY hKey) {
    return hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CLASSES_ROOT;
}

// The classes root is the machine's "Software\Classes"; with `changes` it is made when missing.
std::shared_ptr<RegKeyNode> ClassesKey(RegKeyNode& machine, Changes* changes) {
    std::shared_ptr<RegKeyNode> software = machine.FindSubkey("Software");
    if (!software && !changes) return nullptr;
    if (!software) {
        software = machine.AddSubkey("Software");
        changes->Log().steps.push_back({UndoLog::Kind::RemoveAddedKey, 0, software.get()});
    }
    std::shared_ptr<RegKeyNode> classes = software->FindSubkey("Classes");
    if (!classes && changes) {
        classes = software->AddSubkey("Classes");
        // Made below a key made just now, it goes with that one.
        if (!changes->Any())
            changes->Log().steps.push_back({UndoLog::Kind::RemoveAddedKey, 0, classes.get()});
    }
    return classes;
}

// The key of a handle; `changes` (null for a call that changes nothing) begins on its store, and
// the classes root is made for it when missing.
LONG Resolve(HKEY hKey, Changes* changes, Base& base) {
    if (IsRoot(hKey)) {
        const RegRoot root =
            hKey == HKEY_CURRENT_USER ? RegRoot::CurrentUser : RegRoot::LocalMachine;
        base.store = RegistryStore::Current(root);
        base.key = base.store->Tree();
        if (changes) changes->Begin(*base.store);
        if (hKey == HKEY_CLASSES_ROOT) base.key = ClassesKey(*base.key, changes);
        return ERROR_SUCCESS;
    }
    if (!OpenHandles().Contains(hKey)) return ERROR_INVALID_HANDLE;
    if (hKey->key->IsDeleted() || !RegistryStore::IsCurrent(*hKey->store)) return ERROR_KEY_DELETED;
    base.store = hKey->store;
    base.key = hKey->key;
    base.access = hKey->access;
    if (changes) changes->Begin(*base.store);
    return ERROR_SUCCESS;
}

// The key to change for a handle, under the lock, without taking shares of the handle's store and
// key: the handle keeps them for the call, or for a root the store in use and its tree.
struct Target {
    RegistryStore* store = nullptr;
    RegKeyNode* key = nullptr;
    REGSAM access = 0;
};

LONG ResolveTarget(HKEY hKey, Changes& changes, bool create, Target& target) {
    if (IsRoot(hKey)) {
        Base root;
        const LONG rc = Resolve(hKey, create ? &changes : nullptr, root);
        if (!create && rc == ERROR_SUCCESS) changes.Begin(*root.store);
        target = Target{root.store.get(), root.key.get(), root.access};
        return rc;
    }
    if (!OpenHandles().Contains(hKey)) return ERROR_INVALID_HANDLE;
    if (hKey->key->IsDeleted() || !RegistryStore::IsCurrent(*hKey->store)) return ERROR_KEY_DELETED;
    target = Target{hKey->store.get(), hKey->key.get(), hKey->access};
    changes.Begin(*target.store);
    return ERROR_SUCCESS;
}

// The key of an open handle for reading it under the lock, without taking shares of the handle's
// store and key; roots resolve as above. Null with the error in `rc`; null with ERROR_SUCCESS for
// the classes root while its key does not exist.
const RegKeyNode* ReadKey(HKEY hKey, REGSAM& access, LONG& rc, Base& rootBase) {
    rc = ERROR_SUCCESS;
    if (IsRoot(hKey)) {
        rc = Resolve(hKey, nullptr, rootBase);
        access = rootBase.access;
        return rootBase.key.get();
    }
    if (!OpenHandles().Contains(hKey)) {
        rc = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    if (hKey->key->IsDeleted() || !RegistryStore::IsCurrent(*hKey->store)) {
        rc = ERROR_KEY_DELETED;
        return nullptr;
    }
    access = hKey->access;
    return hKey->key.get();
}

bool Allows(const Base& base, REGSAM right) {
    return (base.access & right) == right;
}

// The parts of a key path; empty parts are skipped.
std::vector<std::string_view> SplitPath(const char* path) {
    std::vector<std::string_view> parts;
    const std::string_view whole = path ? path : "";
    parts.reserve(static_cast<size_t>(std::count(whole.begin(), whole.end(), '\\')) + 1);
    for (std::string_view rest = whole; !rest.empty();) {
        const size_t sep = rest.find('\\');
        const std::string_view part = rest.substr(0, sep);
        if (!part.empty()) parts.push_back(part);
        rest.remove_prefix(sep == std::string_view::npos ? rest.size() : sep + 1);
    }
    return parts;
}

// A name the settings file can hold and give back unchanged: no line breaks, no byte that the
// code page leaves unused.
bool IsStorableName(std::string_view name) {
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\r' || b == '\n' || (b >= 0x80 && fw::Cp1250ToUnicode(b) == 0xFFFD)) return false;
    }
    return true;
}

int Depth(const RegKeyNode* key) {
    int depth = 0;
    for (; key->Parent(); key = key->Parent()) ++depth;
    return depth;
}

HKEY NewHandle(const Base& base, std::shared_ptr<RegKeyNode> key, REGSAM access) {
    auto handle = std::make_unique<HKEY__>(HKEY__{base.store, std::move(key), access});
    HKEY h = handle.get();
    OpenHandles().Add(std::move(handle));
    return h;
}

// Gives a value's type and data as a query does.
LONG CopyOut(const RegValue& value, DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
    const bool text = value.type == REG_SZ;
    const size_t needed = value.data.size() + (text ? 1 : 0);
    if (lpType) *lpType = value.type;
    if (!lpcbData) return ERROR_SUCCESS;
    const DWORD given = *lpcbData;
    *lpcbData = static_cast<DWORD>(needed);
    if (!lpData) return ERROR_SUCCESS;
    if (given < needed) return ERROR_MORE_DATA;
    if (!value.data.empty()) std::memcpy(lpData, value.data.data(), value.data.size());
    if (text) lpData[value.data.size()] = 0;
    return ERROR_SUCCESS;
}

// Copies a name with its terminating zero into a buffer of `*size` bytes; then `*size` is its
// length.
LONG CopyName(const CString& name, char* buffer, DWORD* size) {
    const auto length = static_cast<DWORD>(name.GetLength());
    if (*size <= length) return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), length + 1u);
    *size = length;
    return ERROR_SUCCESS;
}

} // namespace

LONG RegOpenKeyEx(HKEY hKey, const char* lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    auto lock = RegistryStore::Lock();
    Base base;
    if (const LONG rc = Resolve(hKey, nullptr, base); rc != ERROR_SUCCESS) return rc;
    std::shared_ptr<RegKeyNode> key = base.key;
    for (const std::string_view part : SplitPath(lpSubKey)) {
        if (!key) break;
        key = key->FindSubkey(CString(part));
    }
    if (!key) return ERROR_FILE_NOT_FOUND;
    *phkResult = NewHandle(base, std::move(key), samDesired);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY hKey, const char* lpSubKey, DWORD, char*, DWORD, REGSAM samDesired,
                    const void*, PHKEY phkResult, DWORD* lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    auto lock = RegistryStore::Lock();
    Changes changes;
    Base base;
    if (const LONG rc = Resolve(hKey, &changes, base); rc != ERROR_SUCCESS) return rc;
    const std::vector<std::string_view> parts = SplitPath(lpSubKey);
    if (!parts.empty() && !Allows(base, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    if (Depth(base.key.get()) + static_cast<int>(parts.size()) > fw::kRegMaxKeyDepth)
        return ERROR_INVALID_PARAMETER;
    for (const std::string_view part : parts) {
        if (part.size() > static_cast<size_t>(fw::kRegMaxKeyNameLength) || !IsStorableName(part))
            return ERROR_INVALID_PARAMETER;
    }
    std::shared_ptr<RegKeyNode> key = base.key;
    bool createdAny = changes.Any();
    for (const std::string_view part : parts) {
        bool created = false;
        std::shared_ptr<RegKeyNode> sub = key->AddSubkey(CString(part), &created);
        if (created && !createdAny) {
            // Taking out the first key made takes out all made below it.
            changes.Log().steps.push_back({UndoLog::Kind::RemoveAddedKey, 0, sub.get()});
        }
        createdAny = createdAny || created;
        key = std::move(sub);
    }
    if (createdAny) {
        if (const LONG rc = changes.Commit(); rc != ERROR_SUCCESS) return rc;
    }
    if (lpdwDisposition)
        *lpdwDisposition = createdAny ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *phkResult = NewHandle(base, std::move(key), samDesired);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey) {
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CLASSES_ROOT)
        return ERROR_SUCCESS;
    auto lock = RegistryStore::Lock();
    return OpenHandles().Remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY hKey, const char* lpValueName, DWORD*, DWORD* lpType, BYTE* lpData,
                     DWORD* lpcbData) {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    auto lock = RegistryStore::Lock();
    Base root;
    REGSAM access = 0;
    LONG rc = ERROR_SUCCESS;
    const RegKeyNode* key = ReadKey(hKey, access, rc, root);
    if (rc != ERROR_SUCCESS) return rc;
    if ((access & KEY_QUERY_VALUE) != KEY_QUERY_VALUE) return ERROR_ACCESS_DENIED;
    const RegValue* value = key ? key->FindValue(lpValueName ? lpValueName : "") : nullptr;
    if (!value) return ERROR_FILE_NOT_FOUND;
    return CopyOut(*value, lpType, lpData, lpcbData);
}

LONG RegSetValueEx(HKEY hKey, const char* lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                   DWORD cbData) {
    if (dwType != REG_SZ && dwType != REG_BINARY && dwType != REG_DWORD)
        return ERROR_INVALID_PARAMETER;
    if ((dwType == REG_DWORD && cbData != 4) || (!lpData && cbData != 0))
        return ERROR_INVALID_PARAMETER;
    const std::string_view name = lpValueName ? lpValueName : "";
    if (name.size() > kMaxValueNameLength || !IsStorableName(name)) return ERROR_INVALID_PARAMETER;

    RegValue value{CString(name), dwType, {}};
    size_t size = cbData;
    if (dwType == REG_SZ && size > 0) {
        // A text ends at its first zero.
        if (const void* zero = std::memchr(lpData, 0, size))
            size = static_cast<size_t>(static_cast<const BYTE*>(zero) - lpData);
    }
    if (size > 0) value.data.assign(lpData, lpData + size);

    auto lock = RegistryStore::Lock();
    Changes changes;
    Target target;
    if (const LONG rc = ResolveTarget(hKey, changes, true, target); rc != ERROR_SUCCESS) return rc;
    if ((target.access & KEY_SET_VALUE) != KEY_SET_VALUE) return ERROR_ACCESS_DENIED;
    RegKeyNode* key = target.key;
    RegValue replaced;
    UndoLog& log = changes.Log();
    if (key->SetValue(std::move(value), &replaced) < 0) {
        const auto added = static_cast<uint32_t>(key->Values().size() - 1);
        log.steps.push_back({UndoLog::Kind::RemoveAddedValue, added, key});
    } else {
        log.values.push_back(std::move(replaced));
        log.steps.push_back({UndoLog::Kind::RestoreValue, 0, key});
    }
    return changes.Commit();
}

LONG RegDeleteValue(HKEY hKey, const char* lpValueName) {
    auto lock = RegistryStore::Lock();
    Changes changes;
    Target target;
    if (const LONG rc = ResolveTarget(hKey, changes, false, target); rc != ERROR_SUCCESS) return rc;
    if ((target.access & KEY_SET_VALUE) != KEY_SET_VALUE) return ERROR_ACCESS_DENIED;
    if (!target.key) return ERROR_FILE_NOT_FOUND;
    RegKeyNode* key = target.key;
    RegValue removed;
    const int index = key->RemoveValue(lpValueName ? lpValueName : "", &removed);
    if (index < 0) return ERROR_FILE_NOT_FOUND;
    UndoLog& log = changes.Log();
    log.values.push_back(std::move(removed));
    log.steps.push_back({UndoLog::Kind::InsertValue, static_cast<uint32_t>(index), key});
    return changes.Commit();
}

LONG RegDeleteKey(HKEY hKey, const char* lpSubKey) {
    const std::vector<std::string_view> parts = SplitPath(lpSubKey);
    if (parts.empty()) return ERROR_INVALID_PARAMETER;
    auto lock = RegistryStore::Lock();
    Base base;
    if (const LONG rc = Resolve(hKey, nullptr, base); rc != ERROR_SUCCESS) return rc;
    Changes changes;
    changes.Begin(*base.store);
    std::shared_ptr<RegKeyNode> key = base.key;
    for (const std::string_view part : parts) {
        if (!key) break;
        key = key->FindSubkey(CString(part));
    }
    if (!key) return ERROR_FILE_NOT_FOUND;
    if (!key->Subkeys().empty()) return ERROR_ACCESS_DENIED;
    RegKeyNode* parent = key->Parent();
    parent->RemoveSubkey(key->Name());
    UndoLog& log = changes.Log();
    log.keys.push_back(std::move(key));
    log.steps.push_back({UndoLog::Kind::ReattachKey, 0, parent});
    return changes.Commit();
}

LONG RegEnumKey(HKEY hKey, DWORD dwIndex, char* lpName, DWORD cchName) {
    return RegEnumKeyEx(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, char* lpName, DWORD* lpcchName, DWORD*, char* lpClass,
                  DWORD* lpcchClass, void*) {
    if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
    auto lock = RegistryStore::Lock();
    Base base;
    if (const LONG rc = Resolve(hKey, nullptr, base); rc != ERROR_SUCCESS) return rc;
    if (!Allows(base, KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    if (!base.key || dwIndex >= base.key->Subkeys().size()) return ERROR_NO_MORE_ITEMS;
    if (const LONG rc = CopyName(base.key->Subkeys()[dwIndex]->Name(), lpName, lpcchName);
        rc != ERROR_SUCCESS)
        return rc;
    // Keys have no class here.
    if (lpClass && lpcchClass && *lpcchClass > 0) *lpClass = 0;
    if (lpcchClass) *lpcchClass = 0;
    return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, char* lpValueName, DWORD* lpcchValueName, DWORD*,
                  DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    auto lock = RegistryStore::Lock();
    Base base;
    if (const LONG rc = Resolve(hKey, nullptr, base); rc != ERROR_SUCCESS) return rc;
    if (!Allows(base, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (!base.key || dwIndex >= base.key->Values().size()) return ERROR_NO_MORE_ITEMS;
    const RegValue& value = base.key->Values()[dwIndex];
    if (const LONG rc = CopyName(value.name, lpValueName, lpcchValueName); rc != ERROR_SUCCESS)
        return rc;
    return CopyOut(value, lpType, lpData, lpcbData);
}

namespace fw {

RegistryBatch::RegistryBatch(RegRoot root)
    : lock_(RegistryStore::Lock()), store_(RegistryStore::Current(root)) {
    Batch& batch = Batches().Open(store_.get());
    ++batch.depth;
    undoFrom_ = batch.undo.Size();
}

RegistryBatch::~RegistryBatch() {
    if (ended_) return;
    // Left without Commit: this batch's changes are taken back, an outer batch's stay.
    Batch* batch = Batches().Find(store_.get());
    if (!batch) return;
    batch->undo.RunFrom(undoFrom_);
    if (--batch->depth == 0) Batches().Close(store_.get());
}

LONG RegistryBatch::Commit() {
    if (ended_) return ERROR_SUCCESS;
    ended_ = true;
    Batch* batch = Batches().Find(store_.get());
    if (!batch) return ERROR_SUCCESS;
    if (--batch->depth > 0) return ERROR_SUCCESS;
    UndoLog undo = std::move(batch->undo);
    Batches().Close(store_.get());
    if (undo.Empty()) return ERROR_SUCCESS;
    try {
        store_->Commit();
        return ERROR_SUCCESS;
    } catch (const std::exception& e) {
        undo.RunFrom(0);
        return ErrorOf(e);
    }
}

} // namespace fw
