/*
 * Keeps the process-wide list of resource modules and the order in which look-ups walk it.
 * Registering or unregistering a module changes the owning list and then rebuilds the search order
 * from it, so the two agree between calls. String loads go through FindResource, which walks that
 * order and stops at the first module holding the id.
 */
#include "framework/core/Resources.h"

#include "framework/core/CodePage.h"

#include <algorithm>
#include <vector>

namespace fw {
namespace {

struct Chain {
    std::vector<std::unique_ptr<ResourceModule>> modules; // owners, in registration order
    // Plain pointers into modules; the unique_ptr there keeps a module's address fixed when the
    // vector grows, so references given out earlier stay good.
    std::vector<ResourceModule*> order;                   // search order
    ResourceModule* program = nullptr;

    // Libraries A and B followed by program P give the order P, A, B.
    void Reorder() {
        order.clear();
        if (program) order.push_back(program);
        for (const auto& module : modules)
            if (module.get() != program) order.push_back(module.get());
    }
};

Chain& TheChain() {
    static Chain chain;
    return chain;
}

} // namespace

void ResourceModule::AddString(unsigned id, std::string_view utf8) {
    Add<CString>(id, CString(Utf8ToCp1250(utf8)));
}

void ResourceModule::AddStrings(std::initializer_list<StringResource> entries) {
    AddStrings(std::span<const StringResource>(entries.begin(), entries.size()));
}

void ResourceModule::AddStrings(std::span<const StringResource> entries) {
    // The string table is looked up once for the whole list.
    auto& strings = MakeTable<CString>().entries;
    // A null text is stored as an empty one, so its id still counts as found.
    for (const StringResource& entry : entries)
        strings.insert_or_assign(entry.id, CString(Utf8ToCp1250(entry.utf8 ? entry.utf8 : "")));
}

ResourceModule& RegisterResourceModule(std::string_view name, ModuleRole role) {
    Chain& chain = TheChain();
    // A known name returns before the role is looked at, so registering it again cannot turn a
    // library into the program.
    if (ResourceModule* known = FindResourceModule(name)) return *known;
    chain.modules.push_back(std::make_unique<ResourceModule>(std::string(name)));
    ResourceModule* module = chain.modules.back().get();
    // One program module: a second one is searched as a library would be.
    if (role == ModuleRole::Program && !chain.program) chain.program = module;
    chain.Reorder();
    return *module;
}

void UnregisterResourceModule(std::string_view name) {
    Chain& chain = TheChain();
    auto it = std::find_if(chain.modules.begin(), chain.modules.end(),
                           [&](const auto& module) { return module->Name() == name; });
    if (it == chain.modules.end()) return;
    // Cleared before the erase, or Reorder would put a dangling pointer first.
    if (chain.program == it->get()) chain.program = nullptr;
    chain.modules.erase(it);
    chain.Reorder();
}

ResourceModule* FindResourceModule(std::string_view name) {
    for (const auto& module : TheChain().modules)
        if (module->Name() == name) return module.get();
    return nullptr;
}

// The span views the live vector, so registering or unregistering a module while walking it
// invalidates the walk.
std::span<ResourceModule* const> ResourceSearchOrder() {
    return TheChain().order;
}

bool LoadResString(unsigned id, CString& text) {
    if (const CString* found = FindResource<CString>(id)) {
        text = *found;
        return true;
    }
    text.Empty();
    return false;
}

} // namespace fw

bool LoadString(CString& text, unsigned id) {
    return fw::LoadResString(id, text);
}
