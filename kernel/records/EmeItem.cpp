/*
 * Converts an entry between its members and two fixed byte layouts, the block head (EMEDOCLIP) and
 * the stored record, and also reads an older archive form. Create and SetEclip exchange data with
 * a block head; Serialize picks EncodeRecord, DecodeRecord or SerializeOld. The display text
 * m_szWork is derived from the other members and is not part of either layout. It has to be
 * rebuilt with CreateWorkName after they change, which SetName, SetConnection and DecodeRecord
 * leave to their caller.
 */
#include "kernel/records/EmeItem.h"

#include "framework/core/Archive.h"
#include "framework/core/ByteFields.h"
#include "framework/core/Resources.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhProfile.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/records/DeviceType.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_SERIAL(CEmeItem, CObject, 0)

namespace {

// Offsets of the stored record.
constexpr size_t kRecFlags = 0;
// A 32-bit field at offset 2 is not aligned, so the record is packed and cannot be read by copying
// a struct over it.
constexpr size_t kRecOffset = 2;
constexpr size_t kRecSize = 6;
constexpr size_t kRecDepth = 10;
constexpr size_t kRecDevType = 14;
constexpr size_t kRecBegin = 18;
constexpr size_t kRecObjNum = 26;
constexpr size_t kRecSubKind = 28;
constexpr size_t kRecConnCopy = 30;
constexpr size_t kRecProgVer = 32;
constexpr size_t kRecIcon = 36;
constexpr size_t kRecName = 40;
constexpr size_t kRecConn = 104;

// Offsets of the block head.
constexpr size_t kClipName = 0;
constexpr size_t kClipConn = 64;
constexpr size_t kClipDevType = 96;
constexpr size_t kClipSize = 100;
constexpr size_t kClipObjNum = 104;
constexpr size_t kClipSubKind = 106;
constexpr size_t kClipVersion = 108;
constexpr size_t kClipIcon = 112;
constexpr size_t kClipReserved = 116;
constexpr size_t kClipBegin = 120;

// A text into a fixed field: at most size - 1 characters, the rest zero.
void PutText(char* field, size_t size, const char* text) {
    // Clearing first supplies the terminator and removes the tail of a longer earlier text; a null
    // text leaves the field empty. The text must not lie in the field itself, since it would be
    // wiped before it is measured.
    std::memset(field, 0, size);
    if (text) std::memcpy(field, text, std::min(std::strlen(text), size - 1));
}

// A fixed field as stored, cut to size - 1 characters so that it always ends in a zero.
void GetText(char* field, size_t size, const uint8_t* in) {
    std::memset(field, 0, size);
    // Searches size - 1 bytes only: a 64-byte field without a zero gives 63 characters. Whatever
    // follows the first zero is dropped.
    const auto* end = static_cast<const uint8_t*>(std::memchr(in, 0, size - 1));
    const size_t n = end ? static_cast<size_t>(end - in) : size - 1;
    std::memcpy(field, in, n);
}

// The placeholders must match what CreateWorkName passes: one type text for the record and profile
// labels, and type text, int number and connection text, in that order, for the device label.
const fw::StringResource kStrings[] = {
    {IDS_EME_DEVICES, "Devices"},
    {IDS_EME_RECORDS, "Records"},
    {IDS_EME_RECORD_LABEL, "( Record %s )"},
    {IDS_EME_DEVICE_LABEL, "( Device %s no. %05d -> %s )"},
    {IDS_EME_SPROFILE_LABEL, "( S-Profile %s )"},
    {IDS_EME_MPROFILE_LABEL, "( M-Profile %s )"},
    {IDS_EME_OPROFILE_LABEL, "( O-Profile %s )"},
};

unsigned RecordLabelId(const CEmeItem& item) {
    if (!item.IsProfile()) return IDS_EME_RECORD_LABEL;
    switch (item.GetProfileKind()) {
    case 2:
        return IDS_EME_MPROFILE_LABEL;
    case 3:
        return IDS_EME_OPROFILE_LABEL;
    default:
        return IDS_EME_SPROFILE_LABEL; // 0 and 1, and the kinds never written (4 to 7)
    }
}

// The device type's text for the entry's variant, its registry name for variant 0, "?" when the
// type is not registered.
CString TypeText(const CEmeItem& item) {
    const CDeviceType* type = GetDeviceType(item.m_nDevType);
    if (!type) return CString("?");
    if (item.m_wSubKind == 0) return CString(type->m_pszName);
    CString name;
    type->GetDeviceTypeName(name, item.m_wSubKind);
    return name;
}

} // namespace

