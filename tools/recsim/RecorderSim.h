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
//   canned answers (SetAnswer) by command and request bytes come before all of these; any other
//   command is refused (status 3).
// Faults for the next answers: wrong sums, silence, refusal, a cut, a pause within the answer,
// garbage in front of it. Pacing sends the answers at 10 bits a byte of a baud rate (a
// pseudo-terminal otherwise carries bytes at once).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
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

class RecorderSim {
public:
    // Opens the pseudo-terminal pair (both sides raw); throws std::runtime_error when it cannot.
    RecorderSim();
    ~RecorderSim();
    RecorderSim(const RecorderSim&) = delete;
    RecorderSim& operator=(const RecorderSim&) = delete;

    // The slave device the system opens as its port.
    const std::string& SlavePath() const { return slavePath_; }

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
    // Sends at 10 bits a byte of this rate (0: at once).
    void SetPacing(int baudRate);

    // Faults, each for the given number of following answers.
    void CorruptSums(int count);
    void StaySilent(int count);
    void Refuse(int count, uint8_t status = 3);
    // Sends only the first `bytes` bytes of the answer (half of it when not given).
    void CutAnswers(int count, size_t bytes = kHalf);
    // Stops for `ms` milliseconds after the first `bytes` bytes (0: a late answer); requests that
    // come meanwhile are answered after it.
    void PauseAnswers(int count, size_t bytes, unsigned ms);
    // Sends these bytes in front of the answer frame.
    void GarbageBefore(int count, std::vector<uint8_t> garbage);
    // Block transfers: the next `count` of them end after their first `packets` packets, or have
    // a wrong sum in packet `index`.
    void CutBlocks(int count, size_t packets);
    void CorruptPacket(int count, size_t index);

    // The valid requests received so far (also the ones not answered).
    std::vector<Request> Requests() const;
    size_t RequestCount() const;
    // Raw frames as received, also invalid ones.
    std::vector<std::vector<uint8_t>> RawFrames() const;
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
    };

    void Run();
    bool Handle(const std::vector<uint8_t>& frame, Plan* plan);
    // The packets of a block transfer (command 59); false for a request too short for one.
    bool BlockAnswer(const Request& request, Plan* plan);
    std::vector<uint8_t> AnswerFor(const Request& request, uint8_t* status);
    void Send(const Plan& plan);
    void WriteAll(const uint8_t* bytes, size_t count);
    // Waits `ms` unless stopped meanwhile; false when stopped.
    bool Wait(unsigned ms);

    int master_ = -1;
    int slaveKeep_ = -1; // keeps the slave side alive between the system's opens
    int stopPipe_[2] = {-1, -1};
    std::string slavePath_;
    std::thread thread_;
    std::atomic<bool> running_{false};

    mutable std::mutex mutex_;
    int node_ = -1;
    int pacing_ = 0;
    std::vector<uint8_t> ident_ = std::vector<uint8_t>(14, 0);
    std::vector<uint8_t> memory_;
    std::vector<Canned> canned_;
    int corrupt_ = 0;
    int silent_ = 0;
    int refuse_ = 0;
    uint8_t refuseStatus_ = 3;
    int cut_ = 0;
    size_t cutAt_ = kHalf;
    int pause_ = 0;
    size_t pauseAt_ = 0;
    unsigned pauseMs_ = 0;
    int garbage_ = 0;
    std::vector<uint8_t> garbageBytes_;
    int cutBlocks_ = 0;
    size_t cutPackets_ = 0;
    int corruptPackets_ = 0;
    size_t corruptIndex_ = 0;
    std::vector<Request> requests_;
    std::vector<std::vector<uint8_t>> raw_;
};

} // namespace recsim
