/*
 * Checks how the per-user folders are derived from environment variables and created with mode
 * 0700. EnvScope changes variables of the whole process and restores them when it is destroyed, so
 * a test leaves no settings behind for the next. Most folders are made below a TempDir; the
 * runtime fallback is a fixed place in /tmp. Modes are read back with lstat, which sees a symbolic
 * link as itself.
 */
#include "framework/core/Folders.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Numbers.h"
#include "framework/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets environment variables for one test and puts the old values back afterwards.
class EnvScope {
public:
    // An empty optional means that the variable did not exist before. It is then removed, since a
    // variable set to an empty text is not the same thing.
    ~EnvScope() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    void Set(const char* name, const char* value) {
        // Only the first Set of a name saves the old value. The loop over the XDG cases sets the
        // same names several times, and saving again would replace the user's value with one from
        // the test.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // The text is copied at once, because a later setenv or unsetenv can make the pointer
            // from getenv invalid.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

mode_t ModeOf(const std::string& path) {
    struct stat st;
    // 0 stands for a failed lstat; it has no type bits, so S_ISDIR is false for it.
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(Folders, XdgVariablesWithHomeAsFallback) {
    EnvScope env;
    // The slash at the end must not be doubled in the paths expected below.
    env.Set("HOME", "/home/tester/");
    struct Case {
        const char* value; // of the XDG variable; null: unset
        const char* config;
        const char* data;
    } cases[] = {
        {nullptr, "/home/tester/.config", "/home/tester/.local/share"},
        {"", "/home/tester/.config", "/home/tester/.local/share"},        // empty: ignored
        {"rel/dir", "/home/tester/.config", "/home/tester/.local/share"}, // relative: ignored
        {"/xdg/place/", "/xdg/place", "/xdg/place"},
    };
    for (const Case& c : cases) {
        env.Set("XDG_CONFIG_HOME", c.value);
        env.Set("XDG_DATA_HOME", c.value);
        EXPECT_EQ(fw::XdgConfigHome(), c.config) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(fw::XdgDataHome(), c.data) << (c.value ? c.value : "(unset)");
    }
    // Without a usable $HOME the account's home folder serves.
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("HOME", "relative");
    // The real home folder depends on the account, so only its being an absolute path can be
    // checked.
    EXPECT_EQ(fw::XdgConfigHome().front(), '/');
}

TEST(Folders, ProgramFoldersAreCreatedOnDemand) {
    fw::test::TempDir dir;
    EnvScope env;
    env.Set("XDG_CONFIG_HOME", (dir.Path() + "/deep/config").c_str());
    env.Set("XDG_DATA_HOME", (dir.Path() + "/data").c_str());
    // "deep" does not exist yet, so missing parent folders must be created as well.
    EXPECT_EQ(fw::AppConfigDir(), dir.Path() + "/deep/config/Kexal32");
    EXPECT_TRUE(S_ISDIR(ModeOf(dir.Path() + "/deep/config/Kexal32")));
    EXPECT_EQ(fw::AppDataDir(), dir.Path() + "/data/Kexal32");
    EXPECT_EQ(fw::AppDataDir(), dir.Path() + "/data/Kexal32"); // once there, fine
    EXPECT_EQ(ModeOf(dir.Path() + "/data/Kexal32") & 0777, 0700u);

    // A file in the way is a clear error.
    env.Set("XDG_DATA_HOME", (dir.Path() + "/data/Kexal32/file").c_str());
    // The earlier AppDataDir calls created the folder that holds this file. AppDataDir would now
    // have to make a folder beneath a plain file.
    close(creat((dir.Path() + "/data/Kexal32/file").c_str(), 0644));
    EXPECT_THROW(fw::AppDataDir(), CFileException);
}

TEST(Folders, RuntimeFolder) {
    EnvScope env;
    env.Set("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(fw::XdgRuntimeDir(), "/run/user/4242");
    env.Set("XDG_RUNTIME_DIR", "");
    // The user number in the name keeps the fallback folders of different users apart.
    const std::string fallback = fw::FormatC("/tmp/kexal-%u", static_cast<unsigned>(getuid()));
    EXPECT_EQ(fw::XdgRuntimeDir(), fallback);
    EXPECT_EQ(ModeOf(fallback) & 0777, 0700u);
    EXPECT_TRUE(S_ISDIR(ModeOf(fallback)));
}

TEST(Folders, PrivateFolderRefusesWhatCouldHaveBeenPlanted) {
    fw::test::TempDir dir;
    const std::string fresh = dir.File("fresh");
    fw::EnsurePrivateFolder(fresh);
    EXPECT_EQ(ModeOf(fresh) & 0777, 0700u);

    const std::string open = dir.File("open");
    mkdir(open.c_str(), 0755);
    // mkdir's mode is cut by the umask, so chmod is needed to get exactly 0777.
    chmod(open.c_str(), 0777);
    fw::EnsurePrivateFolder(open); // ours: narrowed
    EXPECT_EQ(ModeOf(open) & 0777, 0700u);

    const std::string link = dir.File("link");
    // The link leads to a folder that passes on its own, so only the link itself can be the reason
    // for the refusal.
    ASSERT_EQ(symlink(fresh.c_str(), link.c_str()), 0);
    EXPECT_THROW(fw::EnsurePrivateFolder(link), CFileException);
    const std::string file = dir.File("file");
    close(creat(file.c_str(), 0600));
    EXPECT_THROW(fw::EnsurePrivateFolder(file), CFileException);

    // Someone else's folder (only root can make one here; others meet /tmp, which is root's).
    std::string foreign = "/tmp";
    if (getuid() == 0) {
        foreign = dir.File("foreign");
        mkdir(foreign.c_str(), 0755);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    }
    const mode_t before = ModeOf(foreign);
    try {
        fw::EnsurePrivateFolder(foreign);
        ADD_FAILURE() << "accepted a folder of another user";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    }
    // The owner must be checked before the mode is narrowed; otherwise root would have changed the
    // folder before refusing it.
    EXPECT_EQ(ModeOf(foreign), before);
}

} // namespace
