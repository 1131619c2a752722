/*
 * Plays a recorder at the end of a serial line, with faults on demand. Run, on the line's own
 * thread, cuts the incoming bytes into frames; Handle checks and logs a frame and builds a Plan of
 * bytes, pause and delay; Send puts the plan on the line at the set speed. Setters and log readers
 * may be called from other threads meanwhile: they share the settings, fault counts and log with
 * the loop under one mutex. Handle holds that mutex while it builds an answer, but the waits and
 * writes run without it.
 */
#include "tools/recsim/RecorderSim.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <utility>

namespace recsim {

// Polynomial 0x1021, start value 0, highest bit first: the single byte 0x01 gives 0x1021.
uint16_t Crc16(const uint8_t* bytes, size_t count) {
    uint16_t crc = 0;
    for (size_t i = 0; i < count; ++i) {
        crc = static_cast<uint16_t>(crc ^ (bytes[i] << 8));
        for (int b = 0; b < 8; ++b) {
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        }
    }
    return crc;
}

uint8_t Sum8(const uint8_t* bytes, size_t count) {
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    return sum;
}

RecorderSim::RecorderSim() = default;

RecorderSim::~RecorderSim() {
    // The loop works on this object's members, so it must have ended before they are destroyed.
    Stop();
}

void RecorderSim::Start() {
    pty_.Start([this] { Run(); });
}

void RecorderSim::Stop() {
    pty_.Stop();
}

void RecorderSim::SetNode(int node) {
    std::lock_guard lock(mutex_);
    // A negative node answers requests to any node.
    node_ = node;
}
void RecorderSim::SetIdentification(const std::vector<uint8_t>& answer14) {
    std::lock_guard lock(mutex_);
    ident_ = answer14;
    // Pads a short answer with zeros and cuts a long one, so the length is fixed whatever the
    // caller gives.
    ident_.resize(14);
}
void RecorderSim::SetMemory(std::vector<uint8_t> image) {
    std::lock_guard lock(mutex_);
    memory_ = std::move(image);
}
void RecorderSim::SetAnswer(uint8_t command, std::vector<uint8_t> data) {
    // An empty request is a prefix of any data, so this answers the command whatever it carries.
    SetAnswer(command, {}, std::move(data));
}
void RecorderSim::SetAnswer(uint8_t command, std::vector<uint8_t> request,
                            std::vector<uint8_t> data) {
    std::lock_guard lock(mutex_);
    // The first match in this list wins, so an answer for a particular request must be set before
    // a general one for the same command.
    canned_.push_back({command, std::move(request), std::move(data)});
}
void RecorderSim::SetModel(std::shared_ptr<DeviceModel> model) {
    std::lock_guard lock(mutex_);
    // The model is later asked with the mutex held, so it must not call back into the simulator.
    model_ = std::move(model);
}
void RecorderSim::SetPacing(int baudRate) {
    std::lock_guard lock(mutex_);
    pacing_ = baudRate > 0 ? baudRate : 0;
}
void RecorderSim::SetTurnaround(unsigned ms) {
    std::lock_guard lock(mutex_);
    turnaroundMs_ = ms;
}
void RecorderSim::CorruptSums(int count) {
    std::lock_guard lock(mutex_);
    // Like the other fault counts, this replaces what was left of an earlier one; the exchanges
    // that follow use it up.
    corrupt_ = count;
}
void RecorderSim::StaySilent(int count) {
    std::lock_guard lock(mutex_);
    silent_ = count;
}
void RecorderSim::Refuse(int count, uint8_t status) {
    std::lock_guard lock(mutex_);
    refuse_ = count;
    refuseStatus_ = status;
}
void RecorderSim::CutAnswers(int count, size_t bytes) {
    std::lock_guard lock(mutex_);
    cut_ = count;
    cutAt_ = bytes;
}
void RecorderSim::DropBytes(int count, size_t at, size_t bytes) {
    std::lock_guard lock(mutex_);
    drop_ = count;
    dropAt_ = at;
    dropBytes_ = bytes;
}
void RecorderSim::PauseAnswers(int count, size_t bytes, unsigned ms) {
    std::lock_guard lock(mutex_);
    pause_ = count;
    pauseAt_ = bytes;
    pauseMs_ = ms;
}
void RecorderSim::GarbageBefore(int count, std::vector<uint8_t> garbage) {
    std::lock_guard lock(mutex_);
    garbage_ = count;
    garbageBytes_ = std::move(garbage);
}
void RecorderSim::Noise(int count, uint32_t seed) {
    std::lock_guard lock(mutex_);
    noise_ = count;
    // Xorshift never leaves the state 0, so a zero seed is replaced.
    noiseState_ = seed ? seed : 0x9E3779B9u;
}
void RecorderSim::LateAnswers(int count, unsigned ms) {
    std::lock_guard lock(mutex_);
    late_ = count;
    lateMs_ = ms;
}
void RecorderSim::StopAfter(size_t requests) {
    std::lock_guard lock(mutex_);
    stopArmed_ = true;
    // With 2, the next two valid requests are handled and the third silences the recorder until
    // GoOn or a new StopAfter. A value of 0 silences it at the next one.
    stopLeft_ = requests;
    stopped_ = false;
}
void RecorderSim::CutBlocks(int count, size_t packets) {
    std::lock_guard lock(mutex_);
    cutBlocks_ = count;
    cutPackets_ = packets;
}
void RecorderSim::CorruptPacket(int count, size_t index) {
    std::lock_guard lock(mutex_);
    corruptPackets_ = count;
    corruptIndex_ = index;
}
void RecorderSim::GoOn() {
    std::lock_guard lock(mutex_);
    stopArmed_ = false;
    stopped_ = false;
}
std::vector<Request> RecorderSim::Requests() const {
    // Returns a copy, since the loop may append to the log as soon as the lock is gone.
    std::lock_guard lock(mutex_);
    return requests_;
}
size_t RecorderSim::RequestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}
std::vector<std::vector<uint8_t>> RecorderSim::RawFrames() const {
    std::lock_guard lock(mutex_);
    return raw_;
}
LineCounts RecorderSim::Counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}
void RecorderSim::ClearLog() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    raw_.clear();
    counts_ = LineCounts{};
}

