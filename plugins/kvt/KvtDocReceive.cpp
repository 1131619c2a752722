// The KVT record's reception: the notebook, the status (or the profile memory), the
// installation block, the channel comments, the sample rows block by block from the recorder's
// ring, and the power-off list.

#include "framework/core/Exceptions.h"
#include "framework/core/ObArray.h"
#include "framework/core/WindowHooks.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhModlMsg.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/model/PhPwoffEvent.h"
#include "kernel/model/PhValue.h"
#include "kernel/records/EventList.h"
#include "kernel/records/RecordTexts.h"
#include "plugins/kvt/KvtDevice.h"
#include "plugins/kvt/KvtDoc.h"
#include "plugins/kvt/KvtTexts.h"
#include "plugins/kvt/KvtTgraph.h"
#include "plugins/kvt/model/KvtComments.h"
#include "plugins/kvt/model/KvtTypeWord.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace {

constexpr unsigned kErrorStyle = 1;
constexpr unsigned kQuestionStyle = 0x24;
constexpr unsigned kYes = 6;

// The lowest firmware words at which the status's power byte is read, its flags are taken in full,
// and daily profiles are accepted.
constexpr uint16_t kFirmwarePowers = 48;
constexpr uint16_t kFirmwarePowerFlags = 80;
constexpr uint16_t kFirmwareProfiles = 112;
// The rows of one request fill at most 120 bytes; a longer row goes alone. A row longer than
// one answer can carry (252 bytes with the 5 echoed ones) is refused.
constexpr int kBlockBytes = 120;
constexpr int kMaxRowSize = 247;
constexpr uint32_t kProfileSamples = 1440;
// More rows than the 1441 positions read for a profile, so reading from row 0 does not wrap.
constexpr uint32_t kProfileCapacity = 1450;
constexpr int64_t kProfileInterval = 60000;
constexpr uint64_t kProgressEveryMs = 250;

// One request; the answer counts only with status 0 (a connection that is not open answers
// zeros with success and status 1).
bool Request(CHwInfo* conn, int command, void* buffer, int send, int recv) {
    return conn && conn->Rac(command, buffer, send, recv) && conn->GetStatus() == hw::kStatusOk;
}

bool ReadPage(CHwInfo* conn, int page, uint8_t (&answer)[kvt::kPageAnswerSize]) {
    // The page number goes out in the first byte. In the answer the page itself starts at the
    // second byte, which is why callers read from page + 1.
    answer[0] = static_cast<uint8_t>(page);
    return Request(conn, kvt::kCmdNotebook, answer, 1, kvt::kPageAnswerSize);
}

void ShowError(unsigned stringId) {
    PropsMsg(stringId, kErrorStyle);
}

void ShowMemoryError(uint8_t code) {
    CString text;
    text.Format(LoadChars(IDS_TRADA_MEMORY_ERROR), code);
    PropsMsg(text, kErrorStyle);
}

// 2-bit harmonic phases: 0, 1, or 3 for more.
int HarmonicPhases(uint32_t bits) {
    return bits > 1 ? 3 : static_cast<int>(bits);
}

int PopCount24(uint32_t word) {
    return std::popcount(word & 0xFFFFFFu);
}

// The name the first profile of a reception was received under, for the second profile of the
// same recorder.
struct ProfileMemory {
    bool valid = false;
    uint16_t serial = 0;
    CString name;
};
// One memory for the whole run, shared by all records, because the two profiles of a recorder are
// received into different CKvtDoc objects.
ProfileMemory& RememberedProfile() {
    static ProfileMemory memory;
    return memory;
}

kvt::RecvDialogRunner& InstalledRunner() {
    static kvt::RecvDialogRunner runner;
    return runner;
}

} // namespace

bool RunKvtRecvDialogModal(KvtRecvFields& fields); // KvtRecvDlg.cpp

namespace kvt {

void SetRecvDialogRunner(RecvDialogRunner runner) {
    InstalledRunner() = std::move(runner);
}

bool RunRecvDialog(KvtRecvFields& fields) {
    // An empty runner counts as not set, and the built-in dialog is used.
    if (InstalledRunner()) return InstalledRunner()(fields);
    return RunKvtRecvDialogModal(fields);
}

void ForgetProfileName() {
    RememberedProfile() = {};
}

} // namespace kvt

