/*
 * Runs the request and answer exchange with a recorder over a local serial port, from opening the
 * device to judging the received frame. Open turns the port number into a device path, sets rate
 * and time-outs and wraps the port in a HeldPort, which Create shares with copies and ReleasePort
 * counts down. Rac in the base class stores the data lengths in members before it calls NakedRac,
 * which builds the request in m_frame and reads the answer back into the same buffer. A try that
 * went wrong leaves m_bAwaitQuiet set, so that the following request drains the line first.
 */
#include "kernel/comm/HwComInfo.h"

#include "framework/core/Archive.h"
#include "framework/core/MessageService.h"
#include "framework/core/SerialPort.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwFrame.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace hw {

namespace {
// The static inside the function is built on first use, so a maker can be set at any point of
// program start.
SerialPortMaker& PortMaker() {
    static SerialPortMaker maker;
    return maker;
}
constexpr unsigned kFailureStyle = MB_OK | MB_ICONEXCLAMATION;
constexpr unsigned kQuietChars = 4;
constexpr unsigned kQuietMinMs = 20;
// A line that never falls quiet is given up after this long.
constexpr uint64_t kQuietWaitMaxMs = 2000;
} // namespace

CString ComPortName(int portNumber) {
    CString name;
    name.Format("COM%d", portNumber + 1);
    return name;
}

// The displayed name is also the registry key: port number 2 looks up "COM3" and, without an
// entry, falls back to /dev/ttyS2.
CString ComPortPath(int portNumber) {
    CString fallback;
    fallback.Format("/dev/ttyS%d", portNumber);
    return PhGetProfileString("Communication\\Ports", ComPortName(portNumber), fallback);
}

fw::SerialTimeouts ComTimeouts(int baudRate) {
    fw::SerialTimeouts t;
    t.readInterval = 100;
    // Whole division: 1200 baud gives 10 ms a byte, 9600 gives 1, and 19200 would give 0, which is
    // raised to 1. A rate of zero or less must not reach the division.
    t.readTotalMultiplier = baudRate > 0 ? std::max(1, 12000 / baudRate) : 1;
    t.readTotalConstant = kReadConstant;
    t.writeTotalMultiplier = 10;
    t.writeTotalConstant = 100;
    return t;
}

unsigned QuietLineMs(int baudRate) {
    // 10 bits a character: start, 8 data bits, stop.
    const unsigned ms = baudRate > 0 ? (kQuietChars * 10 * 1000 + baudRate - 1) / baudRate : 0;
    // The division rounds up: 1200 baud gives 34 ms and is kept, while 9600 gives 5 ms and is
    // raised to 20.
    return std::max(ms, kQuietMinMs);
}

SerialPortMaker SetSerialPortMaker(SerialPortMaker maker) {
    // A moved-from function has no definite content, so the new maker, even an empty one, must be
    // assigned straight away.
    SerialPortMaker previous = std::move(PortMaker());
    PortMaker() = std::move(maker);
    return previous;
}

} // namespace hw

IMPLEMENT_SERIAL(CHwComInfo, CHwRemoteInfo, 0)

CHwComInfo::CHwComInfo() = default;

CHwComInfo::~CHwComInfo() {
    ReleasePort(false);
}

void CHwComInfo::HoldPort(std::shared_ptr<hw::HeldPort> held) {
    // Taking the record already held must do nothing: a sole holder would otherwise count down to
    // 0 and close the very port it is about to keep.
    if (held == m_held) return;
    ReleasePort(true);
    m_held = std::move(held);
    if (m_held) ++m_held->holders;
}

// Without a hold this does nothing, so repeated calls do not count twice. With two holders the
// first Close takes the count from 2 to 1 and leaves the port open; the second takes it to 0 and
// closes it.
void CHwComInfo::ReleasePort(bool close) {
    if (!m_held) return;
    // The decrement stands first in the condition so that the count also drops when `close` is
    // false.
    if (--m_held->holders <= 0 && close && m_held->port) m_held->port->Close();
    m_held.reset();
}