std::span<const fw::StringResource> EmeItemStrings() {
    return kStrings;
}

void EncodeEmeDocClip(const EMEDOCLIP& clip, std::span<uint8_t, EMEDOCLIP_SIZE> out) {
    uint8_t* p = out.data();
    std::fill(out.begin(), out.end(), uint8_t{0});
    // The struct's texts are treated like stored fields here, so a name that fills its array
    // without a zero is still written with one.
    GetText(reinterpret_cast<char*>(p + kClipName), EME_NAME_SIZE,
            reinterpret_cast<const uint8_t*>(clip.name));
    GetText(reinterpret_cast<char*>(p + kClipConn), EME_CONN_SIZE,
            reinterpret_cast<const uint8_t*>(clip.connection));
    fw::le::PutI32(p + kClipDevType, clip.deviceType);
    fw::le::PutU32(p + kClipSize, clip.blockSize);
    fw::le::PutU16(p + kClipObjNum, clip.objectNumber);
    fw::le::PutU16(p + kClipSubKind, clip.subKind);
    fw::le::PutU32(p + kClipVersion, clip.version);
    fw::le::PutU32(p + kClipIcon, clip.icon);
    fw::le::PutU32(p + kClipReserved, 0);
    fw::le::PutI64(p + kClipBegin, clip.beginTime);
}

EMEDOCLIP DecodeEmeDocClip(std::span<const uint8_t, EMEDOCLIP_SIZE> in) {
    const uint8_t* p = in.data();
    EMEDOCLIP clip;
    GetText(clip.name, EME_NAME_SIZE, p + kClipName);
    GetText(clip.connection, EME_CONN_SIZE, p + kClipConn);
    clip.deviceType = fw::le::GetI32(p + kClipDevType);
    clip.blockSize = fw::le::GetU32(p + kClipSize);
    clip.objectNumber = fw::le::GetU16(p + kClipObjNum);
    clip.subKind = fw::le::GetU16(p + kClipSubKind);
    // Still carries the profile kind in its upper bits; Create takes the two apart.
    clip.version = fw::le::GetU32(p + kClipVersion);
    clip.icon = fw::le::GetU32(p + kClipIcon);
    clip.beginTime = fw::le::GetI64(p + kClipBegin);
    return clip;
}

// Set, Create and DecodeRecord replace this version. SerializeOld keeps it, as the old form holds
// none.
CEmeItem::CEmeItem() : m_dwProgVer(GetProgVersion()) {}

void CEmeItem::SetName(const char* name) {
    PutText(m_szName, EME_NAME_SIZE, name);
}

void CEmeItem::SetConnection(const char* text) {
    PutText(m_szConn, EME_CONN_SIZE, text);
}

void CEmeItem::Set(const CEmeItem& other) {
    // Copying an item onto itself would give memcpy overlapping memory, so only the work name is
    // rebuilt.
    if (&other == this) return CreateWorkName();
    m_wFlags = other.m_wFlags;
    m_dwOffset = other.m_dwOffset;
    m_dwSize = other.m_dwSize;
    m_nDepth = other.m_nDepth;
    m_nDevType = other.m_nDevType;
    m_tBegin = other.m_tBegin;
    m_wObjNum = other.m_wObjNum;
    m_wSubKind = other.m_wSubKind;
    m_dwProgVer = other.m_dwProgVer;
    std::memcpy(m_szName, other.m_szName, EME_NAME_SIZE);
    std::memcpy(m_szConn, other.m_szConn, EME_CONN_SIZE);
    m_dwIcon = other.m_dwIcon;
    // Both items then point to the same document. The flags were copied whole too, the selection
    // included.
    m_pDoc = other.m_pDoc;
    CreateWorkName();
}

