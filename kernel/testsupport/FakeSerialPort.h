#pragma once
// A serial port without a line, for tests of the ways that run on a port: every written frame is
// answered at once by a script, nothing ever waits, and every write and time-out setting is
// logged.
//
//     auto port = std::make_shared<hwtest::FakeSerialPort>();
//     port->script = [](size_t n, const hwtest::Bytes& frame) { return AnswerFrame(...); };
//     hw::SetSerialPortMaker([port] { return port; }); // the serial ways now open this port

#include "framework/core/SerialPort.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace hwtest {

using Bytes = std::vector<uint8_t>;

class FakeSerialPort : public fw::SerialPort {
public:
    // The bytes that come back for the n-th frame written (from 0).
    using Reply = std::function<Bytes(size_t n, const Bytes& frame)>;

    bool Open(const std::string& path) override {
        openedPath = path;
        ++opens;
        open_ = !openFails;
        return open_;
    }
    void Close() override {
        if (open_) ++closes;
        open_ = false;
    }
    bool IsOpen() const override { return open_; }
    bool SetState(int baudRate) override {
        if (stateFails) return false;
        rate_ = baudRate;
        return true;
    }
    int GetBaudRate() const override { return open_ ? rate_ : -1; }
    void SetTimeouts(const fw::SerialTimeouts& t) override {
        fw::SerialPort::SetTimeouts(t);
        constants.push_back(t.readTotalConstant);
    }
    bool Purge() override {
        input_.clear();
        ++purges;
        return !purgeFails;
    }
    bool Write(const uint8_t* data, size_t count, size_t* written) override {
        const Bytes frame(data, data + count);
        frames.push_back(frame);
        readConstants.push_back(GetTimeouts().readTotalConstant);
        if (written) *written = writeFails ? 0 : count;
        if (writeFails) return false;
        Feed(script ? script(frames.size() - 1, frame) : Bytes{});
        return true;
    }
    long Read(uint8_t* data, size_t count) override {
        ++reads;
        size_t n = 0;
        while (n < count && !input_.empty()) {
            data[n++] = input_.front();
            input_.pop_front();
        }
        return static_cast<long>(n);
    }

    // Bytes that arrive on the line (as if the recorder sent them unasked).
    void Feed(const Bytes& bytes) { input_.insert(input_.end(), bytes.begin(), bytes.end()); }
    size_t Pending() const { return input_.size(); }

    Reply script;
    bool openFails = false;
    bool stateFails = false;
    bool purgeFails = false;
    bool writeFails = false;

    std::string openedPath;
    int opens = 0;
    int closes = 0; // closes of an open port
    int purges = 0;
    int reads = 0;
    std::vector<Bytes> frames;           // every frame written
    std::vector<unsigned> constants;     // every read time-out constant set
    std::vector<unsigned> readConstants; // the read constant in force at each write

private:
    bool open_ = false;
    int rate_ = 0;
    std::deque<uint8_t> input_;
};

} // namespace hwtest
