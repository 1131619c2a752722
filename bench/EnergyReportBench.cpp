// The energy report of a time record (CTimeTradaDoc::OnCreateReport through DoCreateReport): a
// year of one-minute positions (525,600) and 12 power values, without and with a no-value marker
// every 1,000 positions (each gives a power-off line). The baseline is one plain pass summing the
// same floats in doubles. Target: the report within 2x the pass.
#include "framework/core/Resources.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/look/PhValClass.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"
#include "kernel/records/InteZpr.h"
#include "kernel/records/RecordTexts.h"
#include "kernel/records/TimeTradaDoc.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

namespace {

constexpr DWORD kPositions = 525600;
constexpr int kValues = 12;
constexpr int64_t kStep = PH_MINUTE;

int64_t Start() {
    SYSTEMTIME f{};
    f.wYear = 2024;
    f.wMonth = 1;
    f.wDay = 1;
    return OurMktime(f);
}

// A year record of 12 power values; with markers, one every 1,000 positions.
std::unique_ptr<CTimeTradaDoc> YearRecord(bool markers) {
    static const bool once = [] {
        fw::RegisterResourceModule("EnergyReportBench").AddStrings(TradaRecordStrings());
        SetValueClass("Power", "P", "W", 0, "P", "W");
        return true;
    }();
    (void)once;
    auto doc = std::make_unique<CTimeTradaDoc>();
    doc->m_strDocTitle = "Year";
    auto* graph = new CPhTimeGraph;
    graph->AllocEmpty();
    graph->m_nStart = Start();
    graph->m_nStep = kStep;
    graph->m_dwCount = kPositions;
    graph->m_dwLast = kPositions - 1;
    std::mt19937 random(17);
    std::uniform_real_distribution<float> load(100.0f, 5000.0f);
    for (int k = 0; k < kValues; ++k) {
        auto* value = new CPhValue;
        std::snprintf(value->m_szName, sizeof value->m_szName, "P%d", k + 1);
        std::strcpy(value->m_szClass, "Power");
        std::strcpy(value->m_szUnit, "W");
        value->AllocMem(kPositions, 0, 0, 0, 0);
        for (DWORD p = 0; p < kPositions; ++p)
            value->m_pValues[p] = markers && p % 1000 == 500 ? PH_NOVALUE : load(random);
        graph->AddValue(value);
    }
    doc->m_pTimeGraph = graph;
    return doc;
}

void BM_EnergySumPass(benchmark::State& state) {
    const auto doc = YearRecord(state.range(0) != 0);
    for (auto _ : state) {
        for (int k = 0; k < kValues; ++k) {
            const float* s = doc->m_pTimeGraph->GetValue(k)->m_pValues;
            double sum = 0.0;
            for (DWORD p = 0; p < kPositions; ++p) sum += s[p];
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPositions * kValues);
}
BENCHMARK(BM_EnergySumPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EnergyReport(benchmark::State& state) {
    const auto doc = YearRecord(state.range(0) != 0);
    INTEZPRPARAM param;
    param.b = 0;
    param.e = static_cast<int32_t>(kPositions);
    param.from = Start();
    param.to = Start() + kPositions * kStep;
    for (auto _ : state) {
        // No report template here: the report is written, then dropped.
        doc->DoCreateReport(TRADA_REPORT_ENERGY, 1, -1, &param);
    }
    const std::vector<CString> lines = kex::EnergyLines(*doc->m_pTimeGraph, param);
    state.counters["lines"] = static_cast<double>(lines.size());
    state.SetItemsProcessed(state.iterations() * kPositions * kValues);
}
BENCHMARK(BM_EnergyReport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
