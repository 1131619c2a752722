/*
 * Checks the colour file format: 22 colours of four bytes, the four panel colours first, then nine
 * of the graph scheme and nine of the signal scheme. GoldenBytes builds the file and
 * NumberedColors the settings from the same numbering, so a shifted or swapped entry shows up in
 * either direction. Short input fills whole colours from the front and leaves the others as they
 * were, which the tests see against a target prepared by Filled.
 */
#include "kernel/look/PhKscFile.h"

#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "framework/core/Path.h"
#include "framework/testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

// 22 colours numbered n = 1..22 in file order, colour n = RGB(n, 0x40 + n, 0x80 + n).
COLORREF Numbered(int n) {
    // The offsets keep the channels in separate ranges, 0x01-0x16, 0x41-0x56 and 0x81-0x96, so
    // swapped channels cannot compare equal.
    return RGB(n, 0x40 + n, 0x80 + n);
}

std::vector<uint8_t> GoldenBytes() {
    std::vector<uint8_t> bytes;
    for (int n = 1; n <= PH_KSC_COLORS; ++n) {
        // The fourth byte is the unused top byte of a COLORREF.
        bytes.insert(bytes.end(), {uint8_t(n), uint8_t(0x40 + n), uint8_t(0x80 + n), 0});
    }
    return bytes;
}

PhColorSettings NumberedColors() {
    PhColorSettings c;
    int n = 1;
    // The count runs on from the panel into the scheme rows, so the order of these loops is the
    // file order and must stay so.
    for (COLORREF& v : c.panel) v = Numbered(n++);
    for (auto& row : c.scheme)
        for (COLORREF& v : row) v = Numbered(n++);
    return c;
}

PhColorSettings Filled(COLORREF v) {
    PhColorSettings c;
    c.panel.fill(v);
    for (auto& row : c.scheme) row.fill(v);
    return c;
}

} // namespace

TEST(PhKscFile, GoldenBytesDecodeInFileOrderAndEncodeBack) {
    const std::vector<uint8_t> golden = GoldenBytes();
    ASSERT_EQ(golden.size(), 88u);
    PhColorSettings c = Filled(0x777777);
    EXPECT_EQ(ph::DecodeKsc(golden, c), 22);
    EXPECT_EQ(c, NumberedColors());
    EXPECT_EQ(GetRValue(c.panel[0]), 1); // red is byte 0
    EXPECT_EQ(c.scheme[PH_SCHEME_GRAPH][0], Numbered(5));
    // 4 panel colours + 9 graph colours + entry 8 counted from 0 gives number 22, the last in the
    // file.
    EXPECT_EQ(c.scheme[PH_SCHEME_SIGNAL][8], Numbered(22));
    EXPECT_EQ(ph::EncodeKsc(c), golden);
}

TEST(PhKscFile, ShortOrLongBytesFillOnlyWholeColoursHeld) {
    const std::vector<uint8_t> golden = GoldenBytes();
    struct Case {
        size_t size;
        int filled;
    };
    // The count is the size divided by 4, cut: 10 bytes hold two colours and their last two bytes
    // are dropped; 87 hold 21.
    const Case cases[] = {{0, 0}, {3, 0}, {10, 2}, {16, 4}, {17, 4}, {87, 21}};
    for (const Case& k : cases) {
        PhColorSettings c = Filled(0x777777);
        const std::span<const uint8_t> bytes(golden.data(), k.size);
        EXPECT_EQ(ph::DecodeKsc(bytes, c), k.filled) << k.size;
        // Encoding gives one flat list in which colour i takes bytes 4i to 4i + 3, so panel and
        // schemes need no separate checks.
        const auto slots = ph::EncodeKsc(c); // compare colour by colour in file order
        const auto want = ph::EncodeKsc(NumberedColors());
        for (int i = 0; i < PH_KSC_COLORS; ++i) {
            const bool held = i < k.filled;
            const std::vector<uint8_t> got(slots.begin() + 4 * i, slots.begin() + 4 * i + 4);
            const std::vector<uint8_t> exp =
                held ? std::vector<uint8_t>(want.begin() + 4 * i, want.begin() + 4 * i + 4)
                     : std::vector<uint8_t>{0x77, 0x77, 0x77, 0};
            EXPECT_EQ(got, exp) << "size " << k.size << " colour " << i;
        }
    }
    std::vector<uint8_t> longer = golden;
    // Twelve bytes would be three more colours; the count stays at 22.
    longer.insert(longer.end(), 12, 0xEE);
    PhColorSettings c;
    EXPECT_EQ(ph::DecodeKsc(longer, c), 22);
    EXPECT_EQ(c, NumberedColors());
}

TEST(PhKscFile, FileRoundTripAndMissingFile) {
    fw::test::TempDir dir;
    const CString path = fw::FromFsPath(dir.File("Default.ksc"));
    SavePhKscFile(path, NumberedColors());
    EXPECT_EQ(fw::ReadWholeFile(path), GoldenBytes());
    PhColorSettings c;
    EXPECT_EQ(LoadPhKscFile(path, c), 22);
    EXPECT_EQ(c, NumberedColors());

    const std::vector<uint8_t> golden = GoldenBytes();
    const std::vector<uint8_t> shortFile(golden.begin(), golden.begin() + 20);
    fw::ReplaceFileContents(path, shortFile.data(), shortFile.size());
    PhColorSettings d = Filled(1);
    // 20 bytes hold five colours: the panel and the first graph colour. The next one keeps the 1
    // from Filled.
    EXPECT_EQ(LoadPhKscFile(path, d), 5);
    EXPECT_EQ(d.scheme[PH_SCHEME_GRAPH][0], Numbered(5));
    EXPECT_EQ(d.scheme[PH_SCHEME_GRAPH][1], 1u);

    // A file that cannot be opened throws here, whereas a short one simply returns a smaller
    // count.
    EXPECT_THROW(LoadPhKscFile(fw::FromFsPath(dir.File("none.ksc")), c), CFileException);
}