// Offset, depth and document are not in a block head and keep their values here, so the caller has
// to set them. The flags are rebuilt from zero.
void CEmeItem::Create(const EMEDOCLIP& clip) {
    PutText(m_szName, EME_NAME_SIZE, clip.name);
    PutText(m_szConn, EME_CONN_SIZE, clip.connection);
    m_nDevType = clip.deviceType;
    m_dwSize = clip.blockSize;
    m_wObjNum = clip.objectNumber;
    m_wSubKind = clip.subKind;
    m_dwProgVer = clip.version & EMEDOCLIP_VERSION_MASK;
    m_dwIcon = clip.icon;
    m_tBegin = clip.beginTime;
    m_wFlags = 0;
    // The head has no device flag; a begin time of zero or less is what marks a device entry.
    if (m_tBegin <= 0) m_wFlags |= EMEF_DEVICE;
    // Anything above the version bits makes the entry a profile, and the lowest three of those
    // bits are its kind. An upper part of 2 sets EMEF_PROFILE with kind 2, which RecordLabelId
    // shows as an M-Profile.
    if ((clip.version >> EMEDOCLIP_PROFKIND_SHIFT) != 0) {
        const auto kind = static_cast<WORD>((clip.version >> EMEDOCLIP_PROFKIND_SHIFT) & 7);
        m_wFlags |= static_cast<WORD>(EMEF_PROFILE | (kind << EMEF_PROFKIND_SHIFT));
    }
    // Comes last because the flags decide which form the text takes.
    CreateWorkName();
}

void CEmeItem::SetEclip(EMEDOCLIP& clip) const {
    clip = EMEDOCLIP{};
    PutText(clip.name, EME_NAME_SIZE, m_szName);
    PutText(clip.connection, EME_CONN_SIZE, m_szConn);
    clip.deviceType = m_nDevType;
    clip.blockSize = m_dwSize;
    clip.objectNumber = m_wObjNum;
    clip.subKind = m_wSubKind;
    // Masked so that stray upper bits of the version cannot mix with the profile kind added next.
    clip.version = m_dwProgVer & EMEDOCLIP_VERSION_MASK;
    if (IsProfile())
        clip.version |= static_cast<uint32_t>(GetProfileKind()) << EMEDOCLIP_PROFKIND_SHIFT;
    clip.icon = m_dwIcon;
    clip.beginTime = m_tBegin;
}

int CEmeItem::IsEqualForLoad(const CEmeItem& other) const {
    // Begin time, size, variant and connection are left out of the comparison, so two records of
    // one device taken at different times count as equal. A profile and a plain record with the
    // same name do not.
    constexpr WORD kProfileBits = EMEF_PROFILE | EMEF_PROFKIND;
    return m_wObjNum == other.m_wObjNum && m_nDevType == other.m_nDevType &&
                   std::strcmp(m_szName, other.m_szName) == 0 &&
                   (m_wFlags & kProfileBits) == (other.m_wFlags & kProfileBits)
               ? 1
               : 0;
}

void CEmeItem::CreateWorkName() {
    CString text;
    // Tested before the device case, so that a group or heading shows its bare name without a
    // label.
    if (m_wFlags & (EMEF_GROUP | EMEF_HEADING)) {
        text = m_szName;
    } else if (!IsDevice()) {
        // The label is finished first and then passed as an argument, so a percent sign in a name
        // or type text is not taken for a placeholder.
        CString label;
        label.Format(LoadChars(RecordLabelId(*this)), TypeText(*this).c_str());
        const CPhTime begin(m_tBegin);
        text.Format("%s, %s  %s  %s", begin.ToStr(1).c_str(), begin.ToStr(0).c_str(), m_szName,
                    label.c_str());
    } else {
        // An unregistered type with number 7 and connection COM1 gives "( Device ? no. 00007 ->
        // COM1 )".
        CString label;
        label.Format(LoadChars(IDS_EME_DEVICE_LABEL), TypeText(*this).c_str(),
                     static_cast<int>(m_wObjNum), m_szConn);
        text.Format("%s  %s", m_szName, label.c_str());
    }
    // Cuts a longer text to EME_WORK_SIZE - 1 characters.
    PutText(m_szWork, EME_WORK_SIZE, text);
}

