/*
 * Drives a terminal device through non-blocking system calls, with poll() supplying the waits.
 * Open or Adopt fills the one descriptor, SetState then puts the line in raw mode at a given rate,
 * and Read and Write repeat the system call, waiting in WaitFor whenever the device is not ready.
 * The total time-outs become deadlines fixed at the start of a call, so partial transfers do not
 * extend them. SetState belongs before Read, which relies on its VMIN setting to tell silence from
 * a hang-up.
 */
#include "framework/core/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace fw {

namespace {

using Clock = std::chrono::steady_clock;

struct SpeedCode {
    int rate;
    speed_t code;
};
// The only rates SetState accepts; a device running at a speed outside this list makes GetBaudRate
// give -1.
constexpr SpeedCode kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

bool SpeedOf(int rate, speed_t* code) {
    for (const SpeedCode& s : kSpeeds) {
        if (s.rate == rate) {
            *code = s.code;
            return true;
        }
    }
    return false;
}

int RateOf(speed_t code) {
    for (const SpeedCode& s : kSpeeds) {
        if (s.code == code) return s.rate;
    }
    return -1;
}

// Milliseconds left until `deadline` (0 once passed), or -1 for no deadline.
int MsLeft(const Clock::time_point* deadline) {
    if (!deadline) return -1;
    // Rounded up, so that a wait never ends before its deadline.
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(*deadline - Clock::now()).count();
    // With 1 microsecond left this gives (1 + 999) / 1000 = 1 ms, and with 1500 it gives 2.
    return us > 0 ? static_cast<int>((us + 999) / 1000) : 0;
}

// Waits for `events` on fd until the earlier deadline; 1 ready, 0 time out, -1 error.
int WaitFor(int fd, short events, const Clock::time_point* a, const Clock::time_point* b) {
    for (;;) {
        // Worked out anew on each pass, so a wait interrupted by a signal goes on with the time
        // left instead of starting over.
        int ms = MsLeft(a);
        const int msB = MsLeft(b);
        // -1 stands for no limit and must lose to a real one: -1 and 20 give 20, 50 and -1 stay
        // 50, and two times -1 let poll() wait without end.
        if (ms < 0 || (msB >= 0 && msB < ms)) ms = msB;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, ms);
        // A hang-up alone counts as ready, so that the caller's next read or write meets it and
        // decides.
        if (r > 0) return (p.revents & (POLLERR | POLLNVAL)) ? -1 : 1;
        if (r == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

} // namespace

SerialPort::~SerialPort() {
    // Named with its class because virtual dispatch no longer reaches a derived class during
    // destruction.
    SerialPort::Close();
}

bool SerialPort::Open(const std::string& path) {
    Close();
    // O_NOCTTY keeps the device from becoming the controlling terminal, O_NONBLOCK keeps the open
    // from waiting for a carrier, and O_CLOEXEC keeps the descriptor out of programs started
    // later.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        lastError_ = std::strerror(errno);
        return false;
    }
    if (!::isatty(fd)) {
        lastError_ = "not a terminal";
        ::close(fd);
        return false;
    }
    // TIOCEXCL keeps others out, but not root: the advisory lock does.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        lastError_ = "in use";
        ::close(fd);
        return false;
    }
    ::ioctl(fd, TIOCEXCL);
    // Set only after every check has passed, so a failed Open leaves the port closed; the port
    // held before is gone by then too.
    fd_ = fd;
    lastError_.clear();
    return true;
}

// Unlike Open, this takes neither the lock nor exclusive mode.
bool SerialPort::Adopt(int fd) {
    Close();
    if (fd < 0) return false;
    if (!::isatty(fd)) {
        lastError_ = "not a terminal";
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    fd_ = fd;
    lastError_.clear();
    return true;
}

void SerialPort::Close() {
    if (fd_ < 0) return;
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_); // also releases the lock
    fd_ = -1;
}

