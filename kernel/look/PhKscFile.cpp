#include "kernel/look/PhKscFile.h"

#include "framework/core/File.h"

#include <algorithm>

namespace {

// The colours in file order.
std::array<COLORREF*, PH_KSC_COLORS> Slots(PhColorSettings& c) {
    std::array<COLORREF*, PH_KSC_COLORS> slots{};
    int n = 0;
    for (COLORREF& v : c.panel) slots[n++] = &v;
    for (auto& row : c.scheme) {
        for (COLORREF& v : row) slots[n++] = &v;
    }
    return slots;
}

} // namespace

std::vector<uint8_t> ph::EncodeKsc(const PhColorSettings& colors) {
    PhColorSettings copy = colors;
    std::vector<uint8_t> bytes;
    bytes.reserve(PH_KSC_SIZE);
    for (const COLORREF* c : Slots(copy)) {
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(*c >> shift));
    }
    return bytes;
}

int ph::DecodeKsc(std::span<const uint8_t> bytes, PhColorSettings& colors) {
    const int count = static_cast<int>(std::min<size_t>(bytes.size() / 4, PH_KSC_COLORS));
    const auto slots = Slots(colors);
    for (int i = 0; i < count; ++i) {
        const uint8_t* b = bytes.data() + 4 * i;
        *slots[i] =
            COLORREF(b[0]) | COLORREF(b[1]) << 8 | COLORREF(b[2]) << 16 | COLORREF(b[3]) << 24;
    }
    return count;
}

int LoadPhKscFile(const char* path, PhColorSettings& colors) {
    CFile file(path, CFile::modeRead | CFile::typeBinary);
    uint8_t buffer[PH_KSC_SIZE];
    const uint32_t got = file.Read(buffer, sizeof buffer); // a longer file: the rest is ignored
    file.Close();
    return ph::DecodeKsc(std::span<const uint8_t>(buffer, got), colors);
}

void SavePhKscFile(const char* path, const PhColorSettings& colors) {
    const std::vector<uint8_t> bytes = ph::EncodeKsc(colors);
    fw::ReplaceFileContents(path, bytes.data(), bytes.size());
}
