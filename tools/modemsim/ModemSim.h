#pragma once
// A dial-up modem on a pseudo-terminal, with a recorder simulator behind its line, for the
// end-to-end tests of the modem way and for trying the program by hand
// (tools/modemsim/ModemsimMain.cpp).
//
// Command mode: command lines begin at "AT" (anything before is dropped) and end with CR; the
// modem echoes what it receives (E1, the default; E0 off) and answers with verbose results
// "\r\nOK\r\n" (V1, the default) or numeric ones "0\r" (V0). ATZ restores V1 and E1; ATH0, ATH1
// and any other AT line answer OK; a bare "+++" is not answered at all. ATD[T|P]number dials by
// the number's script: after its delay the result code (1, 5, 10, 11, 12 and 16 connect; 3 NO
// CARRIER, 7 BUSY, 8 NO ANSWER, any other code) or silence. A byte that comes while the modem
// dials ends the dialling with NO CARRIER. Numbers without a script connect at once (12).
//
// Data mode: the bytes go both ways between the line and the recorder simulator; "+++" alone,
// with the guard time of silence before and after it, returns to command mode with OK.
//
// Faults: the line dropped after k relayed requests (the next request is not relayed; NO
// CARRIER; command mode), silence for the next command, 100 bytes without a line end as the
// answer to the next command. The log holds command lines, dial modes, hang-ups and frames.

#include "tools/recsim/PtyLine.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace modemsim {

inline constexpr int kSilence = -1;

struct DialScript {
    unsigned delayMs = 0;
    int code = 12; // kSilence: no answer at all
};

struct Dial {
    char mode = 0; // 'T', 'P' or 0 (none given)
    std::string number;
};

class ModemSim {
public:
    // `recorderPath`: the device of the recorder simulator behind the line (its slave side).
    // Throws std::runtime_error when a pseudo-terminal or the recorder cannot be opened.
    explicit ModemSim(const std::string& recorderPath);
    ~ModemSim();
    ModemSim(const ModemSim&) = delete;
    ModemSim& operator=(const ModemSim&) = delete;

    // The device the system opens as its port.
    const std::string& SlavePath() const { return pty_.SlavePath(); }

    void Start();
    void Stop();

    void SetScript(const std::string& number, DialScript script);
    // Silence needed around "+++" (1000 ms unless set).
    void SetGuardTime(unsigned ms);

    // Faults.
    void DropLineAfter(int requests); // negative: never
    void SilenceNextCommand();
    void GarbageForNextCommand(size_t bytes = 100);

    // The log.
    // Command lines without their line end, and "+++" for each return to command mode.
    std::vector<std::string> CommandLines() const;
    std::vector<Dial> Dials() const;
    int HangUps() const; // ATH0 and dropped calls
    std::vector<std::vector<uint8_t>> RelayedRequests() const;
    size_t RelayedAnswerBytes() const;
    bool InDataMode() const;
    void ClearLog();

private:
    enum class Mode { Command, Dialling, Data };

    void Run();
    void OnLineBytes(const uint8_t* bytes, size_t count);
    void OnCommandByte(uint8_t c);
    void Execute(const std::string& line);
    void Result(int code);
    void SendToLine(const std::string& bytes);
    void SendToLine(const uint8_t* bytes, size_t count);
    void RelayRequests();
    void EndCall(bool noCarrier);
    // How long the loop may sleep before a timer of the modem is due (-1: no timer).
    int NextTimerMs() const;
    void OnTimers();

    using Clock = std::chrono::steady_clock;

    recsim::PtyLine pty_;
    int recorder_ = -1;

    mutable std::mutex mutex_;
    Mode mode_ = Mode::Command;
    bool echo_ = true;
    bool verbose_ = true;
    std::string line_;
    bool lineStarted_ = false;
    std::map<std::string, DialScript> scripts_;
    DialScript dialling_;
    Clock::time_point dialEnd_;
    unsigned guardMs_ = 1000;
    int dropAfter_ = -1;
    bool silenceNext_ = false;
    size_t garbageNext_ = 0;
    std::vector<uint8_t> pending_; // line bytes in data mode not relayed yet
    Clock::time_point lastLineByte_;
    bool escapeCandidate_ = false; // pending_ began after the guard time of silence
    std::vector<std::string> commands_;
    std::vector<Dial> dials_;
    int hangUps_ = 0;
    std::vector<std::vector<uint8_t>> relayed_;
    size_t answerBytes_ = 0;
};

} // namespace modemsim
