#pragma once
// The reception modes of the registered device types: the registry defaults of each type
// (section "Settings\<name>\Data mode": "Receive mode", "Save mode", "Day begin") and the table
// of an object file, 16 places of EMEMODITEM at file offset 236 of which the head's count of
// places in use is valid, filled from the front.
//
// Modes that cannot be (store modes 6 and 7, hours above 23) read as 0 for the dialog and the
// reception: in the registry each value on its own, in a file place its store mode and hour
// together (the place then stores whole records). A place the user did not change is written
// back byte for byte.

#include "framework/core/String.h"
#include "kernel/records/EmeModItem.h"

#include <optional>
#include <vector>

class CDeviceType;
class CFile;

inline constexpr WORD EME_MODE_TABLE_CAPACITY = 16;
inline constexpr uint64_t EME_MODE_TABLE_OFFSET = 236;
// The object file head's u16 count of table places in use.
inline constexpr uint64_t EME_MODE_COUNT_OFFSET = 18;

// One item per registered device type, in the order of the device-type table.
class CDevModeTable {
public:
    // Makes the table from the registry defaults; returns 1.
    int InitDevsViaIni();
    // Writes every item to its type's registry section; returns 1.
    int SaveDevsToIni() const;
    // InitDevsViaIni, then the object file's places (read from the file's position, usable
    // modes only) replace the items of their device types. `usedPlaces` is the head's count,
    // bounded by the capacity.
    int LoadDevsViaFile(CFile& file, WORD usedPlaces);
    // Merges the items into the object file's table at the file's position: a place of the same
    // type is overwritten (unless the item still has the modes read from it), else the item takes
    // the first free place while one is left. Writes the whole table back and updates
    // `usedPlaces`; the caller writes the head. Returns 1.
    int SaveDevsViaFile(CFile& file, WORD& usedPlaces) const;

    std::vector<EMEMODITEM>& Items() { return m_items; }
    const std::vector<EMEMODITEM>& Items() const { return m_items; }
    // The item of a device type, or null.
    EMEMODITEM* Find(int devType);

private:
    std::vector<EMEMODITEM> m_items;
    // Per item: the modes as read from the object file's place (none for a registry default).
    std::vector<std::optional<EMEMODITEM>> m_fromFile;
};

// A place's modes as the dialog and the reception use them: a store mode above 5 or an hour
// above 23 makes both 0.
EMEMODITEM UsableDevMode(EMEMODITEM place);

// The registry section of a type's reception defaults: its settings section and "\Data mode".
CString DataModeSection(const CDeviceType& type);

// The object file's place of a device type, read from the table at the file's position; the
// type id and all modes 0 when the table has no place for it. Errors of the file propagate.
EMEMODITEM ReadObjectDevMode(CFile& file, WORD usedPlaces, int devType);

// Reads and writes the whole table (capacity × 8 bytes) at the file's position; a short table
// throws CFileException (endOfFile).
std::vector<EMEMODITEM> ReadModeTable(CFile& file);
void WriteModeTable(CFile& file, const std::vector<EMEMODITEM>& places);

// The object file's count of places in use (head offset 18) and its rewrite; both seek.
WORD ReadModeCount(CFile& file);
void WriteModeCount(CFile& file, WORD usedPlaces);

// The reception modes of a device type in an open object file (the object document's
// GetDevRecType): its place, or the type id and all modes 0 when the file has none for it or
// cannot be read.
EMEMODITEM GetObjectDevMode(CFile& file, int devType);
