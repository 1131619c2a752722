/*
 * Builds a recorder's memory in two steps: the total size is summed first, then the head,
 * directory and samples are written into a zeroed buffer. Each directory entry stores the running
 * data offset before its samples go there. The samples come from the generator that also fills the
 * test graphs, so both agree for one seed.
 */
#include "tools/objtest/RecorderImage.h"

#include "tools/objtest/TestDevice.h"

#include <algorithm>
#include <cstring>

namespace testdev {

namespace {

void Put(std::vector<uint8_t>& out, size_t at, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

std::vector<uint8_t> BuildImage(uint16_t objectNumber, const std::vector<ImageRecord>& records) {
    size_t size = kImageHeadSize + records.size() * kImageEntrySize;
    for (const ImageRecord& r : records) size += size_t{r.samples} * r.values * 4;
    std::vector<uint8_t> image(size, 0);
    Put(image, 0, records.size(), 2);
    Put(image, 2, objectNumber, 2);
    size_t data = kImageHeadSize + records.size() * kImageEntrySize;
    for (size_t k = 0; k < records.size(); ++k) {
        const ImageRecord& r = records[k];
        const size_t at = kImageHeadSize + k * kImageEntrySize;
        Put(image, at, static_cast<uint64_t>(r.begin), 8);
        Put(image, at + 8, r.samples, 4);
        Put(image, at + 12, data, 4);
        Put(image, at + 16, static_cast<uint64_t>(r.step), 4);
        Put(image, at + 20, static_cast<uint64_t>(r.values), 2);
        // At most 23 bytes are copied, so byte 24 stays zero and ends the name.
        std::memcpy(&image[at + 24], r.name.data(), std::min<size_t>(r.name.size(), 23));
        for (int v = 0; v < r.values; ++v) {
            const std::vector<float> samples = Samples(r.samples, r.seed, v);
            for (uint32_t i = 0; i < r.samples; ++i) {
                uint32_t bits;
                std::memcpy(&bits, &samples[i], 4);
                Put(image, data + (size_t{i} * r.values + v) * 4, bits, 4);
            }
        }
        // With two records the first samples start at 8 + 2 x 48 = 104; 10 samples of 2 values
        // take 80 bytes, so the second record's start at 184.
        data += size_t{r.samples} * r.values * 4;
    }
    return image;
}

} // namespace testdev
