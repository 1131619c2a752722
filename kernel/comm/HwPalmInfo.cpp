/*
 * Serves a reception from database files on disk instead of a connected recorder. Open scans the
 * folder, reads the identification of each database into m_devices and leaves the first one open;
 * FindDevice and SetToDevice then switch between them through OpenDevice. They all share the
 * single m_db, so one file is open at a time and CardRac answers from the one chosen last. A
 * changed m_strFolder has no effect on a way that is already open: it must be closed and opened
 * again.
 */
#include "kernel/comm/HwPalmInfo.h"

#include "framework/core/Archive.h"
#include "framework/core/MessageService.h"
#include "framework/core/Path.h"
#include "framework/core/Resources.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwFrame.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace hw {
namespace {

constexpr fw::StringResource kStrings[] = {
    {kStrNoPdaData, "Communication|No data from the device at PDA"},
};

// "Trip.PDB" gives ".PDB", lowered to ".pdb", and matches. The length test comes first because
// substr would throw on a start position past the end.
bool IsPdbName(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".pdb";
}

} // namespace
} // namespace hw

std::span<const fw::StringResource> HwPalmInfoStrings() {
    return hw::kStrings;
}

IMPLEMENT_SERIAL(CHwPalmInfo, CHwInfo, 0)

CHwPalmInfo::CHwPalmInfo() = default;

CHwPalmInfo::~CHwPalmInfo() {
    if (m_bOpened) Close();
}

void CHwPalmInfo::InitFromRegs(const char* section) {
    m_strFolder = PhGetProfileString(section, "File name", hw::kDefaultPalmFolder);
}

void CHwPalmInfo::SaveToRegs(const char* section) {
    PhWriteProfileString(section, "File name", m_strFolder);
}

void CHwPalmInfo::Create(const CHwInfo* pOther) {
    CHwInfo::Create(pOther);
    if (const auto* other = dynamic_cast<const CHwPalmInfo*>(pOther)) {
        m_strFolder = other->m_strFolder;
        m_nCurDevice = other->m_nCurDevice;
    }
}

void CHwPalmInfo::OpArchive(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_strFolder;
    } else {
        ar >> m_strFolder;
    }
}

void CHwPalmInfo::GetCommIdent(CString& text) {
    text = "Palm";
}

void CHwPalmInfo::GetCommName(CString& text) {
    text = m_strFolder;
}

int CHwPalmInfo::Open() {
    if (m_bOpened) return 1;
    m_devices.clear();
    m_nCurDevice = -1;
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    const fs::path folder(fw::ToFsPath(m_strFolder));
    // The error_code forms do not throw: a missing folder sets ec and ends the loop at once, so
    // Open returns 0.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate code for each entry keeps one unreadable file from ending the whole scan
        // through ec.
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        const std::string name = it->path().filename().string();
        if (hw::IsPdbName(name)) names.push_back(name);
    }
    // The file system lists in no fixed order: sorted names keep the device indexes stable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        Device dev;
        dev.fsPath = (folder / name).string();
        dev.name = fw::FromFsPath(name);
        // A file that does not open gets no entry, so a device index counts opened databases, not
        // the names found.
        if (!m_db.Open(fw::FromFsPath(dev.fsPath))) continue;
        uint8_t answer[hw::kIdentifyAnswerSize] = {};
        // Without an answer the device is still listed, only its type is not filled in;
        // SetToDevice can reach it by index.
        if (m_db.Rac(hw::kCmdIdentify, answer, 0, sizeof answer) > 0) {
            const hw::Identification id = hw::DecodeIdentification(answer);
            dev.type.dwDevType = id.deviceType;
            dev.type.wTypeWord = id.typeWord;
            dev.type.wFirmware = id.firmwareWord;
            dev.type.dwFurther = id.furtherWord;
            dev.type.wObjNumber = id.objectNumber;
        }
        m_db.Close();
        m_devices.push_back(std::move(dev));
    }
    // The loop closed each database after reading it, so the first has to be opened again here.
    // m_bOpened is set only after that, which lets a failed Open be tried again.
    if (m_devices.empty() || !OpenDevice(0)) {
        m_devices.clear();
        return 0;
    }
    m_bOpened = 1;
    return 1;
}

// The current database is closed before the index is checked, so every failure leaves none open
// and m_nCurDevice at -1. With three devices, 0 to 2 are valid; 3 or -1 returns false.
bool CHwPalmInfo::OpenDevice(int index) {
    m_db.Close();
    m_nCurDevice = -1;
    if (index < 0 || static_cast<size_t>(index) >= m_devices.size()) return false;
    if (!m_db.Open(fw::FromFsPath(m_devices[static_cast<size_t>(index)].fsPath))) return false;
    m_nCurDevice = index;
    return true;
}

void CHwPalmInfo::Close() {
    CHwInfo::Close();
    if (m_bOpened) {
        m_db.Close();
        m_devices.clear();
        m_nCurDevice = -1;
    }
    m_bOpened = 0;
}

int CHwPalmInfo::GetConDevsCount() {
    return static_cast<int>(m_devices.size());
}

int CHwPalmInfo::FindDevice(int typeId, WORD object) {
    if (!m_bOpened) return -1;
    for (size_t i = 0; i < m_devices.size(); ++i) {
        const TRACTYPE& t = m_devices[i].type;
        // Only the low 16 bits of typeId count: 0x10002 looks for type 2. If two databases hold
        // the same recorder, the first in name order is taken.
        if (t.dwDevType == static_cast<DWORD>(typeId & 0xFFFF) && t.wObjNumber == object) {
            return OpenDevice(static_cast<int>(i)) ? static_cast<int>(i) : -1;
        }
    }
    ShowMessage(hw::kStrNoPdaData, MB_OK | MB_ICONEXCLAMATION);
    return -1;
}

int CHwPalmInfo::SetToDevice(int index) {
    if (!m_bOpened) return -1;
    return OpenDevice(index) ? index : -1;
}

int CHwPalmInfo::AskForDevice(WORD* pObject) {
    return DeviceViaIdentification(pObject);
}

int CHwPalmInfo::AskForDeviceEx(TRACTYPE* pType) {
    return IdentifyViaRac(pType);
}

// NakedCardRac takes its lengths from these two members, not from parameters. A null buffer sets
// both to 0, so it never sees a length without memory behind it.
int CHwPalmInfo::CardRac(int command, void* buffer, int send, int recv, WORD flags) {
    m_nSendLen = buffer ? send : 0;
    m_nAnswerLen = buffer ? recv : 0;
    return NakedCardRac(command, buffer, flags);
}

int CHwPalmInfo::NakedCardRac(int command, void* buffer, WORD) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    const int room = bytes ? std::max(m_nAnswerLen, 0) : 0;
    if (!m_db.IsOpen()) return AnswerNotOpen(buffer, room);
    // With no answer expected, the request counts as done without asking the database.
    if (room == 0) return 1;
    // The request is read from the answer buffer: give the reader the larger of the two.
    const int capacity = std::max(room, m_nSendLen);
    if (m_db.Rac(command, bytes, m_nSendLen, capacity) > 0) return 1;
    // Nothing stored for it (also missing memory or pages): the reception goes on with zeros, no
    // stale request bytes posing as recorder data. The status code stays as it is.
    std::memset(bytes, 0, static_cast<size_t>(room));
    return 1;
}
