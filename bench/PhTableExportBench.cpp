// The table export of a year of one-minute data: a time graph of 20 values over 525,600 positions
// (date, time and 20 numeric columns per record, about 93 MB of table). The graph holds one
// position more, since the export leaves out the last visible one.
// - ExportYear: ph::ExportValues, written aside and renamed into place. Targets: at least 500,000
//   rows/s; at least 3x ExportLiteral; within 20x WriteTableBytes.
// - ExportLiteral: the straightforward way, for reference: every field through printf-style
//   formatting and one write per record. Its file is byte for byte the one ExportYear writes
//   (checked before the first run).
// - WriteTableBytes: the physical baseline, write() of the same byte count in 1 MB blocks.
// All three end with fsync, which the export does before the rename.
#include "BenchSupport.h"

#include "framework/core/File.h"
#include "framework/core/Numbers.h"
#include "kernel/KexbaseLib.h"
#include "kernel/base/DbFile.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/export/PhTableExport.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kValues = 20;
constexpr DWORD kRows = 525'600;
constexpr int64_t kMinute = 60'000;
// In the run's temporary folder.
std::string ExportPath() {
    return bench::TempPath("table_export.dbf");
}
std::string LiteralPath() {
    return bench::TempPath("table_export_literal.dbf");
}
constexpr char kValid = ' '; // first byte of a valid record

void StartOnce() {
    static const bool started = [] {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "kex_bench";
            static char* argv[] = {name, nullptr};
            qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv); // the wait cursor needs one
        }
        KexbaseStart();
        return true;
    }();
    (void)started;
}

// Voltages of 230 V with a daily swing and noise, seeded; no missing samples, so that the
// literal way (which writes 0.00 for them) gives the same file.
CPhTimeGraph& YearGraph() {
    static const std::unique_ptr<CPhTimeGraph> graph = [] {
        auto g = std::make_unique<CPhTimeGraph>();
        g->AllocEmpty();
        g->AllocMem(kValues, kRows + 1, 0, 0, 0, 0);
        std::mt19937 random(525600);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        for (int v = 0; v < kValues; ++v) {
            CPhValue* value = g->GetValue(v);
            std::strncpy(value->m_szName, fw::FormatC("U%d", v + 1).c_str(),
                         sizeof value->m_szName - 1);
            for (DWORD p = 0; p <= kRows; ++p) {
                const double day = 2 * std::numbers::pi * (p % 1440) / 1440.0;
                value->Set(p, static_cast<float>(230.0 + 5.0 * std::sin(day)) + noise(random));
            }
        }
        SYSTEMTIME start{};
        start.wYear = 2024;
        start.wMonth = 1;
        start.wDay = 1;
        g->m_nStart = OurMktime(start);
        g->m_nStep = kMinute;
        return g;
    }();
    return *graph;
}

// The record the straightforward way: printf-style text per field.
void LiteralRecord(const CPhTimeGraph& g, DWORD p, std::string& record) {
    SYSTEMTIME st{};
    OurLocaltime(st, g.GetPosTime(p));
    record.assign(1, kValid);
    record += fw::FormatC("%4d%02d%02d", st.wYear, st.wMonth, st.wDay).substr(0, 8);
    record += fw::FormatC("%02d:%02d:%02d", st.wHour, st.wMinute, st.wSecond).substr(0, 8);
    for (int v = 0; v < kValues; ++v)
        record += fw::FormatC("%8.2f", g.GetValue(v)->Get(p)).substr(0, 8);
}

void ExportLiteral(const CPhTimeGraph& g) {
    CDbFile file(LiteralPath().c_str(), CFile::modeCreate | CFile::modeReadWrite);
    std::vector<CString> names{"DATUM", "CAS"}, types{"D", "A8"};
    for (int v = 0; v < kValues; ++v) {
        names.emplace_back(g.GetValue(v)->m_szName);
        types.emplace_back("N");
    }
    file.CreateDbStruct(names, types, 0);
    std::string record;
    for (DWORD p = 0; p < kRows; ++p) {
        LiteralRecord(g, p, record);
        file.CFile::Write(record.data(), static_cast<uint32_t>(record.size()));
    }
    // The header with the record count, as UpdateDbStruct writes it.
    uint8_t count[4];
    for (int i = 0; i < 4; ++i) count[i] = static_cast<uint8_t>(kRows >> (8 * i));
    file.CFile::Seek(4, CFile::begin);
    file.CFile::Write(count, 4);
    file.CFile::Flush();
    file.Close();
}

bool SameFiles() {
    ExportLiteral(YearGraph());
    return ph::ExportValues(YearGraph(), ExportPath().c_str(), 0) == 1 &&
           fw::ReadWholeFile(ExportPath().c_str()) == fw::ReadWholeFile(LiteralPath().c_str());
}

void BM_ExportYear(benchmark::State& state) {
    StartOnce();
    static const bool same = SameFiles();
    if (!same) {
        state.SkipWithError("the export and the literal way wrote different files");
        return;
    }
    CPhTimeGraph& g = YearGraph();
    for (auto _ : state) benchmark::DoNotOptimize(ph::ExportValues(g, ExportPath().c_str(), 0));
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(fw::ReadWholeFile(ExportPath().c_str()).size()));
    ::unlink(ExportPath().c_str());
    ::unlink(LiteralPath().c_str());
}
BENCHMARK(BM_ExportYear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportLiteral(benchmark::State& state) {
    StartOnce();
    const CPhTimeGraph& g = YearGraph();
    for (auto _ : state) ExportLiteral(g);
    state.SetItemsProcessed(state.iterations() * kRows);
    ::unlink(LiteralPath().c_str());
}
BENCHMARK(BM_ExportLiteral)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteTableBytes(benchmark::State& state) {
    StartOnce();
    // The table's size: header of 22 fields, then 1 + 8 + 8 + 20 x 8 bytes per record.
    const size_t size = 32 * (2 + kValues) + 33 + size_t{kRows} * (1 + 8 + 8 + 8 * kValues);
    const std::vector<char> block(1 << 20, 'x');
    for (auto _ : state) {
        const int fd = ::open(LiteralPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (size_t done = 0; done < size;) {
            const size_t n = std::min(block.size(), size - done);
            if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) {
                state.SkipWithError("write failed");
                break;
            }
            done += n;
        }
        ::fsync(fd);
        ::close(fd);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
    ::unlink(LiteralPath().c_str());
}
BENCHMARK(BM_WriteTableBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
