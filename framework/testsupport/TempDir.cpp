/*
 * Makes a new folder with a unique name and removes it with all its contents at the end of the
 * object's life. File only joins a name to the folder's path and creates nothing.
 */
#include "framework/testsupport/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <stdlib.h>
#include <system_error>
#include <vector>

namespace fw::test {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // A relative or unset TMPDIR is passed over for /tmp, so the path does not depend on the
    // working directory.
    std::string pattern = (base && *base == '/') ? base : "/tmp";
    pattern += "/kex-test-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot create a temporary folder from " + pattern + ": " +
                                 std::strerror(errno));
    path_ = buffer.data();
}

TempDir::~TempDir() {
    std::error_code error;
    // Read-only entries a test left behind must not keep the folder alive.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        // Deleting entries needs write access to their folder. Links are left out, since the
        // change would reach their target outside.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, error);
}

std::string TempDir::File(std::string_view name) const {
    std::string path = path_;
    path += '/';
    path += name;
    return path;
}

} // namespace fw::test
