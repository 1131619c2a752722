#include "framework/core/Registry.h"

#include "framework/core/CodePage.h"
#include "framework/core/Exceptions.h"
#include "framework/core/RegistryStore.h"

#include <algorithm>
#include <cstring>
#include <functional>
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

using Undo = std::vector<std::function<void()>>;

std::unordered_map<HKEY, std::unique_ptr<HKEY__>>& OpenHandles() {
    static std::unordered_map<HKEY, std::unique_ptr<HKEY__>> handles;
    return handles;
}

// The key a handle stands for. `key` is null only for the classes root while its key does not
// exist yet.
struct Base {
    std::shared_ptr<RegistryStore> store;
    std::shared_ptr<RegKeyNode> key;
    REGSAM access = KEY_ALL_ACCESS;
};

// The classes root is the machine's "Software\Classes"; `create` makes it when missing.
std::shared_ptr<RegKeyNode> ClassesKey(RegKeyNode& machine, bool create, Undo& undo) {
    std::shared_ptr<RegKeyNode> software = machine.FindSubkey("Software");
    if (!software && !create) return nullptr;
    if (!software) {
        software = machine.AddSubkey("Software");
        undo.push_back([&machine] { machine.RemoveSubkey("Software"); });
    }
    std::shared_ptr<RegKeyNode> classes = software->FindSubkey("Classes");
    if (!classes && create) {
        classes = software->AddSubkey("Classes");
        RegKeyNode* parent = software.get();
        undo.push_back([parent] { parent->RemoveSubkey("Classes"); });
    }
    return classes;
}

LONG Resolve(HKEY hKey, bool create, Undo& undo, Base& base) {
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CLASSES_ROOT) {
        const RegRoot root =
            hKey == HKEY_CURRENT_USER ? RegRoot::CurrentUser : RegRoot::LocalMachine;
        base.store = RegistryStore::Current(root);
        base.key = base.store->Tree();
        if (hKey == HKEY_CLASSES_ROOT) base.key = ClassesKey(*base.key, create, undo);
        return ERROR_SUCCESS;
    }
    if (!OpenHandles().contains(hKey)) return ERROR_INVALID_HANDLE;
    if (hKey->key->IsDeleted() || !RegistryStore::IsCurrent(*hKey->store)) return ERROR_KEY_DELETED;
    base.store = hKey->store;
    base.key = hKey->key;
    base.access = hKey->access;
    return ERROR_SUCCESS;
}

