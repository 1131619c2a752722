#pragma once
// What the memory-card tests share: a private folder for mailbox files, an injected free space,
// the card strings, and a builder of mailbox images from the stated layout.

#include "framework/core/File.h"
#include "framework/core/Path.h"
#include "kernel/comm/HwCardInfo.h"
#include "kernel/comm/MailboxFile.h"
#include "kernel/comm/tests/HwTestSupport.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace hwtest {

inline constexpr const char* kCardModule = "HwCardTest";

// A mailbox image: head, directory of `capacity` entries, then whatever is appended.
struct MailImage {
    std::vector<uint8_t> bytes;
    hw::MailHead head;

    explicit MailImage(uint32_t capacity = 8) {
        head.capacity = capacity;
        head.end = hw::kMailHeadSize + capacity * hw::kMailDeviceSize;
        bytes.assign(head.end, 0);
    }
    // Appends a device with a table of `capacity` records; gives the table offset.
    uint32_t AddDevice(hw::MailDevice dev, uint32_t capacity = 8) {
        dev.capacity = capacity;
        dev.table = head.end;
        hw::EncodeDevice(dev, &bytes[hw::kMailHeadSize + head.devices * hw::kMailDeviceSize]);
        ++head.devices;
        Append(std::vector<uint8_t>(capacity * hw::kMailRecordSize, 0));
        return dev.table;
    }
    uint32_t Append(const std::vector<uint8_t>& data) {
        const uint32_t at = head.end;
        bytes.insert(bytes.end(), data.begin(), data.end());
        head.end += static_cast<uint32_t>(data.size());
        return at;
    }
    void SetRecord(uint32_t table, uint32_t index, const hw::MailRecord& rec) {
        hw::EncodeRecord(rec, &bytes[table + index * hw::kMailRecordSize]);
    }
    // Sets the record count of device i.
    void SetRecords(uint32_t device, uint32_t count) {
        uint8_t* at = &bytes[hw::kMailHeadSize + device * hw::kMailDeviceSize];
        hw::MailDevice dev = hw::DecodeDevice(at);
        dev.records = count;
        hw::EncodeDevice(dev, at);
    }
    std::vector<uint8_t> Final() const {
        std::vector<uint8_t> out = bytes;
        hw::EncodeHead(head, out.data());
        return out;
    }
};

inline std::vector<uint8_t> Pattern(uint32_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

class CardTest : public CommTest {
protected:
    CardTest() {
        fw::RegisterClasses({RUNTIME_CLASS(CHwCardInfo)});
        fw::RegisterResourceModule(kCardModule).AddStrings(HwCardInfoStrings());
        static int counter = 0;
        CString name;
        name.Format("kex_card_%d_%d", static_cast<int>(::getpid()), ++counter);
        dir = std::filesystem::temp_directory_path() / static_cast<const char*>(name);
        std::filesystem::create_directories(dir);
        path = (dir / "TRACDATA.JVQ").string();
        hw::SetFreeSpaceProvider([this](const std::string&) { return freeSpace; });
        hw::SetCardRootPredicate([this](const std::string&) { return cardRoot; });
    }
    ~CardTest() override {
        hw::SetCardRootPredicate({});
        hw::SetFreeSpaceProvider({});
        fw::UnregisterResourceModule(kCardModule);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A mailbox file on a fixed disk ("Card" 0) unless told otherwise.
    void Configure(CHwCardInfo& card, int setMode, int physicalCard = 0) {
        card.m_strFileName = fw::FromFsPath(path);
        card.SetSetMode(setMode);
        card.m_bCard = physicalCard;
    }
    void WriteImage(const std::vector<uint8_t>& image) {
        CFile f(fw::FromFsPath(path), CFile::modeCreate | CFile::modeWrite);
        f.Write(image.data(), static_cast<uint32_t>(image.size()));
    }
    std::vector<uint8_t> ReadImage() {
        CFile f(fw::FromFsPath(path), CFile::modeRead);
        std::vector<uint8_t> out(static_cast<size_t>(f.GetLength()));
        if (!out.empty()) f.Read(out.data(), static_cast<uint32_t>(out.size()));
        return out;
    }
    // Stores one plain request in settings mode.
    static int Store(CHwCardInfo& card, int command, std::vector<uint8_t> data) {
        return card.Rac(command, data.data(), static_cast<int>(data.size()), 0);
    }
    // Reads `n` bytes of command `command` in answer mode (empty on failure).
    static std::vector<uint8_t> Answer(CHwCardInfo& card, int command, int n) {
        std::vector<uint8_t> out(static_cast<size_t>(n));
        if (!card.Rac(command, out.data(), 0, n)) return {};
        return out;
    }

    std::filesystem::path dir;
    std::string path;
    uint64_t freeSpace = 1 << 20;
    bool cardRoot = false; // the mailbox folder is the root of a memory card
};

} // namespace hwtest