int CKvtDoc::OnReceiveNotbk(CHwInfo* pConn, void* pBuffer) {
    uint8_t page[kvt::kPageAnswerSize];
    // The page is decoded into a local copy only; OnReceiveStatus reads it again into m_page0.
    // With a null buffer the call just tells whether the page can be read.
    if (!ReadPage(pConn, 0, page)) return 0;
    if (pBuffer) {
        // The object code's field as it stands, ended after its ninth character.
        const kvt::KvtNotebookPage0 page0 = kvt::DecodeNotebookPage0(
            std::span<const uint8_t, kvt::kPageSize>(page + 1, kvt::kPageSize));
        std::memcpy(pBuffer, page0.objectCode, sizeof page0.objectCode);
    }
    return 1;
}

int CKvtDoc::OnReceiveStatus(CHwInfo* pConn, int /*index*/, int interactive) {
    uint8_t clock[kvt::kClockSize];
    // The clock's bytes are not used further, but a recorder that does not answer ends the
    // reception here, before the record's fields are cleared.
    if (!Request(pConn, kvt::kCmdClock, clock, 0, kvt::kClockSize)) return 0;
    // Held as an optional so the wait cursor can be taken away before a message or dialog opens;
    // the two receive paths get it by reference for the same reason.
    std::optional<CWaitCursor> wait;
    wait.emplace();
    m_info = KVTINFO{};
    m_page0 = {};
    m_comments.clear();
    uint8_t page[kvt::kPageAnswerSize];
    if (!ReadPage(pConn, 0, page)) return 0;
    m_page0 = kvt::DecodeNotebookPage0(
        std::span<const uint8_t, kvt::kPageSize>(page + 1, kvt::kPageSize));
    // The check of the object code is skipped in the quiet call and for the second profile. On a
    // mismatch the user may still go on with Yes.
    if (interactive && m_nProfileKind < 2) {
        CString node;
        GetNodeCode(node);
        if (!kvt::SameObjectCode(m_page0.objectCode, node)) {
            wait.reset();
            if (PropsMsg(IDS_TRADA_OTHER_OBJECT, kQuestionStyle) != kYes) return 0;
        }
    }
    if (m_nProfileKind == 0) return ReceiveOrdinary(pConn, interactive != 0, wait);
    return ReceiveProfile(pConn, interactive != 0, wait);
}

