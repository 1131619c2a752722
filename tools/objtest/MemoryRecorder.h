#pragma once
// The test recorder type's recorder in the test process: a scripted link (a line way) that
// serves the memory reads of RecorderImage.h from an image at once, without frames or waiting,
// and counts what the reception does with it: captures and releases (command 28 reaching it),
// status and data windows opened and closed, and the addresses read.

#include "framework/core/ByteFields.h"
#include "kernel/testsupport/ScriptedLink.h"
#include "tools/objtest/RecorderImage.h"
#include "tools/objtest/TestDevice.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testdev {

class CMemoryRecorder : public hwtest::ScriptedLink {
public:
    explicit CMemoryRecorder(uint16_t objectNumber = 0x1234, uint16_t typeWord = 5,
                             uint16_t firmware = 0x0107) {
        SetIdentification(static_cast<uint16_t>(TESTDEV_TYPE), objectNumber, typeWord, firmware);
    }

    std::vector<uint8_t> memory;
    // The next memory reads fail as unanswered ones do (status 4).
    int failReads = 0;

    int captures = 0;
    int releases = 0;
    int statusWindows = 0;
    int dataWindows = 0;
    int windowsClosed = 0;
    std::vector<uint32_t> readAddresses;

    bool Balanced() const {
        return captures == releases && statusWindows + dataWindows == windowsClosed &&
               !GetStatusWindow() && !IsCaptured();
    }

    int NakedRac(int command, void* buffer) override {
        if (command == hw::kCmdCapture && buffer && m_nSendLen >= 1) {
            (static_cast<const uint8_t*>(buffer)[0] ? captures : releases) += 1;
        }
        if (command != kCmdMemoryRead || !buffer || m_nSendLen < 5)
            return hwtest::ScriptedLink::NakedRac(command, buffer);
        auto* bytes = static_cast<uint8_t*>(buffer);
        const uint32_t address = fw::be::GetU32(bytes);
        readAddresses.push_back(address);
        if (failReads > 0) {
            --failReads;
            m_nStatus = hw::kStatusNoAnswer;
            return 0;
        }
        // The 5 request bytes, then the memory (zeros past its end).
        const size_t count = static_cast<size_t>(std::max(m_nAnswerLen, 5)) - 5;
        const size_t held = address < memory.size() ? std::min(count, memory.size() - address) : 0;
        if (held) std::memcpy(bytes + 5, memory.data() + address, held);
        std::memset(bytes + 5 + held, 0, count - held);
        m_nStatus = 0;
        return 1;
    }

    void CreateStatusModl(int bWriting) override {
        ++statusWindows;
        hwtest::ScriptedLink::CreateStatusModl(bWriting);
    }
    void CreateRecdataModl() override {
        ++dataWindows;
        hwtest::ScriptedLink::CreateRecdataModl();
    }
    void DestroyNotify() override {
        if (GetStatusWindow()) ++windowsClosed;
        hwtest::ScriptedLink::DestroyNotify();
    }
};

} // namespace testdev
