#pragma once
// fw::SerialPort: a local serial port on termios, raw 8N1, with the time-out rules that the
// recorder exchanges expect:
//   read   waits at most count * readTotalMultiplier + readTotalConstant ms in all (no total
//          limit when both are 0) and, once bytes came, at most readInterval ms between two
//          bytes (0: no interval limit); gives the bytes that arrived by then;
//   write  waits at most count * writeTotalMultiplier + writeTotalConstant ms (0 and 0: no
//          limit) for the line to take the bytes.
// Every wait is a poll() against a deadline on the steady clock; the descriptor is
// non-blocking. A port is opened exclusively (TIOCEXCL and an advisory flock, which also holds
// against root). DTR and RTS are set where the device has modem lines (a pseudo-terminal has
// none), and low latency where the driver knows it. The I/O functions are virtual so that tests
// can script a line.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fw {

struct SerialTimeouts {
    unsigned readInterval = 0;
    unsigned readTotalMultiplier = 0;
    unsigned readTotalConstant = 0;
    unsigned writeTotalMultiplier = 0;
    unsigned writeTotalConstant = 0;
};

class SerialPort {
public:
    SerialPort() = default;
    virtual ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens an existing device for reading and writing, exclusively; false when it is missing,
    // not a terminal or held by someone else (errno-style reason in LastError()).
    virtual bool Open(const std::string& path);
    // Takes over a terminal another service opened (a connected telephone line): the port owns
    // the descriptor from here and closes it. False, and the descriptor closed, when it is none.
    virtual bool Adopt(int fd);
    virtual void Close();
    virtual bool IsOpen() const { return fd_ >= 0; }

    // Raw mode, 8 data bits, no parity, 1 stop bit, no flow control, receiver on, modem lines
    // dropped on close; DTR on and RTS off where the device has them. False for a rate the
    // system has no speed code for, or when the device refuses the state.
    virtual bool SetState(int baudRate);
    // The rate the open port runs at, or -1 when its state cannot be read.
    virtual int GetBaudRate() const;

    virtual void SetTimeouts(const SerialTimeouts& timeouts) { timeouts_ = timeouts; }
    virtual SerialTimeouts GetTimeouts() const { return timeouts_; }

    // Drops what waits in the input and output queues.
    virtual bool Purge();
    // Writes all bytes within the write time-out; false on an error or when the time ran out
    // (`written` tells how many went).
    virtual bool Write(const uint8_t* data, size_t count, size_t* written);
    // Reads up to `count` bytes under the read time-outs; gives how many came, -1 on an error.
    virtual long Read(uint8_t* data, size_t count);

    const std::string& LastError() const { return lastError_; }
    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
    SerialTimeouts timeouts_;
    std::string lastError_;
};

} // namespace fw