// Turns the status answer into the channel layout, checks it, lets the user confirm the names and
// primaries, and then fetches the installation block and comments. The row size is settled before
// the dialog, so a record that cannot be read is refused before the user types anything.
int CKvtDoc::ReceiveOrdinary(CHwInfo* pConn, bool interactive, std::optional<CWaitCursor>& wait) {
    uint8_t raw[kvt::kStatusSize];
    if (!Request(pConn, kvt::kCmdStatus, raw, 0, kvt::kStatusSize)) return 0;
    const kvt::KvtStatus s = kvt::DecodeStatus(raw);
    // The refusals show in the quiet call too: the object document ends a reception whose
    // quiet call gives 0 without a word.
    if (s.memoryError != 0) {
        wait.reset();
        ShowMemoryError(s.memoryError);
        return 0;
    }
    const uint16_t type = m_wTracType;
    const uint16_t firmware = m_wTracFirmware;
    m_nPowerOffs = s.powerOffs;
    // The mode byte packs three fields: 0x46 gives sampling mode 3, power kind 1 and bit 0 clear.
    // A power kind that is neither reactive nor apparent is taken as active.
    m_info.sampleMode = (s.mode >> 1) & 7;
    const int powerKind = (s.mode >> 6) & 3;
    m_info.powerKind = static_cast<uint8_t>(
        powerKind == KVT_POWER_REACTIVE || powerKind == KVT_POWER_APPARENT ? powerKind
                                                                           : KVT_POWER_ACTIVE);
    m_info.status3Bit0 = s.mode & 1;

    // Channels in the row's quantities' order: voltages, per outlet currents, power factors and
    // powers, then frequencies, temperatures and the contact.
    KvtVoltGroup group;
    group.voltages = s.voltages & 7;
    group.firstChannel = 0;
    group.kind = (s.voltages >> 4) & 3;
    // A first value from the type word; for some types ReceiveInstallation replaces it with the
    // installation block's answer.
    group.viaVt = kvt::HasExtendedWord(type) ? 0 : ((type & 0x40) == 0 ? 1 : 0);
    // From here on, channel is the next free number, and each quantity takes its first channel
    // from it. The order has to match the row decoder. With 3 voltages and a currents byte of 0x2C
    // (4 currents of kind 2, power factors on), currents start at 3, power factors at 7 and the
    // next quantity at 10.
    int channel = group.voltages;

    KvtOutlet outlet;
    outlet.currents = s.currents & 7;
    if (outlet.currents > 0) {
        outlet.neutral = outlet.currents > 3 ? 1 : 0;
        outlet.currKind = (s.currents >> 4) & 3;
        outlet.firstCurrent = channel;
        channel += outlet.currents;
        outlet.pfOn = (s.currents >> 3) & 1;
        if (outlet.pfOn) {
            outlet.pfKind = (s.currents >> 6) & 3;
            outlet.firstPf = channel;
            channel += std::min(outlet.currents, 3);
        }
    }
    if (firmware >= kFirmwarePowers) {
        const uint8_t p = s.powerConfig;
        // Bit 2 stands for a single power whatever the low two bits say; otherwise they are the
        // count.
        int count = (p & 4) ? 1 : (p & 3);
        if (count >= 1) {
            int flags = p >> 2;
            // Older firmware keeps only the total-only flag; the other bits are dropped so they
            // cannot add channels.
            if (firmware < kFirmwarePowerFlags) flags &= KVT_POWER_TOTAL_ONLY;
            if ((flags & KVT_POWER_TOTAL_ONLY) && count > 1) count = 1;
            outlet.powers = count;
            outlet.powerFlags = flags;
            outlet.firstPower = channel;
            // Three powers take a fourth channel, and the pairs flag doubles the set: a power byte
            // of 3 gives 4 channels, and 8 with pairs. One or two powers add none.
            const int set = count + (count > 2 ? 1 : 0);
            channel += set;
            if (flags & KVT_POWER_PAIRS) channel += set;
        }
    }
    m_info.freqs = s.freqs & 0xF;
    m_info.freqKind = s.freqs >> 4;
    m_info.firstFreq = channel;
    channel += m_info.freqs;
    m_info.temps = s.temps & 0xF;
    m_info.tempKind = s.temps >> 4;
    m_info.firstTemp = channel;
    channel += m_info.temps;
    m_info.contact = s.byte13 & 1;
    m_info.contactChannel = channel;
    channel += static_cast<int>(m_info.contact);
    // Bits 2 to 7 are kept, but without bit 4 only bit 2 counts: 0xF4 stays 0xF4, while 0xE4
    // becomes 0x04. Bits 0 and 1 go to fields of their own.
    uint16_t kept = s.byte13 & 0xFC;
    if (!(s.byte13 & 0x10)) kept &= 0x04;
    m_info.status13 = kept;
    m_info.status14 = s.byte14;
    m_info.status13Bit1 = (s.byte13 >> 1) & 1;
    const int channels = channel;

    // The ring and the times. More samples than the ring holds read as a full ring.
    m_info.capacity = s.capacity;
    m_info.samples = std::min(s.samples, s.capacity);
    // The capacity is refused only further down, so the test for zero keeps this division from
    // failing first.
    m_info.writeRow = s.capacity ? s.writeRow % s.capacity : 0;
    m_info.interval = s.interval;
    // The status gives the end, so the begin is counted back from it with the limited sample
    // count: 100 samples of 60000 ms begin 6,000,000 ms before the end.
    m_info.begin = s.end - static_cast<int64_t>(m_info.samples) * s.interval;
    m_info.status36Zero = s.byte36 == 0 ? 1 : 0;
    m_info.serial = s.serial;
    m_info.harmWord = kvt::IsLongU(type) ? s.harmWord : 0;
    m_nPages = s.pages;
    // Page 0 holds no comments, so only the pages after it count. The clamp turns a page count of
    // 0 into no comments and leaves out entries beyond the channels.
    m_info.comments = std::clamp((m_nPages - 1) * kvt::kCommentsPerPage, 0, channels);

    // A ring of no rows, or of so many that its positions (samples + 1) leave 32 bits.
    if (s.interval <= 0 || s.capacity == 0 || s.capacity == UINT32_MAX) {
        wait.reset();
        ShowError(IDS_KVT_NONSENSE_RECORD);
        return 0;
    }
    if (m_info.samples < 2) {
        wait.reset();
        ShowError(IDS_TRADA_NO_RECORD);
        return 0;
    }

    // Harmonics of QDB and QDC.
    const uint32_t word = m_info.harmWord;
    if (word & 0xF0000000u) {
        // With bit 25 set the low five bits are the number of orders; otherwise each set bit among
        // the low 24 is one order. 0x50000007 gives 3 orders and 0x52000007 gives 7, both with one
        // voltage phase and one current phase.
        const int orders = (word & (1u << 25)) ? static_cast<int>(word & 0x1F) : PopCount24(word);
        group.harmPhases = HarmonicPhases((word >> 28) & 3);
        group.harmOrders = orders;
        outlet.harmPhases = HarmonicPhases((word >> 30) & 3);
        outlet.harmOrders = orders;
    }
    const bool hasGroup = group.voltages >= 1 || group.harmPhases > 0;
    const bool hasOutlet = outlet.currents > 0 || outlet.powers > 0 || outlet.harmPhases > 0;
    // Built by hand because the records are not in the information block yet, so GetLayout would
    // not find them.
    kvt::RecordLayout layout;
    layout.info = m_info;
    if (hasGroup) layout.group = group;
    if (hasOutlet) layout.outlet = outlet;
    layout.typeWord = type;
    const int rowSize = kvt::RowSize(layout);
    if (rowSize <= 0 || rowSize > kMaxRowSize) {
        wait.reset();
        ShowError(IDS_KVT_NONSENSE_RECORD);
        return 0;
    }

    wait.reset();
    KvtRecvFields fields;
    fields.objectCode = kvt::ObjectCodeOf(m_page0);
    fields.name = m_page0.name;
    fields.ctPrimary = m_page0.ctPrimary;
    fields.vtPrimary = m_page0.vtPrimary;
    fields.nominalPower = m_page0.nominalPower;
    // The quiet call goes on with the notebook's values unchanged. Cancel ends the reception with
    // 0, before the title and the information block are set.
    if (interactive && !kvt::RunRecvDialog(fields)) return 0;
    m_strDocTitle = fields.name;
    outlet.ctPrimary = fields.ctPrimary;
    outlet.neutralPrimary = m_page0.neutralPrimary;
    outlet.notebookWord = m_page0.word82 & 0x7FFF;
    outlet.nominalPower = fields.nominalPower;
    group.vtPrimary = static_cast<int32_t>(fields.vtPrimary);

    // Has to come before SetInfoRecords: it fills in the group's transformer fields, and the block
    // takes a copy of the group.
    if (!ReceiveInstallation(pConn, &group)) return 0;
    SetInfoRecords(hasGroup ? std::optional(group) : std::nullopt,
                   hasOutlet ? std::optional(outlet) : std::nullopt);
    if (!ReceiveComments(pConn, interactive, channels)) return 0;
    // In a full ring the oldest row is the one to be overwritten next: with 1000 rows and the
    // write position at 250, reading starts at 250 and wraps to 0 after row 999. A ring not yet
    // full starts at row 0.
    m_nReadPos = m_info.samples >= m_info.capacity ? m_info.writeRow : 0;
    m_nCapacity = m_info.capacity;
    PrepareRows(rowSize);
    return 1;
}

