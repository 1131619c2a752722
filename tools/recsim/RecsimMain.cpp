// recsim: a recorder on a pseudo-terminal for trying the program by hand. Prints the slave
// device; name it for a port in the settings ("Communication\Ports", "COM1"), then connect.
// Ends on end of input (Ctrl+D).

#include "tools/recsim/RecorderSim.h"

#include <cstdio>
#include <exception>

int main() {
    try {
        recsim::RecorderSim sim;
        // Object number 0x1234, type word 5, device type 48, firmware 0x0107, further word 2.
        sim.SetIdentification({0x34, 0x12, 0x05, 0x00, 0x30, 0x00, 0x07, 0x01, 0x02, 0x00});
        sim.Start();
        std::printf("%s\n", sim.SlavePath().c_str());
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        sim.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "recsim: %s\n", e.what());
        return 1;
    }
    return 0;
}