bool SerialPort::SetState(int baudRate) {
    speed_t code;
    termios t{};
    // The rate is checked before the device is touched, and the present settings are the base for
    // the changes below.
    if (fd_ < 0 || !SpeedOf(baudRate, &code) || ::tcgetattr(fd_, &t) != 0) return false;
    ::cfmakeraw(&t);
    // cfmakeraw leaves software input flow control, input parity checking, the second stop bit and
    // hardware flow control as it finds them, so leftovers of an earlier user are cleared here.
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
    // With VMIN 1 a non-blocking read without data gives EAGAIN, so that 0 means a hang-up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (::cfsetispeed(&t, code) != 0 || ::cfsetospeed(&t, code) != 0) return false;
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) return false;
    // Modem lines: DTR on, RTS off; a device without them (a pseudo-terminal) refuses, harmlessly.
    int dtr = TIOCM_DTR;
    int rts = TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIS, &dtr);
    ::ioctl(fd_, TIOCMBIC, &rts);
    // USB adapters otherwise hold answers back for their latency timer (16 ms a request).
    serial_struct serial{};
    if (::ioctl(fd_, TIOCGSERIAL, &serial) == 0 && !(serial.flags & ASYNC_LOW_LATENCY)) {
        serial.flags |= ASYNC_LOW_LATENCY;
        ::ioctl(fd_, TIOCSSERIAL, &serial);
    }
    return true;
}

int SerialPort::GetBaudRate() const {
    termios t{};
    if (fd_ < 0 || ::tcgetattr(fd_, &t) != 0) return -1;
    return RateOf(::cfgetospeed(&t));
}

bool SerialPort::Purge() {
    return fd_ >= 0 && ::tcflush(fd_, TCIOFLUSH) == 0;
}

bool SerialPort::Write(const uint8_t* data, size_t count, size_t* written) {
    size_t done = 0;
    if (written) *written = 0;
    if (fd_ < 0) return false;
    // Counted in 64 bits so that a large count does not overflow; 10 bytes at 2 ms each plus 50 ms
    // give 70 ms for the whole call.
    const uint64_t total =
        uint64_t{count} * timeouts_.writeTotalMultiplier + timeouts_.writeTotalConstant;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(total);
    // A total of 0 means no limit, so the deadline, which would already have passed, is not used.
    const Clock::time_point* limit = total ? &deadline : nullptr;
    while (done < count) {
        const ssize_t n = ::write(fd_, data + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
        if (WaitFor(fd_, POLLOUT, limit, nullptr) != 1) break;
    }
    if (written) *written = done;
    return done == count;
}

long SerialPort::Read(uint8_t* data, size_t count) {
    if (fd_ < 0) return -1;
    size_t got = 0;
    const uint64_t total =
        uint64_t{count} * timeouts_.readTotalMultiplier + timeouts_.readTotalConstant;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(total);
    const Clock::time_point* totalLimit = total ? &deadline : nullptr;
    Clock::time_point gapEnd;
    while (got < count) {
        const ssize_t n = ::read(fd_, data + got, count - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
            // Each batch of bytes restarts the gap limit, while the total limit stays where it
            // was.
            gapEnd = Clock::now() + std::chrono::milliseconds(timeouts_.readInterval);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Without data a non-blocking raw terminal gives EAGAIN; 0 means the line hung up.
        if (n == 0) break;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return got ? long(got) : -1;
        // The gap counts only after the first byte. With an interval of 20 and a total of 500 ms,
        // a silent line ends the read after 500 ms, but one that sent something ends it after 20
        // ms of silence.
        const bool gapLimit = got > 0 && timeouts_.readInterval > 0;
        const int w = WaitFor(fd_, POLLIN, totalLimit, gapLimit ? &gapEnd : nullptr);
        if (w == 0) break;
        // Bytes already received win over the error; -1 is given only when none came.
        if (w < 0) return got ? long(got) : -1;
    }
    // A full buffer, a time-out and a hang-up all end here, so a result of 0 does not tell a
    // silent line from a lost one.
    return static_cast<long>(got);
}

} // namespace fw
