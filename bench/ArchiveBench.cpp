// Archive throughput on one 20 MB block of 5,242,880 floats, the size of a large record's
// sample block: CArchive::Write of the block to a file in the run's temporary folder and Close, and
// CArchive::Read of it back, each measured on its own, against memcpy of the same bytes in the same
// run. The file is written once beforehand and overwritten in place, so that it stays in the page
// cache and the figures show the archive and the kernel's copy, not the disk. Target: each archive
// figure within 2x of memcpy (bytes/s).
#include "BenchSupport.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kFloats = 5'242'880;
constexpr size_t kBytes = kFloats * sizeof(float);
// In the run's folder, which exists once main has started.
std::string Path() {
    return bench::TempPath("archive.bin");
}

std::vector<float> Block() {
    std::vector<float> v(kFloats);
    for (size_t i = 0; i < kFloats; ++i) v[i] = static_cast<float>(i) * 0.5f;
    return v;
}

void WriteFile(const std::vector<float>& block) {
    CFile file(Path().c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    ar.Write(block.data(), static_cast<unsigned>(kBytes));
    ar.Close();
}

void BM_Memcpy(benchmark::State& state) {
    const std::vector<float> src = Block();
    std::vector<float> dst(kFloats, 1.0f);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kBytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_ArchiveWrite(benchmark::State& state) {
    const std::vector<float> block = Block();
    WriteFile(block);
    CFile file(Path().c_str(), CFile::modeReadWrite | CFile::modeNoTruncate);
    for (auto _ : state) {
        file.SeekToBegin();
        CArchive ar(&file, CArchive::store);
        ar.Write(block.data(), static_cast<unsigned>(kBytes));
        ar.Close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_ArchiveRead(benchmark::State& state) {
    WriteFile(Block());
    std::vector<float> back(kFloats, 1.0f);
    CFile file(Path().c_str(), CFile::modeRead);
    for (auto _ : state) {
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        ar.Read(back.data(), static_cast<unsigned>(kBytes));
        ar.Close();
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    if (back[kFloats - 1] != static_cast<float>(kFloats - 1) * 0.5f) {
        state.SkipWithError("the block read back differs");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveRead)->Unit(benchmark::kMillisecond);

} // namespace