// xorshift32: the same seed gives the same faults.
uint32_t RecorderSim::NextNoise() {
    uint32_t x = noiseState_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    noiseState_ = x;
    return x;
}

RecorderSim::Clock::duration RecorderSim::ByteTime() const {
    std::lock_guard lock(mutex_);
    if (!pacing_) return Clock::duration::zero();
    // A byte takes ten bit times on the line, with its start and stop bits: 86805 ns at 115200 Bd,
    // 1041666 ns at 9600.
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::nanoseconds(static_cast<int64_t>(10'000'000'000LL / pacing_)));
}

// True once the time has come and the line still runs, false when it is to stop or the poll fails.
// A timeout or a signal leads back to the clock, so it does not return early with true.
bool RecorderSim::WaitUntil(Clock::time_point until) {
    pollfd p{pty_.StopFd(), POLLIN, 0};
    for (;;) {
        const auto left = until - Clock::now();
        if (left <= Clock::duration::zero()) return pty_.Running();
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        // Nanoseconds through ppoll, because the whole milliseconds of poll are coarser than a
        // byte time at high speeds.
        timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        const int r = ::ppoll(&p, 1, &ts, nullptr);
        if (r > 0) return false;
        if (r < 0 && errno != EINTR) return false;
    }
}

bool RecorderSim::WaitUntilExactly(Clock::time_point until) {
    // A sleeping thread wakes some tens of microseconds late, more on a busy machine: sleep to
    // shortly before, then watch the clock.
    if (until - Clock::now() > kWatchedLead && !WaitUntil(until - kWatchedLead)) return false;
    // The stop pipe is not polled in this stretch, so the running flag is what ends it.
    while (Clock::now() < until)
        if (!pty_.Running()) return false;
    return true;
}

bool RecorderSim::Wait(unsigned ms) {
    return WaitUntil(Clock::now() + std::chrono::milliseconds(ms));
}

// Empties the line until the given time, so requests sent meanwhile are lost: their bytes count as
// received but never reach the frame buffer or the log.
bool RecorderSim::DropInputUntil(Clock::time_point until) {
    for (;;) {
        uint8_t buf[512];
        ssize_t n;
        while ((n = ::read(pty_.Master(), buf, sizeof buf)) > 0) {
            std::lock_guard lock(mutex_);
            counts_.bytesIn += static_cast<uint64_t>(n);
        }
        const auto left = until - Clock::now();
        if (left <= Clock::duration::zero()) return pty_.Running();
        pollfd fds[2] = {{pty_.Master(), POLLIN, 0}, {pty_.StopFd(), POLLIN, 0}};
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        const int r = ::ppoll(fds, 2, &ts, nullptr);
        if (r < 0 && errno != EINTR) return false;
        if (r > 0 && fds[1].revents) return false;
        // A hang-up makes ppoll return at once, so without this short wait the loop would spin
        // until a slave is opened.
        if (r > 0 && (fds[0].revents & POLLHUP) && !(fds[0].revents & POLLIN)) {
            // No slave open at the moment.
            if (!WaitUntil(std::min(until, Clock::now() + std::chrono::milliseconds(10))))
                return false;
        }
    }
}

// Collects bytes into frames: byte 1 is the index of the sum byte, so a frame is byte1 + 1
// bytes long. A length byte below 5 cannot start a frame: one byte is skipped to find the next.
// Bytes that stay incomplete for 300 ms are dropped (the sender gave up).
void RecorderSim::Run() {
    // The line's deadlines are byte times apart (87 us at 115,200 Bd): with the default slack
    // each sleep may end 50 us late.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::vector<uint8_t> pending;
    std::vector<Clock::time_point> arrival; // of each pending byte
    Clock::time_point lineFree{};           // the end of the last request taken
    auto lastByte = Clock::now();
    while (pty_.Running()) {
        pollfd fds[2] = {{pty_.Master(), POLLIN, 0}, {pty_.StopFd(), POLLIN, 0}};
        // The timeout brings the loop round without input too, so that a stale partial frame is
        // dropped in time.
        const int r = ::poll(fds, 2, 50);
        if (r < 0 && errno != EINTR) break;
        if (fds[1].revents) break;
        if (r > 0 && (fds[0].revents & POLLIN)) {
            uint8_t buf[512];
            const ssize_t n = ::read(pty_.Master(), buf, sizeof buf);
            if (n > 0) {
                lastByte = Clock::now();
                pending.insert(pending.end(), buf, buf + n);
                // The bytes of one read share an arrival time; their spacing on the line is worked
                // out below from the byte time.
                arrival.insert(arrival.end(), static_cast<size_t>(n), lastByte);
                std::lock_guard lock(mutex_);
                counts_.bytesIn += static_cast<uint64_t>(n);
            }
        } else if (r > 0 && (fds[0].revents & POLLHUP)) {
            // No slave open at the moment; wait for the next one.
            if (!Wait(10)) break;
        }
        // One read may bring several frames, and they are answered one after the other; a partial
        // one waits for more bytes.
        while (pending.size() >= 2) {
            // The shortest frame has node, length, command, two CRC bytes and the sum: six bytes,
            // with the sum at index 5.
            if (pending[1] < 5) {
                pending.erase(pending.begin());
                arrival.erase(arrival.begin());
                continue;
            }
            const size_t len = pending[1] + 1u;
            if (pending.size() < len) break;
            std::vector<uint8_t> frame(pending.begin(), pending.begin() + long(len));
            // On a line a byte cannot start before the one before it ended.
            const Clock::time_point first = std::max(arrival.front(), lineFree);
            pending.erase(pending.begin(), pending.begin() + long(len));
            arrival.erase(arrival.begin(), arrival.begin() + long(len));
            const Clock::duration byteTime = ByteTime();
            // The moment the last byte would have ended on a real line: 8 bytes at 9600 Bd take
            // about 8.3 ms from the first. Without pacing this is the arrival time itself.
            const Clock::time_point taken = first + static_cast<long>(len) * byteTime;
            // A request already waiting in the buffer thus starts no earlier than this one's end.
            lineFree = taken;
            if (byteTime > Clock::duration::zero() && !WaitUntil(taken)) return;
            Plan plan;
            if (Handle(std::move(frame), &plan)) Send(plan, taken);
        }
        if (!pending.empty() && Clock::now() - lastByte > std::chrono::milliseconds(300)) {
            pending.clear();
            arrival.clear();
        }
    }
}

// `frame` holds frame[1] + 1 >= 6 bytes.
bool RecorderSim::Handle(std::vector<uint8_t> frame, Plan* plan) {
    // Held until the plan is complete. BlockAnswer and AnswerFor run under it and so take no lock
    // of their own.
    std::lock_guard lock(mutex_);
    // The side of this exchange's flipped bit: 0 none, 1 the request, 2 the answer.
    int noiseSide = 0;
    uint32_t noiseDraw = 0;
    if (noise_ > 0) {
        --noise_;
        // Both numbers are drawn whichever side is hit, so an exchange always uses up two and a
        // seed stays repeatable.
        noiseSide = (NextNoise() & 1) ? 2 : 1;
        noiseDraw = NextNoise();
    }
    if (noiseSide == 1) {
        // Any byte but the length byte.
        size_t at = noiseDraw % (frame.size() - 1);
        // Skips index 1: for a frame of 6 bytes the draws 0 to 4 become 0, 2, 3, 4 and 5. A
        // changed length byte would no longer match the frame's size, on which the indexing below
        // relies.
        if (at >= 1) ++at;
        frame[at] = static_cast<uint8_t>(frame[at] ^ (1u << ((noiseDraw >> 16) % 8)));
    }
    // Logged as received after any flipped bit and before the checks, so bad frames appear here
    // but not among the requests.
    raw_.push_back(frame);
    const size_t l = frame[1];
    // The CRC covers the bytes before it and stands high byte first; the sum covers everything
    // before itself, the CRC included. With a length byte of 5 the CRC is of bytes 0 to 2, stands
    // at 3 and 4, and the sum is at 5.
    if (Crc16(frame.data(), l - 2) != ((frame[l - 2] << 8) | frame[l - 1]) ||
        Sum8(frame.data(), l) != frame[l]) {
        return false;
    }
    Request request;
    request.node = frame[0];
    request.command = frame[2];
    request.data.assign(frame.begin() + 3, frame.begin() + long(l) - 2);
    // Valid requests are logged before the decisions on silence, so a test can see those that got
    // no answer.
    requests_.push_back(request);
    if (stopped_) return false;
    if (stopArmed_) {
        // Counted before the node is compared, so requests to other nodes use up the allowance as
        // well; the silent count below is used by matching ones alone.
        if (stopLeft_ == 0) {
            stopped_ = true;
            return false;
        }
        --stopLeft_;
    }
    if (node_ >= 0 && request.node != node_) return false;
    if (silent_ > 0) {
        --silent_;
        return false;
    }
    // A block answer leaves here, so the refusal, sum, cut, drop, garbage, pause and delay
    // settings below neither change it nor are used up by it.
    if (request.command == 59 && BlockAnswer(request, plan)) return true;
    uint8_t status = 0;
    // Asked even when a refusal follows, so a model sees the command all the same.
    std::vector<uint8_t> data = AnswerFor(request, &status);
    if (refuse_ > 0) {
        --refuse_;
        status = refuseStatus_;
        data.clear();
    }
    std::vector<uint8_t> answer;
    answer.push_back(request.node);
    // The index of the sum byte, as in a request: node, length and status come before the data.
    // One byte holds it for up to 252 data bytes.
    answer.push_back(static_cast<uint8_t>(data.size() + 3));
    answer.push_back(status);
    answer.insert(answer.end(), data.begin(), data.end());
    answer.push_back(Sum8(answer.data(), answer.size()));
    // The faults from here on act after the sum was made, so the receiver can notice them. Their
    // order matters when several are set: the drop works on what the cut has left.
    if (corrupt_ > 0) {
        --corrupt_;
        // The exclusive or with a non-zero value changes the byte whatever it was.
        answer.back() = static_cast<uint8_t>(answer.back() ^ 0x5A);
    }
    if (noiseSide == 2) {
        // Unlike in a request, the length byte may be hit here.
        const size_t at = noiseDraw % answer.size();
        answer[at] = static_cast<uint8_t>(answer[at] ^ (1u << ((noiseDraw >> 16) % 8)));
    }
    if (cut_ > 0) {
        --cut_;
        answer.resize(cutAt_ == kHalf ? answer.size() / 2 : std::min(cutAt_, answer.size()));
    }
    if (drop_ > 0) {
        --drop_;
        // Both values are held to the answer's size, so a position past the end drops nothing.
        const size_t at = std::min(dropAt_, answer.size());
        const size_t n = std::min(dropBytes_, answer.size() - at);
        answer.erase(answer.begin() + long(at), answer.begin() + long(at + n));
    }
    if (garbage_ > 0) {
        --garbage_;
        // Goes into the plan before the answer, so the pause position below has to be shifted by
        // its length: 4 garbage bytes and a pause after 2 give position 6.
        plan->bytes = garbageBytes_;
    }
    if (pause_ > 0) {
        --pause_;
        plan->pauseAt = plan->bytes.size() + std::min(pauseAt_, answer.size());
        plan->pauseMs = pauseMs_;
    }
    if (late_ > 0) {
        --late_;
        plan->delayMs = lateMs_;
    }
    plan->bytes.insert(plan->bytes.end(), answer.begin(), answer.end());
    return true;
}

// Answers one request with a run of packets, each with its own address and sum. False means that
// nothing was put into the plan and the ordinary answer path takes over.
bool RecorderSim::BlockAnswer(const Request& request, Plan* plan) {
    for (const Canned& c : canned_)
        if (c.command == request.command) return false; // a canned answer takes it
    const std::vector<uint8_t>& d = request.data;
    if (d.size() < 7) return false;
    // The last two data bytes give the number of packets less one and the address step, so 0 asks
    // for one packet.
    const size_t n = d.size() - 2;
    const uint32_t address = (uint32_t{d[0]} << 24) | (d[1] << 16) | (d[2] << 8) | d[3];
    const size_t count = d[4];
    const size_t packets = size_t{d[n]} + 1;
    const uint32_t step = d[n + 1];
    size_t send = packets;
    if (cutBlocks_ > 0) {
        --cutBlocks_;
        // With 0 packets left the plan stays empty, yet the request counts as taken.
        send = std::min(send, cutPackets_);
    }
    const bool corrupt = corruptPackets_ > 0;
    // Used up once per block, even when the chosen packet is beyond the packets sent.
    if (corrupt) --corruptPackets_;
    for (size_t i = 0; i < send; ++i) {
        // With a step of 128, packet 2 starts 256 bytes after the requested address.
        const uint32_t at = address + static_cast<uint32_t>(i) * step;
        std::vector<uint8_t> answer = {request.node,
                                       static_cast<uint8_t>(count + 8),
                                       0,
                                       static_cast<uint8_t>(at >> 24),
                                       static_cast<uint8_t>(at >> 16),
                                       static_cast<uint8_t>(at >> 8),
                                       static_cast<uint8_t>(at),
                                       static_cast<uint8_t>(count)};
        for (size_t j = 0; j < count; ++j) {
            // The sum is made in 64 bits, so an address near the top of the range does not wrap to
            // the start of the image; bytes outside the image read as 0.
            const uint64_t byte = uint64_t{at} + j;
            answer.push_back(byte < memory_.size() ? memory_[byte] : 0);
        }
        answer.push_back(Sum8(answer.data(), answer.size()));
        if (corrupt && i == corruptIndex_)
            answer.back() = static_cast<uint8_t>(answer.back() ^ 0x5A);
        plan->bytes.insert(plan->bytes.end(), answer.begin(), answer.end());
    }
    return true;
}

// Canned answers come first, then the model, then the simple built-in ones. The status is written
// when none of them fits and is otherwise left at the caller's 0.
std::vector<uint8_t> RecorderSim::AnswerFor(const Request& request, uint8_t* status) {
    for (const Canned& c : canned_) {
        // The size test also keeps the comparison below from reading past the request's data.
        if (c.command != request.command || c.request.size() > request.data.size()) continue;
        if (std::equal(c.request.begin(), c.request.end(), request.data.begin())) return c.data;
    }
    if (model_) {
        // An empty vector from the model is an answer without data; just a missing value passes
        // the command on.
        if (std::optional<std::vector<uint8_t>> data =
                model_->Answer(request.command, request.data))
            return *data;
    }
    switch (request.command) {
    case 1:
        return ident_;
    case 28:
        return {};
    case 22: {
        // Too short for an address and a count: falls through to the refusal with status 3.
        if (request.data.size() < 5) break;
        const uint32_t address = (uint32_t{request.data[0]} << 24) | (request.data[1] << 16) |
                                 (request.data[2] << 8) | request.data[3];
        // The address and count are sent back ahead of the memory bytes, as the KVT model does
        // with its rows.
        std::vector<uint8_t> out(request.data.begin(), request.data.begin() + 5);
        for (unsigned i = 0; i < request.data[4]; ++i) {
            const uint64_t at = uint64_t{address} + i;
            out.push_back(at < memory_.size() ? memory_[at] : 0);
        }
        return out;
    }
    default:
        break;
    }
    *status = 3;
    return {};
}

// The answer starts a turnaround after the request was taken (a late one later still, the input
// dropped meanwhile); byte i is complete (i + 1) byte times after the start.
void RecorderSim::Send(const Plan& plan, Clock::time_point taken) {
    unsigned turnaround;
    {
        // The lock covers the copy alone: held during the waits it would block the setters, and
        // ByteTime takes it again below. The answer is counted before its first byte goes out.
        std::lock_guard lock(mutex_);
        turnaround = turnaroundMs_;
        ++counts_.answers;
    }
    Clock::time_point start = taken + std::chrono::milliseconds(turnaround);
    if (plan.delayMs) {
        start += std::chrono::milliseconds(plan.delayMs);
        // A late answer throws away what the other side sends while waiting, such as a repeated
        // request; the ordinary wait leaves such input for the loop.
        if (!DropInputUntil(start)) return;
    } else if (!WaitUntil(start)) {
        return;
    }
    const Clock::duration byteTime = ByteTime();
    const std::vector<uint8_t>& bytes = plan.bytes;
    bool pausePending = plan.pauseMs > 0;
    size_t i = 0;
    while (pty_.Running()) {
        // Tested before the end of the bytes, so a pause placed after the last byte still holds
        // the loop back from the next request.
        if (pausePending && i == plan.pauseAt) {
            pausePending = false;
            if (!Wait(plan.pauseMs)) return;
            // Moves the start so that byte i is due one byte time after the pause. With the old
            // start, the bytes held back would all be overdue and go out in a burst.
            start = Clock::now() - static_cast<long>(i) * byteTime;
        }
        if (i >= bytes.size()) return;
        size_t end = bytes.size();
        // Stops the write at the pause position, so that the loop meets it exactly.
        if (pausePending && plan.pauseAt > i) end = plan.pauseAt;
        if (byteTime > Clock::duration::zero()) {
            // Every byte whose time has come goes now; else wait for the next one's.
            const Clock::time_point due = start + static_cast<long>(i + 1) * byteTime;
            const Clock::time_point now = Clock::now();
            if (due > now) {
                // No byte before its time; the answer's last bytes on time, since the exchange
                // ends with them.
                const Clock::time_point last = start + static_cast<long>(bytes.size()) * byteTime;
                // Watching the clock keeps a processor busy, so it is kept for bytes due close to
                // the end of the answer; earlier ones may go a little late and be caught up in the
                // next write.
                if (!(last - due < kWatchedLead ? WaitUntilExactly(due) : WaitUntil(due))) return;
                continue;
            }
            // After 3.5 byte times three bytes are complete, so the write goes up to index 3. At
            // least one byte goes out each time, which keeps the loop moving.
            const size_t ready = static_cast<size_t>((now - start) / byteTime);
            end = std::min(end, std::max(ready, i + 1));
        }
        WriteAll(&bytes[i], end - i);
        i = end;
    }
}

void RecorderSim::WriteAll(const uint8_t* bytes, size_t count) {
    // Must be called without the mutex, since the callback takes it to count each part written. A
    // stop ends the write even when nobody reads the other side.
    recsim::WriteAll(
        pty_.Master(), bytes, count, [this] { return pty_.Running(); },
        [this](size_t n) {
            std::lock_guard lock(mutex_);
            counts_.bytesOut += static_cast<uint64_t>(n);
        });
}

} // namespace recsim
