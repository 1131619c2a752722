#pragma once
// A recorder on a pseudo-terminal, for end-to-end tests of the serial way and for driving the
// program by hand (tools/recsim/RecsimMain.cpp). It reads request frames on the master side,
// checks their CRC-16/XMODEM and sum (a bad frame gets no answer) and answers by command:
//   1   identification (14 bytes, set by SetIdentification)
//   28  capture/release: status 0, no data
//   22  memory read: request u32 address (big-endian) + u8 count r; answer the 5 request bytes
//       and r bytes of the memory image (zeros past its end)
//   59  block transfer: request u32 address (big-endian) + u8 count r + u8 packets p - 1 + u8
//       address step; p answers of command 22's form, packet i for the address + i * step
//   canned answers (SetAnswer) by command and request bytes come before all of these, then a
//   device model's (SetModel, DeviceModel.h); any other command is refused (status 3).
//
// The line: with a rate set (SetPacing), a request is taken one line time of its bytes after its
// first byte came (a byte cannot start before the one before it ended), the answer starts a
// turnaround after that, and answer byte i is on the other side (i + 1) byte times after the
// answer started, each byte 10 bits (start, 8 data, stop), on absolute deadlines. Without a rate
// a pseudo-terminal carries bytes at once. The bytes that crossed the line either way are
// counted.
//
// Faults for the next answers: wrong sums, silence (dropped answers), refusal, a cut, dropped
// bytes, a pause within the answer, garbage in front of it, one flipped bit in the request or
// the answer (seeded), a late answer that begins after a delay during which the recorder drops
// whatever reaches it, and a recorder that stops answering after a number of requests until it
// is told to go on.

#include "tools/recsim/DeviceModel.h"
#include "tools/recsim/PtyLine.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace recsim {

// Frame arithmetic of the recorder side, written apart from the system's own.
uint16_t Crc16(const uint8_t* bytes, size_t count);
uint8_t Sum8(const uint8_t* bytes, size_t count);

struct Request {
    uint8_t node = 0;
    uint8_t command = 0;
    std::vector<uint8_t> data;
};

// What crossed the line.
struct LineCounts {
    uint64_t bytesIn = 0;  // from the system, valid or not
    uint64_t bytesOut = 0; // to the system, garbage included
    uint64_t answers = 0;  // answers begun (each after one turnaround)
};

class RecorderSim {
public:
    using Clock = std::chrono::steady_clock;

    // Opens the pseudo-terminal pair (both sides raw); throws std::runtime_error when it cannot.
    RecorderSim();
    ~RecorderSim();
    RecorderSim(const RecorderSim&) = delete;
    RecorderSim& operator=(const RecorderSim&) = delete;

    // The slave device the system opens as its port.
    const std::string& SlavePath() const { return pty_.SlavePath(); }

    void Start();
    void Stop();

    // The recorder answers only frames with this node (any node when negative).
    void SetNode(int node);
    void SetIdentification(const std::vector<uint8_t>& answer14);
    void SetMemory(std::vector<uint8_t> image);
    // The answer data to a command, whatever its request bytes.
    void SetAnswer(uint8_t command, std::vector<uint8_t> data);
    // The answer data to a command whose request data begin with `request`; canned answers are
    // tried in the order they were set.
    void SetAnswer(uint8_t command, std::vector<uint8_t> request, std::vector<uint8_t> data);
    // A recorder model answering by command after the canned answers (null: none).
    void SetModel(std::shared_ptr<DeviceModel> model);
    // The line rate, 10 bits a byte (0: bytes at once).
    void SetPacing(int baudRate);
    // The time between taking a request and starting its answer.
    void SetTurnaround(unsigned ms);

