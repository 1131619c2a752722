#pragma once
// The settings store: one tree of keys and values for each root (the current user, the machine).
// A tree is loaded from its backend on first use and written back as a whole after each change.
// The file backend keeps the tree as a text file in the registry export form (RegFile.h); the
// memory backend keeps nothing and serves tests.
//
// Files: the user root in $XDG_CONFIG_HOME/Kexal32/user.reg, the machine root in "machine.reg"
// beside the running program; the environment variables KEX_REGISTRY_USER and
// KEX_REGISTRY_MACHINE name other files. A file whose lines cannot all be read loads what can be
// read; the lines are reported (LoadProblems) and the original is kept as "<file>.bad" before the
// store first replaces it. A file that exists but cannot be read at all is never written over: the
// root then refuses changes.
//
// Every member locks the store's one mutex (recursive), so the calls below may be combined under
// a Lock held by the caller.

#include "framework/core/RegKey.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fw {

enum class RegRoot { CurrentUser, LocalMachine };

// A line of a settings file that could not be read. Texts in UTF-8.
struct RegLoadProblem {
    std::string file; // where the store lives
    int line = 0;     // from 1; 0 for the file as a whole
    std::string text; // the line as it stands in the file
    std::string reason;
};

// Where a root's tree lives between runs.
class RegistryBackend {
public:
    virtual ~RegistryBackend() = default;
    // The stored text; nothing when none is stored yet. Throws CFileException when there is one
    // that cannot be read.
    virtual std::optional<std::string> Load() = 0;
    // Replaces the stored text as a whole, safely against a crash midway (throws CFileException).
    virtual void Save(const std::string& text) = 0;
    // Keeps the text Load gave as it was, beside the store (throws CFileException).
    virtual void KeepOriginal() = 0;
    // Where the text lives: a path in UTF-8, or "memory".
    virtual std::string Where() const = 0;
};

std::unique_ptr<RegistryBackend> MakeFileBackend(std::string utf8Path);
std::unique_ptr<RegistryBackend> MakeMemoryBackend();

class RegistryStore final {
public:
    RegistryStore(RegRoot root, std::unique_ptr<RegistryBackend> backend);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    RegRoot Root() const { return root_; }
    std::string Where() const;
    // The root key of the tree, loaded on first use.
    std::shared_ptr<RegKeyNode> Tree();
    // Writes the whole tree to the backend; throws CFileException (the tree stays as it is) when
    // it cannot be written or when the stored text could not be read.
    void Commit();
    // The lines of the stored text that could not be read (loads it).
    std::vector<RegLoadProblem> Problems();
    // The tree in the text form of the file.
    std::string Text();

    static std::unique_lock<std::recursive_mutex> Lock();

    // The store in use for a root; the default one (on its file) is made on first use.
    static std::shared_ptr<RegistryStore> Current(RegRoot root);
    // Whether the store is the one in use for its root (call it under the Lock).
    static bool IsCurrent(const RegistryStore& store);
    // Puts a store in use and gives the one used before (null when none was made yet). Null puts
    // the default back, made anew on next use. Handles opened on the store before stop working.
    static std::shared_ptr<RegistryStore> Replace(RegRoot root,
                                                  std::shared_ptr<RegistryStore> store);
    static std::shared_ptr<RegistryStore> MakeInMemory(RegRoot root);
    // The problems of both roots' stored texts, for a message at the program's start.
    static std::vector<RegLoadProblem> LoadProblems();
    // The file of a root when no store was put in use: the environment variable's, else the
    // default place. Throws CFileException when there is no home folder to find it in.
    static std::string DefaultPath(RegRoot root);

private:
    void EnsureLoaded();

    RegRoot root_;
    std::unique_ptr<RegistryBackend> backend_;
    std::shared_ptr<RegKeyNode> tree_;
    std::vector<RegLoadProblem> problems_;
    bool loaded_ = false;
    bool unreadable_ = false;   // a stored text exists that could not be read
    bool keepOriginal_ = false; // problems were found: keep the original before replacing it
};

} // namespace fw