// The key of an open handle for reading it under the lock, without taking shares of the handle's
// store and key; roots resolve as above. Null with the error in `rc`; null with ERROR_SUCCESS for
// the classes root while its key does not exist.
const RegKeyNode* ReadKey(HKEY hKey, REGSAM& access, LONG& rc, Base& rootBase) {
    rc = ERROR_SUCCESS;
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CLASSES_ROOT) {
        Undo none;
        rc = Resolve(hKey, false, none, rootBase);
        access = rootBase.access;
        return rootBase.key.get();
    }
    if (!OpenHandles().contains(hKey)) {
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
    for (std::string_view rest = path ? path : ""; !rest.empty();) {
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
    Undo undo;
};

std::unordered_map<const RegistryStore*, Batch>& Batches() {
    static std::unordered_map<const RegistryStore*, Batch> batches;
    return batches;
}

void RunUndo(Undo& undo, size_t from) {
    while (undo.size() > from) {
        undo.back()();
        undo.pop_back();
    }
}

// Writes the store after a change of one undo step (no list of steps to allocate for it).
LONG CommitOne(RegistryStore& store, std::function<void()>&& step) {
    if (const auto batch = Batches().find(&store); batch != Batches().end()) {
        batch->second.undo.push_back(std::move(step));
        return ERROR_SUCCESS;
    }
    try {
        store.Commit();
        return ERROR_SUCCESS;
    } catch (const std::exception& e) {
        step();
        return ErrorOf(e);
    }
}

// Writes the store; when it cannot be written, the change is taken back. Inside a batch the
// change waits for the batch's end.
LONG Commit(RegistryStore& store, Undo& undo) {
    if (const auto batch = Batches().find(&store); batch != Batches().end()) {
        for (auto& step : undo) batch->second.undo.push_back(std::move(step));
        return ERROR_SUCCESS;
    }
    try {
        store.Commit();
        return ERROR_SUCCESS;
    } catch (const std::exception& e) {
        RunUndo(undo, 0);
        return ErrorOf(e);
    }
}

HKEY NewHandle(const Base& base, std::shared_ptr<RegKeyNode> key, REGSAM access) {
    auto handle = std::make_unique<HKEY__>(HKEY__{base.store, std::move(key), access});
    HKEY h = handle.get();
    OpenHandles().emplace(h, std::move(handle));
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
    Undo undo;
    Base base;
    if (const LONG rc = Resolve(hKey, false, undo, base); rc != ERROR_SUCCESS) return rc;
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
    Undo undo;
    Base base;
    if (const LONG rc = Resolve(hKey, true, undo, base); rc != ERROR_SUCCESS) return rc;
    const std::vector<std::string_view> parts = SplitPath(lpSubKey);
    if (!parts.empty() && !Allows(base, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    if (Depth(base.key.get()) + static_cast<int>(parts.size()) > fw::kRegMaxKeyDepth)
        return ERROR_INVALID_PARAMETER;
    for (const std::string_view part : parts) {
        if (part.size() > static_cast<size_t>(fw::kRegMaxKeyNameLength) || !IsStorableName(part))
            return ERROR_INVALID_PARAMETER;
    }
    std::shared_ptr<RegKeyNode> key = base.key;
    bool createdAny = !undo.empty();
    for (const std::string_view part : parts) {
        bool created = false;
        std::shared_ptr<RegKeyNode> sub = key->AddSubkey(CString(part), &created);
        if (created && !createdAny) {
            // Taking out the first key made takes out all made below it.
            RegKeyNode* parent = key.get();
            CString name(part);
            undo.push_back([parent, name] { parent->RemoveSubkey(name); });
        }
        createdAny = createdAny || created;
        key = std::move(sub);
    }
    if (createdAny) {
        if (const LONG rc = Commit(*base.store, undo); rc != ERROR_SUCCESS) return rc;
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
    return OpenHandles().erase(hKey) == 0 ? ERROR_INVALID_HANDLE : ERROR_SUCCESS;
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
    if (cbData > 0) value.data.assign(lpData, lpData + cbData);
    if (dwType == REG_SZ) {
        // A text ends at its first zero.
        const auto zero = std::find(value.data.begin(), value.data.end(), uint8_t{0});
        value.data.erase(zero, value.data.end());
    }

    auto lock = RegistryStore::Lock();
    Undo undo;
    Base base;
    if (const LONG rc = Resolve(hKey, true, undo, base); rc != ERROR_SUCCESS) return rc;
    if (!Allows(base, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    RegKeyNode* key = base.key.get();
    RegValue replaced;
    std::function<void()> step;
    if (key->SetValue(std::move(value), &replaced) < 0) {
        step = [key, added = CString(name)] { key->RemoveValue(added); };
    } else {
        step = [key, old = std::move(replaced)]() mutable { key->SetValue(std::move(old)); };
    }
    if (undo.empty()) return CommitOne(*base.store, std::move(step));
    undo.push_back(std::move(step));
    return Commit(*base.store, undo);
}

LONG RegDeleteValue(HKEY hKey, const char* lpValueName) {
    auto lock = RegistryStore::Lock();
    Undo undo;
    Base base;
    if (const LONG rc = Resolve(hKey, false, undo, base); rc != ERROR_SUCCESS) return rc;
    if (!Allows(base, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if (!base.key) return ERROR_FILE_NOT_FOUND;
    RegKeyNode* key = base.key.get();
    RegValue removed;
    const int index = key->RemoveValue(lpValueName ? lpValueName : "", &removed);
    if (index < 0) return ERROR_FILE_NOT_FOUND;
    undo.push_back([key, index, old = std::move(removed)]() mutable {
        key->InsertValue(index, std::move(old));
    });
    return Commit(*base.store, undo);
}

LONG RegDeleteKey(HKEY hKey, const char* lpSubKey) {
    const std::vector<std::string_view> parts = SplitPath(lpSubKey);
    if (parts.empty()) return ERROR_INVALID_PARAMETER;
    auto lock = RegistryStore::Lock();
    Undo undo;
    Base base;
    if (const LONG rc = Resolve(hKey, false, undo, base); rc != ERROR_SUCCESS) return rc;
    std::shared_ptr<RegKeyNode> key = base.key;
    for (const std::string_view part : parts) {
        if (!key) break;
        key = key->FindSubkey(CString(part));
    }
    if (!key) return ERROR_FILE_NOT_FOUND;
    if (!key->Subkeys().empty()) return ERROR_ACCESS_DENIED;
    RegKeyNode* parent = key->Parent();
    parent->RemoveSubkey(key->Name());
    undo.push_back([parent, key] { parent->Reattach(key); });
    return Commit(*base.store, undo);
}

LONG RegEnumKey(HKEY hKey, DWORD dwIndex, char* lpName, DWORD cchName) {
    return RegEnumKeyEx(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, char* lpName, DWORD* lpcchName, DWORD*, char* lpClass,
                  DWORD* lpcchClass, void*) {
    if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
    auto lock = RegistryStore::Lock();
    Undo undo;
    Base base;
    if (const LONG rc = Resolve(hKey, false, undo, base); rc != ERROR_SUCCESS) return rc;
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
    Undo undo;
    Base base;
    if (const LONG rc = Resolve(hKey, false, undo, base); rc != ERROR_SUCCESS) return rc;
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
    Batch& batch = Batches()[store_.get()];
    ++batch.depth;
    undoFrom_ = batch.undo.size();
}

RegistryBatch::~RegistryBatch() {
    if (ended_) return;
    // Left without Commit: this batch's changes are taken back, an outer batch's stay.
    const auto it = Batches().find(store_.get());
    if (it == Batches().end()) return;
    RunUndo(it->second.undo, undoFrom_);
    if (--it->second.depth == 0) Batches().erase(it);
}

LONG RegistryBatch::Commit() {
    if (ended_) return ERROR_SUCCESS;
    ended_ = true;
    const auto it = Batches().find(store_.get());
    if (it == Batches().end()) return ERROR_SUCCESS;
    if (--it->second.depth > 0) return ERROR_SUCCESS;
    Undo undo = std::move(it->second.undo);
    Batches().erase(it);
    if (undo.empty()) return ERROR_SUCCESS;
    try {
        store_->Commit();
        return ERROR_SUCCESS;
    } catch (const std::exception& e) {
        RunUndo(undo, 0);
        return ErrorOf(e);
    }
}

} // namespace fw
