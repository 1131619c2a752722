/*
 * Exercises the mailbox file on a card or disk from both sides: in settings mode requests are
 * stored as records, in answer mode they are served from records already there. A typical case
 * writes with one object, closes it, then checks the raw bytes or asks a second object in answer
 * mode; others start from a file built with MailImage. Open comes first, then FindDevice, which
 * makes a device current for the requests that follow. The fixture supplies the file path, the
 * free space and the message recorder, and where a message box is expected its answer is queued
 * beforehand.
 */
#include "kernel/comm/HwCardInfo.h"

#include "framework/core/Archive.h"
#include "kernel/base/PhDlgModlMsg.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/comm/tests/CardTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace hwtest {
namespace {

using CardInfoTest = CardTest;

constexpr int64_t kNow = 63800000000000; // some day in this century, milliseconds

// Status window whose first poll already reports a cancel, so neither a user nor a dialog is
// needed.
class CancelNow : public CPhDlgModlMsg {
public:
    int UserTrack() override { return 1; }
};

// Copies n bytes from offset `at`; at + n must not pass the end, since the iterators are not
// checked.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t at, size_t n) {
    return std::vector<uint8_t>(v.begin() + static_cast<long>(at),
                                v.begin() + static_cast<long>(at + n));
}

TEST_F(CardInfoTest, SettingsModeMakesANewMailboxAndStoresRequestsAsRecords) {
    // The time in the head comes from this clock, so a fixed value lets the test compute the
    // expected head. The last statement of the test takes the clock out again.
    SetPhClock([] { return kNow; });
    {
        CHwCardInfo card;
        Configure(card, 1);
        ASSERT_EQ(card.Open(), 1);
        card.Close();
    }
    // An empty mailbox is a 14-byte head plus 8 directory entries of 18 bytes: 14 + 8 * 18 = 158.
    // Bytes 8 and 10 hold the room of 8 entries and the used end of 158; the time is still zero
    // although the clock is set.
    std::vector<uint8_t> golden(158, 0);
    golden[0] = '1';
    golden[1] = '0';
    golden[8] = 8;
    golden[10] = 158;
    EXPECT_EQ(ReadImage(), golden);

    {
        CHwCardInfo card;
        Configure(card, 1);
        ASSERT_EQ(card.Open(), 1);
        // In settings mode an unknown device is added instead of refused: type 7 with object
        // number 42 becomes index 0.
        ASSERT_EQ(card.FindDevice(7, 42), 0);
        ASSERT_EQ(Store(card, 5, {0xA1, 0xA2, 0xA3}), 1);
        card.Close();
    }
    const std::vector<uint8_t> image = ReadImage();
    // The new device brings a table of 8 record slots of 14 bytes, and the data follows it: 158 +
    // 112 + 3 = 273.
    ASSERT_EQ(image.size(), 273u);
    hw::MailHead head;
    head.time = DegradeTime(kNow);
    head.devices = 1;
    head.end = 273;
    uint8_t h[14];
    hw::EncodeHead(head, h);
    EXPECT_EQ(Slice(image, 0, 14), std::vector<uint8_t>(h, h + 14));
    // The entry starts with object number 42 and type 7. It ends with one record in use, room for
    // 8, and the record table's offset 158.
    const std::vector<uint8_t> entry = {42, 0, 7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 8, 0, 158, 0, 0, 0};
    EXPECT_EQ(Slice(image, 14, 18), entry);
    // Command 5 with 3 bytes. The data offset reads 14 + 1 * 256 = 270, just behind the record
    // table, and the last field is the data length 3.
    const std::vector<uint8_t> record = {5, 3, 0, 16, 0, 0, 14, 1, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(Slice(image, 158, 14), record);
    EXPECT_EQ(Slice(image, 270, 3), (std::vector<uint8_t>{0xA1, 0xA2, 0xA3}));

    CHwCardInfo reader;
    Configure(reader, 0);
    ASSERT_EQ(reader.Open(), 1);
    ASSERT_EQ(reader.FindDevice(7, 42), 0);
    EXPECT_EQ(Answer(reader, 5, 3), (std::vector<uint8_t>{0xA1, 0xA2, 0xA3}));
    TRACTYPE type;
    // The identification is answered from the directory entry of the current device, without a
    // record for it.
    EXPECT_EQ(reader.AskForDeviceEx(&type), 1);
    EXPECT_EQ(type.wObjNumber, 42);
    EXPECT_EQ(type.dwDevType, 7u);
    reader.Close();
    EXPECT_EQ(messages.Count(), 0u);
    SetPhClock({});
}

TEST_F(CardInfoTest, OpenFailuresInAnswerModeNameTheCause) {
    CHwCardInfo card;
    Configure(card, 0);
    messages.Answer(IDOK);
    // Answer mode does not make a missing file, so Open fails here where settings mode would
    // create one.
    EXPECT_EQ(card.Open(), 0);
    EXPECT_EQ(messages.Last().TextUtf8(), "Control file not found");

    WriteImage(std::vector<uint8_t>(10, 0)); // shorter than a head
    messages.Answer(IDOK);
    EXPECT_EQ(card.Open(), 0);
    EXPECT_EQ(messages.Last().TextUtf8(), "Can't communicate with PC-card / file");
    EXPECT_EQ(card.IsOpened(), 0);
}

TEST_F(CardInfoTest, UnknownDeviceAndUnreadableCommandsAreRefusedInAnswerMode) {
    MailImage img;
    // AddDevice takes the object number before the type, the reverse of FindDevice, and returns
    // the offset of the device's record table.
    const uint32_t table = img.AddDevice({10, 3});
    const uint32_t data = img.Append(Pattern(4, 1));
    img.SetRecord(table, 0, {1, 4, 0, 0, 0, data, 4});
    img.SetRecord(table, 1, {2, 4, 0, hw::kRacNoRead, 0, data, 4});
    img.SetRecords(0, 2);
    WriteImage(img.Final());

    CHwCardInfo card;
    Configure(card, 0);
    ASSERT_EQ(card.Open(), 1);
    messages.Answer(IDOK);
    // Type 3 is there, but with number 10, so a match needs both values. The failed search adds
    // nothing and leaves no device current.
    EXPECT_EQ(card.FindDevice(3, 11), -1);
    EXPECT_EQ(messages.Last().TextUtf8(), "No data from the device at PC-card");
    messages.Answer(IDOK);
    EXPECT_EQ(card.Rac(1, Pattern(4, 0).data(), 0, 4), 0) << "no device current";

    ASSERT_EQ(card.FindDevice(3, 10), 0);
    EXPECT_EQ(Answer(card, 1, 4), Pattern(4, 1));
    // Command 2 has a record marked as not readable and command 3 has no record; both end in the
    // same message.
    for (int command : {2, 3}) {
        messages.Answer(IDOK);
        EXPECT_TRUE(Answer(card, command, 4).empty()) << command;
        EXPECT_EQ(messages.Last().TextUtf8(), "Can't read function required.");
    }
    messages.Answer(IDOK);
    EXPECT_TRUE(Answer(card, 1, 5).empty()) << "data shorter than the answer";
    card.Close();
}

// Answers of generated records: plain, address fields in both byte orders, indexed blocks,
// items within blocks and the wrap at the end of the data.
TEST_F(CardInfoTest, AnswerModeAddressingFollowsTheRecordScheme) {
    const std::vector<uint8_t> bulk = Pattern(300, 3);
    // Indexed blocks: u16 bytes per block 8, u32 ring 40, offsets of blocks 0..2.
    std::vector<uint8_t> indexed = {8, 0, 40, 0, 0, 0, 18, 0, 0, 0, 26, 0, 0, 0, 34, 0, 0, 0};
    const std::vector<uint8_t> blocks = Pattern(40, 100);
    // The header takes 2 + 4 + 3 * 4 = 18 bytes, which is why block 0 starts at 18. With 40 bytes
    // of blocks the whole is 58 bytes long.
    indexed.insert(indexed.end(), blocks.begin(), blocks.end());

    MailImage img;
    const uint32_t table = img.AddDevice({1, 1});
    const uint32_t plain = img.Append(bulk);
    // Appended right behind the bulk data, so a read running past that data continues here; the
    // expected bytes below rely on this order.
    const uint32_t idx = img.Append(indexed);
    img.SetRecord(table, 0, {1, 5, 0, 0, 0, plain, 300});
    // Item 3 of 4 bytes lies at 3 * 4 = 12.
    img.SetRecord(table, 1, {2, 4, 0x81, 0, 0, plain, 300});            // item first, B = 1
    // For block 1 and item 2 the offset is 10 + 2 * 2 = 14, whichever byte order the item index
    // comes in.
    img.SetRecord(table, 2, {3, 2, 0x12, 0, 10, plain, 300});           // A = 1, B = 2
    img.SetRecord(table, 3, {4, 2, 0x11, hw::kRacIndexed, 0, idx, 58}); // blocks, items of 2
    // An offset past the 300 data bytes is reduced by 300 once. Item 80 gives 320 - 300 = 20; item
    // 200 gives 800 - 300 = 500, which lies beyond the 358 bytes stored from `plain` on and is
    // refused.
    img.SetRecord(table, 4, {5, 4, 0x02, 0, 0, plain, 300});            // B = 2 only
    // Item 14 starts at 14 * 4 = 56 of 58 bytes, so two of its four bytes lie past the used part
    // and read as zeros.
    img.SetRecord(table, 5, {6, 4, 0x02, 0, 0, idx, 58});               // the last data
    img.SetRecords(0, 6);
    WriteImage(img.Final());

    struct Case {
        const char* what;
        int command;
        std::vector<uint8_t> request;
        int revert;
        int answer;
        int64_t dataAt; // offset in `bulk` (in `indexed` from 1000), -1 = refused
    };
    // The answer length counts the echoed request too, so the first case yields 261 - 5 = 256 data
    // bytes. An offset of -2 marks a request that succeeds with nothing to copy.
    const Case cases[] = {
        {"plain: echo then 256 bytes", 1, {9, 8, 7, 6, 5}, 1, 261, 0},
        {"item first", 2, {3}, 1, 5, 12},
        {"block 1 item 0x0002 big-endian", 3, {1, 0, 2}, 1, 7, 14},
        {"block 1 item 0x0002 little-endian", 3, {1, 2, 0}, 0, 7, 14},
        {"indexed block 1 item 5: (5 mod 4)*2 + (5 div 4)*8", 4, {1, 5}, 1, 4, 1000 + 26 + 10},
        {"block beyond the table", 4, {20, 0}, 1, 4, -1},
        {"item 80 wraps back by the data length", 5, {0, 80}, 1, 6, 320 - 300},
        // Past the record's data the read goes on into what follows it in the file.
        {"read past the data end", 5, {0, 74}, 1, 8, 296},
        {"item 160 wraps once only", 5, {0, 160}, 1, 6, 640 - 300},
        {"wrapped once, still past the used part", 5, {0, 200}, 1, 6, -1},
        {"past the used part: zeros", 6, {0, 14}, 1, 6, 1000 + 56},
        {"no answer beyond the request", 1, {1, 2}, 1, 2, -2},
    };
    for (const Case& c : cases) {
        CHwCardInfo card;
        Configure(card, 0);
        // Sets the byte order of two-byte indexes: with 1 the bytes 0, 2 mean item 2, with 0 the
        // bytes 2, 0 do.
        card.SetAddrRevert(c.revert);
        ASSERT_EQ(card.Open(), 1);
        ASSERT_EQ(card.FindDevice(1, 1), 0);
        // The 0xEE filling keeps bytes that were not written from passing as the zeros some cases
        // expect.
        std::vector<uint8_t> buffer(static_cast<size_t>(std::max(c.answer, 8)), 0xEE);
        std::copy(c.request.begin(), c.request.end(), buffer.begin());
        const int n = static_cast<int>(c.request.size());
        if (c.dataAt == -1) messages.Answer(IDOK);
        const int ok = card.Rac(c.command, buffer.data(), n, c.answer);
        card.Close();
        if (c.dataAt == -1) {
            EXPECT_EQ(ok, 0) << c.what;
            continue;
        }
        ASSERT_EQ(ok, 1) << c.what;
        EXPECT_EQ(Slice(buffer, 0, c.request.size()), c.request) << c.what;
        if (c.dataAt == -2) continue;
        const auto count = static_cast<size_t>(c.answer - n);
        // The file from `plain` on: the bulk data, the indexed data, then nothing (zeros).
        std::vector<uint8_t> file = bulk;
        file.insert(file.end(), indexed.begin(), indexed.end());
        file.resize(file.size() + 16, 0);
        // Offsets from 1000 count within the indexed data, which starts 300 bytes on: 1036 becomes
        // 336.
        const int64_t at = c.dataAt >= 1000 ? 300 + c.dataAt - 1000 : c.dataAt;
        const std::vector<uint8_t> expected = Slice(file, static_cast<size_t>(at), count);
        EXPECT_EQ(Slice(buffer, c.request.size(), count), expected) << c.what;
    }
}

TEST_F(CardInfoTest, GrowingDirectoryAndRecordTablesKeepEveryStoredCommand) {
    CHwCardInfo card;
    Configure(card, 1);
    ASSERT_EQ(card.Open(), 1);
    // Length and content depend on the device and the command, so a record mixed up with another
    // one shows.
    auto data = [](int dev, int cmd) {
        return Pattern(5 + static_cast<uint32_t>(cmd), static_cast<uint8_t>(dev * 31 + cmd));
    };
    std::vector<std::pair<int, int>> stored;
    // Checks the file as stored so far. The writer is closed first, because a mailbox held for
    // writing refuses a second holder, and is opened again at the end; the caller then has to
    // choose its device anew.
    auto verify = [&](const char* step) {
        card.Close();
        EXPECT_EQ(ReadImage().size(), card.GetUsedEnd()) << step;
        CHwCardInfo reader;
        Configure(reader, 0);
        ASSERT_EQ(reader.Open(), 1);
        for (auto [dev, cmd] : stored) {
            ASSERT_EQ(reader.FindDevice(100, static_cast<WORD>(dev)), dev - 1) << step;
            EXPECT_EQ(Answer(reader, cmd, 5 + cmd), data(dev, cmd)) << step << " " << dev;
        }
        reader.Close();
        ASSERT_EQ(card.Open(), 1);
    };
    // Nine is one more than the 8 entries of a new directory, so the last device forces it to
    // grow.
    for (int dev = 1; dev <= 9; ++dev) {
        ASSERT_EQ(card.FindDevice(100, static_cast<WORD>(dev)), dev - 1);
        for (int cmd = 1; cmd <= 2; ++cmd) {
            ASSERT_EQ(Store(card, cmd, data(dev, cmd)), 1);
            stored.push_back({dev, cmd});
        }
    }
    verify("nine devices");
    // The directory has doubled to 16 entries and its old place leaves no gap: 14 + 288 + 1008 +
    // 117 = 1427. Each device has a 112-byte table and data of 6 and 7 bytes.
    EXPECT_EQ(card.GetUsedEnd(), 14u + 16 * 18 + 9 * 112 + 9 * (6 + 7));
    ASSERT_EQ(card.FindDevice(100, 1), 0);
    // With commands 1 and 2 already stored, command 9 passes the 8 slots of the first device's
    // table, while the other devices' tables and data have to stay reachable.
    for (int cmd = 3; cmd <= 9; ++cmd) {
        ASSERT_EQ(Store(card, cmd, data(1, cmd)), 1);
        stored.push_back({1, cmd});
    }
    verify("nine commands");
    card.Close();
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(CardInfoTest, RewrittenRecordThatGrowsMovesBehindTheOtherData) {
    CHwCardInfo card;
    Configure(card, 1);
    ASSERT_EQ(card.Open(), 1);
    ASSERT_EQ(card.FindDevice(1, 1), 0);
    ASSERT_EQ(Store(card, 1, Pattern(4, 1)), 1);
    ASSERT_EQ(Store(card, 2, Pattern(4, 2)), 1);
    // This is 158 + 112 + 4 + 4 = 278. Shrinking leaves it there, and the growing rewrite brings
    // it to 278 - 3 + 10 = 285.
    const uint32_t end = card.GetUsedEnd();
    ASSERT_EQ(Store(card, 1, Pattern(3, 9)), 1); // shrinks in place
    EXPECT_EQ(card.GetUsedEnd(), end);
    // Grows: its 3 bytes are cut out (the byte left by shrinking stays) and it moves to the end.
    ASSERT_EQ(Store(card, 1, Pattern(10, 5)), 1);
    EXPECT_EQ(card.GetUsedEnd(), end - 3 + 10);
    card.Close();
    CHwCardInfo reader;
    Configure(reader, 0);
    ASSERT_EQ(reader.Open(), 1);
    ASSERT_EQ(reader.FindDevice(1, 1), 0);
    EXPECT_EQ(Answer(reader, 1, 10), Pattern(10, 5));
    // The data of command 2 lay behind the bytes cut out, so its record has to point 3 bytes lower
    // for this answer to be right.
    EXPECT_EQ(Answer(reader, 2, 4), Pattern(4, 2));
    reader.Close();
}

TEST_F(CardInfoTest, SettingsWithAddressFieldsPlaceItemsByIndex) {
    CHwCardInfo card;
    Configure(card, 1);
    card.SetRacSchema(0x01); // one byte of item index
    ASSERT_EQ(card.Open(), 1);
    ASSERT_EQ(card.FindDevice(1, 1), 0);
    for (uint8_t item : {0, 1, 2}) {
        std::vector<uint8_t> request = {item, static_cast<uint8_t>(0x10 + item),
                                        static_cast<uint8_t>(0x20 + item)};
        // Three request bytes go in: the item index, which picks the place, and two bytes of data
        // for it.
        ASSERT_EQ(card.Rac(32, request.data(), 3, 1), 1);
    }
    card.Close();
    CHwCardInfo reader;
    Configure(reader, 0);
    ASSERT_EQ(reader.Open(), 1);
    ASSERT_EQ(reader.FindDevice(1, 1), 0);
    // The reader makes no SetRacSchema call, so the index width comes from the stored record. The
    // answer is one echoed index byte plus the two data bytes of item 2.
    std::vector<uint8_t> buffer = {2, 0, 0};
    ASSERT_EQ(reader.Rac(32, buffer.data(), 1, 3), 1);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{2, 0x12, 0x22}));
    reader.Close();
}

