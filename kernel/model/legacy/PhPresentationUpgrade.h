#pragma once

// The subclass parts of CPhPresentation::Upgrade, for the subclasses' Upgrade overrides:
// each runs after the base conversion and does nothing unless `old` is of the named old class.

class CObject;
class CPhTimeGraph;
class CPhTlgSignal;

namespace fw {
// From a CGraph: start = UpgradeTime(old start), step = old step x 1000 (seconds to ms).
void UpgradeTimeGraphAxis(CPhTimeGraph& graph, const CObject* old);
// From a CSignal: sample period = old period (us) / 1000, at least 1 ms (the axis divides by it).
void UpgradeTlgSignalPeriod(CPhTlgSignal& signal, const CObject* old);
} // namespace fw