    // Faults, each for the given number of following answers (or requests).
    void CorruptSums(int count);
    // The answers are dropped.
    void StaySilent(int count);
    void Refuse(int count, uint8_t status = 3);
    // Sends only the first `bytes` bytes of the answer (half of it when not given).
    void CutAnswers(int count, size_t bytes = kHalf);
    // Leaves out `bytes` bytes of the answer from byte `at` on.
    void DropBytes(int count, size_t at, size_t bytes);
    // Stops for `ms` milliseconds after the first `bytes` bytes (0: a late answer); requests that
    // come meanwhile are answered after it.
    void PauseAnswers(int count, size_t bytes, unsigned ms);
    // Sends these bytes in front of the answer frame.
    void GarbageBefore(int count, std::vector<uint8_t> garbage);
    // One bit flipped in each of the next `count` exchanges, in the request (which then goes
    // unanswered) or in the answer, the side, byte and bit drawn from the seed. The length byte
    // of a request is never hit, so that the fault ends with its exchange.
    void Noise(int count, uint32_t seed);
    // The answers begin `ms` after their requests were taken; whatever reaches the recorder in
    // that time is dropped, as by a busy recorder.
    void LateAnswers(int count, unsigned ms);
    // After `requests` more valid requests the recorder answers nothing (the requests are still
    // logged) until GoOn.
    void StopAfter(size_t requests);
    void GoOn();
    // Block transfers: the next `count` of them end after their first `packets` packets, or have
    // a wrong sum in packet `index`.
    void CutBlocks(int count, size_t packets);
    void CorruptPacket(int count, size_t index);

    // The valid requests received so far (also the ones not answered).
    std::vector<Request> Requests() const;
    size_t RequestCount() const;
    // Raw frames as received, also invalid ones.
    std::vector<std::vector<uint8_t>> RawFrames() const;
    LineCounts Counts() const;
    // Forgets the requests, frames and counts.
    void ClearLog();

    static constexpr size_t kHalf = static_cast<size_t>(-1);

private:
    struct Canned {
        uint8_t command;
        std::vector<uint8_t> request;
        std::vector<uint8_t> data;
    };
    // What goes out for one request.
    struct Plan {
        std::vector<uint8_t> bytes;
        size_t pauseAt = 0;
        unsigned pauseMs = 0;
        unsigned delayMs = 0; // a late answer: extra wait, input dropped meanwhile
    };

    void Run();
    bool Handle(std::vector<uint8_t> frame, Plan* plan);
    // The packets of a block transfer (command 59); false for a request too short for one.
    bool BlockAnswer(const Request& request, Plan* plan);
    std::vector<uint8_t> AnswerFor(const Request& request, uint8_t* status);
    void Send(const Plan& plan, Clock::time_point taken);
    void WriteAll(const uint8_t* bytes, size_t count);
    // Reads and drops what the system sends until `until`; false when stopped meanwhile.
    bool DropInputUntil(Clock::time_point until);
    // Waits `ms` (or until `until`) unless stopped meanwhile; false when stopped.
    bool Wait(unsigned ms);
    bool WaitUntil(Clock::time_point until);
    // WaitUntil without a wake-up's lateness: the last kWatchedLead is spent watching the clock.
    bool WaitUntilExactly(Clock::time_point until);
    static constexpr Clock::duration kWatchedLead = std::chrono::microseconds(200);
    // The time of one byte on the line (0 without a rate).
    Clock::duration ByteTime() const;
    // The next number of the noise generator.
    uint32_t NextNoise();

    PtyLine pty_;

    mutable std::mutex mutex_;
    int node_ = -1;
    int pacing_ = 0;
    unsigned turnaroundMs_ = 0;
    std::vector<uint8_t> ident_ = std::vector<uint8_t>(14, 0);
    std::vector<uint8_t> memory_;
    std::vector<Canned> canned_;
    std::shared_ptr<DeviceModel> model_;
    int corrupt_ = 0;
    int silent_ = 0;
    int refuse_ = 0;
    uint8_t refuseStatus_ = 3;
    int cut_ = 0;
    size_t cutAt_ = kHalf;
    int drop_ = 0;
    size_t dropAt_ = 0;
    size_t dropBytes_ = 0;
    int pause_ = 0;
    size_t pauseAt_ = 0;
    unsigned pauseMs_ = 0;
    int garbage_ = 0;
    std::vector<uint8_t> garbageBytes_;
    int noise_ = 0;
    uint32_t noiseState_ = 0;
    int late_ = 0;
    unsigned lateMs_ = 0;
    int cutBlocks_ = 0;
    size_t cutPackets_ = 0;
    int corruptPackets_ = 0;
    size_t corruptIndex_ = 0;
    bool stopArmed_ = false;
    size_t stopLeft_ = 0;
    bool stopped_ = false;
    LineCounts counts_;
    std::vector<Request> requests_;
    std::vector<std::vector<uint8_t>> raw_;
};

} // namespace recsim