void CEmeItem::EncodeRecord(std::span<uint8_t, EME_RECORD_SIZE> out) const {
    uint8_t* p = out.data();
    std::fill(out.begin(), out.end(), uint8_t{0});
    // The selection belongs to the running program, not the file. DecodeRecord masks the same bit,
    // so an entry stored with it set still loads unselected.
    fw::le::PutU16(p + kRecFlags, static_cast<uint16_t>(m_wFlags & ~EMEF_SELECTED));
    fw::le::PutU32(p + kRecOffset, m_dwOffset);
    fw::le::PutU32(p + kRecSize, m_dwSize);
    fw::le::PutI32(p + kRecDepth, m_nDepth);
    fw::le::PutI32(p + kRecDevType, m_nDevType);
    fw::le::PutI64(p + kRecBegin, m_tBegin);
    fw::le::PutU16(p + kRecObjNum, m_wObjNum);
    fw::le::PutU16(p + kRecSubKind, m_wSubKind);
    // Repeats the first two bytes of the connection text; DecodeRecord skips them and takes the
    // text from kRecConn.
    std::memcpy(p + kRecConnCopy, m_szConn, 2);
    fw::le::PutU32(p + kRecProgVer, m_dwProgVer);
    fw::le::PutU32(p + kRecIcon, m_dwIcon);
    // Whole fields are copied, including the bytes after the terminator, which PutText and GetText
    // have set to zero.
    std::memcpy(p + kRecName, m_szName, EME_NAME_SIZE);
    std::memcpy(p + kRecConn, m_szConn, EME_CONN_SIZE);
}

void CEmeItem::DecodeRecord(std::span<const uint8_t, EME_RECORD_SIZE> in) {
    const uint8_t* p = in.data();
    m_wFlags = static_cast<WORD>(fw::le::GetU16(p + kRecFlags) & ~EMEF_SELECTED);
    m_dwOffset = fw::le::GetU32(p + kRecOffset);
    m_dwSize = fw::le::GetU32(p + kRecSize);
    m_nDepth = fw::le::GetI32(p + kRecDepth);
    m_nDevType = fw::le::GetI32(p + kRecDevType);
    m_tBegin = fw::le::GetI64(p + kRecBegin);
    m_wObjNum = fw::le::GetU16(p + kRecObjNum);
    m_wSubKind = fw::le::GetU16(p + kRecSubKind);
    m_dwProgVer = fw::le::GetU32(p + kRecProgVer);
    m_dwIcon = fw::le::GetU32(p + kRecIcon);
    GetText(m_szName, EME_NAME_SIZE, p + kRecName);
    GetText(m_szConn, EME_CONN_SIZE, p + kRecConn);
}

// Nothing in the record tells the old form from the current one, so IsUpgrade must already give
// the right answer when an entry is read. Storing uses the current form even during an upgrade.
void CEmeItem::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        uint8_t record[EME_RECORD_SIZE];
        EncodeRecord(record);
        ar.Write(record, EME_RECORD_SIZE);
    } else if (IsUpgrade()) {
        SerializeOld(ar);
    } else {
        uint8_t record[EME_RECORD_SIZE];
        ar.Read(record, EME_RECORD_SIZE);
        DecodeRecord(record);
        // DecodeRecord fills the members only, so the display text is made here.
        CreateWorkName();
    }
}

void CEmeItem::SerializeOld(CArchive& ar) {
    DWORD offset = 0, size = 0, seconds = 0;
    short depth = 0, type = 0;
    WORD objNum = 0, icon = 0;
    // The types of these variables fix how much is read: 4 + 4 + 2 + 2 + 4 + 2 + 2 = 20 bytes
    // before the name. Changing one of them, or the order, shifts everything after it.
    ar >> offset >> size >> depth >> type >> seconds >> objNum >> icon;
    CString name;
    ar.ReadCString(name);
    m_dwOffset = offset;
    m_dwSize = size;
    // Depth and type are signed 16-bit values in the old form, so a stored 0xFFFF becomes -1 and
    // not 65535.
    m_nDepth = depth;
    m_nDevType = type;
    // The old form counts time in 32 bits and has to be converted before it can serve as a begin
    // time.
    m_tBegin = UpgradeTime(seconds);
    m_wObjNum = objNum;
    m_dwIcon = icon;
    SetName(name);
    // The object follows the name in the archive and must be consumed, or the next read would
    // start inside it. The entry itself stays, with 0xFFFF as its object number.
    if (objNum == 0xFFFF) {
        // An extra object of the old format, not used any more.
        ar.DiscardObject();
    }
}
