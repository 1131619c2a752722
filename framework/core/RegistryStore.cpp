/*
 * Holds the settings tree of each root in memory and moves it between that tree and its backing
 * text. Current makes a root's store on first use, and the first access to the tree, its text or
 * its problems loads and parses the backend's text. Commit writes the whole tree back through the
 * same backend, keeping a copy of a faulty original first. One recursive mutex covers both roots,
 * so a caller that changes the tree and then commits should hold Lock across both steps.
 */
#include "framework/core/RegistryStore.h"

#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "framework/core/Folders.h"
#include "framework/core/Numbers.h"
#include "framework/core/Path.h"
#include "framework/core/RegFile.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

// A settings file is a few kilobytes; one far larger is not read into memory.
constexpr uint64_t kMaxFileSize = 32u << 20;
// Copies kept of faulty files: "<file>.bad", then "<file>.bad.1" ... up to this number.
constexpr int kMaxBadCopies = 99;

// The first name of each table is the one written out; the others are further names accepted on
// reading. The second string is the path below the root, so HKEY_CLASSES_ROOT\.txt lands in
// Software\Classes\.txt of the machine tree.
constexpr RegFileRootName kUserNames[] = {{"HKEY_CURRENT_USER", ""}};
constexpr RegFileRootName kMachineNames[] = {{"HKEY_LOCAL_MACHINE", ""},
                                             {"HKEY_CLASSES_ROOT", "Software\\Classes"}};

std::span<const RegFileRootName> RootNames(RegRoot root) {
    if (root == RegRoot::CurrentUser) return kUserNames;
    return kMachineNames;
}

class FileBackend final : public RegistryBackend {
public:
    explicit FileBackend(std::string path) : path_(std::move(path)) {}

    std::optional<std::string> Load() override {
        struct stat st;
        // Only ENOENT means "no settings yet". Any other failure goes on to the open, so that an
        // inaccessible file is not taken for an empty one and later replaced.
        if (::stat(path_.c_str(), &st) != 0 && errno == ENOENT) return std::nullopt;
        CFile file(FromFsPath(path_), CFile::modeRead | CFile::shareDenyWrite);
        if (file.GetLength() > kMaxFileSize) {
            throw CFileException(CFileException::invalidFile, 0, path_,
                                 "The settings file '" + path_ + "' is too large to be read");
        }
        std::string text(static_cast<size_t>(file.GetLength()), '\0');
        // Cuts the buffer to the bytes really read, so a short read leaves no zeros at the end.
        // The size limit above keeps the cast to 32 bits lossless.
        text.resize(file.Read(text.data(), static_cast<uint32_t>(text.size())));
        // The bytes as read, for KeepOriginal; the parsed tree could not give back the lines that
        // were rejected.
        original_ = text;
        return text;
    }

    void Save(const std::string& text) override {
        MakeFolders(FsDirName(path_));
        ReplaceFileContents(FromFsPath(path_), text.data(), text.size());
    }

    // Takes the first free name: with ".bad" and ".bad.1" present it writes ".bad.2". When all
    // names are taken, ".bad.99" is replaced.
    void KeepOriginal() override {
        std::string bad = path_ + ".bad";
        for (int n = 1; n <= kMaxBadCopies && CFile::Exists(FromFsPath(bad)); ++n)
            bad = path_ + FormatC(".bad.%d", n);
        ReplaceFileContents(FromFsPath(bad), original_.data(), original_.size());
    }

    std::string Where() const override { return path_; }

private:
    std::string path_;
    std::string original_;
};

// Load gives no text, so the store starts with an empty tree, and commits succeed without leaving
// anything behind.
class MemoryBackend final : public RegistryBackend {
public:
    std::optional<std::string> Load() override { return std::nullopt; }
    void Save(const std::string&) override {}
    void KeepOriginal() override {}
    std::string Where() const override { return "memory"; }
};

// A file that cannot even be named (no home folder): nothing is read, nothing written.
class UnavailableBackend final : public RegistryBackend {
public:
    explicit UnavailableBackend(std::string reason) : reason_(std::move(reason)) {}
    std::optional<std::string> Load() override {
        throw CFileException(CFileException::badPath, ENOENT, "", reason_);
    }
    void Save(const std::string&) override {
        throw CFileException(CFileException::badPath, ENOENT, "", reason_);
    }
    void KeepOriginal() override {}
    std::string Where() const override { return "(no settings file)"; }

private:
    std::string reason_;
};

// Recursive because the store's methods lock again while already holding it, as LoadProblems does
// through Current and Problems.
std::recursive_mutex& StoreMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

std::array<std::shared_ptr<RegistryStore>, 2>& Stores() {
    static std::array<std::shared_ptr<RegistryStore>, 2> stores;
    return stores;
}

size_t Index(RegRoot root) {
    return root == RegRoot::CurrentUser ? 0 : 1;
}

std::string ExecutableFolder() {
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminating zero and cuts a long path silently, so a result that fills all
    // 4096 bytes may be incomplete and counts as a failure.
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return ".";
    buffer.resize(static_cast<size_t>(n));
    return FsDirName(buffer);
}

} // namespace

