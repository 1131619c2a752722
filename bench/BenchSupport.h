#pragma once
// What the benchmarks share: the run's own temporary folder, which the run removes at its end
// (the temporary folder, the configuration and data folders and the settings files all point
// into it while the benchmarks run, so that they leave nothing behind and never touch the
// user's settings).

#include <string>

namespace bench {

// A path for `name` in the run's temporary folder.
std::string TempPath(const std::string& name);

} // namespace bench