// "No free memory" comes exactly when the bytes to add pass the limit; nothing is written.
TEST_F(CardInfoTest, FullCardRefusesWithoutWriting) {
    // Room for the empty mailbox, one record table and 10 data bytes, 280 in all.
    freeSpace = 158 + 112 + 10;
    CHwCardInfo card;
    Configure(card, 1);
    ASSERT_EQ(card.Open(), 1);
    EXPECT_EQ(card.GetSizeLimit(), 280);
    ASSERT_EQ(card.FindDevice(1, 1), 0);
    ASSERT_EQ(Store(card, 1, Pattern(6, 0)), 1);
    ASSERT_EQ(Store(card, 2, Pattern(4, 0)), 1); // exactly the limit
    messages.Answer(IDOK);
    EXPECT_EQ(Store(card, 3, Pattern(1, 0)), 0);
    EXPECT_EQ(messages.Last().TextUtf8(), "No free memory at disk / PC/card.");
    messages.Answer(IDOK);
    // The directory still has a free entry, but the new device's record table needs 112 bytes, so
    // it is refused as well.
    EXPECT_EQ(card.FindDevice(1, 2), -1);
    EXPECT_EQ(card.GetUsedEnd(), 280u);
    card.Close();
    EXPECT_EQ(ReadImage().size(), 280u);
}

