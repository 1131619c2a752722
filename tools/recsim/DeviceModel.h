#pragma once
// A recorder model behind the simulator's line: stateful answers by command. The simulator asks
// it after its canned answers and before its generic ones (identification, capture, memory
// reads), from its own thread: a model guards its state itself.

#include <cstdint>
#include <optional>
#include <vector>

namespace recsim {

class DeviceModel {
public:
    virtual ~DeviceModel() = default;
    // The answer data (status 0) to a request, or nothing for a command the model leaves to
    // the simulator.
    virtual std::optional<std::vector<uint8_t>> Answer(uint8_t command,
                                                       const std::vector<uint8_t>& data) = 0;
};

} // namespace recsim
