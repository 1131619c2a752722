/*
 * Turns waveforms of a signal record into a graph of harmonics, by direct summation instead of a
 * fast transform. CreateAsFourier picks the waveforms, copies the window into one interleaved
 * buffer, has the spectra computed and writes them into the graph, then builds the panels. For k
 * waveforms the graph holds 2k values, first the k amplitudes and then the k phases in the same
 * order. MakePanels and GetFourierThd both rely on that layout.
 */
#include "kernel/analysis/PhFourier.h"

#include "framework/core/MessageService.h"
#include "framework/core/String.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhMessages.h"
#include "kernel/look/PhValClass.h"
#include "kernel/model/PhEventSignal.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/PhValueGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const fw::StringResource kFourierStrings[] = {
    {IDS_PH_HARMONICS, "Harmonics"},
    {IDS_PH_PHASE, "Phase"},
    {IDS_PH_FOURIER_WINDOW,
     "Harmonics|The window must hold at least 4 samples per period and at least one period"},
    {IDS_PH_FOURIER_NOWAVE, "Harmonics|The record holds no waveform to analyse"},
};

constexpr double kDegrees = 57.29577951307855;

// The two value kinds of a spectrum: amplitudes on scale 0, phases on scale 1.
struct SpectrumKind {
    const char* valueClass;
    const char* scaleName;
    const char* unit;
    const char* prefix; // of the value names
    unsigned panelTitle;
    float min;
    float max;
    uint32_t scaleFlags;
};

// The place in this table is also the scale index that SetupValue stores, so CreateAsFourier must
// add the two scales in this order.
constexpr SpectrumKind kKinds[2] = {
    {"Harm", "|H(N)|", "%", "H", IDS_PH_HARMONICS, 0.0f, 100.0f, 0},
    {"Phase", "fi(N)", "", "fi", IDS_PH_PHASE, -180.0f, 180.0f, PH_SCALE_BIPOLAR},
};

// At most N - 1 characters are copied into a zeroed field, so the text is always terminated and
// nothing of an earlier one remains. A field of 4 would hold "Phase" as "Pha".
template <size_t N> void SetField(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    if (text) std::memcpy(field, text, strnlen(text, N - 1));
}

// The length is bounded by the field, so a text that fills it without a terminator is still read
// correctly.
template <size_t N> CString FieldText(const char (&field)[N]) {
    return CString(field, static_cast<int>(strnlen(field, N)));
}

CPhScale* MakeScale(const SpectrumKind& kind) {
    auto* scale = new CPhScale;
    scale->InitNames(kind.valueClass, kind.scaleName, kind.unit);
    scale->m_dwFlags |= kind.scaleFlags;
    scale->m_fRangeMin = scale->m_fDispMin = scale->m_fZoneMin = kind.min;
    scale->m_fRangeMax = scale->m_fDispMax = scale->m_fZoneMax = kind.max;
    return scale;
}

// Names, class, scale, flags and comment of the spectrum value of one waveform.
void SetupValue(CPhValue& value, const CPhValue& wave, int kindIndex) {
    const SpectrumKind& kind = kKinds[kindIndex];
    const CString name = CString(kind.prefix) + FieldText(wave.m_szName);
    SetField(value.m_szName, name);
    SetField(value.m_szClass, kind.valueClass);
    SetField(value.m_szComment, FieldText(wave.m_szComment));
    value.m_nScale = kindIndex;
    value.m_dwFlags = PH_VAL_STEPS;
    // Only amplitudes of shown waveforms begin as selected; phases are in the graph but start
    // unselected.
    if (kindIndex == 0 && (wave.m_dwFlags & PH_VAL_SHOWN)) value.m_dwFlags |= PH_VAL_SELECTED;
}

