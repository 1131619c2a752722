/*
 * Lays the selected values of several time graphs over each other in one graph. CreateCommon
 * settles a step that fits all sources and a start cut down to the interval, has AddGroup append
 * the panels and values of one source after the other, and then derives the sample count and the
 * shown panels from what was added. The target is emptied before the sources are read, so it must
 * not be one of them.
 */
#include "kernel/analysis/PhCommonGraph.h"

#include "kernel/model/PhPanel.h"
#include "kernel/model/PhScale.h"
#include "kernel/base/PhTime.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/look/PhValClass.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/PhValueRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

template <size_t N> void CopyText(char (&field)[N], const char* text) {
    ph::SetField(field, N, text ? text : "");
}

int64_t CutDown(int64_t time, int64_t interval) {
    CPhTime t(time);
    return t.CutTime(interval, 1);
}

// The scale of the common graph for a source scale: the first of its class, else a copy.
int CommonScale(CPhTimeGraph& common, const CPhScale* source) {
    if (!source) return -1;
    // Values of one class share a scale even when they come from different graphs, and the
    // settings of the scale met first win. A value without a scale has already left with -1.
    for (int i = 0; i < common.GetScaleCount(); ++i) {
        const CPhScale* s = common.GetScale(i);
        if (s && s->IsFromClass(source->m_szClass)) return i;
    }
    auto* copy = new CPhScale;
    copy->Create(source);
    return common.AddScale(copy);
}

bool HasSelectedValue(const CPhTimeGraph& graph, const CPhPanel& panel) {
    // The count is held to the size of m_nValIdx, so a panel with a count out of range cannot lead
    // the loop past the array.
    for (int i = 0; i < std::clamp(panel.m_nValues, 0, CPhPanel::kMaxValues); ++i) {
        const CPhValue* v = graph.GetValue(panel.m_nValIdx[i]);
        if (v && (v->m_dwFlags & PH_VAL_SELECTED)) return true;
    }
    return false;
}

// The panels of one source graph with their selected values, appended to the common graph.
void AddGroup(CPhTimeGraph& common, const CPhTimeGraph& graph, const CString& group, int factor,
              DWORD offset) {
    for (int pi = 0; pi < graph.GetPanelCount(); ++pi) {
        const CPhPanel* source = graph.GetPanel(pi);
        if (!source || !HasSelectedValue(graph, *source)) continue;
        auto panel = std::make_unique<CPhPanel>();
        panel->m_dwFlags = source->m_dwFlags;
        CopyText(panel->m_szClass, source->m_szClass);
        panel->m_nLastNumber = source->m_nLastNumber;
        // The number goes into the name instead. It counts from 0 in the source, so number 0 of
        // the second unnamed group reads "Gr. 2: ", the class name and 1.
        panel->m_nNumber = 0;
        CString name;
        if (const VALCLASSID* vc = EnumValueClassId(source->m_szClass)) {
            name.Format("%s: %s%d", static_cast<const char*>(group), vc->name,
                        source->m_nNumber + 1);
        } else {
            name.Format("%s: %s", static_cast<const char*>(group), source->m_szName);
        }
        CopyText(panel->m_szName, name);
        for (int i = 0; i < std::clamp(source->m_nValues, 0, CPhPanel::kMaxValues); ++i) {
            const CPhValue* v = graph.GetValue(source->m_nValIdx[i]);
            if (!v || !(v->m_dwFlags & PH_VAL_SELECTED)) continue;
            auto* copy = new CPhValue;
            copy->Create(v, 0, 0, factor);
            // The offset is counted in common steps, the unit of positions in the new graph. The
            // scale index is looked up anew next, because the source's index refers to the
            // source's own scale list.
            copy->m_dwFirstPos += offset;
            copy->m_nScale = CommonScale(common, graph.GetValueScale(v));
            panel->m_nValIdx[panel->m_nValues++] = common.AddValue(copy);
        }
        common.AddPanel(panel.release());
    }
}

} // namespace

namespace ph {

int64_t CommonStep(std::span<const int64_t> steps) {
    if (steps.empty()) return 0;
    int64_t common = 0;
    for (int64_t entry : kCommonSteps) {
        const bool divides = std::all_of(steps.begin(), steps.end(),
                                         [&](int64_t s) { return s > 0 && s % entry == 0; });
        // The walk stops at the first entry that fails, even if a later one would fit. Steps of
        // 60000 and 90000 pass 1000 to 10000 and fail at 20000, so the result is 10000, although
        // 30000 divides both.
        if (!divides) break;
        common = entry;
    }
    return common;
}

int CreateCommon(CPhTimeGraph& common, std::span<const CPhTimeGraph* const> graphs,
                 const std::vector<CString>* names, int64_t interval) {
    // Done before the checks, so each return of 0 leaves an empty graph.
    common.AllocEmpty();
    if (graphs.empty() || interval <= 0) return 0;
    std::vector<int64_t> steps;
    int64_t earliest = INT64_MAX;
    for (const CPhTimeGraph* g : graphs) {
        if (!g) return 0;
        steps.push_back(g->m_nStep);
        earliest = std::min(earliest, g->m_nStart);
    }
    const int64_t step = CommonStep(steps);
    if (step == 0) return 0;
    common.m_nStart = CutDown(earliest, interval);
    common.m_nStep = step;

    // AddGroup looks up value classes, so the enumeration stays open until the end of the build; a
    // return put in between would leave it open.
    BeginEnumValClasses();
    for (size_t gi = 0; gi < graphs.size(); ++gi) {
        const CPhTimeGraph& g = *graphs[gi];
        // Only the place within the source's own interval counts. With a step of 60000, a source
        // that begins two hours after its interval does gets offset 120, whichever week it is
        // from.
        const int64_t offset = (g.m_nStart - CutDown(g.m_nStart, interval)) / step;
        CString group;
        if (names && gi < names->size()) {
            group = (*names)[gi];
        } else {
            group.Format("Gr. %d", static_cast<int>(gi) + 1);
        }
        // How many common steps one source step spans: steps of 60000 and 20000 give a common step
        // of 20000 and the factors 3 and 1.
        const auto factor = static_cast<int>(std::min<int64_t>(g.m_nStep / step, INT32_MAX));
        AddGroup(common, g, group, factor,
                 static_cast<DWORD>(std::clamp<int64_t>(offset, 0, UINT32_MAX)));
    }

    // The count reaches to the end of the value that ends last. It is summed in 64 bits, so
    // position plus length cannot wrap before the limit is applied.
    uint64_t count = 0;
    for (int i = 0; i < common.GetValueCount(); ++i) {
        if (const CPhValue* v = common.GetValue(i)) {
            count = std::max<uint64_t>(count, uint64_t{v->m_dwFirstPos} + v->GetSampleCount());
        }
    }
    common.m_dwCount = static_cast<DWORD>(std::min<uint64_t>(count, UINT32_MAX));
    common.m_dwFirst = 0;
    common.m_dwLast = common.m_dwCount ? common.m_dwCount - 1 : 0;
    common.m_nShownPanels = std::min(CPhPresentation::kMaxShownPanels, common.GetPanelCount());
    for (int i = 0; i < common.m_nShownPanels; ++i) {
        common.m_nShownIdx[i] = i;
        common.SelectPanel(i, 1);
    }
    common.ShowSelectedItems(1);
    common.AutoSizeScales();
    EndEnumValClasses();
    return 1;
}

} // namespace ph

int CPhTimeGraph::CreateCommon(std::span<const CPhTimeGraph* const> graphs,
                               const std::vector<CString>* names, int64_t interval) {
    return ph::CreateCommon(*this, graphs, names, interval);
}
