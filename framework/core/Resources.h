#pragma once
// The resource chain: every library (and the program) registers a module from its start function;
// a look-up by id searches the program's module first, then the libraries in registration order,
// so ids of any library resolve from anywhere.
//
// A module holds one table per resource kind. Strings are built in; any other kind (menus,
// toolbars, accelerators, dialog builders, icons, ...) is a type of its own, stored with Add<T>()
// and found with FindResource<T>(), without changes here:
//
//     struct MenuResource { ... };
//     fw::RegisterResourceModule("Kexkvt").Add<MenuResource>(10000, MenuResource{...});
//     const MenuResource* menu = fw::FindResource<MenuResource>(10000);
//
// Entries found are owned by their module and stay valid until it is unregistered (or the entry
// is replaced by one of the same id). The chain is used from the main thread only (the system
// creates no threads).

#include "framework/core/String.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace fw {

// One string-table entry as written in the source: the text in UTF-8.
struct StringResource {
    unsigned id;
    const char* utf8;
};

class ResourceModule final {
public:
    explicit ResourceModule(std::string name) : name_(std::move(name)) {}
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

    const std::string& Name() const { return name_; }

    // String table: the UTF-8 source text is converted once, here, to Windows-1250 (characters the
    // code page lacks become '?'). A later entry with the same id replaces the earlier one.
    void AddString(unsigned id, std::string_view utf8);
    void AddStrings(std::initializer_list<StringResource> entries);
    void AddStrings(std::span<const StringResource> entries);
    const CString* FindString(unsigned id) const { return Find<CString>(id); }

    // Typed tables of any other kind. A later entry with the same id replaces the earlier one.
    template <class T> T& Add(unsigned id, T entry) {
        auto& entries = MakeTable<T>().entries;
        return entries.insert_or_assign(id, std::move(entry)).first->second;
    }
    template <class T> const T* Find(unsigned id) const {
        const Table<T>* table = TableOf<T>();
        if (!table) return nullptr;
        auto it = table->entries.find(id);
        return it == table->entries.end() ? nullptr : &it->second;
    }
    // Every entry of one kind in id order: f(unsigned id, const T& entry).
    template <class T, class F> void ForEach(F&& f) const {
        const Table<T>* table = TableOf<T>();
        if (!table) return;
        for (const auto& [id, entry] : table->entries) f(id, entry);
    }

private:
    struct TableBase {
        virtual ~TableBase() = default;
    };
    template <class T> struct Table final : TableBase { std::map<unsigned, T> entries; };

    // Kinds are told apart by their type (type_index compares by name across libraries).
    template <class T> const Table<T>* TableOf() const {
        auto it = tables_.find(std::type_index(typeid(T)));
        return it == tables_.end() ? nullptr : static_cast<const Table<T>*>(it->second.get());
    }
    template <class T> Table<T>& MakeTable() {
        auto& slot = tables_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<Table<T>>();
        return static_cast<Table<T>&>(*slot);
    }

    std::string name_;
    std::map<std::type_index, std::unique_ptr<TableBase>> tables_;
};

enum class ModuleRole {
    Program, // the program's own module: searched first
    Library, // the kernel and the plug-ins: searched after it, in registration order
};

// Registers the module of that name (names compare exactly), or gives the one already registered
// under it, so that a second start of a library adds nothing twice.
ResourceModule& RegisterResourceModule(std::string_view name,
                                       ModuleRole role = ModuleRole::Library);
// Removes the module and every resource it holds (the library's end). Unknown names do nothing.
void UnregisterResourceModule(std::string_view name);
ResourceModule* FindResourceModule(std::string_view name);
// The modules in search order.
std::span<ResourceModule* const> ResourceSearchOrder();

// The first entry of that kind and id along the chain, or null.
template <class T> const T* FindResource(unsigned id) {
    for (const ResourceModule* module : ResourceSearchOrder())
        if (const T* entry = module->Find<T>(id)) return entry;
    return nullptr;
}
// The module whose entry of that kind and id a look-up would find, or null.
template <class T> const ResourceModule* FindResourceOwner(unsigned id) {
    for (const ResourceModule* module : ResourceSearchOrder())
        if (module->Find<T>(id)) return module;
    return nullptr;
}

// The text of a string resource along the chain; false and an empty text when no module has it.
bool LoadResString(unsigned id, CString& text);

} // namespace fw

// The class framework's string load, as a free function: `LoadString(text, id)`.
bool LoadString(CString& text, unsigned id);
