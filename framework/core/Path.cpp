/*
 * Turns Windows-style paths into file-system paths and back, and finds a file whose name differs
 * only in letter case. One table of drive folders serves the whole process: SetDriveRoot and
 * ClearDriveRoots change it and ToFsPath reads it through DriveRoot, each under the same lock.
 * ResolveFileCase uses both conversions, since names are compared as system text but looked up as
 * UTF-8.
 */
#include "framework/core/Path.h"

#include "framework/core/CodePage.h"

#include <array>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>

namespace fw {
namespace {

struct DriveTable {
    std::mutex lock;
    std::array<std::string, 26> roots; // UTF-8 folders by letter, empty when not mapped
};

DriveTable& Drives() {
    static DriveTable table;
    return table;
}

int DriveIndex(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return -1;
}

// Gives a copy made under the lock, so the caller can use it while another thread changes the
// table. The index must be 0 to 25; ToFsPath tests for -1 first.
std::string DriveRoot(int index) {
    DriveTable& t = Drives();
    std::lock_guard guard(t.lock);
    return t.roots[index].empty() ? std::string("/") : t.roots[index];
}

} // namespace

std::string ToFsPath(const char* systemText) {
    if (!systemText) return {};
    std::string path = Cp1250ToUtf8(systemText);
    for (char& c : path)
        if (c == '\\') c = '/';

    const int drive = path.size() >= 2 && path[1] == ':' ? DriveIndex(path[0]) : -1;
    if (drive < 0) return path;

    // "X:", "X:/rest" and "X:rest" all name the rest below the drive's root.
    size_t restStart = 2;
    while (restStart < path.size() && path[restStart] == '/') ++restStart;
    const std::string rest = path.substr(restStart);
    std::string root = DriveRoot(drive);
    if (rest.empty()) return root;
    // The root "/" already ends in a slash, "/media/card" does not: "F:\a" gives "/a" or
    // "/media/card/a".
    if (root.back() != '/') root += '/';
    return root + rest;
}

CString FromFsPath(const std::string& utf8) {
    return CString::FromUtf8(utf8);
}

void SetDriveRoot(char letter, std::string utf8Folder) {
    const int index = DriveIndex(letter);
    if (index < 0) return;
    while (utf8Folder.size() > 1 && utf8Folder.back() == '/') utf8Folder.pop_back();
    DriveTable& t = Drives();
    std::lock_guard guard(t.lock);
    t.roots[index] = std::move(utf8Folder);
}

void ClearDriveRoots() {
    DriveTable& t = Drives();
    std::lock_guard guard(t.lock);
    for (std::string& root : t.roots) root.clear();
}

std::string FsDirName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // Skips a run of slashes: in "/a//b" the last is at 3, end goes back to 2, and the result is
    // "/a".
    size_t end = slash;
    while (end > 0 && path[end - 1] == '/') --end;
    return end == 0 ? std::string("/") : path.substr(0, end);
}

CString ResolveFileCase(const char* systemPath) {
    const CString given(systemPath ? systemPath : "");
    const std::string fsPath = ToFsPath(given);
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as found.
    if (fsPath.empty() || ::lstat(fsPath.c_str(), &st) == 0) return given;

    const std::string text(given);
    const size_t sep = text.find_last_of("\\/");
    const std::string folder = sep == std::string::npos ? std::string() : text.substr(0, sep + 1);
    const CString name(text.substr(folder.size()).c_str());
    if (name.IsEmpty()) return given;
    DIR* dir = ::opendir(folder.empty() ? "." : ToFsPath(folder.c_str()).c_str());
    if (!dir) return given;
    CString found;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const CString candidate = FromFsPath(entry->d_name);
        // The count rises only on an equal name, and found keeps the first of them.
        if (candidate.CompareNoCase(name) == 0 && ++matches == 1) found = candidate;
    }
    ::closedir(dir);
    return matches == 1 ? CString((folder + std::string(found)).c_str()) : given;
}

} // namespace fw