// Panels of at most four values in index order; a new one for each class and each first
// letter of the waveform names (voltages apart from currents). Colours by place in the panel.
void MakePanels(CPhValueGraph& graph, const CPhPresentation& source,
                const std::vector<int>& waves) {
    const int k = static_cast<int>(waves.size());
    CPhPanel* panel = nullptr;
    char openedBy = 0;
    int numbers[2] = {0, 0};
    for (int i = 0; i < 2 * k; ++i) {
        const int kindIndex = i < k ? 0 : 1;
        const SpectrumKind& kind = kKinds[kindIndex];
        // The index modulo k leads a phase back to its waveform: with k = 3, value 4 is the phase
        // of waveform 1. The pointer needs no test, since FourierWaveforms returns only indices
        // whose value exists.
        const char first = source.GetValue(waves[static_cast<size_t>(i % k)])->m_szName[0];
        // The test for i == k starts a new panel at the first phase even when the last amplitude
        // panel has room. Five waveforms that all begin with the same letter give panels of four
        // and one, once for each kind.
        const bool newPanel =
            !panel || i == k || first != openedBy || panel->m_nValues >= CPhPanel::kMaxValues;
        if (newPanel) {
            panel = new CPhPanel;
            CString title;
            title.Format("%s %d", LoadChars(kind.panelTitle).c_str(), ++numbers[kindIndex]);
            SetField(panel->m_szName, title);
            SetField(panel->m_szClass, kind.valueClass);
            graph.AddPanel(panel);
            openedBy = first;
        }
        const int place = panel->m_nValues;
        panel->m_nValIdx[panel->m_nValues++] = i;
        if (const VALCLASSID* cls = EnumValueClassId(kind.valueClass))
            graph.GetValue(i)->m_crColor = cls->colors[place];
    }
    for (int s = 0; s < 2; ++s) {
        if (const VALCLASSID* cls = EnumValueClassId(kKinds[s].valueClass))
            graph.GetScale(s)->m_crColor = cls->scaleColor;
    }
    graph.m_nShownPanels = std::min(graph.GetPanelCount(), CPhPresentation::kMaxShownPanels);
    for (int p = 0; p < graph.m_nShownPanels; ++p) graph.m_nShownIdx[p] = p;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Built for AVX on its own, so the rest of the code needs no such target, and kept out of line so
// that the instruction does not move into a caller. It may run only after the processor check in
// ClearUpperVectorState.
__attribute__((target("avx"), noinline)) void ZeroUpperHalves() {
    __builtin_ia32_vzeroupper();
}
#endif

// Keeps a value-class enumeration open for one building.
class ValClassEnum {
public:
    // The destructor closes the enumeration however the scope is left, an exception included.
    ValClassEnum() { BeginEnumValClasses(); }
    ~ValClassEnum() { EndEnumValClasses(); }
    ValClassEnum(const ValClassEnum&) = delete;
    ValClassEnum& operator=(const ValClassEnum&) = delete;
};

} // namespace

std::span<const fw::StringResource> PhFourierStrings() {
    return kFourierStrings;
}

namespace ph {

std::vector<int> FourierWaveforms(const CPhPresentation& source) {
    std::vector<int> waves;
    const int count = source.GetValueCount();
    // A signal display is analysed for one waveform only: the first shown one, or the first that
    // exists if none is shown. Other displays give all values except bit values, shown or not.
    if (source.m_dwDispFlags == PH_DISPLAY_SIGNAL) {
        for (int i = 0; i < count; ++i) {
            const CPhValue* v = source.GetValue(i);
            if (v && (v->m_dwFlags & PH_VAL_SHOWN)) return {i};
        }
        for (int i = 0; i < count; ++i) {
            if (source.GetValue(i)) return {i};
        }
        return waves;
    }
    for (int i = 0; i < count; ++i) {
        const CPhValue* v = source.GetValue(i);
        if (v && !(v->m_dwFlags & PH_VAL_BITS)) waves.push_back(i);
    }
    return waves;
}

std::vector<float> FourierWindowSamples(const CPhPresentation& source,
                                        std::span<const int> waveforms, DWORD start,
                                        uint64_t length) {
    uint64_t dataEnd = 0;
    for (int index : waveforms) {
        const CPhValue* v = source.GetValue(index);
        if (v) dataEnd = std::max(dataEnd, uint64_t{v->m_dwFirstPos} + v->GetSampleCount());
    }
    // The window is cut at the end of the data, and the comparison keeps the unsigned difference
    // from wrapping. With start 100, length 640 and data up to 500, 400 samples per waveform
    // remain; a start at or past the end gives none.
    const uint64_t used = dataEnd > start ? std::min(length, dataEnd - start) : 0;
    const size_t k = waveforms.size();
    // Samples lie interleaved: position p of waveform w is at (p - start) * k + w, the order
    // ComputeFourierSpectra reads. Zero stands where a waveform has no sample or one marked as
    // power-off.
    std::vector<float> samples(static_cast<size_t>(used) * k, 0.0f);
    for (size_t w = 0; w < k; ++w) {
        const CPhValue* v = source.GetValue(waveforms[w]);
        if (!v) continue;
        // The stored samples with their sign, whatever the value's display: Get would give
        // a value not shown bipolar as absolute values, the spectrum of a rectified wave.
        const uint64_t first = v->m_dwFirstPos;
        const uint64_t end = first + v->GetSampleCount();
        // Runs over the overlap of the window and this value's own samples, so p - first stays
        // within the stored array even if the value begins late or ends early.
        for (uint64_t p = std::max<uint64_t>(start, first); p < std::min(start + used, end); ++p) {
            const float x = v->m_pValues[p - first];
            if (!ISPWOFF(x)) samples[static_cast<size_t>(p - start) * k + w] = x;
        }
    }
    return samples;
}

void ClearUpperVectorState() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx")) ZeroUpperHalves();
#endif
}

