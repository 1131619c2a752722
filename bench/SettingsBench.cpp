// Value-class registration over the settings store: N classes of one parent (the top of the
// tree), each with all its properties (about 25 values), as a device type registers them.
// - RegisterClassesFirst/N: the first registration, on a settings file that does not exist yet;
//   against WriteClassesFile/N, one atomic write of the file it results in. Targets: within 3x
//   at 160, and a registration time per class at 320 within 1.5x of that at 40 (linear growth;
//   at 10 the write's flushes outweigh the classes).
// - RegisterClassesAgain/160: a later start, where every class exists and nothing is written, on
//   the store in memory. Target: within 1 ms.
#include "BenchSupport.h"

#include "framework/core/File.h"
#include "framework/core/RegistryStore.h"
#include "kernel/look/PhValClass.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using fw::RegistryStore;
using fw::RegRoot;

struct Classes {
    std::vector<std::string> ids;
    std::vector<ValueClassDef> defs;
};

const Classes& ClassesOf(int count) {
    static std::vector<std::unique_ptr<Classes>> made;
    for (const auto& c : made)
        if (static_cast<int>(c->defs.size()) == count) return *c;
    auto c = std::make_unique<Classes>();
    for (int i = 0; i < count; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "Class%04d", i);
        c->ids.emplace_back(id);
    }
    for (const std::string& id : c->ids) c->defs.push_back({id.c_str(), "X", "u", 0, "X", "u"});
    made.push_back(std::move(c));
    return *made.back();
}

// A store for the user's root on a file that does not exist, in use until the object ends.
class FileSettings {
public:
    explicit FileSettings(const std::string& path) {
        std::filesystem::remove(path);
        previous_ = RegistryStore::Replace(
            RegRoot::CurrentUser,
            std::make_shared<RegistryStore>(RegRoot::CurrentUser, fw::MakeFileBackend(path)));
    }
    ~FileSettings() { RegistryStore::Replace(RegRoot::CurrentUser, previous_); }

private:
    std::shared_ptr<RegistryStore> previous_;
};

std::string SettingsPath() {
    return bench::TempPath("settings.reg");
}

void BM_RegisterClassesFirst(benchmark::State& state) {
    const Classes& classes = ClassesOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto settings = std::make_unique<FileSettings>(SettingsPath());
        state.ResumeTiming();
        if (!SetValueClasses(classes.defs)) {
            state.SkipWithError("the classes could not be registered");
            return;
        }
        state.PauseTiming();
        settings.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RegisterClassesFirst)
    ->Arg(10)
    ->Arg(40)
    ->Arg(160)
    ->Arg(320)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_WriteClassesFile(benchmark::State& state) {
    const Classes& classes = ClassesOf(static_cast<int>(state.range(0)));
    const std::string path = SettingsPath();
    {
        FileSettings settings(path);
        SetValueClasses(classes.defs);
    }
    const std::vector<uint8_t> text = fw::ReadWholeFile(path.c_str());
    for (auto _ : state) fw::ReplaceFileContents(path.c_str(), text.data(), text.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WriteClassesFile)
    ->Arg(10)
    ->Arg(40)
    ->Arg(160)
    ->Arg(320)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RegisterClassesAgain(benchmark::State& state) {
    const Classes& classes = ClassesOf(static_cast<int>(state.range(0)));
    const auto previous = RegistryStore::Replace(RegRoot::CurrentUser,
                                                 RegistryStore::MakeInMemory(RegRoot::CurrentUser));
    SetValueClasses(classes.defs);
    for (auto _ : state) benchmark::DoNotOptimize(SetValueClasses(classes.defs));
    RegistryStore::Replace(RegRoot::CurrentUser, previous);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RegisterClassesAgain)->Arg(160)->Unit(benchmark::kMicrosecond);

} // namespace
