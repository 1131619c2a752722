/*
 * Works out where the user's settings, data and runtime files go, from environment variables first
 * and the home folder second. The app folder functions append one fixed name to the XDG base and
 * create the result before returning it, so callers get a path that exists. The plain config and
 * data lookups only build strings and touch no folder. Nothing is cached: each call reads the
 * environment again.
 */
#include "framework/core/Folders.h"

#include "framework/core/File.h"
#include "framework/core/Numbers.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fw {
namespace {

constexpr const char* kAppFolder = "/Kexal32";

// An environment value counts only when it is an absolute path.
const char* AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : nullptr;
}

// Stops at one character so that the root "/" survives; "/home/u//" becomes "/home/u".
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string Home() {
    if (const char* home = AbsoluteEnv("HOME")) return WithoutTrailingSlashes(home);
    // No usable $HOME: the account's home folder.
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    // The call can return 0 with found null when the account has no entry, so both are tested.
    // pw_dir points into buffer, hence the copy into a string before returning.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
        return WithoutTrailingSlashes(found->pw_dir);
    }
    throw CFileException(CFileException::badPath, ENOENT, "",
                         "Cannot find the home folder: $HOME is not set");
}

std::string XdgFolder(const char* variable, const char* belowHome) {
    // Home() runs only without a usable variable, so a missing home folder throws only then.
    if (const char* value = AbsoluteEnv(variable)) return WithoutTrailingSlashes(value);
    return Home() + belowHome;
}

} // namespace

std::string XdgConfigHome() {
    return XdgFolder("XDG_CONFIG_HOME", "/.config");
}

std::string XdgDataHome() {
    return XdgFolder("XDG_DATA_HOME", "/.local/share");
}

std::string XdgRuntimeDir() {
    if (const char* value = AbsoluteEnv("XDG_RUNTIME_DIR")) return WithoutTrailingSlashes(value);
    const std::string folder = FormatC("/tmp/kexal-%u", static_cast<unsigned>(getuid()));
    EnsurePrivateFolder(folder);
    return folder;
}

std::string AppConfigDir() {
    const std::string folder = XdgConfigHome() + kAppFolder;
    MakeFolders(folder);
    return folder;
}

std::string AppDataDir() {
    const std::string folder = XdgDataHome() + kAppFolder;
    MakeFolders(folder);
    return folder;
}

void MakeFolders(const std::string& path, unsigned mode) {
    if (path.empty()) throw MakeFileException(ENOENT, path, "Cannot create folder");
    // Each prefix that ends before a slash, then the whole path.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), mode) != 0 &&
            errno != EEXIST) {
            throw MakeFileException(errno, part, "Cannot create folder");
        }
        if (end == std::string::npos) break;
    }
    // EEXIST also covers a plain file, so the final path is checked here; stat follows links, so a
    // link to a folder passes.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        throw MakeFileException(errno, path, "Cannot create folder");
    if (!S_ISDIR(st.st_mode)) throw MakeFileException(ENOTDIR, path, "Cannot create folder");
}

void EnsurePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        throw MakeFileException(errno, path, "Cannot create folder");
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) throw MakeFileException(errno, path, "Cannot use folder");
    if (!S_ISDIR(st.st_mode)) throw MakeFileException(ENOTDIR, path, "Cannot use folder");
    if (st.st_uid != getuid()) {
        throw CFileException(CFileException::accessDenied, EACCES, path,
                             "Cannot use folder '" + path + "': it belongs to another user");
    }
    // Mode 0755 leaves 055 under the mask and is narrowed; 0700 leaves 0 and needs no chmod.
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        throw MakeFileException(errno, path, "Cannot use folder");
    }
}

} // namespace fw
