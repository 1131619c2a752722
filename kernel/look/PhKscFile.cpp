/*
 * Converts a colour scheme to and from its flat file bytes. Encoding and decoding both go through
 * the pointer list of Slots, so that one function fixes the file order for both directions. The
 * file functions only add the reading and writing around them.
 */
#include "kernel/look/PhKscFile.h"

#include "framework/core/ByteFields.h"
#include "framework/core/File.h"

#include <algorithm>

namespace {

// The colours in file order.
std::array<COLORREF*, PH_KSC_COLORS> Slots(PhColorSettings& c) {
    // Holds exactly 4 + 2 * 9 = 22 pointers into the argument, so PH_KSC_COLORS must grow with the
    // colour settings or the loops run past the array.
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
    const auto slots = Slots(copy);
    std::vector<uint8_t> bytes(4 * slots.size());
    for (size_t i = 0; i < slots.size(); ++i) fw::le::PutU32(bytes.data() + 4 * i, *slots[i]);
    return bytes;
}

int ph::DecodeKsc(std::span<const uint8_t> bytes, PhColorSettings& colors) {
    // Only whole colours count: 50 bytes give 12, and the last two bytes are dropped.
    const int count = static_cast<int>(std::min<size_t>(bytes.size() / 4, PH_KSC_COLORS));
    const auto slots = Slots(colors);
    for (int i = 0; i < count; ++i) {
        *slots[i] = fw::le::GetU32(bytes.data() + 4 * i);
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
