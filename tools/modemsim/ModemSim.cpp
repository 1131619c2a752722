/*
 * Plays a modem as a state machine with three modes, driven by the loop in Run. Each round waits
 * for bytes from the line, bytes from the recorder or the stop signal, then lets OnTimers act on
 * whatever time has run out. Line bytes go through OnLineBytes, which builds command lines for
 * Execute or, during a call, whole frames for RelayRequests. Run holds mutex_ while it handles a
 * round, and the public setters and log getters take the same lock. The private handlers therefore
 * never lock, and must not call a public method that does.
 */
#include "tools/modemsim/ModemSim.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace modemsim {

namespace {

// The limit counts the leading "AT"; a longer line is dropped without being executed or answered.
constexpr size_t kMaxCommandLine = 256;
// Line bytes that stay an incomplete frame this long are dropped (the sender gave up).
constexpr auto kStaleBytes = std::chrono::milliseconds(300);

// Codes without a text of their own stay visible to the caller: 9 gives "CODE 9".
std::string VerboseText(int code) {
    switch (code) {
    case 0:
        return "OK";
    case 1:
        return "CONNECT";
    case 2:
        return "RING";
    case 3:
        return "NO CARRIER";
    case 4:
        return "ERROR";
    case 5:
        return "CONNECT 1200";
    case 6:
        return "NO DIALTONE";
    case 7:
        return "BUSY";
    case 8:
        return "NO ANSWER";
    case 10:
        return "CONNECT 2400";
    case 11:
        return "CONNECT 4800";
    case 12:
        return "CONNECT 9600";
    case 16:
        return "CONNECT 19200";
    default:
        return "CODE " + std::to_string(code);
    }
}

// Decides whether OnTimers enters data mode after the result; with any other code, such as 7, the
// modem stays in command mode.
bool Connects(int code) {
    return code == 1 || code == 5 || code == 10 || code == 11 || code == 12 || code == 16;
}

// True for nothing, "+", "++" and "+++", so an escape arriving in pieces is held back. OnTimers
// checks for exactly three itself.
bool IsEscapePrefix(const std::vector<uint8_t>& bytes) {
    return bytes.size() <= 3 &&
           std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == '+'; });
}

} // namespace

// O_NOCTTY keeps the device from becoming the process's controlling terminal, and O_NONBLOCK keeps
// a read from stalling the loop.
ModemSim::ModemSim(const std::string& recorderPath) {
    recorder_ = ::open(recorderPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (recorder_ < 0) throw std::runtime_error("the recorder's line does not open");
    recsim::MakeRaw(recorder_);
}

// Stopping comes first because Run polls and reads recorder_.
ModemSim::~ModemSim() {
    Stop();
    if (recorder_ >= 0) ::close(recorder_);
}

void ModemSim::Start() {
    pty_.Start([this] { Run(); });
}

void ModemSim::Stop() {
    pty_.Stop();
}

// The number must equal the dialled text exactly, since Execute looks it up as sent. A dialling
// under way keeps its own copy of the script.
void ModemSim::SetScript(const std::string& number, DialScript script) {
    std::lock_guard lock(mutex_);
    scripts_[number] = script;
}
void ModemSim::SetGuardTime(unsigned ms) {
    std::lock_guard lock(mutex_);
    guardMs_ = ms;
}
// The count is compared with the size of the relayed log, so ClearLog starts it again. With 2, two
// requests are relayed and the third ends the call; with 0, the first one does.
void ModemSim::DropLineAfter(int requests) {
    std::lock_guard lock(mutex_);
    dropAfter_ = requests;
}
void ModemSim::SilenceNextCommand() {
    std::lock_guard lock(mutex_);
    silenceNext_ = true;
}
// If silence is requested too, it takes the next command and the garbage waits for the one after.
void ModemSim::GarbageForNextCommand(size_t bytes) {
    std::lock_guard lock(mutex_);
    garbageNext_ = bytes;
}
std::vector<std::string> ModemSim::CommandLines() const {
    std::lock_guard lock(mutex_);
    return commands_;
}
std::vector<Dial> ModemSim::Dials() const {
    std::lock_guard lock(mutex_);
    return dials_;
}
int ModemSim::HangUps() const {
    std::lock_guard lock(mutex_);
    return hangUps_;
}
std::vector<std::vector<uint8_t>> ModemSim::RelayedRequests() const {
    std::lock_guard lock(mutex_);
    return relayed_;
}
size_t ModemSim::RelayedAnswerBytes() const {
    std::lock_guard lock(mutex_);
    return answerBytes_;
}
bool ModemSim::InDataMode() const {
    std::lock_guard lock(mutex_);
    return mode_ == Mode::Data;
}
// Mode, scripts and requested faults stay as they are.
void ModemSim::ClearLog() {
    std::lock_guard lock(mutex_);
    commands_.clear();
    dials_.clear();
    hangUps_ = 0;
    relayed_.clear();
    answerBytes_ = 0;
}

// The caller holds mutex_. The cast cuts fractions off, so one millisecond is added to keep poll
// from waking just before the deadline: 0.4 ms left gives 1, not 0. The cap of 50 makes the loop
// look again soon after a setter changes something.
int ModemSim::NextTimerMs() const {
    const auto until = [](Clock::time_point t) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(ms + 1, 0, 50));
    };
    if (mode_ == Mode::Dialling) return until(dialEnd_);
    if (mode_ == Mode::Data && !pending_.empty()) {
        if (escapeCandidate_ && IsEscapePrefix(pending_))
            return until(lastLineByte_ + std::chrono::milliseconds(guardMs_));
        return until(lastLineByte_ + kStaleBytes);
    }
    return 50;
}

