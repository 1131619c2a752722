#include "kernel/comm/HwComInfo.h"

#include "framework/core/Archive.h"
#include "framework/core/MessageService.h"
#include "framework/core/SerialPort.h"
#include "kernel/comm/HwFrame.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhProfile.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace hw {

namespace {
SerialPortMaker& PortMaker() {
    static SerialPortMaker maker;
    return maker;
}
constexpr unsigned kFailureStyle = MB_OK | MB_ICONEXCLAMATION;
} // namespace

CString ComPortName(int portNumber) {
    CString name;
    name.Format("COM%d", portNumber + 1);
    return name;
}

CString ComPortPath(int portNumber) {
    CString fallback;
    fallback.Format("/dev/ttyS%d", portNumber);
    return PhGetProfileString("Communication\\Ports", ComPortName(portNumber), fallback);
}

fw::SerialTimeouts ComTimeouts(int baudRate) {
    fw::SerialTimeouts t;
    t.readInterval = 100;
    t.readTotalMultiplier = baudRate > 0 ? std::max(1, 12000 / baudRate) : 1;
    t.readTotalConstant = kReadConstant;
    t.writeTotalMultiplier = 10;
    t.writeTotalConstant = 100;
    return t;
}

SerialPortMaker SetSerialPortMaker(SerialPortMaker maker) {
    SerialPortMaker previous = std::move(PortMaker());
    PortMaker() = std::move(maker);
    return previous;
}

} // namespace hw

IMPLEMENT_SERIAL(CHwComInfo, CHwRemoteInfo, 0)

CHwComInfo::CHwComInfo() = default;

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
    const auto* other = dynamic_cast<const CHwComInfo*>(pOther);
    if (!other) return;
    m_nPort = other->m_nPort;
    m_nBaudRate = other->m_nBaudRate;
    m_nNode = other->m_nNode;
    m_nRepeat = other->m_nRepeat;
    m_port = other->m_port;
}

void CHwComInfo::OpArchive(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_nPort << m_nBaudRate << m_nNode << m_nRepeat << m_nShared;
    } else {
        ar >> m_nPort >> m_nBaudRate >> m_nNode >> m_nRepeat >> m_nShared;
    }
}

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
    if (m_bOpened && m_port && m_port->IsOpen()) return 1;
    const CString name = hw::ComPortName(m_nPort);
    const CString path = hw::ComPortPath(m_nPort);
    std::shared_ptr<fw::SerialPort> port =
        hw::PortMaker() ? hw::PortMaker()() : std::make_shared<fw::SerialPort>();
    const bool opened = port && port->Open(static_cast<const char*>(path));
    if (!opened || !port->SetState(m_nBaudRate)) {
        if (port) port->Close();
        CString text;
        text.Format("%s %s", static_cast<const char*>(LoadChars(hw::kStrCantOpen)),
                    static_cast<const char*>(name));
        ShowMessage(text, MB_OKCANCEL | MB_ICONEXCLAMATION);
        return 0;
    }
    port->SetTimeouts(hw::ComTimeouts(m_nBaudRate));
    port->Purge();
    m_port = std::move(port);
    m_bOpened = 1;
    return 1;
}

void CHwComInfo::Close() {
    CHwInfo::Close();
    CaptureDevice(0);
    if (m_bOpened && m_port) m_port->Close();
    m_port.reset();
    m_bOpened = 0;
}

int CHwComInfo::GetBaudRate() const {
    const int rate = m_port ? m_port->GetBaudRate() : -1;
    return rate > 0 ? rate : m_nBaudRate;
}

void CHwComInfo::SetBaudRate(int rate) {
    if (m_port && m_port->GetBaudRate() > 0) m_port->SetState(rate);
}

int CHwComInfo::Fail(unsigned stringId, int status) {
    DestroyNotify();
    if (m_port) m_port->Purge();
    ShowMessage(stringId, hw::kFailureStyle);
    m_nStatus = status;
    return 0;
}

int CHwComInfo::Pause(WORD hundredths) {
    SetTimeout(hundredths);
    while (!IsTimeout()) {
        if (IsUserCancel()) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 1;
}

// The exchange: purge, send the request, read 2 bytes, then the rest of the answer (its length
// byte L tells); check sum and status; repeat a wrong sum after 200 ms and a missing answer at
// once with a longer read time-out (715, 1015, 1615 ms).
int CHwComInfo::NakedRac(int command, void* buffer) {
    if (!m_port || !m_port->IsOpen()) return Fail(hw::kStrCantSend, hw::kStatusSendFailed);
    const size_t sendLen = buffer ? static_cast<size_t>(std::max(m_nSendLen, 0)) : 0;
    const size_t answerLen =
        buffer ? static_cast<size_t>(std::clamp(m_nAnswerLen, 0, hw::kMaxLineAnswer)) : 0;
    // The 8-bit length bytes cannot tell longer frames.
    if (sendLen > hw::kMaxRequestData || answerLen > hw::kMaxAnswerData) {
        return Fail(hw::kStrCantSend, hw::kStatusSendFailed);
    }
    int repeatsLeft = std::clamp(m_nRepeat, 1, hw::kMaxRepeatCount);
    fw::SerialTimeouts timeouts = m_port->GetTimeouts();
    timeouts.readTotalConstant = hw::kReadConstant;
    m_port->SetTimeouts(timeouts);
    unsigned extra = 0;
    const auto* data = static_cast<const uint8_t*>(buffer);

    for (;;) {
        const size_t frameLen =
            hw::BuildRequest(m_frame, static_cast<uint8_t>(m_nNode), static_cast<uint8_t>(command),
                             std::span<const uint8_t>(data, data ? sendLen : 0));
        if (!m_port->Purge()) return Fail(hw::kStrCantSend, hw::kStatusSendFailed);
        if (IsUserCancel()) return 0;
        size_t written = 0;
        if (!m_port->Write(m_frame, frameLen, &written)) {
            return Fail(hw::kStrCantSend, hw::kStatusSendFailed);
        }
        if (IsUserCancel()) return 0;

        bool anyBytes = false;
        const long head = m_port->Read(m_frame, 2);
        anyBytes = head > 0;
        if (head == 2 && hw::IsPlausibleAnswerLength(m_frame[hw::kAnsLength])) {
            const size_t rest = m_frame[hw::kAnsLength] - 1u;
            const long more = m_port->Read(m_frame + 2, rest);
            if (more == static_cast<long>(rest)) {
                const std::span<const uint8_t> frame(m_frame, rest + 2);
                switch (hw::CheckAnswer(frame, answerLen)) {
                case hw::AnswerCheck::Ok:
                    if (buffer) std::memcpy(buffer, m_frame + hw::kAnsData, answerLen);
                    return 1;
                case hw::AnswerCheck::Refused:
                    return Fail(hw::kStrCantExecute, hw::kStatusRefused);
                case hw::AnswerCheck::WrongSum:
                    if (--repeatsLeft == 0) {
                        return Fail(hw::kStrWrongProtocol, hw::kStatusWrongSum);
                    }
                    if (!Pause(20) || IsUserCancel()) return 0;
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
        if (IsUserCancel()) return 0;
        if (--repeatsLeft == 0) {
            return Fail(anyBytes ? hw::kStrWrongReply : hw::kStrNoResponse, hw::kStatusNoAnswer);
        }
        if (extra < hw::kReadExtraMax) {
            extra += hw::kReadExtraStep;
            timeouts.readTotalConstant += extra;
            m_port->SetTimeouts(timeouts);
        }
    }
}