// Prepares one of the two daily profiles. Their layout is fixed, so only the serial number is
// taken from the status: voltages on channels 0 to 2, currents on 3 to 6 and power factors on 7 to
// 9, for 1440 samples of one minute.
int CKvtDoc::ReceiveProfile(CHwInfo* pConn, bool interactive, std::optional<CWaitCursor>& wait) {
    uint8_t raw[kvt::kStatusSize];
    if (!Request(pConn, kvt::kCmdStatus, raw, 0, kvt::kStatusSize)) return 0;
    const uint16_t serial = kvt::DecodeStatus(raw).serial;
    uint8_t memory[kvt::kProfileMemorySize];
    if (!Request(pConn, kvt::kCmdProfileMemory, memory, 0, kvt::kProfileMemorySize)) return 0;
    const kvt::KvtProfileMemory pm = kvt::DecodeProfileMemory(memory);
    if (pm.error != 0) {
        wait.reset();
        ShowMemoryError(pm.error);
        return 0;
    }
    const uint16_t type = m_wTracType;
    m_nPowerOffs = 0;
    m_info.serial = serial;
    KvtVoltGroup group;
    group.voltages = 3;
    group.firstChannel = 0;
    KvtOutlet outlet;
    outlet.currents = 4;
    outlet.firstCurrent = 3;
    outlet.pfOn = 1;
    outlet.firstPf = 7;
    // Index into the profile memory's pairs: kind 2 uses entry 1, any other kind entry 0.
    const size_t which = m_nProfileKind == 2 ? 1 : 0;
    m_info.begin = pm.begin[which];
    m_info.interval = kProfileInterval;
    m_info.samples = kProfileSamples;
    m_info.capacity = kProfileCapacity;
    if (m_wTracFirmware < kFirmwareProfiles) {
        wait.reset();
        ShowError(IDS_KVT_NO_PROFILES);
        return 0;
    }
    KvtRecvFields fields;
    fields.objectCode = kvt::ObjectCodeOf(m_page0);
    fields.name = m_page0.name;
    fields.ctPrimary = m_page0.ctPrimary;
    fields.vtPrimary = m_page0.vtPrimary;
    fields.nominalPower = m_page0.nominalPower;
    if (interactive) {
        ProfileMemory& remembered = RememberedProfile();
        // The second profile skips the dialog only for the recorder whose first profile was
        // confirmed. Just the name is carried over; the primaries and the nominal power come from
        // the notebook page read for this record.
        if (which == 1 && remembered.valid && remembered.serial == serial) {
            fields.name = remembered.name;
        } else {
            wait.reset();
            if (!kvt::RunRecvDialog(fields)) return 0;
            if (which == 0) remembered = {true, serial, fields.name};
        }
    }
    // Tested after the dialog, so an incomplete first profile still leaves its confirmed name for
    // the second one.
    if (!pm.complete[which]) {
        wait.reset();
        ShowError(IDS_KVT_PROFILE_INCOMPLETE);
        return 0;
    }
    m_strDocTitle = fields.name;
    outlet.ctPrimary = fields.ctPrimary;
    outlet.notebookWord = m_page0.word82 & 0x7FFF;
    outlet.nominalPower = fields.nominalPower;
    group.vtPrimary = static_cast<int32_t>(fields.vtPrimary);
    if (!ReceiveInstallation(pConn, &group)) return 0;
    SetInfoRecords(group, outlet);
    m_info.firstCurrScale = 1;
    m_info.currScales = 1;
    m_nReadPos = 0;
    m_nCapacity = kProfileCapacity;
    // Voltages take two bytes for the long types and one otherwise, currents two and power factors
    // one: 6 + 8 + 3 = 17 bytes, or 3 + 8 + 3 = 14. OnReceiveData compares this with the decoder's
    // own row size.
    PrepareRows(group.voltages * (kvt::IsLongU(type) ? 2 : 1) + outlet.currents * 2 +
                std::min(outlet.currents, 3));
    return 2;
}

