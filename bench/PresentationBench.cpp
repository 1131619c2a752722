// A year of one-minute data: a time graph of 30 values over 525,600 positions (about 63 MB of
// samples). Store and load through the archive on a file in the run's temporary folder, each
// measured on its own, against one write() and one read() of the same bytes in the same run
// (target: within 1.3x), with memcpy of the bytes for reference. The file is overwritten in place
// so that it stays in the page cache. A load puts the samples into new blocks, so the read
// baseline reads them into newly mapped pages: both pay for the pages they fill, whatever ran
// before.
// SetTimeZoom with day, week and month marks over the same positions is measured against one pass
// summing start + p x step (target: within 10x). GetSumMax (greatest and sum) and SetAutoRange
// over three shown values of the year are measured against one pass reading their samples through
// CPhValue::Get (target: within 10x).
#include "BenchSupport.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "kernel/KexbaseLib.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kValues = 30;
constexpr DWORD kPositions = 525'600;
constexpr int64_t kMinute = 60'000;
std::string Path() {
    return bench::TempPath("presentation.bin");
}

std::unique_ptr<CPhTimeGraph> YearGraph() {
    static const bool started = (KexbaseStart(), true);
    (void)started;
    auto graph = std::make_unique<CPhTimeGraph>();
    graph->AllocEmpty();
    graph->AllocMem(kValues, kPositions, 0, 0, 0, 0);
    for (int v = 0; v < kValues; ++v) {
        CPhValue* value = graph->GetValue(v);
        for (DWORD p = 0; p < kPositions; ++p) value->Set(p, 230.0f + static_cast<float>(p % 97));
    }
    SYSTEMTIME start{};
    start.wYear = 2024;
    start.wMonth = 1;
    start.wDay = 1;
    graph->m_nStart = OurMktime(start);
    graph->m_nStep = kMinute;
    return graph;
}

// The graph's archive bytes, as a file of them.
std::vector<uint8_t> StoreToFile(const CPhTimeGraph& graph) {
    CFile file(Path().c_str(), CFile::modeCreate | CFile::modeReadWrite);
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(&graph);
    ar.Close();
    return fw::ReadWholeFile(Path().c_str());
}

void BM_StoreYear(benchmark::State& state) {
    const auto graph = YearGraph();
    const size_t size = StoreToFile(*graph).size();
    CFile file(Path().c_str(), CFile::modeReadWrite | CFile::modeNoTruncate);
    for (auto _ : state) {
        file.SeekToBegin();
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(graph.get());
        ar.Close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_LoadYear(benchmark::State& state) {
    const size_t size = StoreToFile(*YearGraph()).size();
    CFile file(Path().c_str(), CFile::modeRead);
    for (auto _ : state) {
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        std::unique_ptr<CObject> back(ar.ReadObject(RUNTIME_CLASS(CPhTimeGraph)));
        benchmark::DoNotOptimize(back.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_WriteYearBytes(benchmark::State& state) {
    const std::vector<uint8_t> bytes = StoreToFile(*YearGraph());
    const int fd = ::open(Path().c_str(), O_WRONLY);
    for (auto _ : state) {
        benchmark::DoNotOptimize(::pwrite(fd, bytes.data(), bytes.size(), 0));
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The file's bytes read into new memory each time, allocated as a load allocates it: one block of
// samples per value and one buffer for the rest, so that both meet the allocator in the same
// state, whatever ran before.
void BM_ReadYearBytes(benchmark::State& state) {
    const size_t size = StoreToFile(*YearGraph()).size();
    const size_t block = size_t{kPositions} * sizeof(float);
    const size_t rest = size - kValues * block;
    const int fd = ::open(Path().c_str(), O_RDONLY);
    std::vector<void*> blocks(kValues);
    for (auto _ : state) {
        // The samples into pages mapped for them: new memory whatever the heap holds from the
        // benchmarks that ran before, as a load's blocks are.
        size_t at = 0;
        void* head = std::malloc(rest);
        benchmark::DoNotOptimize(::pread(fd, head, rest, static_cast<off_t>(at)));
        at += rest;
        for (int v = 0; v < kValues; ++v, at += block) {
            blocks[v] =
                ::mmap(nullptr, block, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (blocks[v] == MAP_FAILED) {
                state.SkipWithError("no memory for a block");
                return;
            }
            benchmark::DoNotOptimize(::pread(fd, blocks[v], block, static_cast<off_t>(at)));
        }
        benchmark::ClobberMemory();
        std::free(head);
        for (void* b : blocks) ::munmap(b, block);
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_MemcpySameBytes(benchmark::State& state) {
    const std::vector<uint8_t> bytes = StoreToFile(*YearGraph());
    std::vector<uint8_t> back(bytes.size());
    for (auto _ : state) {
        std::memcpy(back.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_SetTimeZoom(benchmark::State& state) {
    const auto graph = YearGraph();
    const int kind = static_cast<int>(state.range(0));
    for (auto _ : state) {
        graph->SetTimeZoom(kind, 6);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPositions));
}

// The baseline of SetTimeZoom: the time of every position, summed.
void BM_PositionTimesPass(benchmark::State& state) {
    const auto graph = YearGraph();
    for (auto _ : state) {
        int64_t sum = 0;
        for (DWORD p = 0; p < kPositions; ++p) {
            int64_t time = graph->m_nStart + int64_t{p} * graph->m_nStep;
            benchmark::DoNotOptimize(time); // no closed form of the series
            sum += time;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPositions));
}

// The year graph with its first three values shown on one shown scale, all positions visible.
std::unique_ptr<CPhTimeGraph> ShownYear() {
    auto graph = YearGraph();
    for (int v = 0; v < 3; ++v) graph->GetValue(v)->m_dwFlags |= PH_VAL_SHOWN;
    auto* scale = new CPhScale;
    scale->m_dwFlags = PH_SCALE_SHOWN;
    graph->AddScale(scale);
    graph->m_dwDispFlags = PH_DISPLAY_SIGNAL; // the automatic range treats the shown scales
    graph->m_dwFirst = 0;
    graph->m_dwLast = kPositions - 1;
    return graph;
}

void BM_GetSumMax(benchmark::State& state) {
    const auto graph = ShownYear();
    DWORD position = 0;
    for (auto _ : state) {
        graph->GetSumMax(&position, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(position);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPositions));
}

void BM_SetAutoRange(benchmark::State& state) {
    const auto graph = ShownYear();
    for (auto _ : state) {
        graph->SetAutoRange(1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPositions));
}

// The baseline of both: every sample of the three values read once through Get.
void BM_ShownSamplesPass(benchmark::State& state) {
    const auto graph = ShownYear();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int v = 0; v < 3; ++v) {
            const CPhValue* value = graph->GetValue(v);
            for (DWORD p = 0; p < kPositions - 1; ++p) {
                const float x = value->Get(p);
                if (!ISPWOFF(x)) sum += x;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPositions));
}

} // namespace

BENCHMARK(BM_StoreYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteYearBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadYearBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetTimeZoom)->Arg(ph::kZoomDay)->Arg(ph::kZoomWeek)->Arg(ph::kZoomMonth);
BENCHMARK(BM_PositionTimesPass);
BENCHMARK(BM_GetSumMax)->Arg(0)->Arg(1);
BENCHMARK(BM_SetAutoRange);
BENCHMARK(BM_ShownSamplesPass);
