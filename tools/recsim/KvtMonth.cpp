/*
 * Builds a fixed test recorder: a setup with its notebook pages and outages, and a generator that
 * computes a row from its index alone. Because the generator keeps no state, a row read twice, or
 * from a ring that has wrapped, has the same bytes, and a test can work out the expected values by
 * calling it directly.
 */
#include "tools/recsim/KvtMonth.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace recsim {

namespace {

std::array<uint8_t, 128> Page0() {
    std::array<uint8_t, 128> p{};
    const char name[] = "Rozvodna Sever";
    // The text goes in without its closing null; the zeroed page supplies the padding.
    std::memcpy(p.data(), name, sizeof name - 1);
    const char code[] = "OBJ1";
    std::memcpy(p.data() + 32, code, sizeof code - 1);
    // Lowest byte first, unlike the integers of the status answer.
    const auto le32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    le32(64, 400); // CT primary, 1 A secondary
    le32(68, 0);
    p[82] = 0x21;
    p[83] = 0x03;
    // 630 is 0x0276, stored as 0x76, 0x02.
    p[90] = static_cast<uint8_t>(630 & 0xFF);
    p[91] = static_cast<uint8_t>(630 >> 8);
    le32(98, 100);
    return p;
}

std::array<uint8_t, 128> CommentPage(int page) {
    std::array<uint8_t, 128> p{};
    for (int i = 0; i < 4; ++i) {
        char text[32];
        // Numbers run on across pages: page 1 has 1 to 4, page 2 has 5 to 8, page 7 ends at 28.
        std::snprintf(text, sizeof text, "Komentar %d", 4 * (page - 1) + i + 1);
        std::memcpy(p.data() + 32 * i, text, std::strlen(text));
    }
    return p;
}

} // namespace

KvtSetup KvtMonthSetup() {
    KvtSetup s;
    s.byte6 = 3 | 0x08;
    s.byte10 = 3;
    s.byte11 = 1;
    s.byte12 = 1;
    s.serial = kKvtMonthSerial;
    s.firmware = kKvtMonthFirmware;
    s.rowSize = kKvtMonthRowSize;
    s.capacity = kKvtMonthCapacity;
    s.begin = {2025, 3, 1, 0, 0, 0};
    s.intervalSeconds = 60;
    s.pages.push_back(Page0());
    // The model uses the requested page number as the index here, so page 0 must go in first and
    // the others in order.
    for (int p = 1; p <= 7; ++p) s.pages.push_back(CommentPage(p));
    s.outages = {{{2025, 3, 3, 10, 0, 0}, {2025, 3, 3, 10, 20, 0}},
                 {{2025, 3, 15, 2, 0, 0}, {2025, 3, 15, 2, 5, 0}},
                 {{2025, 3, 28, 23, 0, 0}, {2025, 3, 28, 23, 30, 0}}};
    return s;
}

std::vector<uint8_t> KvtMonthRow(uint64_t index) {
    const auto k = static_cast<uint32_t>(index);
    // A load over each day: up to noon and down again, with a little unrest.
    const uint32_t t = k % 1440;
    // Minute 0 gives 0, minute 720 gives 720 and minute 1439 gives 1.
    const uint32_t day = t < 720 ? t : 1440 - t; // 0 .. 720
    const uint32_t unrest = k * 7 % 5;
    std::vector<uint8_t> r;
    r.push_back(static_cast<uint8_t>(185 - day / 40 + unrest)); // falls as the load grows
    r.push_back(static_cast<uint8_t>(183 - day / 45 + unrest));
    // The marker replaces the value at rows 5, 1002, 1999 and so on; the third current does the
    // same at rows 3, 1012 and so on.
    r.push_back(k % 997 == 5 ? 0xFF : static_cast<uint8_t>(181 - day / 50 + unrest));
    const uint16_t currents[3] = {static_cast<uint16_t>(200 + day * 3 + unrest),
                                  static_cast<uint16_t>(180 + day * 2 + unrest),
                                  static_cast<uint16_t>(k % 1009 == 3 ? 0x7FFF : 150 + day)};
    for (uint16_t c : currents) {
        r.push_back(static_cast<uint8_t>(c >> 8));
        r.push_back(static_cast<uint8_t>(c));
    }
    r.push_back(static_cast<uint8_t>(5 + day / 60));
    // Negative values go out in two's complement: -3 at midnight is 0xFD, -12 at noon is 0xF4.
    r.push_back(static_cast<uint8_t>(-static_cast<int>(3 + day / 80)));
    // The usual values run from -50 to 49, so 101, at rows 7, 218 and so on, stands out from them.
    r.push_back(static_cast<uint8_t>(k % 211 == 7 ? 101 : static_cast<int>(k % 100) - 50));
    r.push_back(static_cast<uint8_t>(126 + k % 5));
    r.push_back(static_cast<uint8_t>(static_cast<int>(day / 36) - 5));
    return r;
}

std::shared_ptr<KvtModel> MakeKvtMonth(uint64_t recorded) {
    return std::make_shared<KvtModel>(KvtMonthSetup(), KvtMonthRow, recorded);
}

} // namespace recsim
