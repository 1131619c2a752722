#pragma once
// A scripted recorder link for the tests of plug-ins, receptions and settings: a communication
// object that answers requests from a table and logs every call in order, with no line, file or
// message behind it.
//
//     hwtest::ScriptedLink link;                        // a line way
//     link.SetIdentification(48, 0x1234);               // command 1: type 48, object 0x1234
//     link.Answer(22, {0, 0, 1, 0, 40}, answer45);      // a memory read of 40 bytes at 0x100
//     link.Fail(57, hw::kStatusRefused);                // command 57 is refused
//     link.Open();
//     ... the code under test talks to &link ...
//     EXPECT_EQ(link.Requests().size(), 3u);
//
// Requests (Rac, RemoteRac, CardRac) are answered by the first rule, in the order the rules were
// added, whose command matches and whose request bytes begin the request (an empty request
// matches any); a rule given a count is used that many times and then passed over. The answer
// fills the recv bytes of the buffer; an answer shorter than asked, or a request no rule serves,
// fails as an incomplete or missing answer does on a line (result 0, status 4). Command 1 falls
// back on the identification and command 28 (capture, release) on a plain success.
//
// BasicScriptedLink<Base> poses as any way class: IsKindOf(Base) holds, and a base that is not a
// remote way (the memory card) sends its requests through NakedCardRac, answers AskForDeviceEx
// from the identification without a request and captures without a request, as such ways do.
// ScriptedLink is a plain CHwInfo (a line way); ScriptedCardLink poses as a memory card.

#include "kernel/comm/HwCardInfo.h"
#include "kernel/comm/HwFrame.h"
#include "kernel/comm/HwInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace hwtest {

using Bytes = std::vector<uint8_t>;

// The 14-byte identification answer of command 1 (each value little-endian 16 bit).
inline Bytes IdentificationAnswer(uint16_t deviceType, uint16_t objectNumber, uint16_t typeWord = 0,
                                  uint16_t firmware = 0, uint16_t further = 0) {
    Bytes b(hw::kIdentifyAnswerSize, 0);
    const uint16_t values[] = {objectNumber, typeWord, deviceType, firmware, further};
    for (size_t i = 0; i < 5; ++i) {
        b[2 * i] = static_cast<uint8_t>(values[i]);
        b[2 * i + 1] = static_cast<uint8_t>(values[i] >> 8);
    }
    return b;
}

enum class LinkOp {
    Open,
    Close,
    FindDevice,  // arg: device type id, arg2: object number
    SetToDevice, // arg: index
    AskForDevice,
    AskForDeviceEx,
    CaptureDevice, // arg: flag
    Rac,           // a request that reached the way (through Rac, or Rac's own release)
    RemoteRac,
    CardRac,       // arg: flags
    EmptyCardRac,  // arg: function word
    SetSetMode,    // arg: on
    SetRacSchema,  // arg: schema
    SetAddrRevert, // arg: revert
};

struct LinkCall {
    LinkOp op = LinkOp::Open;
    int command = 0; // requests only
    Bytes request;   // requests: the bytes sent
    int send = 0;
    int recv = 0;
    int arg = 0;
    int arg2 = 0;
    int result = 0;
};

