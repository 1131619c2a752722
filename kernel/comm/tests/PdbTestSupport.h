/*
 * Builds byte images of backup databases and of device answers in memory and gives tests a folder
 * to write them to. A test adds records to the writer, sets the two header words if it needs them,
 * and then asks for the finished image. Entry table and records are laid out from the full record
 * list, so offsets hold only once the last record is added. The fixture registers the class and
 * strings before the test body runs and takes the strings and the folder away afterwards.
 */
#pragma once
// What the handheld tests share: a writer of backup databases from the stated layout (78-byte
// big-endian header, 8-byte record entries, records of a big-endian key and data) and a private
// folder for them.

#include "framework/core/File.h"
#include "framework/core/Path.h"
#include "kernel/comm/HwPalmInfo.h"
#include "kernel/comm/tests/HwTestSupport.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace hwtest {

inline constexpr const char* kPalmModule = "HwPalmTest";

// Overwrites four bytes in place, highest first, and never grows the vector: v must already reach
// at + 4.
inline void PutBe32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = static_cast<uint8_t>(x >> 24);
    v[at + 1] = static_cast<uint8_t>(x >> 16);
    v[at + 2] = static_cast<uint8_t>(x >> 8);
    v[at + 3] = static_cast<uint8_t>(x);
}

struct PdbWriter {
    uint32_t created = 0;
    uint32_t modified = 0;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> records;

    void Add(uint32_t key, std::vector<uint8_t> data) { records.emplace_back(key, data); }
    // The entry table lies before the records, so each added record moves all offsets by 8. With
    // records of 3 and 5 data bytes, record 0 starts at 78 + 16 = 94 and record 1 at 94 + 4 + 3 =
    // 101, its data at 105.
    uint32_t RecordOffset(size_t i) const {
        uint32_t at = static_cast<uint32_t>(78 + 8 * records.size());
        for (size_t j = 0; j < i; ++j) at += 4 + static_cast<uint32_t>(records[j].second.size());
        return at;
    }
    uint32_t DataOffset(size_t i) const { return RecordOffset(i) + 4; }
    std::vector<uint8_t> Bytes() const {
        // Header and entry table come first, zeroed; the records are appended behind them in the
        // order RecordOffset sums.
        std::vector<uint8_t> out(78 + 8 * records.size(), 0);
        std::memcpy(&out[0], "backup", 6);
        PutBe32(out, 36, created);
        PutBe32(out, 40, modified);
        std::memcpy(&out[60], "JVQD", 4);
        std::memcpy(&out[64], "JVQ1", 4);
        out[76] = static_cast<uint8_t>(records.size() >> 8);
        out[77] = static_cast<uint8_t>(records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            PutBe32(out, 78 + 8 * i, RecordOffset(i));
            out[78 + 8 * i + 4] = 0x40; // attributes, unused
        }
        for (const auto& [key, data] : records) {
            const size_t at = out.size();
            // Room for the key must exist before PutBe32 writes into it.
            out.resize(at + 4);
            PutBe32(out, at, key);
            out.insert(out.end(), data.begin(), data.end());
        }
        return out;
    }
};

inline std::vector<uint8_t> Fill(uint32_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    // The sum wraps at 256: seed 250 gives 250, 1, 8.
    for (uint32_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

// The identification answer: little-endian object number, type word, device type, ...
inline std::vector<uint8_t> Ident(uint16_t devType, uint16_t object) {
    // Object 0x1234 is stored as 34 12, the reverse of the byte order PutBe32 uses.
    std::vector<uint8_t> v(14, 0);
    v[0] = static_cast<uint8_t>(object);
    v[1] = static_cast<uint8_t>(object >> 8);
    v[2] = 0x11;
    v[4] = static_cast<uint8_t>(devType);
    v[5] = static_cast<uint8_t>(devType >> 8);
    v[6] = 0x22;
    return v;
}

// A memory block: u32 first address, u32 item count, u8 item size, items.
inline std::vector<uint8_t> MemBlock(uint32_t first, uint32_t count, uint8_t size,
                                     const std::vector<uint8_t>& items) {
    // The count is written as given and not compared with the items, so the caller must keep the
    // two in step.
    std::vector<uint8_t> v(9, 0);
    PutBe32(v, 0, first);
    PutBe32(v, 4, count);
    v[8] = size;
    v.insert(v.end(), items.begin(), items.end());
    return v;
}

class PdbTest : public CommTest {
protected:
    PdbTest() {
        fw::RegisterClasses({RUNTIME_CLASS(CHwPalmInfo)});
        fw::RegisterResourceModule(kPalmModule).AddStrings(HwPalmInfoStrings());
        // The process id keeps test processes running side by side apart, the counter the fixtures
        // within one process.
        static int counter = 0;
        CString name;
        name.Format("kex_palm_%d_%d", static_cast<int>(::getpid()), ++counter);
        dir = std::filesystem::temp_directory_path() / static_cast<const char*>(name);
        std::filesystem::create_directories(dir);
    }
    ~PdbTest() override {
        fw::UnregisterResourceModule(kPalmModule);
        // With an error code a failed removal is ignored; the throwing form could end the program
        // from inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Writes a file into the folder; gives its file-system path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string p = (dir / name).string();
        CFile f(fw::FromFsPath(p), CFile::modeCreate | CFile::modeWrite);
        if (!bytes.empty()) f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return p;
    }

    std::filesystem::path dir;
};

} // namespace hwtest
