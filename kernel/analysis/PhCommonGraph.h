#pragma once
// The common graph (CPhTimeGraph::CreateCommon): one time graph built from the selected values of
// several time graphs on a common time base. Each source graph keeps its place within a calendar
// interval (the program passes one week), so that records of different weeks lie over each other
// on the axis of one interval that begins where the earliest source's interval begins.

#include "framework/core/String.h"

#include <cstdint>
#include <span>
#include <vector>

class CPhTimeGraph;

namespace ph {

// The steps a common graph may have, in milliseconds, ascending.
inline constexpr int64_t kCommonSteps[] = {1000,   2000,   5000,   10000,  20000,   30000,  60000,
                                           120000, 300000, 600000, 900000, 1800000, 3600000};

// The common step: walking the table from its first entry while every step is a multiple of the
// entry, the last entry passed; 0 when the first fails, for no step and for a step of 0 or less.
int64_t CommonStep(std::span<const int64_t> steps);

// Fills the freshly constructed time graph from the graphs' selected values. `names` holds one
// group name per graph (null, or an entry missing: "Gr. %d" with the graph's number from 1).
// 1 when built; 0 (lists empty) when no common step fits, without graphs or for an interval of 0
// or less.
int CreateCommon(CPhTimeGraph& common, std::span<const CPhTimeGraph* const> graphs,
                 const std::vector<CString>* names, int64_t interval);

} // namespace ph
