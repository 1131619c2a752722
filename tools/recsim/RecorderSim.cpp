#include "tools/recsim/RecorderSim.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace recsim {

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

namespace {
void MakeRaw(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return;
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
}
} // namespace

RecorderSim::RecorderSim() {
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    MakeRaw(master_);
    MakeRaw(slave);
    slaveKeep_ = slave;
    slavePath_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (::pipe(stopPipe_) != 0) throw std::runtime_error("no pipe");
}

RecorderSim::~RecorderSim() {
    Stop();
    for (int fd : {master_, slaveKeep_, stopPipe_[0], stopPipe_[1]}) {
        if (fd >= 0) ::close(fd);
    }
}

void RecorderSim::Start() {
    if (running_.exchange(true)) return;
    thread_ = std::thread([this] { Run(); });
}

void RecorderSim::Stop() {
    if (!running_.exchange(false)) return;
    const char c = 0;
    [[maybe_unused]] ssize_t n = ::write(stopPipe_[1], &c, 1);
    thread_.join();
}

void RecorderSim::SetNode(int node) {
    std::lock_guard lock(mutex_);
    node_ = node;
}
void RecorderSim::SetIdentification(const std::vector<uint8_t>& answer14) {
    std::lock_guard lock(mutex_);
    ident_ = answer14;
    ident_.resize(14);
}
void RecorderSim::SetMemory(std::vector<uint8_t> image) {
    std::lock_guard lock(mutex_);
    memory_ = std::move(image);
}
void RecorderSim::SetAnswer(uint8_t command, std::vector<uint8_t> data) {
    std::lock_guard lock(mutex_);
    answers_[command] = std::move(data);
}
void RecorderSim::CorruptSums(int count) {
    std::lock_guard lock(mutex_);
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
void RecorderSim::CutAnswers(int count) {
    std::lock_guard lock(mutex_);
    cut_ = count;
}
std::vector<Request> RecorderSim::Requests() const {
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
void RecorderSim::ClearLog() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    raw_.clear();
}

// Collects bytes into frames: byte 1 is the index of the sum byte, so a frame is byte1 + 1
// bytes long. Bytes that stay incomplete for 300 ms are dropped (the sender gave up).
void RecorderSim::Run() {
    std::vector<uint8_t> pending;
    auto lastByte = std::chrono::steady_clock::now();
    while (running_) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        const int r = ::poll(fds, 2, 50);
        if (r < 0 && errno != EINTR) break;
        if (fds[1].revents) break;
        if (r > 0 && (fds[0].revents & POLLIN)) {
            uint8_t buf[512];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                pending.insert(pending.end(), buf, buf + n);
                lastByte = std::chrono::steady_clock::now();
            }
        } else if (r > 0 && (fds[0].revents & POLLHUP)) {
            // No slave open at the moment; wait for the next one.
            ::usleep(10000);
        }
        while (pending.size() >= 2 && pending.size() >= pending[1] + 1u) {
            const size_t len = pending[1] + 1u;
            std::vector<uint8_t> frame(pending.begin(), pending.begin() + long(len));
            pending.erase(pending.begin(), pending.begin() + long(len));
            Handle(frame);
        }
        if (!pending.empty() &&
            std::chrono::steady_clock::now() - lastByte > std::chrono::milliseconds(300)) {
            pending.clear();
        }
    }
}

void RecorderSim::Handle(const std::vector<uint8_t>& frame) {
    std::vector<uint8_t> answer;
    {
        std::lock_guard lock(mutex_);
        raw_.push_back(frame);
        const size_t l = frame[1];
        if (l < 5 || Crc16(frame.data(), l - 2) != ((frame[l - 2] << 8) | frame[l - 1]) ||
            Sum8(frame.data(), l) != frame[l]) {
            return;
        }
        Request request;
        request.node = frame[0];
        request.command = frame[2];
        request.data.assign(frame.begin() + 3, frame.begin() + long(l) - 2);
        requests_.push_back(request);
        if (node_ >= 0 && request.node != node_) return;
        if (silent_ > 0) {
            --silent_;
            return;
        }
        uint8_t status = 0;
        std::vector<uint8_t> data = AnswerFor(request, &status);
        if (refuse_ > 0) {
            --refuse_;
            status = refuseStatus_;
            data.clear();
        }
        answer.push_back(request.node);
        answer.push_back(static_cast<uint8_t>(data.size() + 3));
        answer.push_back(status);
        answer.insert(answer.end(), data.begin(), data.end());
        answer.push_back(Sum8(answer.data(), answer.size()));
        if (corrupt_ > 0) {
            --corrupt_;
            answer.back() = static_cast<uint8_t>(answer.back() ^ 0x5A);
        }
        if (cut_ > 0) {
            --cut_;
            answer.resize(answer.size() / 2);
        }
    }
    Send(answer);
}

std::vector<uint8_t> RecorderSim::AnswerFor(const Request& request, uint8_t* status) {
    switch (request.command) {
    case 1:
        return ident_;
    case 28:
        return {};
    case 22: {
        if (request.data.size() < 5) break;
        const uint32_t address = (uint32_t{request.data[0]} << 24) | (request.data[1] << 16) |
                                 (request.data[2] << 8) | request.data[3];
        std::vector<uint8_t> out(request.data.begin(), request.data.begin() + 5);
        for (unsigned i = 0; i < request.data[4]; ++i) {
            const uint64_t at = uint64_t{address} + i;
            out.push_back(at < memory_.size() ? memory_[at] : 0);
        }
        return out;
    }
    default: {
        auto it = answers_.find(request.command);
        if (it != answers_.end()) return it->second;
        break;
    }
    }
    *status = 3;
    return {};
}

void RecorderSim::Send(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size() && running_) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 50);
        }
    }
}

} // namespace recsim
