// recsim: a recorder on a pseudo-terminal for trying the program by hand and for the tests that
// run it as a child process. Prints the slave device on its first line; name it for a port in
// the settings ("Communication\Ports", "COM1"), then connect. Serves until SIGINT or SIGTERM.
//
//   recsim [--node N] [--pace BAUD] [--turnaround MS] [--kvt-month ROWS]
//          [--answer CMD[:REQUEST]=DATA]...
//     --node        answer only frames for this node
//     --kvt-month   a KVT 331/N (serial number 4711) that has recorded ROWS one-minute rows
//                   of the month's generator (43200: the whole month) and answers as that
//                   recorder
//     --pace        the line at 10 bits a byte of this rate
//     --turnaround  the time between a request and its answer
//     --answer  the answer data (hex) to command CMD (decimal) whose request data begin with
//               REQUEST (hex); without REQUEST, to any request of that command

#include "tools/recsim/KvtMonth.h"
#include "tools/recsim/RecorderSim.h"
#include "tools/recsim/SimProgram.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::vector<uint8_t>> FromHex(const std::string& text) {
    if (text.size() % 2) return std::nullopt;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const unsigned long v = std::strtoul(pair.c_str(), &end, 16);
        if (*end) return std::nullopt;
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

// CMD[:REQUEST]=DATA
bool AddAnswer(recsim::RecorderSim& sim, const std::string& text) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = text.substr(0, eq);
    const size_t colon = key.find(':');
    char* end = nullptr;
    const std::string cmdText = key.substr(0, colon);
    const unsigned long command = std::strtoul(cmdText.c_str(), &end, 10);
    if (cmdText.empty() || *end || command > 255) return false;
    const auto request = FromHex(colon == std::string::npos ? "" : key.substr(colon + 1));
    const auto data = FromHex(text.substr(eq + 1));
    if (!request || !data || data->size() > 252) return false;
    sim.SetAnswer(static_cast<uint8_t>(command), *request, *data);
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: recsim [--node N] [--pace BAUD] [--turnaround MS] "
                         "[--kvt-month ROWS] [--answer CMD[:REQUEST]=DATA]...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // The signals are taken by sigwait below, also while the serving thread runs.
    const sigset_t stop = recsim::BlockStopSignals();
    try {
        recsim::RecorderSim sim;
        sim.SetIdentification(recsim::kProgramIdentification);
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
            if (!value) return Usage();
            ++i;
            if (arg == "--node") {
                sim.SetNode(std::atoi(value));
            } else if (arg == "--pace") {
                sim.SetPacing(std::atoi(value));
            } else if (arg == "--turnaround") {
                sim.SetTurnaround(static_cast<unsigned>(std::max(0, std::atoi(value))));
            } else if (arg == "--kvt-month") {
                char* end = nullptr;
                const unsigned long long rows = std::strtoull(value, &end, 10);
                if (*value == '-' || *end || rows > 0xFFFFFFFFull) return Usage();
                const uint16_t ident[] = {recsim::kKvtMonthSerial, recsim::kKvtMonthType, 48,
                                          recsim::kKvtMonthFirmware, 2};
                std::vector<uint8_t> answer;
                for (uint16_t v : ident) {
                    answer.push_back(static_cast<uint8_t>(v));
                    answer.push_back(static_cast<uint8_t>(v >> 8));
                }
                answer.resize(14, 0);
                sim.SetIdentification(answer);
                sim.SetModel(recsim::MakeKvtMonth(rows));
            } else if (arg == "--answer") {
                if (!AddAnswer(sim, value)) return Usage();
            } else {
                return Usage();
            }
        }
        sim.Start();
        recsim::ServeUntilStopped(sim.SlavePath(), stop);
        sim.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "recsim: %s\n", e.what());
        return 1;
    }
    return 0;
}
