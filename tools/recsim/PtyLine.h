#pragma once
// The line end of a simulator on a pseudo-terminal: the pair opened raw, the master side
// non-blocking for the simulator, the slave side kept open so that the line stays up between the
// system's opens of its device, and the simulator's loop on a thread of its own, woken through a
// pipe when it is to stop.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace recsim {

// Sets the terminal raw (no echo, no line editing, 8 data bits); left as it is when it is none.
void MakeRaw(int fd);

// Writes all the bytes to the non-blocking `fd`, waiting for room as needed; ends early at a
// write error or once `goOn` says no. `wrote` is told each part written.
void WriteAll(int fd, const uint8_t* bytes, size_t count, const std::function<bool()>& goOn,
              const std::function<void(size_t)>& wrote = {});

class PtyLine {
public:
    // Throws std::runtime_error when there is no pseudo-terminal or no pipe.
    PtyLine();
    // Stops the loop first.
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    int Master() const { return master_; }
    // The device the system opens as its port.
    const std::string& SlavePath() const { return slavePath_; }
    // Readable once Stop was asked: a loop polls it beside its lines.
    int StopFd() const { return stopPipe_[0]; }

    // Runs `loop` on its thread; Running stays true until Stop. A second Start does nothing.
    void Start(std::function<void()> loop);
    // Wakes the loop and waits for its end; nothing when it does not run.
    void Stop();
    bool Running() const { return running_; }

private:
    int master_ = -1;
    int slaveKeep_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::string slavePath_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

} // namespace recsim