void CHwComInfo::InitFromRegs(const char* section) {
    m_nPort = static_cast<int>(PhGetProfileInt(section, "Port", 0));
    m_nBaudRate = static_cast<int>(PhGetProfileInt(section, "Baud rate", hw::kDefaultBaudRate));
    m_nNode = static_cast<int>(PhGetProfileInt(section, "Node number", 1));
    m_nRepeat = static_cast<int>(PhGetProfileInt(section, "Repeat count", hw::kDefaultRepeatCount));
}

void CHwComInfo::SaveToRegs(const char* section) {
    PhWriteProfileInt(section, "Port", m_nPort);
    PhWriteProfileInt(section, "Baud rate", m_nBaudRate);
    PhWriteProfileInt(section, "Node number", m_nNode);
    PhWriteProfileInt(section, "Repeat count", m_nRepeat);
}

void CHwComInfo::Create(const CHwInfo* pOther) {
    CHwRemoteInfo::Create(pOther);
    // A null pointer or another kind of way fails the cast and gets the base copy only.
    const auto* other = dynamic_cast<const CHwComInfo*>(pOther);
    if (!other) return;
    m_nPort = other->m_nPort;
    m_nBaudRate = other->m_nBaudRate;
    m_nNode = other->m_nNode;
    m_nRepeat = other->m_nRepeat;
    // Both objects now drive one port. If the other holds none, this one gives up its own hold as
    // well.
    HoldPort(other->m_held);
}

void CHwComInfo::OpArchive(CArchive& ar) {
    // The fields are stored without names, so both branches must keep the same order; a change
    // would make settings already stored load into the wrong members.
    if (ar.IsStoring()) {
        ar << m_nPort << m_nBaudRate << m_nNode << m_nRepeat << m_nShared;
    } else {
        ar >> m_nPort >> m_nBaudRate >> m_nNode >> m_nRepeat >> m_nShared;
    }
}

// Values are taken over as stored; the repeat count is brought into its range later, in NakedRac.
void CHwComInfo::OnUpgrade(const HWUPGINFO& info) {
    m_nPort = info.nSerialPort;
    m_nNode = info.nSerialNode;
    m_nBaudRate = info.nSerialBaud;
    m_nRepeat = info.nSerialRepeat;
}

void CHwComInfo::GetCommIdent(CString& text) {
    text = "Com";
}

void CHwComInfo::GetCommName(CString& text) {
    text.Format("Com%d", m_nPort + 1);
}

int CHwComInfo::Open() {
    // An open port is left as it is, so a changed port number or rate takes effect only after
    // Close and a new Open.
    if (m_bOpened && GetPort() && GetPort()->IsOpen()) return 1;
    const CString name = hw::ComPortName(m_nPort);
    const CString path = hw::ComPortPath(m_nPort);
    std::shared_ptr<fw::SerialPort> port =
        hw::PortMaker() ? hw::PortMaker()() : std::make_shared<fw::SerialPort>();
    // A maker may give null, which counts as a failed opening. A port that opens but refuses the
    // rate is closed again below.
    const bool opened = port && port->Open(static_cast<const char*>(path));
    if (!opened || !port->SetState(m_nBaudRate)) {
        if (port) port->Close();
        // The port's name and the device it stands for, which the user may have to fix.
        CString text;
        text.Format("%s %s (%s)", static_cast<const char*>(LoadChars(hw::kStrCantOpen)),
                    static_cast<const char*>(name), static_cast<const char*>(path));
        ShowMessage(text, MB_OKCANCEL | MB_ICONEXCLAMATION);
        return 0;
    }
    port->SetTimeouts(hw::ComTimeouts(m_nBaudRate));
    port->Purge();
    auto held = std::make_shared<hw::HeldPort>();
    held->port = std::move(port);
    // The hold is replaced only after everything has succeeded; a failed opening leaves an earlier
    // hold untouched.
    HoldPort(std::move(held));
    m_bAwaitQuiet = false;
    m_bOpened = 1;
    return 1;
}

