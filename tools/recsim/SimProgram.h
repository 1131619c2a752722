#pragma once
// What the simulator programs share: SIGINT and SIGTERM taken by sigwait (blocked before the
// serving threads start, so that they inherit the mask), the recorder's identification unless one
// is asked for, and the device printed on the first line for whoever started the program.

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <pthread.h>
#include <string>
#include <vector>

namespace recsim {

// Object number 0x1234, type word 5, device type 48, firmware 0x0107, further word 2.
inline const std::vector<uint8_t> kProgramIdentification = {0x34, 0x12, 0x05, 0x00, 0x30,
                                                            0x00, 0x07, 0x01, 0x02, 0x00};

// Blocks SIGINT and SIGTERM in this thread (and in the threads it starts); the set to wait for.
inline sigset_t BlockStopSignals() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    return stop;
}

// Prints the device the system is to open and waits for one of the stop signals.
inline void ServeUntilStopped(const std::string& device, const sigset_t& stop) {
    std::printf("%s\n", device.c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
}

} // namespace recsim
