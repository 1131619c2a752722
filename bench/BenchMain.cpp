// The benchmarks' main: the run's own temporary folder with the configuration, data and settings
// places in it, a headless application object (views, fonts and painting need one), then Google
// Benchmark. With --targets, the table of targets follows the results and the exit code says
// whether every row met its target.
//
// Blocks of a megabyte or more always come from new pages of their own: the C library otherwise
// moves that limit with what was freed before, and keeps freed memory at the top of its heap,
// where it serves a later large block from pages already touched. A benchmark that allocates
// sample blocks, and its baseline that allocates the same, then pay the same for their pages
// whatever ran before them.
#include "BenchSupport.h"
#include "BenchTargets.h"

#include "framework/core/RegistryStore.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

std::string& RunFolder() {
    static std::string folder;
    return folder;
}

constexpr const char* kFolderPrefix = "kex-bench-";

// Folders of runs that were killed before they could remove theirs: the process named in the
// folder's name is gone.
void RemoveStaleFolders(const std::string& parent) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(parent, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kFolderPrefix, 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + std::strlen(kFolderPrefix), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove_all(entry.path(), ignored);
    }
}

void MakeRunFolder() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string parent = tmp && *tmp ? tmp : "/tmp";
    RemoveStaleFolders(parent);
    std::string pattern = parent + "/" + kFolderPrefix + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("kex_bench: no temporary folder");
        std::exit(2);
    }
    RunFolder() = pattern;
    for (const char* sub : {"tmp", "config", "data", "cache"})
        std::filesystem::create_directory(pattern + "/" + sub);
    ::setenv("TMPDIR", (pattern + "/tmp").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (pattern + "/cache").c_str(), 1);
    ::setenv("KEX_REGISTRY_USER", (pattern + "/config/user.reg").c_str(), 1);
    ::setenv("KEX_REGISTRY_MACHINE", (pattern + "/config/machine.reg").c_str(), 1);
}

void RemoveRunFolder() {
    std::error_code ignored;
    if (!RunFolder().empty()) std::filesystem::remove_all(RunFolder(), ignored);
}

// Interrupted (Ctrl-C, a timeout's signal): the folder goes, then the run ends as the signal
// would have ended it.
void OnSignal(int signal) {
    RemoveRunFolder();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

namespace bench {

std::string TempPath(const std::string& name) {
    return RunFolder() + "/tmp/" + name;
}

} // namespace bench

int main(int argc, char** argv) {
    bool targets = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--targets") == 0)
            targets = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;

    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 20);
    mallopt(M_TOP_PAD, 0);
    MakeRunFolder();
    std::atexit(RemoveRunFolder);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, OnSignal);
    // Settings in memory unless a benchmark puts its own store in place.
    for (fw::RegRoot root : {fw::RegRoot::CurrentUser, fw::RegRoot::LocalMachine})
        fw::RegistryStore::Replace(root, fw::RegistryStore::MakeInMemory(root));

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const char* term = std::getenv("TERM");
    bench::TargetReporter reporter(::isatty(1) && term && std::strcmp(term, "dumb") != 0);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool pass = reporter.PrintTable();
    benchmark::Shutdown();
    return targets && !pass ? 1 : 0;
}