void ModemSim::Run() {
    // The lock is released before poll, so other threads can use the setters and the log while the
    // loop sleeps.
    while (pty_.Running()) {
        int timeout;
        {
            std::lock_guard lock(mutex_);
            timeout = NextTimerMs();
        }
        pollfd fds[3] = {
            {pty_.Master(), POLLIN, 0}, {recorder_, POLLIN, 0}, {pty_.StopFd(), POLLIN, 0}};
        const int r = ::poll(fds, 3, timeout);
        if (r < 0 && errno != EINTR) break;
        // The stop signal goes before waiting bytes, which are then left unread.
        if (fds[2].revents) break;
        uint8_t buf[1024];
        std::lock_guard lock(mutex_);
        if (r > 0 && (fds[0].revents & POLLIN)) {
            const ssize_t n = ::read(pty_.Master(), buf, sizeof buf);
            if (n > 0) OnLineBytes(buf, static_cast<size_t>(n));
        }
        if (r > 0 && (fds[1].revents & POLLIN)) {
            // Answers are read in every mode but passed on only in data mode. Left unread, they
            // would wake poll again and again and turn up in a later call.
            const ssize_t n = ::read(recorder_, buf, sizeof buf);
            if (n > 0 && mode_ == Mode::Data) {
                answerBytes_ += static_cast<size_t>(n);
                SendToLine(buf, static_cast<size_t>(n));
            }
        }
        OnTimers();
    }
}

void ModemSim::OnTimers() {
    const Clock::time_point now = Clock::now();
    if (mode_ == Mode::Dialling && now >= dialEnd_) {
        // Command mode is set before the code is looked at, so a silent script also ends the
        // dialling, just without an answer.
        mode_ = Mode::Command;
        if (dialling_.code != kSilence) {
            Result(dialling_.code);
            if (Connects(dialling_.code)) {
                mode_ = Mode::Data;
                pending_.clear();
                // The guard time counts from the connection: with 1000 ms, a "+++" sent 200 ms
                // after CONNECT is ordinary data.
                lastLineByte_ = now;
            }
        }
    }
    if (mode_ != Mode::Data || pending_.empty()) return;
    if (escapeCandidate_ && pending_.size() == 3 && IsEscapePrefix(pending_) &&
        now - lastLineByte_ >= std::chrono::milliseconds(guardMs_)) {
        pending_.clear();
        commands_.push_back("+++");
        mode_ = Mode::Command;
        Result(0);
        return;
    }
    // Dropping a stale partial frame lets the next request begin cleanly. A possible escape is
    // spared, because its guard time may be longer than this limit.
    if (now - lastLineByte_ > kStaleBytes && !(escapeCandidate_ && IsEscapePrefix(pending_)))
        pending_.clear();
}

void ModemSim::OnLineBytes(const uint8_t* bytes, size_t count) {
    const Clock::time_point now = Clock::now();
    if (mode_ == Mode::Dialling) {
        // Any byte ends the dialling; it begins the next command line.
        mode_ = Mode::Command;
        Result(3);
    }
    if (mode_ == Mode::Data) {
        // The silence is measured before lastLineByte_ moves on, and only for the first pending
        // byte, so a "+++" sent in pieces keeps its first verdict.
        if (pending_.empty())
            escapeCandidate_ = now - lastLineByte_ >= std::chrono::milliseconds(guardMs_);
        pending_.insert(pending_.end(), bytes, bytes + count);
        lastLineByte_ = now;
        if (escapeCandidate_ && IsEscapePrefix(pending_)) return; // decided by the guard time
        // Another byte has shown that this is no escape; the pluses held back are now treated as
        // data.
        escapeCandidate_ = false;
        RelayRequests();
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        OnCommandByte(bytes[i]);
        // After "ATDT5\r\n" in one chunk, the CR starts the dialling and the line feed ends it
        // with NO CARRIER.
        if (mode_ != Mode::Command) {
            // The rest of the chunk ends a dialling begun just now.
            if (i + 1 < count) OnLineBytes(bytes + i + 1, count - i - 1);
            return;
        }
    }
}