std::unique_ptr<RegistryBackend> MakeFileBackend(std::string utf8Path) {
    return std::make_unique<FileBackend>(std::move(utf8Path));
}

std::unique_ptr<RegistryBackend> MakeMemoryBackend() {
    return std::make_unique<MemoryBackend>();
}

RegistryStore::RegistryStore(RegRoot root, std::unique_ptr<RegistryBackend> backend)
    : root_(root), backend_(std::move(backend)), tree_(std::make_shared<RegKeyNode>(CString())) {}

RegistryStore::~RegistryStore() = default;

std::unique_lock<std::recursive_mutex> RegistryStore::Lock() {
    return std::unique_lock<std::recursive_mutex>(StoreMutex());
}

std::string RegistryStore::Where() const {
    return backend_->Where();
}

void RegistryStore::EnsureLoaded() {
    if (loaded_) return;
    // Set before loading, so a failed load is not tried again: the tree stays empty and each later
    // Commit throws.
    loaded_ = true;
    std::optional<std::string> text;
    try {
        text = backend_->Load();
    } catch (const CException& e) {
        // Never written over: what it holds is unknown.
        unreadable_ = true;
        problems_.push_back(RegLoadProblem{Where(), 0, std::string(), e.what()});
        return;
    }
    if (!text) return;
    for (RegFileProblem& p : ReadRegText(*text, RootNames(root_), *tree_)) {
        problems_.push_back(
            RegLoadProblem{Where(), p.line, std::move(p.text), std::move(p.reason)});
    }
    // Rejected lines are not in the tree and would be lost by the next write, hence the copy made
    // in Commit.
    keepOriginal_ = !problems_.empty();
}

// Gives the live tree, not a copy. The lock taken here ends on return.
std::shared_ptr<RegKeyNode> RegistryStore::Tree() {
    auto lock = Lock();
    EnsureLoaded();
    return tree_;
}

void RegistryStore::Commit() {
    auto lock = Lock();
    EnsureLoaded();
    if (unreadable_) {
        throw CFileException(CFileException::accessDenied, EACCES, Where(),
                             "The settings file '" + Where() +
                                 "' could not be read and is not written over");
    }
    // The copy comes before the save: if it fails, the exception leaves the flag set and the file
    // untouched. Once made, it is not repeated, even when the save then fails.
    if (keepOriginal_) {
        backend_->KeepOriginal();
        keepOriginal_ = false;
    }
    backend_->Save(WriteRegText(*tree_, RootNames(root_).front().name));
}

std::vector<RegLoadProblem> RegistryStore::Problems() {
    auto lock = Lock();
    EnsureLoaded();
    return problems_;
}

std::string RegistryStore::Text() {
    auto lock = Lock();
    EnsureLoaded();
    return WriteRegText(*tree_, RootNames(root_).front().name);
}

std::shared_ptr<RegistryStore> RegistryStore::Current(RegRoot root) {
    auto lock = Lock();
    std::shared_ptr<RegistryStore>& store = Stores()[Index(root)];
    if (store) return store;
    std::unique_ptr<RegistryBackend> backend;
    try {
        backend = MakeFileBackend(DefaultPath(root));
    } catch (const CException& e) {
        // The store still exists when no path can be found. Its load then fails, which leaves an
        // empty tree that can be read but not committed.
        backend = std::make_unique<UnavailableBackend>(e.what());
    }
    store = std::make_shared<RegistryStore>(root, std::move(backend));
    return store;
}

bool RegistryStore::IsCurrent(const RegistryStore& store) {
    return Stores()[Index(store.Root())].get() == &store;
}

// Returns the former store, null if none was made yet, so that the caller can put it back. A null
// `store` makes the next Current build the default one.
std::shared_ptr<RegistryStore> RegistryStore::Replace(RegRoot root,
                                                      std::shared_ptr<RegistryStore> store) {
    auto lock = Lock();
    std::shared_ptr<RegistryStore> previous = std::move(Stores()[Index(root)]);
    Stores()[Index(root)] = std::move(store);
    return previous;
}

std::shared_ptr<RegistryStore> RegistryStore::MakeInMemory(RegRoot root) {
    return std::make_shared<RegistryStore>(root, MakeMemoryBackend());
}

std::vector<RegLoadProblem> RegistryStore::LoadProblems() {
    auto lock = Lock();
    std::vector<RegLoadProblem> all = Current(RegRoot::CurrentUser)->Problems();
    for (RegLoadProblem& p : Current(RegRoot::LocalMachine)->Problems()) all.push_back(p);
    return all;
}

std::string RegistryStore::DefaultPath(RegRoot root) {
    const bool user = root == RegRoot::CurrentUser;
    const char* env = std::getenv(user ? "KEX_REGISTRY_USER" : "KEX_REGISTRY_MACHINE");
    // A variable set to an empty text counts as unset. The path is looked up only when Current
    // makes a store, so a later change does not move an existing one.
    if (env && *env) return env;
    if (user) return XdgConfigHome() + "/Kexal32/user.reg";
    return ExecutableFolder() + "/machine.reg";
}

} // namespace fw
