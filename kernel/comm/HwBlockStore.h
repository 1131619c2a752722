#pragma once
// The packets of one block transfer of the modem way: one request of command 59 brings up to 50
// answers of command 22's form, which the following memory reads are served from.
//
// A block request lies in the caller's buffer as the n request bytes of command 22 (u32
// big-endian address first, then the byte count) and two bytes behind them: the number of
// packets p - 1 and the address step from one packet to the next. Packet i holds the answer for
// address start + i * step. Request of command 59: those n + 2 bytes; a request for the rest of a
// block: the same with the count byte set to (packets missing - 1) and the address set to the
// first missing packet's.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace hw {

inline constexpr uint8_t kCmdMemoryRead = 22;
inline constexpr uint8_t kCmdBlockTransfer = 59;
inline constexpr size_t kMaxBlockPackets = 50;
inline constexpr size_t kMaxBlockRequest = 132;
// The address that begins the request bytes of command 22.
inline constexpr size_t kBlockAddressSize = 4;

// The big-endian address at the start of a request.
uint32_t BlockAddress(std::span<const uint8_t> request);

// Whether a memory read of n request bytes and m answer bytes (a buffer of at least
// max(n, m) bytes) can go as a block: the two block bytes lie inside the buffer, the request copy
// and the packets fit the store. Otherwise the read goes plain.
bool IsBlockRequest(std::span<const uint8_t> buffer, size_t n, size_t m);

class BlockStore {
public:
    // A new block for the n + 2 bytes in `request` with m answer bytes a packet; empties the
    // store. The request must pass IsBlockRequest.
    void Begin(std::span<const uint8_t> request, size_t n, size_t m);
    // Forgets the packets (and the block).
    void Drop();
    // The n + 2 bytes of command 59 for the packets from `first` on (0: the whole block).
    std::vector<uint8_t> Request(size_t first) const;

    // A received packet frame, in order; the frames beyond the block are ignored.
    void Add(std::span<const uint8_t> frame);
    size_t Received() const { return frames_.size(); }
    void ClearReceived() { frames_.clear(); }
    // Makes the packets before the first bad one (a wrong length, sum or status) ready to be
    // handed out; gives their count.
    size_t KeepGood();

    size_t Packets() const { return packets_; }
    uint32_t AddressOf(size_t packet) const;
    // Packets ready and not handed out yet.
    size_t Left() const { return ready_ > next_ ? ready_ - next_ : 0; }
    // Hands out the next ready packet when it answers this memory read (its address and answer
    // length): its m answer bytes into `out`. False when it does not; nothing is handed out then.
    bool Serve(uint32_t address, size_t m, uint8_t* out);

private:
    std::vector<uint8_t> request_; // n + 2 bytes
    size_t n_ = 0;
    size_t m_ = 0;
    size_t packets_ = 0;
    uint32_t start_ = 0;
    uint32_t step_ = 0;
    std::vector<std::vector<uint8_t>> frames_;
    size_t ready_ = 0;
    size_t next_ = 0;
};

} // namespace hw
