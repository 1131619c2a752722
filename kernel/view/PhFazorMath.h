#pragma once
// The phasor diagram's arithmetic: the dial's geometry for a client size, the angles of the
// voltage and current phasors, their end points, the choice of values from a presentation and
// the scales of the two groups. Angles are degrees counted counter-clockwise from the top of the
// circle (0 up, 90 left, 180 down, 270 right).

#include "framework/core/WinTypes.h"

#include <array>

class CPhPresentation;
class CPhValue;

namespace ph {

// Dial geometry of a client area.
struct FazorLayout {
    RECT circle{}; // the circle's bounding rectangle
    RECT inner{};  // 2 pixels inside it on every side
    int cx = 0;    // centre: half the client size
    int cy = 0;
    int radius = 0; // half the diameter
    // round(r sin 30), round(r cos 30), round((r + 5) sin 30), round((r + 5) cos 30)
    std::array<int, 4> ticks{};
};

// The layout for a client of width x height with the text extent of "240" in graph font 0.
// The diameter is min(height - 2h - 24, width - 2w - 24), never below 0.
FazorLayout FazorResize(int width, int height, CSize text240);

// a brought into 0 .. 360 (360 itself stays).
double FazorNormalAngle(double a);

// The angle of current k for power-factor sample x. A value in the deviation coding
// (`deviationCoded`, value flag 0x10: c = 1 - |x|, x >= 0 lagging, x < 0 leading) is drawn at
// 120k - phi or 120k + phi with phi = arccos(1 - |x|), x limited to -2 .. 2; an uncoded sample is
// the sine of the angle: 120k - arcsin(x), x limited to -1 .. 1.
double FazorCurrentAngle(int k, float x, bool deviationCoded);

// The end point of a phasor from the centre: length L = (inner width / 2) x sample / scale, the
// offsets |sin a| L and |cos a| L rounded half up and signed by the quadrant of a. A negative
// sample points the opposite way. Nothing (false) for a scale of 0 or a length that is not
// finite.
bool FazorEndPoint(const FazorLayout& dial, double angle, float sample, float scale, CPoint* end);

// The values the diagram shows: three groups of four (the fourth always empty).
struct FazorValues {
    std::array<CPhValue*, 4> voltages{};
    std::array<CPhValue*, 4> currents{};
    std::array<CPhValue*, 4> factors{};
};

// Fills the groups from the presentation: the voltages from the first "Voltage" panel of all
// panels, the currents from the first "Current" panel among the shown panels, the power factors
// from the first "PwFactor" panel of all panels with that current panel's number. Each group
// takes its panel's first three values (missing ones empty); from the first panel not found on,
// the groups keep what they held.
void FazorChooseValues(const CPhPresentation& presentation, FazorValues& values);

// Whether the phasor command is enabled: the first "Voltage" panel of all panels and the first
// "Current" and "PwFactor" panels among the shown panels exist and hold at least 3 values each.
bool FazorCanShow(const CPhPresentation& presentation);

// The largest magnitude of any stored sample of the group's values (markers and bit sets
// skipped); 0 when there is none.
float FazorGroupScale(const std::array<CPhValue*, 4>& group);

} // namespace ph
