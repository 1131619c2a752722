#pragma once
// The occurrence histogram (CPhValueGraph::CreateAsHisto): chosen values of any presentation
// turned into a value graph whose coordinate is the measured quantity, cut into classes of a
// chosen width, with two values in per cent: "NH", the share of samples in each class, and "ND",
// the share of samples in this class or a higher one.
//
// Classes: boundary b[k] = x0 + k x step, accumulated step by step in 32-bit floats. A sample v
// belongs to the first class k with b[k] >= v (class 0 takes everything at or below x0); the
// N - 1 stored classes are 0 .. N - 2, and a sample above b[N - 2] is counted in the last one.

#include "framework/core/Resources.h"

#include <cstdint>
#include <span>
#include <vector>

class CPhPresentation;
class CPhValueGraph;

// "Rate of occurence": the histogram panel's name.
inline constexpr unsigned IDS_PH_HISTO_PANEL = 21878;
// "Rate of occurence|..." shown when the class width is refused.
inline constexpr unsigned IDS_PH_HISTO_BADWIDTH = 21879;

// The most classes a histogram may have.
inline constexpr uint32_t PH_HISTO_MAX_CLASSES = 100000;

// The histogram's string table entries, for the kernel's registration.
std::span<const fw::StringResource> PhHistogramStrings();

namespace ph {

// Class counts of samples against boundaries b[0..N-1] (ascending, as accumulated): for each
// sample the first k with b[k] >= v, or N when there is none; counts[k] for k = 0 .. N.
class HistoClasses {
public:
    HistoClasses(float x0, float step, uint32_t n);
    uint32_t ClassOf(float v) const {
        // A guess from the class width, corrected against the accumulated boundaries: the result
        // is the first k with b[k] >= v (the boundaries never decrease), however close the guess.
        // m_guarded[k + 1] is b[k], with a NaN at either end: no comparison with it holds, so
        // the corrections stop there without a test of k.
        // The guess is taken in floats: inside the classes its error stays far below one class,
        // and the corrections make the result exact wherever the guess lands.
        const float guess = (v - m_x0) * m_perStep;
        uint32_t k = 0;
        if (guess >= m_classes) {
            k = m_n;
        } else if (guess > 0) {
            k = static_cast<uint32_t>(guess);
        }
        const float* b = m_guarded.data() + 1;
        while (b[static_cast<int64_t>(k) - 1] >= v) --k;
        while (b[k] < v) ++k;
        return k;
    }
    // Counted in turn into one of kLanes tallies, so that a run of samples of one class does not
    // wait on its own previous count; Counts() adds them up.
    void Add(float v) {
        AddAll([v](auto add) { add(v); });
    }
    // Add for every sample that `walk` hands to the function it is given: walk(f) calls f(v).
    // The turn is kept in a local, which no count can overwrite, so it stays in a register.
    template <class Walk> void AddAll(Walk walk) {
        uint64_t* lanes = m_lanes.data();
        const size_t stride = m_stride;
        const size_t wrap = m_lanes.size();
        size_t lane = m_lane;
        walk([&](float v) {
            ++lanes[lane + ClassOf(v)];
            lane = lane + stride == wrap ? 0 : lane + stride;
        });
        m_lane = lane;
    }
    uint32_t Size() const { return m_n; }
    const std::vector<float>& Boundaries() const { return m_bounds; }
    // counts[k], k = 0 .. N (N: above every boundary).
    const std::vector<uint64_t>& Counts() const;

private:
    static constexpr size_t kLanes = 4;
    float m_x0;
    float m_perStep; // 1 / step: the guess multiplies instead of dividing
    uint32_t m_n;
    float m_classes; // m_n as a float, for the guess's comparison
    std::vector<float> m_bounds;
    std::vector<float> m_guarded;
    size_t m_stride;
    size_t m_lane = 0;
    std::vector<uint64_t> m_lanes;
    mutable std::vector<uint64_t> m_counts;
};

// Fills the freshly constructed value graph with the histogram of the source's values
// `indexes` over its visible positions, classes `width` wide in the first value's scale unit
// (with its prefix); `cut` narrows the visible span to the occupied classes. 1 when built; 0 with
// a message for a width that is not above 0 or gives more than PH_HISTO_MAX_CLASSES classes,
// and 0 without one for no valid value index, a first value without a scale or no memory.
int CreateAsHisto(CPhValueGraph& graph, const CPhPresentation& source, int count,
                  const int* indexes, float width, int cut);

} // namespace ph
