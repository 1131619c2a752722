/*
 * Turns entries of the network register into object names and brings old-format objects over to
 * the new format. Raw table bytes or a choice from the list become a RegisterRecord, whose token
 * and code give the new name and whose token alone finds the old file. ConvertOldObject then lets
 * the document do the conversion and writes the register's data into the new file. If that last
 * step fails, the new file is removed, so that an object which exists can be taken as fully
 * converted.
 */
#include "app/RegisterObjects.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Path.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/records/KexalDoc.h"
#include "kernel/records/NnPol.h"
#include "kernel/records/ObjectFile.h"
#include "kernel/records/ZuviDoc.h"

#include <cstdio>

#include <algorithm>
#include <cstring>

namespace kexal {

namespace {

constexpr size_t kCodeOffset = 4;
constexpr size_t kTokenOffset = 152;
constexpr size_t kTokenBytes = 11;

// The caller must pass at least 163 bytes, up to the end of the token, and no fewer than
// reg::kObjectRecordSize. `dts` is not filled here; the callers that have one set it afterwards.
RegisterRecord RecordOfBytes(const uint8_t* bytes, bool station) {
    RegisterRecord record;
    std::copy_n(bytes, reg::kObjectRecordSize, record.objectRecord.begin());
    // The low byte comes first: 0x2C followed by 0x01 gives 300.
    record.code = static_cast<uint16_t>(bytes[kCodeOffset] | (bytes[kCodeOffset + 1] << 8));
    // The token is read bounded: an unterminated one does not reach the count behind it.
    const uint8_t* token = bytes + kTokenOffset;
    // With no zero among the 11 bytes, find returns the end and the length is 11.
    const size_t length = std::find(token, token + kTokenBytes, 0) - token;
    record.token = CString(reinterpret_cast<const char*>(token), static_cast<int>(length));
    record.station = station;
    return record;
}

} // namespace

RegisterRecord StationRecord(std::span<const uint8_t, reg::kDtsPolSize> bytes) {
    RegisterRecord record = RecordOfBytes(bytes.data(), true);
    record.dts = reg::DecodeDtsPol(bytes);
    return record;
}

RegisterRecord NetworkRecord(std::span<const uint8_t, 164> bytes) {
    return RecordOfBytes(bytes.data(), false);
}

// The choice is encoded back into table bytes, so that the object record, code and token are cut
// out at the same offsets as for a record read from the file.
RegisterRecord RecordOfChoice(const DTSPOL& chosen, bool station) {
    std::array<uint8_t, reg::kDtsPolSize> bytes{};
    reg::EncodeDtsPol(chosen, bytes);
    RegisterRecord record = RecordOfBytes(bytes.data(), station);
    record.dts = chosen;
    return record;
}

std::optional<CString> RegisterObjectName(const CString& token, uint16_t code) {
    // A separator in the token would make the name lead into another folder.
    if (token.IsEmpty() || token.Find('\\') >= 0 || token.Find('/') >= 0) return std::nullopt;
    CString name;
    // Two digits are the least, not the most: token "0123" with code 7 gives "0123_07", with code
    // 300 "0123_300".
    name.Format("%s_%02d", token.c_str(), static_cast<int>(code));
    return name;
}

// Changes its argument: a station with no transformer gets one called "Tr1" with the value 100,
// both in `station` and in the list returned.
EMEDOCTRAFS StationTrafos(DTSPOL& station) {
    if (station.nTrafos < 1) {
        station.nTrafos = 1;
        std::memset(station.szTrafo[0], 0, sizeof station.szTrafo[0]);
        std::strcpy(station.szTrafo[0], "Tr1");
        station.fTrafo[0] = 100.0f;
    }
    EMEDOCTRAFS trafs;
    // The list holds EMEDOCTRAFS_MAX entries at most; further ones of the station are left out.
    trafs.count = std::min(station.nTrafos, EMEDOCTRAFS_MAX);
    for (int i = 0; i < trafs.count; ++i) {
        std::memcpy(trafs.names[i], station.szTrafo[i], sizeof trafs.names[i]);
        // The copied bytes may fill the whole field, so the last one is forced to zero.
        trafs.names[i][sizeof trafs.names[i] - 1] = '\0';
        trafs.values[i] = station.fTrafo[i];
    }
    return trafs;
}

// Tries the token as it stands and then with its leading zeros taken off one by one: "0012" looks
// for 0012, 012 and 12, and stops there because the next character is not a zero. Returns 1 with
// `oldBase` set, or 0 with `oldBase` left as it was.
int FindOldObject(CString& oldBase, const char* token, const char* oldFolder) {
    CString name = token ? token : "";
    const CString folder = oldFolder ? oldFolder : "";
    while (!name.IsEmpty()) {
        const CString base = folder + "\\" + name;
        const CString file = fw::ResolveFileCase(base + ".kme");
        if (IsFileExist(file)) {
            // The base of the file found, as its name is written.
            oldBase = kex::CutNodeExtension(file);
            return 1;
        }
        if (name[0] != '0') break;
        name = name.Mid(1);
    }
    return 0;
}

bool PatchConvertedObject(const CString& nodePath, const RegisterRecord& record,
                          const EMEDOCTRAFS* trafs) {
    try {
        kex::CObjectFile file(nodePath, kex::CObjectFile::write);
        const EMEDOCHDR head = file.ReadHead();
        std::vector<kex::ByteSpan> spans{{EMEDOC_OBJREC_OFFSET, EMEOBJREC_SIZE}};
        // The list goes only where the file keeps one.
        const bool list = trafs && head.extraOffset >= EMEDOC_EXTRA_OFFSET &&
                          head.firstBlock >= head.extraOffset &&
                          head.firstBlock - head.extraOffset >= EMEDOCTRAFS_SIZE;
        // Leaves before BeginChange, so nothing has been written yet. For a station this counts as
        // a failure, and FinishConversion removes the file.
        if (trafs && !list) return false;
        if (list) spans.push_back({head.extraOffset, EMEDOCTRAFS_SIZE});
        // The spans name the ranges that the writes below touch, so a further write needs its span
        // added before this call.
        file.BeginChange(spans);
        file.WriteAt(EMEDOC_OBJREC_OFFSET, record.objectRecord.data(), EMEOBJREC_SIZE);
        if (list) {
            uint8_t bytes[EMEDOCTRAFS_SIZE];
            EncodeEmeDocTrafs(*trafs, bytes);
            file.WriteAt(head.extraOffset, bytes, EMEDOCTRAFS_SIZE);
        }
        file.EndChange();
        file.Close();
        return true;
    } catch (const CException&) {
        return false;
    }
}

int FinishConversion(const CString& newBase, const RegisterRecord& record,
                     const EMEDOCTRAFS* trafs) {
    if (PatchConvertedObject(newBase, record, trafs)) return 1;
    // Half a conversion: the next run converts it again.
    std::remove(fw::ToFsPath(kex::ObjectFilePath(newBase)).c_str());
    return 0;
}

int ConvertOldObject(CZuviDoc& doc, const CString& oldBase, const CString& newBase,
                     const RegisterRecord& record, const EMEDOCTRAFS* trafs) {
    doc.m_strNodePath = newBase;
    const int converted = doc.UpgradeDocument(oldBase, newBase, trafs, nullptr);
    // Keeps the two kinds of failure apart: -1 when the user declined, 0 when the conversion
    // failed. OnOpenViaKorvu shows its message only for 0.
    if (converted <= 0) return converted < 0 ? -1 : 0;
    return FinishConversion(newBase, record, trafs);
}

} // namespace kexal
