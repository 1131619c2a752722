/*
 * Sets up the process that fuzz targets run in and gathers the targets into one table. The
 * environment is set before the Qt application is made, and the message service is in place before
 * the kernel starts. Input files and the redirected user folders share one temporary folder,
 * created at its first use.
 */
#include "fuzz/FuzzTarget.h"

#include "framework/core/MessageService.h"
#include "framework/testsupport/MemorySettings.h"
#include "kernel/KexbaseLib.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace kexfuzz {

namespace {

// Every message box answered at once with its default button, as a user pressing Enter would.
class DefaultAnswers final : public fw::IMessageService {
public:
    int Show(const CString&, const CString&, unsigned style) override {
        return fw::LayoutOfMessageBox(style).defaultButton;
    }
    void Beep(unsigned) override {}
};

struct Folder {
    std::string path;
    Folder() {
        // The process id keeps parallel runs apart: process 4242 works in kex_fuzz_4242.
        path = (std::filesystem::temp_directory_path() /
                ("kex_fuzz_" + std::to_string(static_cast<long>(::getpid()))))
                   .string();
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        // With an error code a failed removal is ignored; an exception leaving a destructor would
        // end the process.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

const std::string& FuzzFolder() {
    static Folder folder;
    return folder.path;
}

std::string WriteFuzzFile(const char* name, std::span<const uint8_t> bytes) {
    const std::string path = FuzzFolder() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    // An empty input still leaves an empty file; a short write aborts, so no target reads a
    // truncated input.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    std::fclose(f);
    return path;
}

void StartFuzzing() {
    static bool started = false;
    if (started) return;
    started = true;
    setenv("LC_ALL", "C", 1);
    // The user's folders are the run's own: nothing read or left in the real ones.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        const std::string dir = FuzzFolder() + "/" + name;
        std::filesystem::create_directories(dir);
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        setenv(name, dir.c_str(), 1);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made once and kept: the process ends without taking the application down.
    static int argc = 1;
    // QApplication keeps references to argc and argv, so both must live as long as it does.
    static char name[] = "kex_fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    static fw::test::MemorySettings settings;
    static DefaultAnswers answers;
    fw::SetMessageService(&answers);
    KexbaseStart();
}

const std::vector<Target>& AllTargets() {
    // Built at the first call and never changed after, so pointers from FindTarget stay valid.
    static const std::vector<Target> all = [] {
        std::vector<Target> out;
        for (auto family :
             {ArchiveTargets, FileTargets, ObjectFileTargets, CommTargets, KvtTargets}) {
            for (Target& t : family()) out.push_back(std::move(t));
        }
        return out;
    }();
    return all;
}

// Names must match exactly; of duplicates, the first in family order wins.
const Target* FindTarget(std::string_view name) {
    for (const Target& t : AllTargets()) {
        if (t.name == name) return &t;
    }
    return nullptr;
}

} // namespace kexfuzz
