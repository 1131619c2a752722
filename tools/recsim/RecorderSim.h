#pragma once
// A recorder on a pseudo-terminal, for end-to-end tests of the serial way and for driving the
// program by hand (tools/recsim/RecsimMain.cpp). It reads request frames on the master side,
// checks their CRC-16/XMODEM and sum (a bad frame gets no answer) and answers by command:
//   1   identification (14 bytes, set by SetIdentification)
//   28  capture/release: status 0, no data
//   22  memory read: request u32 address (big-endian) + u8 count r; answer the 5 request bytes
//       and r bytes of the memory image (zeros past its end)
//   any other command: the answer SetAnswer gave it, else a refusal (status 3)
// Faults for the next answers: wrong sums, silence, refusal, a cut answer, garbage in front.
// The simulator has no notion of baud rate: a pseudo-terminal carries bytes at once.

#include <atomic>
#include <cstdint>
#include <map>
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
    void SetAnswer(uint8_t command, std::vector<uint8_t> data);

    // Faults, each for the given number of following requests.
    void CorruptSums(int count);
    void StaySilent(int count);
    void Refuse(int count, uint8_t status = 3);
    void CutAnswers(int count);

    // The valid requests received so far (also the ones not answered).
    std::vector<Request> Requests() const;
    size_t RequestCount() const;
    // Raw frames as received, also invalid ones.
    std::vector<std::vector<uint8_t>> RawFrames() const;
    void ClearLog();

private:
    void Run();
    void Handle(const std::vector<uint8_t>& frame);
    std::vector<uint8_t> AnswerFor(const Request& request, uint8_t* status);
    void Send(const std::vector<uint8_t>& bytes);

    int master_ = -1;
    int slaveKeep_ = -1; // keeps the slave side alive between the system's opens
    int stopPipe_[2] = {-1, -1};
    std::string slavePath_;
    std::thread thread_;
    std::atomic<bool> running_{false};

    mutable std::mutex mutex_;
    int node_ = -1;
    std::vector<uint8_t> ident_ = std::vector<uint8_t>(14, 0);
    std::vector<uint8_t> memory_;
    std::map<uint8_t, std::vector<uint8_t>> answers_;
    int corrupt_ = 0;
    int silent_ = 0;
    int refuse_ = 0;
    uint8_t refuseStatus_ = 3;
    int cut_ = 0;
    std::vector<Request> requests_;
    std::vector<std::vector<uint8_t>> raw_;
};

} // namespace recsim
