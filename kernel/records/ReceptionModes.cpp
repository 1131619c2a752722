/*
 * Moves reception modes between the registry, a table in memory and the fixed table of an object
 * file. CDevModeTable starts from the registry defaults, lays the file's places over them and
 * keeps, index for index, what the file gave; saving compares the two to decide which places to
 * rewrite. The table functions work at the file's current position, so their callers seek first,
 * while the two count functions seek by themselves. ReadObjectDevMode and GetObjectDevMode look up
 * one type without building a CDevModeTable.
 */
#include "kernel/records/ReceptionModes.h"

#include "framework/core/ByteFields.h"
#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "kernel/base/PhProfile.h"
#include "kernel/records/DeviceType.h"

#include <algorithm>

namespace {

constexpr const char* kReceiveMode = "Receive mode";
constexpr const char* kSaveMode = "Save mode";
constexpr const char* kDayBegin = "Day begin";
constexpr unsigned kMaxDayBegin = 23;
constexpr size_t kTableBytes = size_t{EME_MODE_TABLE_CAPACITY} * EMEMODITEM_SIZE;

EMEMODITEM ReadDefaults(const CDeviceType& type) {
    const CString section = DataModeSection(type);
    EMEMODITEM item;
    item.devType = static_cast<WORD>(type.m_nTypeId);
    const unsigned receive = PhGetProfileInt(section, kReceiveMode, 0);
    const unsigned store = PhGetProfileInt(section, kSaveMode, 0);
    const unsigned dayBegin = PhGetProfileInt(section, kDayBegin, 0);
    // Three bits are kept before the range check: 9 becomes 1 and is accepted, 6 stays 6 and falls
    // back to 0 below. An hour of 24 becomes 0 without touching the store mode.
    const unsigned storeMode = store & 7;
    item.modes =
        EMEMODITEM::MakeModes(static_cast<int>(receive & 1),
                              storeMode > EME_STORE_YEARS ? 0 : static_cast<int>(storeMode));
    item.dayBegin = static_cast<WORD>(dayBegin > kMaxDayBegin ? 0 : dayBegin);
    return item;
}

// The modes the user sees and sets; the reserved word and other bits are not among them.
bool SameChoice(const EMEMODITEM& a, const EMEMODITEM& b) {
    return a.NewOnly() == b.NewOnly() && a.StoreMode() == b.StoreMode() && a.dayBegin == b.dayBegin;
}

} // namespace

EMEMODITEM UsableDevMode(EMEMODITEM place) {
    if (place.StoreMode() > EME_STORE_YEARS || place.dayBegin > kMaxDayBegin) {
        // Clears the store bits alone, so NewOnly is kept. Store mode 2 with hour 24 becomes store
        // mode 0 with hour 0.
        place.modes = static_cast<WORD>(place.modes & ~EMEMOD_STORE_MASK);
        place.dayBegin = 0;
    }
    return place;
}

CString DataModeSection(const CDeviceType& type) {
    CString section;
    type.GetSettingsRegs(section);
    return section + "\\Data mode";
}

std::vector<EMEMODITEM> ReadModeTable(CFile& file) {
    uint8_t bytes[kTableBytes];
    // All 16 places are read, used or not, so that SaveDevsViaFile can write the unused ones back
    // with their old content.
    if (file.Read(bytes, kTableBytes) != kTableBytes)
        throw CFileException(CFileException::endOfFile, 0, file.GetFilePath().c_str(),
                             "The reception-mode table of the object file is incomplete");
    std::vector<EMEMODITEM> places;
    places.reserve(EME_MODE_TABLE_CAPACITY);
    for (size_t i = 0; i < EME_MODE_TABLE_CAPACITY; ++i)
        places.push_back(DecodeEmeModItem(std::span<const uint8_t, EMEMODITEM_SIZE>(
            bytes + i * EMEMODITEM_SIZE, EMEMODITEM_SIZE)));
    return places;
}

void WriteModeTable(CFile& file, const std::vector<EMEMODITEM>& places) {
    // Zeroed first because the full table is written whatever the vector's size: with 3 places
    // given, the other 13 go out as zero bytes.
    uint8_t bytes[kTableBytes] = {};
    const size_t n = std::min(places.size(), size_t{EME_MODE_TABLE_CAPACITY});
    for (size_t i = 0; i < n; ++i)
        EncodeEmeModItem(places[i], std::span<uint8_t, EMEMODITEM_SIZE>(bytes + i * EMEMODITEM_SIZE,
                                                                        EMEMODITEM_SIZE));
    file.Write(bytes, kTableBytes);
}

EMEMODITEM ReadObjectDevMode(CFile& file, WORD usedPlaces, int devType) {
    const std::vector<EMEMODITEM> places = ReadModeTable(file);
    // A count larger than the table, say 200, is cut to 16; places behind the count are not
    // searched, even if their type matches.
    const size_t used = std::min<size_t>(usedPlaces, places.size());
    for (size_t i = 0; i < used; ++i)
        if (places[i].devType == static_cast<WORD>(devType)) return UsableDevMode(places[i]);
    EMEMODITEM none;
    none.devType = static_cast<WORD>(devType);
    return none;
}

// The id is narrowed to WORD as it was when the item was made, so both sides compare alike. The
// pointer goes into m_items and is invalid once InitDevsViaIni or LoadDevsViaFile has refilled it.
EMEMODITEM* CDevModeTable::Find(int devType) {
    for (EMEMODITEM& item : m_items)
        if (item.devType == static_cast<WORD>(devType)) return &item;
    return nullptr;
}

