#pragma once
// Old object files for tests, built field by field from the previous generation's byte map: a
// head, the documents' archives, the entry list of CEmeItem in the old record; the old settings
// of a device (a serial port in the old connection record).

#include "kernel/records/tests/ZuviTestSupport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace oldtest {

using zuvitest::Bytes;

// Bytes of the old formats, field by field.
struct Old {
    Bytes b;
    Old& Num(uint64_t v, int width) {
        for (int i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Old& Text(const std::string& s, size_t width) {
        Bytes field(width, 0);
        std::memcpy(field.data(), s.data(), std::min(s.size(), width));
        b.insert(b.end(), field.begin(), field.end());
        return *this;
    }
    Old& Str(const std::string& s) { // the archive's counted string
        b.push_back(static_cast<uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Old& Class(const char* name) {
        Num(0xFFFF, 2).Num(0, 2).Num(std::strlen(name), 2);
        b.insert(b.end(), name, name + std::strlen(name));
        return *this;
    }
    Old& Raw(const Bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

struct OldEntry {
    int block = -1; // index of its block, -1: none
    int16_t depth = 0;
    int16_t type = TESTDEV_TYPE;
    uint32_t seconds = 0;
    uint16_t objNum = 7;
    std::string name;
};

// An old file: head ("10" or the devices' tag), the blocks, the entry list of CEmeItem in the
// old record (an object number 0xFFFF followed by an old CPhTime, seconds).
inline Bytes OldFile(const char* tag, const char* name, const std::vector<Bytes>& blocks,
                     const std::vector<OldEntry>& entries) {
    Old file;
    file.Text(tag, 2).Num(0, 4).Text(name, 64);
    std::vector<uint32_t> offsets;
    for (const Bytes& block : blocks) {
        offsets.push_back(static_cast<uint32_t>(file.b.size()));
        file.Raw(block);
    }
    const auto archive = static_cast<uint32_t>(file.b.size());
    for (int i = 0; i < 4; ++i) file.b[2 + i] = static_cast<uint8_t>(archive >> (8 * i));
    file.Class("CObArray").Num(entries.size(), 2);
    bool first = true;
    for (const OldEntry& e : entries) {
        if (first)
            file.Class("CEmeItem");
        else
            file.Num(0x8003, 2);
        first = false;
        const uint32_t offset = e.block >= 0 ? offsets[static_cast<size_t>(e.block)] : 0;
        const uint32_t size = e.block >= 0 ? blocks[static_cast<size_t>(e.block)].size() : 0;
        file.Num(offset, 4).Num(size, 4).Num(static_cast<uint16_t>(e.depth), 2);
        file.Num(static_cast<uint16_t>(e.type), 2).Num(e.seconds, 4).Num(e.objNum, 2).Num(138, 2);
        file.Str(e.name);
        if (e.objNum == 0xFFFF) file.Class("CPhTime").Num(e.seconds, 4);
    }
    return file.b;
}

// The old settings of a device: the serial port of an old connection record.
inline Bytes OldSettings() {
    Old s;
    s.Class("CHwInfo");
    s.Num(0, 2).Num(0, 2).Num(2, 2).Num(9600, 2).Num(3, 2); // way 0, port 2, 9600 Bd, 3 repeats
    s.Str("");                                              // telephone number
    s.Num(1, 2).Num(2400, 2).Num(1, 2);                     // modem port, baud, repeats
    s.Num(0, 6).Num(0, 2);                                  // unused, card drive
    return s.b;
}

// The old clock's seconds of record i: a day apart.
inline uint32_t OldSeconds(int i) {
    return 3'000'000u + 86'400u * static_cast<uint32_t>(i);
}

// An old object "Lhota" of the test type: records R1, R2 (object number 0xFFFF and its trailing
// object), R3, ... (the samples of seeds 10, 11, ...), one entry without block after R1;
// devices: the test type with bits above the low 8 ("Dev", object number 12) and an
// unregistered type.
inline void WriteOldObject(const std::string& node, int records = 3, bool devices = true) {
    std::vector<Bytes> blocks;
    std::vector<OldEntry> entries;
    for (int i = 0; i < records; ++i) {
        const std::string name = "R" + std::to_string(i + 1);
        blocks.push_back(testdev::OldRecordArchive(name.c_str(), OldSeconds(i), 6, 10u + i));
        entries.push_back(
            {i, 0, TESTDEV_TYPE, OldSeconds(i), i == 1 ? uint16_t{0xFFFF} : uint16_t{7}, name});
        if (i == 0) entries.push_back({-1, 0, TESTDEV_TYPE, OldSeconds(0), 7, "Empty"});
    }
    zuvitest::WriteBytes(node + ".kme", OldFile("10", "Lhota", blocks, entries));
    if (!devices) return;
    zuvitest::WriteBytes(node + ".kne", OldFile("10", "Lhota", {OldSettings(), OldSettings()},
                                                {{0, 0, TESTDEV_TYPE + 0x100, 0, 12, "Dev"},
                                                 {1, 0, 0x57, 0, 13, "Stranger"}}));
}

} // namespace oldtest
