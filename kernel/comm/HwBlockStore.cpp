/*
 * Keeps the packets of one block transfer and hands them out in address order to the memory reads
 * that follow. Begin takes the request apart, Add collects frames as they come in, and KeepGood
 * sets how many of them Serve may give out; until it has run, Left is 0 and Serve refuses.
 */
#include "kernel/comm/HwBlockStore.h"

#include "framework/core/ByteFields.h"
#include "kernel/comm/HwFrame.h"

#include <cstring>

namespace hw {

uint32_t BlockAddress(std::span<const uint8_t> request) {
    if (request.size() < kBlockAddressSize) return 0;
    return fw::be::GetU32(request.data());
}

bool IsBlockRequest(std::span<const uint8_t> buffer, size_t n, size_t m) {
    if (n < kBlockAddressSize || n + 2 > kMaxBlockRequest || m < n + 2) return false;
    if (buffer.size() < n + 2) return false;
    // The byte behind the request holds packets - 1, so 49 stands for 50 packets, the most that
    // pass.
    const size_t packets = size_t{buffer[n]} + 1;
    return packets <= kMaxBlockPackets && m <= kMaxAnswerData;
}

void BlockStore::Begin(std::span<const uint8_t> request, size_t n, size_t m) {
    Drop();
    request_.assign(request.begin(), request.begin() + static_cast<long>(n + 2));
    n_ = n;
    m_ = m;
    packets_ = size_t{request_[n]} + 1;
    step_ = request_[n + 1];
    start_ = BlockAddress(request_);
}

void BlockStore::Drop() {
    request_.clear();
    frames_.clear();
    n_ = m_ = packets_ = 0;
    start_ = step_ = 0;
    ready_ = next_ = 0;
}

std::vector<uint8_t> BlockStore::Request(size_t first) const {
    std::vector<uint8_t> out = request_;
    if (out.empty() || first >= packets_) return out;
    const uint32_t address = AddressOf(first);
    for (size_t i = 0; i < kBlockAddressSize; ++i)
        out[i] = static_cast<uint8_t>(address >> (8 * (kBlockAddressSize - 1 - i)));
    // With 10 packets and first = 3 the byte becomes 6, asking for the 7 packets 3 to 9.
    out[n_] = static_cast<uint8_t>(packets_ - first - 1);
    return out;
}

void BlockStore::Add(std::span<const uint8_t> frame) {
    if (frames_.size() < packets_) frames_.emplace_back(frame.begin(), frame.end());
}

size_t BlockStore::KeepGood() {
    size_t good = 0;
    for (const std::vector<uint8_t>& f : frames_) {
        // Counting stops at the first bad frame, because a good one behind it would leave a gap in
        // the addresses Serve steps through.
        if (f.size() != m_ + kAnswerOverhead || f[kAnsLength] != m_ + 3 ||
            CheckAnswer(f, m_) != AnswerCheck::Ok)
            break;
        ++good;
    }
    ready_ = good;
    next_ = 0;
    return good;
}

uint32_t BlockStore::AddressOf(size_t packet) const {
    return start_ + static_cast<uint32_t>(packet) * step_;
}

bool BlockStore::Serve(uint32_t address, size_t m, uint8_t* out) {
    if (Left() == 0 || m != m_ || address != AddressOf(next_)) return false;
    if (out) std::memcpy(out, frames_[next_].data() + kAnsData, m_);
    // A null `out` skips the copy but still uses up the packet.
    ++next_;
    return true;
}

} // namespace hw