int CDevModeTable::InitDevsViaIni() {
    m_items.clear();
    for (int i = 0; i < GetDeviceTypeCount(); ++i)
        m_items.push_back(ReadDefaults(*GetDeviceTypeViaIndex(i)));
    // Keeps both vectors equally long and forgets what an earlier file gave; otherwise a save
    // could take an item for unchanged against the wrong file.
    m_fromFile.assign(m_items.size(), std::nullopt);
    return 1;
}

int CDevModeTable::SaveDevsToIni() const {
    PhProfileBatch batch;
    for (const EMEMODITEM& item : m_items) {
        const CDeviceType* type = GetDeviceType(item.devType);
        // An item whose type is not registered has no section name to write to.
        if (!type) continue;
        const CString section = DataModeSection(*type);
        PhWriteProfileInt(section, kReceiveMode, item.NewOnly() ? 1 : 0);
        PhWriteProfileInt(section, kSaveMode, item.StoreMode());
        PhWriteProfileInt(section, kDayBegin, item.dayBegin);
    }
    batch.Commit();
    return 1;
}

int CDevModeTable::LoadDevsViaFile(CFile& file, WORD usedPlaces) {
    InitDevsViaIni();
    // Only the places in use are read; a damaged count cannot reach past the table.
    const size_t used = std::min(usedPlaces, EME_MODE_TABLE_CAPACITY);
    uint8_t bytes[kTableBytes];
    // A count of 3 reads 24 bytes and leaves the file behind the third place, so a caller must
    // seek back to the table before saving.
    const size_t want = used * EMEMODITEM_SIZE;
    if (file.Read(bytes, static_cast<uint32_t>(want)) != want)
        throw CFileException(CFileException::endOfFile, 0, file.GetFilePath().c_str(),
                             "The reception-mode table of the object file is incomplete");
    for (size_t i = 0; i < used; ++i) {
        const EMEMODITEM place = DecodeEmeModItem(std::span<const uint8_t, EMEMODITEM_SIZE>(
            bytes + i * EMEMODITEM_SIZE, EMEMODITEM_SIZE));
        // A place of an unregistered type is passed over here. It is not lost, since saving reads
        // the table again and changes just the places of the items.
        if (EMEMODITEM* item = Find(place.devType)) {
            *item = UsableDevMode(place);
            // The usable form is remembered, not the raw place. A place with store mode 7 and hour
            // 5 is held as 0 and 0 on both sides, so an untouched item counts as unchanged and the
            // file keeps 7 and 5.
            m_fromFile[static_cast<size_t>(item - m_items.data())] = *item;
        }
    }
    return 1;
}

int CDevModeTable::SaveDevsViaFile(CFile& file, WORD& usedPlaces) const {
    // Remembered because reading the table moves the position, and the merged table has to land
    // where the old one was.
    const uint64_t start = file.GetPosition();
    std::vector<EMEMODITEM> places = ReadModeTable(file);
    file.Seek(static_cast<int64_t>(start), CFile::begin);
    size_t used = std::min(usedPlaces, EME_MODE_TABLE_CAPACITY);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const EMEMODITEM& item = m_items[i];
        // Worked out anew for each item, as used grows when an item is appended. Places behind it
        // may hold old bytes that must not match.
        const auto valid = places.begin() + static_cast<std::ptrdiff_t>(used);
        const auto same = std::find_if(places.begin(), valid, [&](const EMEMODITEM& place) {
            return place.devType == item.devType;
        });
        // An item that came from the registry has no remembered modes and is never unchanged, so
        // its defaults are saved as well. With 2 places in use and 3 items, one of which has a
        // place, the count rises to 4.
        const bool unchanged =
            i < m_fromFile.size() && m_fromFile[i] && SameChoice(*m_fromFile[i], item);
        if (same != valid) {
            if (!unchanged) *same = item;
        } else if (used < EME_MODE_TABLE_CAPACITY) {
            places[used++] = item;
        }
    }
    WriteModeTable(file, places);
    usedPlaces = static_cast<WORD>(used);
    return 1;
}

// Leaves the position just behind the count, not at the table.
WORD ReadModeCount(CFile& file) {
    file.Seek(static_cast<int64_t>(EME_MODE_COUNT_OFFSET), CFile::begin);
    uint8_t bytes[2];
    if (file.Read(bytes, 2) != 2)
        throw CFileException(CFileException::endOfFile, 0, file.GetFilePath().c_str(),
                             "The head of the object file is incomplete");
    return fw::le::GetU16(bytes);
}

void WriteModeCount(CFile& file, WORD usedPlaces) {
    file.Seek(static_cast<int64_t>(EME_MODE_COUNT_OFFSET), CFile::begin);
    uint8_t bytes[2];
    fw::le::PutU16(bytes, usedPlaces);
    file.Write(bytes, 2);
}

// The lookup runs inside the try block together with both seeks, so a short head and a short table
// give the same empty answer. Exceptions of other types pass through.
EMEMODITEM GetObjectDevMode(CFile& file, int devType) {
    try {
        const WORD used = ReadModeCount(file);
        file.Seek(static_cast<int64_t>(EME_MODE_TABLE_OFFSET), CFile::begin);
        return ReadObjectDevMode(file, used, devType);
    } catch (const CFileException&) {
        EMEMODITEM none;
        none.devType = static_cast<WORD>(devType);
        return none;
    }
}