// A recorder writes only inside the file's allocated length: a new mailbox at a card's root takes
// the card's free space at once; elsewhere it stays small and says so.
TEST_F(CardInfoTest, NewMailboxOnACardIsPreExtended) {
    struct Case {
        const char* what;
        bool root;
        int physical;
        uint64_t length;
        bool note;
    };
    const Case cases[] = {
        {"card root", true, 1, 1 << 20, false},
        {"fixed disk", false, 1, 158, true},
        {"Card 0 at a card root", true, 0, 158, false},
        {"Card 0 on a fixed disk", false, 0, 158, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has to start without a mailbox, since an existing one is not extended.
        std::filesystem::remove(path);
        messages.Clear();
        cardRoot = c.root;
        CHwCardInfo card;
        Configure(card, 1, c.physical);
        if (c.note) messages.Answer(IDOK);
        ASSERT_EQ(card.Open(), 1);
        // For a new mailbox the limit is the same 1 MiB in all four cases; they differ in the
        // file's length and when it is opened again.
        EXPECT_EQ(card.GetSizeLimit(), int64_t{1} << 20);
        ASSERT_EQ(card.FindDevice(1, 1), 0);
        ASSERT_EQ(Store(card, 1, Pattern(4, 1)), 1);
        card.Close();
        const std::vector<uint8_t> image = ReadImage();
        // A length of 158 stands for a file that was not pre-extended. With one device and 4 data
        // bytes it ends at 158 + 112 + 4 = 274.
        EXPECT_EQ(image.size(), c.length == 158 ? 158u + 112 + 4 : c.length);
        EXPECT_EQ(messages.Count(), c.note ? 1u : 0u);
        if (c.note) {
            EXPECT_NE(messages.Last().TextUtf8().find("not pre-extended"), std::string::npos);
        }

        // Opened again: on a card the file's length is all there is; nothing more is said.
        CHwCardInfo again;
        Configure(again, 1, c.physical);
        ASSERT_EQ(again.Open(), 1);
        const int64_t length = static_cast<int64_t>(image.size());
        // The pre-extended card file is bounded by its own 1048576 bytes. Elsewhere free space
        // still counts on top: 274 + 1048576 = 1048850.
        EXPECT_EQ(again.GetSizeLimit(), c.root && c.physical ? length : length + (1 << 20));
        again.Close();
        EXPECT_EQ(messages.Count(), c.note ? 1u : 0u);
    }

    // An existing small mailbox on a card cannot grow.
    cardRoot = true;
    std::filesystem::remove(path);
    WriteImage(MailImage().Final());
    CHwCardInfo card;
    Configure(card, 1, 1);
    ASSERT_EQ(card.Open(), 1);
    EXPECT_EQ(card.GetSizeLimit(), 158);
    messages.Answer(IDOK);
    // All 158 bytes are taken by the head and the directory, so the 112-byte record table of a
    // first device does not fit.
    EXPECT_EQ(card.FindDevice(1, 1), -1);
    EXPECT_EQ(messages.Last().TextUtf8(), "No free memory at disk / PC/card.");
    card.Close();
    EXPECT_EQ(ReadImage().size(), 158u);
}

TEST_F(CardInfoTest, CancelInTheStatusWindowStopsAnswers) {
    MailImage img;
    const uint32_t table = img.AddDevice({1, 1});
    img.SetRecord(table, 0, {1, 2, 0, 0, 0, img.Append(Pattern(2, 0)), 2});
    img.SetRecords(0, 1);
    WriteImage(img.Final());
    CHwCardInfo card;
    Configure(card, 0);
    ASSERT_EQ(card.Open(), 1);
    ASSERT_EQ(card.FindDevice(1, 1), 0);
    // The card takes over the window. Its first poll cancels the request, and afterwards the card
    // no longer holds it.
    card.AdoptStatusWindow(new CancelNow);
    EXPECT_TRUE(Answer(card, 1, 2).empty());
    EXPECT_EQ(card.GetStatus(), hw::kStatusCancelled);
    EXPECT_EQ(card.GetStatusWindow(), nullptr);
    card.Close();
}

TEST_F(CardInfoTest, DeviceListMergesOverlapsAndEraseKeepsTheOthers) {
    MailImage img;
    const uint32_t t1 = img.AddDevice({11, 5, 3, 4, 1});
    const uint32_t t2 = img.AddDevice({22, 6});
    const uint32_t d1 = img.Append(Pattern(20, 1));
    const uint32_t d2 = img.Append(Pattern(8, 2));
    img.SetRecord(t1, 0, {1, 0, 0, hw::kRacIndexed | hw::kRacExecuted, 0, d1, 20});
    // The ranges run from d1 to d1 + 20 and from d1 + 10 to d1 + 20, so together they cover 20
    // bytes and not 30.
    img.SetRecord(t1, 1, {2, 0, 0, hw::kRacIndexed, 0, d1 + 10, 10}); // inside the first
    img.SetRecord(t2, 0, {1, 8, 0, 0, 0, d2, 8});
    img.SetRecords(0, 2);
    img.SetRecords(1, 1);
    WriteImage(img.Final());

    CHwCardInfo card;
    Configure(card, 0);
    // Needs no Open before it: the file is opened for the listing and closed again, and the result
    // is the number of devices.
    ASSERT_EQ(card.CreateDevInfo(), 2);
    EXPECT_EQ(card.IsOpened(), 0);
    const TRACDEVINFO* info = card.GetTracInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info[0].wObjNumber, 11);
    EXPECT_EQ(info[0].wFunction, 1);
    EXPECT_EQ(info[0].nDataSize, 20);
    EXPECT_EQ(info[0].nRecords, 2);
    EXPECT_EQ(info[0].nExecuted, 1);
    EXPECT_EQ(info[1].nDataSize, 8);

    // The device is named by its index, and the file is again opened and closed within the call.
    // The result matches the number of devices left, 2 - 1 = 1.
    EXPECT_EQ(card.EraseDevice(0), 1);
    EXPECT_EQ(card.IsOpened(), 0);
    ASSERT_EQ(card.Open(), 1);
    EXPECT_EQ(card.GetConDevsCount(), 1);
    // Only the data goes: the erased device's record table stays within the used part, so the end
    // drops by 20 and no more.
    EXPECT_EQ(card.GetUsedEnd(), img.head.end - 20) << "overlapping data cut once";
    // The second device has moved up to index 0, so an index kept from before the erase no longer
    // fits.
    ASSERT_EQ(card.FindDevice(6, 22), 0);
    EXPECT_EQ(Answer(card, 1, 8), Pattern(8, 2));
    card.Close();

    EXPECT_EQ(card.EraseDevice(5), 0) << "beyond the last means the last";
    EXPECT_EQ(card.EraseCard(), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(CardInfoTest, EmptyingADeviceCutsItsDataAndSetsTheFunction) {
    CHwCardInfo card;
    Configure(card, 1);
    ASSERT_EQ(card.Open(), 1);
    ASSERT_EQ(card.FindDevice(1, 1), 0);
    ASSERT_EQ(Store(card, 1, Pattern(4, 1)), 1);
    ASSERT_EQ(card.FindDevice(2, 2), 1);
    ASSERT_EQ(Store(card, 1, Pattern(6, 2)), 1);
    // EmptyCardRac works on the current device, so the first one has to be chosen again after the
    // second was filled.
    ASSERT_EQ(card.FindDevice(1, 1), 0);
    const uint32_t end = card.GetUsedEnd();
    card.EmptyCardRac(hw::kDevFunctionSet);
    // Only the first device's 4 data bytes go. Its directory entry stays, so the second device
    // keeps index 1, unlike after EraseDevice.
    EXPECT_EQ(card.GetUsedEnd(), end - 4);
    card.Close();
    CHwCardInfo reader;
    Configure(reader, 0);
    ASSERT_EQ(reader.CreateDevInfo(), 2);
    EXPECT_EQ(reader.GetTracInfo()[0].nRecords, 0);
    EXPECT_EQ(reader.GetTracInfo()[0].wFunction, hw::kDevFunctionSet);
    ASSERT_EQ(reader.Open(), 1);
    ASSERT_EQ(reader.FindDevice(2, 2), 1);
    // What lay behind the cut has moved 4 bytes down; the answer is right only if the stored
    // offsets followed.
    EXPECT_EQ(Answer(reader, 1, 6), Pattern(6, 2));
    reader.Close();
}

TEST_F(CardInfoTest, DamagedRecordFailsTheRequestNotTheProgram) {
    MailImage img;
    const uint32_t table = img.AddDevice({1, 1});
    // The data would start at the end of the file, and offset plus length exceeds the signed
    // 32-bit range. The request ends with a message and an empty answer.
    img.SetRecord(table, 0, {1, 2, 0, 0, 0, img.head.end, 0x7FFFFFFF});
    img.SetRecords(0, 1);
    WriteImage(img.Final());
    CHwCardInfo card;
    Configure(card, 0);
    ASSERT_EQ(card.Open(), 1);
    ASSERT_EQ(card.FindDevice(1, 1), 0);
    messages.Answer(IDOK);
    EXPECT_TRUE(Answer(card, 1, 2).empty());
    EXPECT_EQ(messages.Last().TextUtf8(), "Can't communicate with PC-card / file");
    card.Close();
}

TEST_F(CardInfoTest, StoredBlockRegistryAndUpgrade) {
    CHwCardInfo card;
    card.m_bCard = 0;
    card.SetSharedWord(3);
    card.m_strFileName = "G:\\X.JVQ";
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        // Serialize called directly writes the bare block, without the class tag that WriteObject
        // puts in front.
        card.Serialize(ar);
        ar.Close();
    }
    ASSERT_EQ(mem.Data().size(), hw::kStoredBlockSize);
    // The card flag and the shared word take 32 bits each, lowest byte first. Then comes a length
    // byte, 8 for this name, and the characters without a terminator.
    const std::vector<uint8_t> front = {0, 0, 0, 0, 3, 0, 0, 0, 8, 'G', ':', '\\', 'X', '.'};
    EXPECT_EQ(Slice(mem.Data(), 0, front.size()), front);
    CMemFile in(std::vector<uint8_t>(mem.Data()));
    CArchive ar(&in, CArchive::load);
    CHwCardInfo back;
    back.Serialize(ar);
    EXPECT_EQ(back.m_bCard, 0);
    EXPECT_EQ(back.GetSharedWord(), 3);
    EXPECT_STREQ(back.m_strFileName, "G:\\X.JVQ");

    CHwCardInfo fresh;
    fresh.Init();
    EXPECT_STREQ(fresh.m_strFileName, "F:\\TRACDATA.JVQ");
    EXPECT_EQ(fresh.m_bCard, 1);
    HWUPGINFO upg;
    // Drives count from 1 for A, so 4 gives D. Only the drive letter of the file name changes.
    upg.nCardDrive = 4;
    fresh.OnUpgrade(upg);
    EXPECT_STREQ(fresh.m_strFileName, "D:\\TRACDATA.JVQ");
}

TEST(CardFreeSpaceTest, UsableSpaceIsComputedIn64BitsAndClamped) {
    EXPECT_EQ(hw::UsableFreeSpace(0), 0u);
    // 100 bytes are held back, 25600 - 100 = 25500, while 0 stays 0 instead of going below. The
    // ceiling of 0x7FFFFFF0 still fits a signed 32-bit number.
    EXPECT_EQ(hw::UsableFreeSpace(25600), 25500u);
    EXPECT_EQ(hw::UsableFreeSpace(uint64_t{1} << 33), 0x7FFFFFF0u);
    EXPECT_EQ(hw::UsableFreeSpace(uint64_t{1} << 32), 0x7FFFFFF0u) << "no 32-bit wrap to 0";
}

// A card is the root of a mount of its own, not where the system or the home folder lie.
TEST(CardFreeSpaceTest, CardRootsAreMountRootsAwayFromSystemAndHome) {
    const std::string tmp = std::filesystem::temp_directory_path().string();
    // The process number keeps test runs at the same time from sharing the folder.
    const std::string folder = tmp + "/kex_not_a_card_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(hw::IsCardRoot("/"));
    EXPECT_FALSE(hw::IsCardRoot(folder));
    EXPECT_FALSE(hw::IsCardRoot(folder + "/missing"));
    EXPECT_TRUE(hw::IsCardRoot("/proc")); // a file system mounted on its own
    std::filesystem::remove(folder);
}

} // namespace
} // namespace hwtest