bool CKvtDoc::ReceiveInstallation(CHwInfo* pConn, KvtVoltGroup* group) {
    // The firmware decides how many bytes are asked for, and the decoder gets a span of just that
    // length.
    const bool longForm = m_wTracFirmware >= kvt::kFirmwareLongInstallation;
    uint8_t raw[kvt::kInstallationSize] = {};
    const int size =
        static_cast<int>(longForm ? kvt::kInstallationSize : kvt::kShortInstallationSize);
    if (!Request(pConn, kvt::kCmdInstallation, raw, 0, size)) return false;
    const kvt::KvtInstallation inst =
        kvt::DecodeInstallation(std::span<const uint8_t>(raw, static_cast<size_t>(size)));
    m_info.tempCal40 = inst.cal40;
    m_info.tempCal200 = inst.cal200;
    m_info.connection = inst.Connection();
    // True when at least one of bits 11 to 13 of the type word is set; bit 8 alone gives 0x0100
    // and is not enough. Other types keep the value the group came with.
    if ((m_wTracType & 0x3900) > 0x0100) group->viaVt = inst.ViaVt() ? 1 : 0;
    // Below firmware 96 no recorder reports its secondary.
    group->vtSecondary = kvt::IsLongU(m_wTracType) && inst.longForm ? inst.vtSecondary : 100;
    return true;
}

