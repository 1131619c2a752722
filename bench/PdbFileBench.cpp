// Handheld backup databases: a database of 9,999 records is opened once per reception and then
// answers every request by key. Opening (header, entry list, one key per record, the key index)
// is measured, with one plain parse of the same file beside it for reference (one read of the
// whole file and the same big-endian entries and keys decoded from memory); it has no target,
// being a fraction of a millisecond once per reception. 1,000 key lookups and 1,000 memory requests over the 9,999 records should cost
// about the same per request as over 10 records (an index, not a scan).
#include "framework/core/File.h"
#include "framework/core/Path.h"
#include "kernel/comm/PdbFile.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (24 - 8 * i));
}

uint32_t Get32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

constexpr uint32_t kBlockItems = 64;

// A database of `count` memory blocks of 64 one-byte items each (block k: addresses 64k..).
std::vector<uint8_t> Database(uint32_t count) {
    const uint32_t recordSize = 4 + 9 + kBlockItems;
    std::vector<uint8_t> out(78 + 8 * size_t{count} + size_t{count} * recordSize, 0);
    std::memcpy(&out[60], "JVQD", 4);
    std::memcpy(&out[64], "JVQ1", 4);
    out[76] = static_cast<uint8_t>(count >> 8);
    out[77] = static_cast<uint8_t>(count);
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t at = 78 + 8 * count + k * recordSize;
        Put32(out, 78 + 8 * size_t{k}, at);
        Put32(out, at, (k << 16) + 0x16);
        Put32(out, at + 4, k * kBlockItems);
        Put32(out, at + 8, kBlockItems);
        out[at + 12] = 1;
    }
    return out;
}

std::string WriteDatabase(uint32_t count) {
    const auto path =
        std::filesystem::temp_directory_path() /
        ("kex_pdb_bench_" + std::to_string(::getpid()) + "_" + std::to_string(count) + ".pdb");
    const std::vector<uint8_t> bytes = Database(count);
    CFile f(fw::FromFsPath(path.string()), CFile::modeCreate | CFile::modeWrite);
    f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return path.string();
}

void BM_PdbParseBaseline(benchmark::State& state) {
    const std::string path = WriteDatabase(9999);
    for (auto _ : state) {
        CFile f(fw::FromFsPath(path), CFile::modeRead);
        std::vector<uint8_t> bytes(static_cast<size_t>(f.GetLength()));
        f.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        const uint32_t count = (uint32_t{bytes[76]} << 8) | bytes[77];
        uint64_t sum = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t at = Get32(&bytes[78 + 8 * size_t{i}]);
            sum += Get32(&bytes[at]) + at;
        }
        benchmark::DoNotOptimize(sum);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_PdbParseBaseline)->Unit(benchmark::kMicrosecond);

void BM_PdbOpen(benchmark::State& state) {
    const std::string path = WriteDatabase(9999);
    CPalmDatabase db;
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.Open(fw::FromFsPath(path)));
        db.Close();
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_PdbOpen)->Unit(benchmark::kMicrosecond);

// 1,000 key lookups and 1,000 memory requests of 32 bytes spread over all blocks.
void BM_PdbRequests(benchmark::State& state) {
    const auto count = static_cast<uint32_t>(state.range(0));
    const std::string path = WriteDatabase(count);
    CPalmDatabase db;
    db.Open(fw::FromFsPath(path));
    uint8_t buf[5 + 32];
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < 1000; ++i) {
            const uint32_t k = (i * 7919u) % count;
            sum += db.FindRecord((k << 16) + 0x16);
            const uint32_t a = k * kBlockItems + 16;
            buf[0] = static_cast<uint8_t>(a >> 24);
            buf[1] = static_cast<uint8_t>(a >> 16);
            buf[2] = static_cast<uint8_t>(a >> 8);
            buf[3] = static_cast<uint8_t>(a);
            buf[4] = 32;
            sum += static_cast<uint64_t>(db.Rac(22, buf, 5, sizeof buf));
        }
        benchmark::DoNotOptimize(sum);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_PdbRequests)->Arg(10)->Arg(9999)->Unit(benchmark::kMicrosecond);

} // namespace