namespace hwtest {
namespace {

TEST_F(CardInfoTest, DefaultNameFollowsTheDriveMapAndAHeldFileIsNeverRemade) {
    // No file name is set in this test: the default one on drive F: is resolved through this
    // mapping to the test folder, where `path` is then found.
    fw::SetDriveRoot('F', dir.string());
    CHwCardInfo card;
    card.m_bCard = 0; // a folder stands in for the card
    card.SetSetMode(1);
    ASSERT_EQ(card.Open(), 1);
    ASSERT_EQ(card.FindDevice(1, 1), 0);
    ASSERT_EQ(Store(card, 1, Pattern(4, 1)), 1);
    EXPECT_TRUE(std::filesystem::exists(path));

    // A second holder is refused while the first writes; the file is not truncated.
    CHwCardInfo other;
    other.m_bCard = 0;
    other.SetSetMode(1);
    messages.Answer(IDOK);
    EXPECT_EQ(other.Open(), 0);
    EXPECT_EQ(messages.Last().TextUtf8(), "Can't communicate with PC-card / file");
    card.Close();
    // These 274 bytes are just what the first holder stored, so the refused Open left the file as
    // it was.
    EXPECT_EQ(ReadImage().size(), 158u + 112 + 4);
    fw::SetDriveRoot('F', "");
}

} // namespace
} // namespace hwtest