// Request frames: byte 1 is the index of the sum byte. Whole frames go to the recorder.
void ModemSim::RelayRequests() {
    while (pending_.size() >= 2 && mode_ == Mode::Data) {
        const size_t len = pending_[1] + 1u;
        // Too small for a frame. Only one byte is dropped, so the search for a frame resumes at
        // the next one; with 7 in byte 1 the frame is 8 bytes long.
        if (pending_[1] < 5) {
            pending_.erase(pending_.begin());
            continue;
        }
        if (pending_.size() < len) return;
        std::vector<uint8_t> frame(pending_.begin(), pending_.begin() + static_cast<long>(len));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(len));
        if (dropAfter_ >= 0 && relayed_.size() >= static_cast<size_t>(dropAfter_)) {
            EndCall(true);
            return;
        }
        relayed_.push_back(frame);
        recsim::WriteAll(recorder_, frame.data(), frame.size(), [] { return true; });
    }
}

// Clearing pending_ keeps the rest of this call's bytes out of the next call.
void ModemSim::EndCall(bool noCarrier) {
    mode_ = Mode::Command;
    pending_.clear();
    if (noCarrier) Result(3);
}

void ModemSim::OnCommandByte(uint8_t c) {
    // The echo comes before the byte is interpreted, so "ATE0" and its CR are still echoed in
    // full.
    if (echo_) SendToLine(&c, 1);
    const char upper = static_cast<char>(std::toupper(c));
    if (!lineStarted_) {
        if (upper == 'T' && line_ == "A") {
            line_.push_back('T');
            lineStarted_ = true;
        } else {
            // An "A" may begin a new attempt, so "AAT" starts a line as well.
            line_.clear();
            if (upper == 'A') line_.push_back('A');
        }
        return;
    }
    if (c == '\r') {
        const std::string line = line_;
        line_.clear();
        lineStarted_ = false;
        Execute(line);
        return;
    }
    if (c == '\n') return;
    line_ += static_cast<char>(c);
    if (line_.size() > kMaxCommandLine) {
        line_.clear();
        lineStarted_ = false;
    }
}

void ModemSim::Execute(const std::string& line) {
    // Logged before the faults are applied, so a swallowed command still shows in the log, though
    // it changes no setting and dials nothing.
    commands_.push_back(line);
    if (silenceNext_) {
        silenceNext_ = false;
        return;
    }
    if (garbageNext_) {
        SendToLine(std::string(garbageNext_, 'x'));
        garbageNext_ = 0;
        return;
    }
    std::string upper = line;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Reads the number after a command letter and moves past it. No digits count as 0, so "ATH"
    // hangs up like "ATH0".
    auto digit = [&](size_t& i) {
        int v = 0;
        while (i < upper.size() && std::isdigit(static_cast<unsigned char>(upper[i])))
            v = v * 10 + (upper[i++] - '0');
        return v;
    };
    for (size_t i = 2; i < upper.size();) {
        const char command = upper[i++];
        switch (command) {
        case 'E':
            echo_ = digit(i) != 0;
            break;
        case 'V':
            verbose_ = digit(i) != 0;
            break;
        case 'Z':
            digit(i);
            echo_ = true;
            verbose_ = true;
            break;
        case 'H':
            if (digit(i) == 0) ++hangUps_;
            break;
        // Takes the rest of the line as the number, from the original text to keep its case. No
        // result is sent here: OnTimers answers when dialEnd_ is reached, in the same round if the
        // delay is 0.
        case 'D': {
            Dial dial;
            if (i < upper.size() && (upper[i] == 'T' || upper[i] == 'P')) dial.mode = upper[i++];
            dial.number = line.substr(i);
            dials_.push_back(dial);
            const auto it = scripts_.find(dial.number);
            dialling_ = it != scripts_.end() ? it->second : DialScript{};
            dialEnd_ = Clock::now() + std::chrono::milliseconds(dialling_.delayMs);
            mode_ = Mode::Dialling;
            return;
        }
        // Unknown commands are skipped with their number, so "ATX4M1" simply gets OK.
        default:
            digit(i);
            break;
        }
    }
    Result(0);
}

// Uses the setting in force after the line has run, so "ATV0" is already answered with "0\r".
void ModemSim::Result(int code) {
    SendToLine(verbose_ ? "\r\n" + VerboseText(code) + "\r\n" : std::to_string(code) + "\r");
}

void ModemSim::SendToLine(const std::string& bytes) {
    SendToLine(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void ModemSim::SendToLine(const uint8_t* bytes, size_t count) {
    recsim::WriteAll(pty_.Master(), bytes, count, [this] { return pty_.Running(); });
}

} // namespace modemsim