float FourierPhase(double re, double im, double m) {
    // Written as a negated comparison so that a NaN magnitude also ends here. A harmonic too small
    // to have a meaningful angle gets 0.
    if (!(m >= kFourierZero)) return 0.0f;
    // The limit of 1 keeps a rounding excess from making acos return NaN. The angle is first found
    // between 0 and 90 and then moved by the signs: re = -1 and im = -1 give 45, then 135, then
    // -135.
    double phi = std::acos(std::min(std::fabs(re) / m, 1.0)) * kDegrees;
    if (re < 0) phi = 180.0 - phi;
    if (im < 0) phi = -phi;
    return static_cast<float>(phi);
}

std::vector<FourierSpectrum> ComputeFourierSpectra(std::span<const float> window, int waves, int n,
                                                   int periods) {
    const size_t k = waves > 0 ? static_cast<size_t>(waves) : 0;
    const int half = n / 2;
    std::vector<FourierSpectrum> spectra(k);
    // Unusable arguments still give one spectrum per waveform, but with empty lists, so a caller
    // must not index into them without a check.
    if (k == 0 || half <= 0 || periods < 1) return spectra;
    const size_t used = window.size() / k;
    for (auto& s : spectra) {
        s.magnitude.resize(static_cast<size_t>(half));
        s.amplitude.assign(static_cast<size_t>(half), 0.0f);
        s.phase.resize(static_cast<size_t>(half));
    }
    std::vector<double> re(k), im(k);
    // SSE code can run much slower on some processors while the upper halves of the AVX registers
    // are in use, so they are cleared once ahead of the long loops.
    ClearUpperVectorState();
    for (int h = 0; h < half; ++h) {
        std::fill(re.begin(), re.end(), 0.0);
        std::fill(im.begin(), im.end(), 0.0);
        const double w = h * kFourierTwoPi;
        // One cosine and sine per sample for all waveforms; each sum still runs over j in order.
        for (size_t j = 0; j < used; ++j) {
            // One period has n samples, so h is the harmonic's order however many periods the
            // window holds. With n = 20 and h = 1, sample 5 lies a quarter period in.
            const double a = static_cast<double>(j) * w / n;
            double s = 0.0, c = 0.0;
            ::sincos(a, &s, &c);
            const float* x = window.data() + j * k;
            for (size_t i = 0; i < k; ++i) {
                re[i] += c * x[i];
                im[i] += s * x[i];
            }
        }
        for (size_t i = 0; i < k; ++i) {
            // Divided by the periods asked for, even if the window was cut short; the samples that
            // are not there thus count as zeros. The magnitude still grows with n, which cancels
            // out in the percentages below.
            const double r = re[i] / periods;
            const double q = im[i] / periods;
            const double m = std::sqrt(r * r + q * q);
            spectra[i].magnitude[static_cast<size_t>(h)] = m;
            spectra[i].phase[static_cast<size_t>(h)] = FourierPhase(r, q, m);
        }
    }
    for (auto& s : spectra) {
        const double m1 = half > 1 ? s.magnitude[1] : 0.0;
        // Without a usable first harmonic there is nothing to relate to, and the amplitudes stay
        // 0. Otherwise a first harmonic of 160 and a third of 8 give 100 and 5 percent.
        if (!(m1 >= kFourierZero)) continue;
        for (int h = 0; h < half; ++h) {
            const size_t at = static_cast<size_t>(h);
            s.amplitude[at] = static_cast<float>(s.magnitude[at] / m1 * 100);
        }
    }
    return spectra;
}

