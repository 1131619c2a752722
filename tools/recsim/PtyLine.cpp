/*
 * Opens the pseudo-terminal pair and the stop pipe, runs one loop thread on them and closes them
 * once that thread has ended. The atomic running flag tells the loop whether to go on, and the
 * pipe wakes it out of a poll.
 */
#include "tools/recsim/PtyLine.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace recsim {

void MakeRaw(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return;
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
}

void WriteAll(int fd, const uint8_t* bytes, size_t count, const std::function<bool()>& goOn,
              const std::function<void(size_t)>& wrote) {
    size_t done = 0;
    while (done < count && goOn()) {
        const ssize_t n = ::write(fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            if (wrote) wrote(static_cast<size_t>(n));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            // The short timeout lets goOn be asked again even when the reader takes nothing.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
        }
    }
}

PtyLine::PtyLine() {
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("no pseudo-terminal");
    MakeRaw(master_);
    MakeRaw(slave);
    slaveKeep_ = slave;
    slavePath_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (::pipe(stopPipe_) != 0) {
        // The destructor does not run for a constructor that throws, so the pair is closed here.
        for (int fd : {master_, slaveKeep_}) ::close(fd);
        throw std::runtime_error("no pipe");
    }
}

PtyLine::~PtyLine() {
    Stop();
    for (int fd : {master_, slaveKeep_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0) ::close(fd);
}

void PtyLine::Start(std::function<void()> loop) {
    if (running_.exchange(true)) return;
    thread_ = std::thread(std::move(loop));
}

void PtyLine::Stop() {
    // The flag falls before the pipe is written, so a woken loop already sees Running as false.
    // The loop itself must not call this, since a thread cannot join itself.
    if (!running_.exchange(false)) return;
    const char c = 0;
    [[maybe_unused]] ssize_t n = ::write(stopPipe_[1], &c, 1);
    thread_.join();
}

} // namespace recsim