template <class Base> class BasicScriptedLink : public Base {
    static_assert(std::is_base_of_v<CHwInfo, Base>);

public:
    BasicScriptedLink() : remote_(Base::IsRemoteDevice() != 0) {}
    // The way is never really open: nothing for the base to close.
    ~BasicScriptedLink() override { this->m_bOpened = 0; }

    // --- The script ---
    BasicScriptedLink& Answer(int command, Bytes answer, int times = -1) {
        return Answer(command, {}, std::move(answer), times);
    }
    BasicScriptedLink& Answer(int command, Bytes request, Bytes answer, int times = -1) {
        rules_.push_back({command, std::move(request), std::move(answer), 0, times});
        return *this;
    }
    // The request fails with that status (4 no answer, 6 wrong sum, 130 cancel, 131 refused).
    BasicScriptedLink& Fail(int command, int status, Bytes request = {}, int times = -1) {
        rules_.push_back({command, std::move(request), {}, status, times});
        return *this;
    }
    void SetIdentification(uint16_t deviceType, uint16_t objectNumber, uint16_t typeWord = 0,
                           uint16_t firmware = 0, uint16_t further = 0) {
        ident_ = IdentificationAnswer(deviceType, objectNumber, typeWord, firmware, further);
        identType_ = TRACTYPE{};
        identType_.dwDevType = deviceType;
        identType_.wObjNumber = objectNumber;
        identType_.wTypeWord = typeWord;
        identType_.wFirmware = firmware;
        identType_.dwFurther = remote_ ? further : 1; // a card gives further word 1
    }

    int openResult = 1;
    int findResult = 0; // FindDevice on an open link; -1: the recorder is not there
    int devices = 1;    // GetConDevsCount
    CString ident = "Scripted";
    CString name = "Scripted link";

    // --- What happened ---
    const std::vector<LinkCall>& Calls() const { return calls_; }
    std::vector<LinkCall> CallsOf(LinkOp op) const {
        std::vector<LinkCall> out;
        for (const LinkCall& c : calls_) {
            if (c.op == op) out.push_back(c);
        }
        return out;
    }
    // The requests that reached the way, in order.
    std::vector<LinkCall> Requests() const { return CallsOf(LinkOp::Rac); }
    std::vector<int> Commands() const {
        std::vector<int> out;
        for (const LinkCall& c : calls_) {
            if (c.op == LinkOp::Rac) out.push_back(c.command);
        }
        return out;
    }
    size_t Unanswered() const { return unanswered_; }
    void ClearLog() {
        calls_.clear();
        unanswered_ = 0;
    }
    int IsSetMode() override { return setMode_; }

    // --- The way's operations ---
    int Open() override {
        this->m_bOpened = openResult ? 1 : 0;
        Log(LinkOp::Open).result = openResult;
        return openResult;
    }
    void Close() override {
        CHwInfo::Close(); // the status window
        Log(LinkOp::Close);
        // A line way releases a captured recorder when it closes.
        if (remote_ && this->m_bOpened) CaptureDevice(0);
        this->m_bOpened = 0;
        this->m_bCaptured = 0;
    }
    int GetConDevsCount() override { return devices; }
    int FindDevice(int typeId, WORD object) override {
        const int result = this->m_bOpened ? findResult : -1;
        LinkCall& c = Log(LinkOp::FindDevice);
        c.arg = typeId;
        c.arg2 = object;
        c.result = result;
        return result;
    }
    int SetToDevice(int index) override {
        const int result = this->m_bOpened ? index : -1;
        LinkCall& c = Log(LinkOp::SetToDevice);
        c.arg = index;
        c.result = result;
        return result;
    }
    int AskForDevice(WORD* pObject) override {
        Log(LinkOp::AskForDevice);
        return this->DeviceViaIdentification(pObject);
    }
    int AskForDeviceEx(TRACTYPE* pType) override {
        const size_t at = calls_.size();
        Log(LinkOp::AskForDeviceEx);
        int result = 0;
        if (remote_) {
            result = this->IdentifyViaRac(pType);
        } else {
            if (pType) *pType = this->m_bOpened ? identType_ : TRACTYPE{};
            result = this->m_bOpened ? 1 : 0;
        }
        calls_[at].result = result;
        return result;
    }
    int CaptureDevice(int flag) override {
        const size_t at = calls_.size();
        Log(LinkOp::CaptureDevice).arg = flag;
        int result = 1;
        if (remote_ && (flag != 0) != (this->m_bCaptured != 0)) {
            uint8_t data = flag ? 0xFF : 0x00;
            result = this->Rac(hw::kCmdCapture, &data, 1, 0);
        }
        if (result) this->m_bCaptured = flag ? 1 : 0;
        calls_[at].result = result;
        return result;
    }
    int NakedRac(int command, void* buffer) override { return Serve(LinkOp::Rac, command, buffer); }
    int NakedCardRac(int command, void* buffer, WORD) override {
        return Serve(LinkOp::Rac, command, buffer);
    }
    int RemoteRac(int command, void* buffer, int send, int recv) override {
        LinkCall& c = Log(LinkOp::RemoteRac);
        c.command = command;
        c.send = send;
        c.recv = recv;
        const size_t at = calls_.size() - 1;
        // Only a line way sends it; the others answer it with success and no effect.
        const int result = remote_ ? this->Rac(command, buffer, send, recv) : 1;
        calls_[at].result = result;
        return result;
    }
    int CardRac(int command, void* buffer, int send, int recv, WORD flags) override {
        LinkCall& c = Log(LinkOp::CardRac);
        c.command = command;
        c.send = send;
        c.recv = recv;
        c.arg = flags;
        const size_t at = calls_.size() - 1;
        int result = 1;
        if (!remote_) {
            this->m_nSendLen = buffer ? send : 0;
            this->m_nAnswerLen = buffer ? recv : 0;
            result = NakedCardRac(command, buffer, flags);
        }
        calls_[at].result = result;
        return result;
    }
    void EmptyCardRac(WORD function) override { Log(LinkOp::EmptyCardRac).arg = function; }
    void SetSetMode(int on) override {
        setMode_ = on;
        Log(LinkOp::SetSetMode).arg = on;
    }
    void SetRacSchema(int schema) override { Log(LinkOp::SetRacSchema).arg = schema; }
    void SetAddrRevert(int revert) override { Log(LinkOp::SetAddrRevert).arg = revert; }
    void GetCommIdent(CString& text) override { text = ident; }
    void GetCommName(CString& text) override { text = name; }
    int IsRemoteDevice() override { return remote_ ? 1 : 0; }

private:
    struct Rule {
        int command;
        Bytes request;
        Bytes answer;
        int status;
        int times; // -1: always
    };

    LinkCall& Log(LinkOp op) {
        LinkCall call;
        call.op = op;
        calls_.push_back(std::move(call));
        return calls_.back();
    }

    int Serve(LinkOp op, int command, void* buffer) {
        auto* bytes = static_cast<uint8_t*>(buffer);
        const int send = bytes ? std::max(this->m_nSendLen, 0) : 0;
        const int recv = bytes ? std::max(this->m_nAnswerLen, 0) : 0;
        LinkCall& c = Log(op);
        c.command = command;
        c.send = send;
        c.recv = recv;
        if (bytes) c.request.assign(bytes, bytes + send);
        const size_t at = calls_.size() - 1;

        const Bytes* answer = nullptr;
        int status = hw::kStatusNoAnswer;
        for (Rule& r : rules_) {
            if (r.command != command || r.times == 0) continue;
            if (r.request.size() > calls_[at].request.size() ||
                !std::equal(r.request.begin(), r.request.end(), calls_[at].request.begin()))
                continue;
            if (r.times > 0) --r.times;
            status = r.status;
            answer = status == 0 ? &r.answer : nullptr;
            break;
        }
        if (!answer && status == hw::kStatusNoAnswer) {
            if (command == hw::kCmdIdentify && !ident_.empty()) {
                answer = &ident_;
            } else if (command == hw::kCmdCapture) {
                answer = &kNothing;
            } else {
                ++unanswered_;
            }
        }
        int result = 0;
        if (answer && answer->size() >= static_cast<size_t>(recv)) {
            if (recv > 0) std::memcpy(bytes, answer->data(), static_cast<size_t>(recv));
            status = 0;
            result = 1;
        } else if (answer) {
            status = hw::kStatusNoAnswer; // shorter than asked
        }
        this->m_nStatus = status;
        calls_[at].result = result;
        return result;
    }

    inline static const Bytes kNothing{};

    bool remote_;
    int setMode_ = 0;
    std::vector<Rule> rules_;
    Bytes ident_;
    TRACTYPE identType_;
    std::vector<LinkCall> calls_;
    size_t unanswered_ = 0;
};

using ScriptedLink = BasicScriptedLink<CHwInfo>;
using ScriptedCardLink = BasicScriptedLink<CHwCardInfo>;

} // namespace hwtest