bool CKvtDoc::ReceiveComments(CHwInfo* pConn, bool interactive, int channels) {
    const int wanted = m_info.comments;
    if (wanted <= 0) return true;
    uint8_t page[kvt::kPageAnswerSize];
    if (!interactive) {
        // The quiet call reads the pages as the recorder expects and keeps nothing.
        for (int p = 1; p < m_nPages; ++p)
            if (!ReadPage(pConn, p, page)) return false;
        return true;
    }
    const size_t size =
        (static_cast<size_t>(channels) * kvt::kCommentSize / kvt::kPageSize + 1) * kvt::kPageSize;
    // Sized in whole pages because pages are copied whole; the loop enlarges it if the recorder
    // has more pages than the channels need.
    m_comments.assign(size, 0);
    int read = 0;
    for (int p = 1; p < m_nPages && read < wanted; ++p) {
        if (!ReadPage(pConn, p, page)) return false;
        const size_t at = static_cast<size_t>(p - 1) * kvt::kPageSize;
        if (at + kvt::kPageSize > m_comments.size()) m_comments.resize(at + kvt::kPageSize, 0);
        std::memcpy(m_comments.data() + at, page + 1, kvt::kPageSize);
        read += kvt::kCommentsPerPage;
    }
    // Ends each 32-byte comment in its last byte, so a text that fills its field cannot run on
    // into the next.
    for (size_t at = kvt::kCommentSize - 1; at < m_comments.size(); at += kvt::kCommentSize)
        m_comments[at] = 0;
    return true;
}

// Sets how many rows one request brings and starts the counters anew. Rows of 14 bytes go 8 to a
// request (112 of the 120 bytes), a row of 130 bytes goes alone. The buffer has room for the rows
// plus the longer of the request and the answer's leading bytes, since both use it. With no rows
// left over, the first ReadRec sends a request.
void CKvtDoc::PrepareRows(int rowSize) {
    m_nRowSize = rowSize;
    m_nRowsPerBlock = rowSize > kBlockBytes ? 1 : kBlockBytes / std::max(rowSize, 1);
    m_nRowsLeft = 0;
    m_nBlockOffset = 0;
    m_nRowsRead = 0;
    m_block.assign(static_cast<size_t>(m_nRowsPerBlock) * static_cast<size_t>(rowSize) +
                       std::max(kvt::kRowAnswerSkip, kvt::kRowRequestSize),
                   0);
}

void CKvtDoc::ShowRowsRead(bool last) {
    // Once a block request at most, and no more often than the eye follows: every repaint of
    // the transfer window costs a fair part of a block's line time at high rates.
    const uint64_t now = hw::TimeoutClockMs();
    // The first call of a reception and the final one pass whatever the time, so the display
    // starts at 0 and ends on the full count.
    if (!last && m_nRowsRead > 0 && now - m_nProgressShown < kProgressEveryMs) return;
    m_nProgressShown = now;
    if (CPhModlMsg* sink = PhGetModlMsg()) sink->SetInt(m_nRowsRead, 3, 0);
}

// Hands out rows one at a time from the block in m_block and asks for the next block when that is
// used up. PrepareRows has to run first; without a row size or a ring it gives 0.
int CKvtDoc::ReadRec(CHwInfo* pConn, uint8_t* row) {
    const auto rowSize = static_cast<size_t>(m_nRowSize);
    if (m_nRowSize <= 0 || m_nCapacity == 0) return 0;
    if (m_nRowsLeft <= 0) {
        const kvt::RowBlock block = kvt::NextRowBlock(m_nCapacity, m_nReadPos, m_nRowsPerBlock);
        if (block.rows <= 0) return 0;
        ShowRowsRead(false);
        const auto request =
            kvt::EncodeRowRequest(m_nReadPos, m_nProfileKind, block.rows, m_nRowSize, block.blocks);
        std::memcpy(m_block.data(), request.data(), request.size());
        const int answer = static_cast<int>(kvt::kRowAnswerSkip + block.rows * rowSize);
        // On failure the read position and the rows left are unchanged, so another call would ask
        // for the same rows again.
        if (!Request(pConn, kvt::kCmdRows, m_block.data(), kvt::kRowRequestSent, answer)) return 0;
        m_nRowsLeft = block.rows;
        m_nBlockOffset = kvt::kRowAnswerSkip;
    }
    std::memcpy(row, m_block.data() + m_nBlockOffset, rowSize);
    m_nBlockOffset += rowSize;
    --m_nRowsLeft;
    ++m_nRowsRead;
    // The position moves with each row handed out, so at the next request it is already the first
    // row still wanted, wrapped at the ring's end.
    if (++m_nReadPos >= m_nCapacity) m_nReadPos = 0;
    return 1;
}

