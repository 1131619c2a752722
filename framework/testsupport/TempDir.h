#pragma once
// A fresh, empty folder for one test (under $TMPDIR, else /tmp), removed with all it holds at the
// end of its scope.

#include <string>
#include <string_view>

namespace fw::test {

class TempDir final {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder's absolute path (UTF-8, no trailing slash).
    const std::string& Path() const { return path_; }
    // The path of a name inside the folder ("a/b.kme" gives <folder>/a/b.kme); nothing is created.
    std::string File(std::string_view name) const;

private:
    std::string path_;
};

} // namespace fw::test
