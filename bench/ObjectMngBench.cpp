// The object manager's file list of a folder of 5,000 object files (their modification times a
// minute back, so that they count as settled):
//   BM_CreateFilesFirst: the list made by a new folder list: every file opened, locked, its object
//     record read, closed.
//   BM_CreateFilesAgain: the same folder list listing the unchanged folder again (the records read
//     before are used).
//   BM_ListFolderStat: the physical baseline, the folder's names read with one stat() per file.
// Targets: the first listing within 4x, the listing of the unchanged folder within 1.2x.
#include "BenchSupport.h"

#include "framework/core/Object.h"
#include "kernel/records/EmeDocHdr.h"
#include "kernel/records/MngFolders.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 5'000;
constexpr size_t kFileSize = 1'024;

// The number that names file i of the folder: its file "<number>.kme", its object
// "Station <number>".
std::string FileNumber(int i) {
    return std::to_string(1'000'000 + i);
}

const std::string& Folder() {
    static const std::string folder = [] {
        const std::string path = bench::TempPath("objects");
        std::filesystem::create_directories(path);
        std::vector<char> bytes(kFileSize, 0);
        bytes[0] = '2';
        bytes[1] = '0';
        const timespec minuteBack[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        for (int i = 0; i < kFiles; ++i) {
            const std::string number = FileNumber(i);
            const std::string name = "Station " + number;
            std::memset(bytes.data() + EMEDOC_OBJREC_OFFSET + EMEOBJREC_NAME2, 0, 64);
            std::memcpy(bytes.data() + EMEDOC_OBJREC_OFFSET + EMEOBJREC_NAME2, name.data(),
                        name.size());
            const std::string file = path + "/" + number + ".kme";
            std::ofstream(file, std::ios::binary).write(bytes.data(), kFileSize);
            ::utimensat(AT_FDCWD, file.c_str(), minuteBack, 0);
        }
        return path;
    }();
    return folder;
}

// The folder with its files' bytes in memory, as each run starts: a machine may page out file
// data left untouched for a minute or so, and the listings (which read every file) would then
// meet the disk in some repetitions of an interleaved run and not in others, while the stat()
// baseline reads no file.
const std::string& WarmFolder() {
    const std::string& folder = Folder();
    char bytes[kFileSize];
    for (int i = 0; i < kFiles; ++i) {
        const std::string file = folder + "/" + FileNumber(i) + ".kme";
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        benchmark::DoNotOptimize(::read(fd, bytes, sizeof bytes));
        ::close(fd);
    }
    return folder;
}

void Prepare() {
    static const bool once = [] {
        fw::RegisterFrameworkClasses();
        return true;
    }();
    (void)once;
}

void BM_CreateFilesFirst(benchmark::State& state) {
    Prepare();
    const std::string& folder = WarmFolder();
    size_t listed = 0;
    for (auto _ : state) {
        mng::Folders folders(bench::TempPath("Objdirs.log").c_str());
        listed = folders.CreateFiles(folder.c_str()).size();
        benchmark::DoNotOptimize(listed);
    }
    if (listed != kFiles) state.SkipWithError("not every file listed");
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_CreateFilesFirst)->Unit(benchmark::kMillisecond);

void BM_CreateFilesAgain(benchmark::State& state) {
    Prepare();
    const std::string& folder = WarmFolder();
    mng::Folders folders(bench::TempPath("Objdirs.log").c_str());
    size_t listed = folders.CreateFiles(folder.c_str()).size();
    for (auto _ : state) {
        listed = folders.CreateFiles(folder.c_str()).size();
        benchmark::DoNotOptimize(listed);
    }
    if (listed != kFiles) state.SkipWithError("not every file listed");
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_CreateFilesAgain)->Unit(benchmark::kMillisecond);

void BM_ListFolderStat(benchmark::State& state) {
    const std::string& folder = WarmFolder();
    size_t listed = 0;
    for (auto _ : state) {
        std::vector<std::pair<std::string, off_t>> files;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            state.SkipWithError("no folder");
            return;
        }
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            struct stat st {};
            const std::string path = folder + "/" + entry->d_name;
            if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                files.emplace_back(entry->d_name, st.st_size);
        }
        ::closedir(dir);
        listed = files.size();
        benchmark::DoNotOptimize(files.data());
    }
    if (listed != kFiles) state.SkipWithError("not every file listed");
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ListFolderStat)->Unit(benchmark::kMillisecond);

} // namespace