// Reads the rows prepared by OnReceiveStatus into a new graph and puts it in place of the old one
// only when all of them have arrived. The comments are attached before the rows, the power-off
// list comes last.
int CKvtDoc::OnReceiveData(CHwInfo* pConn, int /*index*/, int64_t tFrom) {
    if (m_nRowSize <= 0 || m_info.interval <= 0 || m_nCapacity == 0) return 0;
    // From a time inside the record: whole intervals skipped, the begin on the record's grid.
    if (tFrom > m_info.begin) {
        // With 60000 ms intervals, a start 150000 ms after the begin skips 2 rows: the begin moves
        // by 120000 ms, the read position by 2 and the samples drop by 2. A start past the end
        // skips no more than the samples there are.
        const int64_t skipped =
            std::min<int64_t>((tFrom - m_info.begin) / m_info.interval, m_info.samples);
        m_info.begin += skipped * m_info.interval;
        m_nReadPos =
            static_cast<uint32_t>((m_nReadPos + static_cast<uint64_t>(skipped)) % m_nCapacity);
        m_info.samples -= static_cast<uint32_t>(skipped);
    }

    kvt::RecordLayout layout = GetLayout();
    auto graph = std::make_unique<CKvtTgraph>();
    graph->m_pDoc = this;
    try {
        graph->CreateViaInfo(layout, KvtSettings());
    } catch (const CMemoryException&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // The layout is taken back after CreateViaInfo has worked on it, so the record, its
    // information block and the decoder all describe the same channels as the graph.
    m_info = layout.info;
    SetInfoRecords(layout.group, layout.outlet);
    const kvt::RowDecoder decoder(layout);
    // Rows of another size would be cut at the wrong bytes, and more channels than graph values
    // would run past targets in the loop below.
    if (decoder.RowSize() != m_nRowSize || decoder.Channels() > graph->GetValueCount()) return 0;

    if (CPhModlMsg* sink = PhGetModlMsg()) {
        sink->SetText(m_strDocTitle, 0);
        CString serial;
        serial.Format("%05d", int{m_info.serial});
        sink->SetText(serial, 1);
        sink->SetInt(m_info.samples, 2, 0);
    }
    // The channel comments, each on the channel its entry of the comment list names.
    if (!m_comments.empty()) {
        kvt::CommentLayout cl;
        cl.voltages = layout.group ? layout.group->voltages : 0;
        if (layout.outlet) {
            const KvtOutlet& o = *layout.outlet;
            // For type words without the extended form a fourth current is not counted among the
            // phase currents: 4 gives 3. Extended types pass their count on unchanged.
            cl.phaseCurrents =
                !kvt::HasExtendedWord(m_wTracType) && o.currents > 3 ? o.currents - 1 : o.currents;
            cl.powerFactors = o.pfOn != 0;
            cl.powers = o.powers;
            cl.totalOnly = (o.powerFlags & KVT_POWER_TOTAL_ONLY) != 0;
        }
        cl.powerLetter = m_info.powerKind == KVT_POWER_REACTIVE   ? 'Q'
                         : m_info.powerKind == KVT_POWER_APPARENT ? 'S'
                                                                  : 'P';
        cl.frequency = m_info.freqs > 0;
        cl.temperatures = m_info.temps;
        const std::vector<kvt::CommentSlot> list = kvt::CommentList(cl);
        const int comments = std::min<int>(m_info.comments, static_cast<int>(list.size()));
        for (int k = 0; k < comments; ++k) {
            const size_t at = static_cast<size_t>(k) * kvt::kCommentSize;
            if (at + kvt::kCommentSize > m_comments.size()) break;
            const kvt::CommentSlot& slot = list[static_cast<size_t>(k)];
            // Stays -1 when the record has no channel for the slot. Otherwise the slot's index is
            // added to the first channel of its quantity: with currents from channel 3, current
            // slot 1 goes to channel 4.
            int target = -1;
            switch (slot.quantity) {
            case kvt::CommentQuantity::Voltage:
                target = layout.group ? layout.group->firstChannel + slot.index : -1;
                break;
            case kvt::CommentQuantity::Current:
                target = layout.outlet ? layout.outlet->firstCurrent + slot.index : -1;
                break;
            case kvt::CommentQuantity::PowerFactor:
                target = layout.outlet && slot.index < std::min(layout.outlet->currents, 3)
                             ? layout.outlet->firstPf + slot.index
                             : -1;
                break;
            case kvt::CommentQuantity::Power:
                target = layout.outlet ? layout.outlet->firstPower + slot.index : -1;
                break;
            case kvt::CommentQuantity::Frequency:
                target = m_info.firstFreq;
                break;
            case kvt::CommentQuantity::Temperature:
                target = m_info.firstTemp + slot.index;
                break;
            }
            if (CPhValue* value = graph->GetValue(target)) {
                std::memcpy(value->m_szComment, m_comments.data() + at, CPhValue::kCommentSize);
                value->m_szComment[CPhValue::kCommentSize - 1] = 0;
            }
        }
    }
    m_comments.clear();
    m_comments.shrink_to_fit();

    // Every position from the reading position on: samples + 1 rows, the last row's position
    // then repeats the one before.
    const DWORD positions = m_info.samples + 1;
    const int values = graph->GetValueCount();
    std::vector<float> out(static_cast<size_t>(decoder.Channels()), PH_NOVALUE);
    std::vector<uint8_t> row(static_cast<size_t>(m_nRowSize));
    std::vector<CPhValue*> targets(static_cast<size_t>(values));
    for (int v = 0; v < values; ++v) targets[static_cast<size_t>(v)] = graph->GetValue(v);
    const int contact = decoder.ContactChannel();
    for (DWORD p = 0; p < positions; ++p) {
        // A failed request drops the unfinished graph with its owner; the record still holds the
        // graph it had before.
        if (!ReadRec(pConn, row.data())) return 0;
        decoder.Decode(row, out);
        for (size_t ch = 0; ch < out.size(); ++ch) {
            CPhValue* value = targets[ch];
            if (!value) continue;
            // The contact channel carries a bit pattern, so its 32 bits are stored as they are. A
            // power-off mark in it is stored as an ordinary value, as in the other channels.
            if (static_cast<int>(ch) == contact && !ISPWOFF(out[ch]))
                value->SetBits(p, std::bit_cast<uint32_t>(out[ch]));
            else
                value->Set(p, out[ch]);
        }
    }
    ShowRowsRead(true);
    // The extra row read last is not a sample of its own: in a full ring it is the oldest row
    // again. Its values are therefore overwritten with those of the position before.
    for (CPhValue* value : targets) {
        if (value && value->m_pValues && positions >= 2)
            value->m_pValues[positions - 1] = value->m_pValues[positions - 2];
    }
    graph->AutoSizeScales();

    delete m_pTimeGraph;
    m_pTimeGraph = graph.release();
    // The old events belong to the replaced data, so they go even when the recorder reports no
    // power-offs.
    kex::DeleteEventList(m_pEventList);
    ReceivePowerOffs(pConn);
    return 1;
}

// Returns nothing, because a missing list does not spoil the record: if the request fails, the
// count is set to 0 and the rows already received stay.
void CKvtDoc::ReceivePowerOffs(CHwInfo* pConn) {
    if (m_nPowerOffs <= 0) return;
    uint8_t raw[kvt::kPowerOffListSize];
    if (!Request(pConn, kvt::kCmdPowerOffs, raw, 0, kvt::kPowerOffListSize)) {
        m_nPowerOffs = 0;
        return;
    }
    // The answer holds a limited number of entries. A higher count is cut to that number, and the
    // flag in m_info records that there were more.
    if (m_nPowerOffs > kvt::kMaxOutages) {
        m_nPowerOffs = kvt::kMaxOutages;
        m_info.moreOutages = 1;
    }
    SYSTEMTIME now{};
    OurLocaltime(now, GetPhClock());
    std::vector<kvt::KvtOutage> outages =
        kvt::DecodePowerOffList(raw, m_nPowerOffs, now.wYear, now.wMonth);
    kvt::OrderOutages(outages);
    auto list = std::make_unique<CObArray>();
    for (const kvt::KvtOutage& o : outages) {
        auto event = std::make_unique<CPhPwoffEvent>();
        event->m_time = o.start;
        event->m_end = o.end;
        // The list takes over the event only once its times are set; until then the unique_ptr
        // would free it.
        list->Add(event.release());
    }
    // The count now follows the outages actually decoded, which may differ from the number the
    // status gave.
    m_nPowerOffs = static_cast<int>(outages.size());
    m_pEventList = list.release();
    // An empty list is kept too, but then there is no first event to select.
    if (m_pEventList->GetSize() > 0) SelectEvent(0);
}