// The checks on the signal, the window and the waveforms come before the graph is touched, so a
// refusal there leaves its old content. If AllocMem fails, the graph has already been emptied and
// given its scales.
int CreateAsFourier(CPhValueGraph& graph, const CPhEventSignal* signal, DWORD start, int n,
                    int periods) {
    if (!signal) return 0;
    if (n < kFourierMinSamples || periods < 1) {
        PropsMsg(IDS_PH_FOURIER_WINDOW, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    const std::vector<int> waves = FourierWaveforms(*signal);
    if (waves.empty()) {
        PropsMsg(IDS_PH_FOURIER_NOWAVE, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    const int k = static_cast<int>(waves.size());
    // The harmonics run from 0, the constant part, to n / 2 - 1: 20 samples per period give orders
    // 0 to 9.
    const DWORD half = static_cast<DWORD>(n / 2);

    graph.AllocEmpty();
    graph.AddScale(MakeScale(kKinds[0]));
    graph.AddScale(MakeScale(kKinds[1]));
    graph.m_dwFirst = 0;
    graph.m_dwZoomMode = PH_ZOOM_NONE;
    if (!graph.AllocMem(2 * k, half, 0, 0, 0, 0)) return 0;
    // Origin 0 and step 1 make the coordinate of a sample its harmonic order, labelled N.
    graph.m_fOrigin = 0.0f;
    graph.m_fStep = 1.0f;
    std::memset(graph.m_szCoordName, 0, sizeof graph.m_szCoordName);
    graph.m_szCoordName[0] = 'N';

    // Multiplied in 64 bits, because a large n times many periods can exceed an int.
    const uint64_t length = uint64_t(n) * uint64_t(periods);
    const std::vector<float> samples = FourierWindowSamples(*signal, waves, start, length);
    const std::vector<FourierSpectrum> spectra = ComputeFourierSpectra(samples, k, n, periods);
    for (int i = 0; i < k; ++i) {
        const CPhValue& wave = *signal->GetValue(waves[static_cast<size_t>(i)]);
        const FourierSpectrum& s = spectra[static_cast<size_t>(i)];
        CPhValue& amplitude = *graph.GetValue(i);
        CPhValue& phase = *graph.GetValue(k + i);
        SetupValue(amplitude, wave, 0);
        SetupValue(phase, wave, 1);
        for (DWORD h = 0; h < half; ++h) {
            amplitude.Set(h, s.amplitude[h]);
            phase.Set(h, s.phase[h]);
        }
    }

    {
        // Must be open while MakePanels looks up the class colours; the inner block closes it
        // before the items are shown.
        const ValClassEnum classes;
        MakePanels(graph, *signal, waves);
    }
    graph.ShowSelectedItems(1);
    return 1;
}

// Adds the squares of the first half of the values, the amplitudes. As these are percentages of
// the first harmonic, so is the result: harmonics of 3 and 4 give 5.
int GetFourierThd(const CPhValueGraph& graph, std::vector<float>& thd) {
    thd.clear();
    if (graph.m_dwCount == 0) return 0;
    const int count = graph.GetValueCount() / 2;
    for (int i = 0; i < count; ++i) {
        const CPhValue* value = graph.GetValue(i);
        if (!value) {
            // The placeholder keeps the list in step with the waveform order, and -1 cannot be
            // mistaken for a result, since a square root is not negative.
            thd.push_back(-1.0f);
            continue;
        }
        // Harmonics 2 and up where the value holds samples: no work grows with the count alone.
        double sum = 0.0;
        // Orders 0 and 1, the constant part and the first harmonic, do not count as distortion.
        const uint64_t first = std::max<uint64_t>(2, value->m_dwFirstPos);
        const uint64_t end = std::min<uint64_t>(graph.m_dwCount, uint64_t{value->m_dwFirstPos} +
                                                                     value->GetSampleCount());
        for (uint64_t h = first; h < end; ++h) {
            const float a = value->Get(static_cast<DWORD>(h));
            if (!ISPWOFF(a)) sum += double(a) * a;
        }
        thd.push_back(static_cast<float>(std::sqrt(sum)));
    }
    return count;
}

} // namespace ph

int CPhValueGraph::CreateAsFourier(const CPhEventSignal* signal, DWORD start, int n, int periods) {
    return ph::CreateAsFourier(*this, signal, start, n, periods);
}

int CPhValueGraph::GetFourierThd(std::vector<float>& thd) const {
    return ph::GetFourierThd(*this, thd);
}