void CHwComInfo::Close() {
    CHwInfo::Close();
    // Releasing the recorder may take a request, so it must come while the port is still held and
    // m_bOpened still set.
    CaptureDevice(0);
    ReleasePort(true);
    m_bAwaitQuiet = false;
    m_bOpened = 0;
}

int CHwComInfo::GetBaudRate() const {
    // SetBaudRate can move the port away from the stored rate, so the port is asked first; -1
    // stands for no port and leads to the stored value.
    const int rate = GetPort() ? GetPort()->GetBaudRate() : -1;
    return rate > 0 ? rate : m_nBaudRate;
}

void CHwComInfo::SetBaudRate(int rate) {
    if (GetPort() && GetPort()->GetBaudRate() > 0) GetPort()->SetState(rate);
}

int CHwComInfo::Fail(unsigned stringId, int status) {
    // The status window goes before the message appears. The status is set last, and Rac reads it
    // to decide whether a captured recorder must be released.
    DestroyNotify();
    if (GetPort()) GetPort()->Purge();
    ShowMessage(stringId, hw::kFailureStyle);
    m_nStatus = status;
    return 0;
}

int CHwComInfo::Pause(WORD hundredths) {
    SetTimeout(hundredths);
    while (!IsTimeout()) {
        // Asking every 2 ms keeps the window's cancel responsive. IsUserCancel has already set the
        // status, so callers just return 0.
        if (IsUserCancel()) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 1;
}

// After an exchange that went unanswered or wrong, the recorder may still answer the earlier try
// as well as the repeat: a late double answer must not be taken for the next request's.
void CHwComInfo::AwaitQuietLine() {
    fw::SerialPort* port = GetPort();
    const fw::SerialTimeouts saved = port->GetTimeouts();
    fw::SerialTimeouts quiet;
    // At 9600 baud both limits are 20 ms, so a read that brings nothing means the line was silent
    // for about that long.
    quiet.readInterval = hw::QuietLineMs(GetBaudRate());
    quiet.readTotalConstant = quiet.readInterval;
    port->SetTimeouts(quiet);
    uint8_t dropped[64];
    const uint64_t giveUp = hw::TimeoutClockMs() + hw::kQuietWaitMaxMs;
    while (port->Read(dropped, sizeof dropped) > 0 && hw::TimeoutClockMs() < giveUp) {
    }
    // NakedRac reads the port's time-outs right after this and builds on them, so the short ones
    // must not stay.
    port->SetTimeouts(saved);
}

// The exchange: purge, send the request, read 2 bytes, then the rest of the answer (its length
// byte L tells); check sum and status; repeat a wrong sum after 200 ms and a missing answer at
// once with a longer read time-out (715, 1015, 1615 ms).
int CHwComInfo::NakedRac(int command, void* buffer) {
    fw::SerialPort* port = GetPort();
    if (!port || !port->IsOpen()) return Fail(hw::kStrCantSend, hw::kStatusSendFailed);
    if (m_bAwaitQuiet) {
        // Cleared before the wait and set again by any try that fails. The wait comes at most once
        // per request, not between its repeats.
        m_bAwaitQuiet = false;
        AwaitQuietLine();
    }
    const size_t sendLen = buffer ? static_cast<size_t>(std::max(m_nSendLen, 0)) : 0;
    // More than 252 answer bytes cannot come (the length byte has 8 bits): such a request is
    // sent and then fails by the answer's length.
    const size_t answerLen =
        buffer ? static_cast<size_t>(std::clamp(m_nAnswerLen, 0, hw::kMaxLineAnswer)) : 0;
    // The 8-bit length byte cannot frame a longer request.
    if (sendLen > hw::kMaxRequestData) return Fail(hw::kStrCantSend, hw::kStatusSendFailed);
    // This counts tries, not extra repeats: 4 sends at most four times, and 0 still sends once.
    // The lower bound also keeps the countdown from stepping past zero.
    int repeatsLeft = std::clamp(m_nRepeat, 1, hw::kMaxRepeatCount);
    fw::SerialTimeouts timeouts = port->GetTimeouts();
    // An earlier request may have left the port with a raised constant, so each request starts
    // from the base value again.
    timeouts.readTotalConstant = hw::kReadConstant;
    port->SetTimeouts(timeouts);
    unsigned extra = 0;
    const auto* data = static_cast<const uint8_t*>(buffer);

    for (;;) {
        // The answer is read into m_frame over the request, so the frame is rebuilt for each try.
        // The caller's buffer still holds the request data, as only a good answer overwrites it.
        const size_t frameLen =
            hw::BuildRequest(m_frame, static_cast<uint8_t>(m_nNode), static_cast<uint8_t>(command),
                             std::span<const uint8_t>(data, data ? sendLen : 0));
        // Leftover input must go before the request is sent, or its bytes would be read as the
        // head of the new answer.
        if (!port->Purge()) return Fail(hw::kStrCantSend, hw::kStatusSendFailed);
        if (IsUserCancel()) return 0;
        size_t written = 0;
        if (!port->Write(m_frame, frameLen, &written)) {
            return Fail(hw::kStrCantSend, hw::kStatusSendFailed);
        }
        if (IsUserCancel()) return 0;

        bool anyBytes = false;
        const long head = port->Read(m_frame, 2);
        anyBytes = head > 0;
        if (head == 2 && hw::IsPlausibleAnswerLength(m_frame[hw::kAnsLength])) {
            // A frame has L + 1 bytes and two are already in. An identification answer with 14
            // data bytes has L = 17, so 16 more follow.
            const size_t rest = m_frame[hw::kAnsLength] - 1u;
            const long more = port->Read(m_frame + 2, rest);
            if (more == static_cast<long>(rest)) {
                const std::span<const uint8_t> frame(m_frame, rest + 2);
                switch (hw::CheckAnswer(frame, answerLen)) {
                case hw::AnswerCheck::Ok:
                    if (buffer) std::memcpy(buffer, m_frame + hw::kAnsData, answerLen);
                    return 1;
                case hw::AnswerCheck::Refused:
                    // A refusal with a right sum is a real answer, so it is not repeated.
                    return Fail(hw::kStrCantExecute, hw::kStatusRefused);
                case hw::AnswerCheck::WrongSum:
                    m_bAwaitQuiet = true;
                    if (--repeatsLeft == 0) {
                        return Fail(hw::kStrWrongProtocol, hw::kStatusWrongSum);
                    }
                    if (!Pause(20) || IsUserCancel()) return 0;
                    // This continues the outer loop and skips the code below, so a wrong sum does
                    // not lengthen the time-out.
                    continue;
                case hw::AnswerCheck::Malformed:
                    break; // a wrong reply, below
                }
            } else if (more > 2 && m_frame[hw::kAnsStatus] != 0) {
                // A short refusal.
                return Fail(hw::kStrCantExecute, hw::kStatusRefused);
            }
        }

        // No answer, an incomplete one or one that does not fit the request.
        m_bAwaitQuiet = true;
        if (IsUserCancel()) return 0;
        if (--repeatsLeft == 0) {
            // anyBytes tells of the last try alone and chooses the text; the status is the same
            // for both.
            return Fail(anyBytes ? hw::kStrWrongReply : hw::kStrNoResponse, hw::kStatusNoAnswer);
        }
        if (extra < hw::kReadExtraMax) {
            // The step itself grows, 300 then 600, and after that the constant stays at 1615 ms
            // for the remaining tries.
            extra += hw::kReadExtraStep;
            timeouts.readTotalConstant += extra;
            port->SetTimeouts(timeouts);
        }
    }
}
