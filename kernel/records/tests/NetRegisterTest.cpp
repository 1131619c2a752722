/*
 * Checks the import that turns the text lists NN.TXT and DTS.TXT into NN.DAT and DTS.DAT, these
 * into VILLAGE.DAT, and that into VUX.DAT. Each step reads the table written by the one before, so
 * their order is fixed. The expected records are built byte by byte and compared with the files in
 * a temporary folder that the fixture owns. Further tests cover the parsing of single lines, the
 * lookup by id, and missing, damaged, oversized or cancelled input, after which an old table must
 * still be there unchanged.
 */
#include "kernel/records/NetRegister.h"

#include "framework/core/Exceptions.h"
#include "framework/core/MessageService.h"
#include "framework/core/Resources.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/PhModlMsg.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian fields appended in the order the layouts state them.
class ByteBuilder {
public:
    ByteBuilder& U16(uint16_t v) { return Le(v, 2); }
    ByteBuilder& U32(uint32_t v) { return Le(v, 4); }
    // The float's bit pattern is written like any 32-bit number: 400.0f is 0x43C80000 and gives
    // the bytes 00 00 C8 43.
    ByteBuilder& F32(float v) { return Le(std::bit_cast<uint32_t>(v), 4); }
    ByteBuilder& Zero(size_t n) {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    // The text and zeros up to `size` bytes.
    ByteBuilder& Text(std::string_view text, size_t size) {
        // The text must not be longer than `size`: the difference below is unsigned and would wrap
        // to a huge count of zeros.
        bytes.insert(bytes.end(), text.begin(), text.end());
        return Zero(size - text.size());
    }
    Bytes bytes;

private:
    // Low byte first, whatever the machine's own order: 815 is 0x032F and gives 2F 03.
    ByteBuilder& Le(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
};

// The text placed at `column` of the line (blanks fill the gap).
std::string At(std::string line, size_t column, std::string_view text) {
    // A line already longer than `column` is not cut; the text then simply follows its end.
    if (line.size() < column) line.resize(column, ' ');
    return line + std::string(text);
}

// A missing file reads as empty too, so a test that must tell the two apart asks for the file's
// existence or checks the step's result.
Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps "\r\n" and "\n" as the tests state them, and any old content is replaced.
void WriteAll(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

Bytes Slice(const Bytes& bytes, size_t offset, size_t size) {
    // A range beyond the end gives an empty result, so the comparison fails instead of reading
    // outside the table.
    if (offset + size > bytes.size()) return {};
    return Bytes(bytes.begin() + static_cast<ptrdiff_t>(offset),
                 bytes.begin() + static_cast<ptrdiff_t>(offset + size));
}

// "Horní Ves" in Windows-1250.
const std::string kHorniVes = "Horn\xED Ves";
// The label that the parser makes for network number 3: the number stands in brackets with two
// digits.
const std::string kLabel03 = "S\xED\x9D NN (03)";

// Cancels at UserTrack call `cancelAt` (0: never).
class CancellingSink final : public CPhModlMsg {
public:
    // The sink installs itself and keeps the one it replaces, which the destructor puts back.
    // Sinks must therefore end in the reverse order of their making, which the blocks in the tests
    // ensure.
    explicit CancellingSink(int cancelAt) : m_cancelAt(cancelAt), m_previous(PhSetModlMsg(this)) {}
    ~CancellingSink() override { PhSetModlMsg(m_previous); }
    // Only the call whose number equals `cancelAt` answers 1. Counting starts at 1, so 0 is not
    // met, and `tracks` tells the test how often the import asked.
    int UserTrack() override { return ++tracks == m_cancelAt ? 1 : 0; }
    int tracks = 0;

private:
    int m_cancelAt;
    CPhModlMsg* m_previous;
};

class NetRegister : public ::testing::Test {
protected:
    // Networks: villages 815 (unit 12, two networks) and 900 (unit 0); one line skipped.
    // Stations: 700 (unit 20, before every network village, two transformers), 815, 999
    // (above every network village, unit 14), 815 again.
    void WriteFixture() {
        // The lists mix "\r\n" and "\n" line ends, and the third network line has no numbers, so
        // four lines give three records.
        std::string nn;
        nn += At("1001 3 12 0815001", 28, kHorniVes + "   ") + "\r\n";
        nn += At("1002 4 12 0815002", 28, "Horni Ves 2") + "\r\n";
        nn += "short line\r\n";
        nn += At("1003 1 0 0900001", 28, "Nikde") + "\n";
        WriteAll(dir.File("NN.TXT"), nn);

        std::string dts;
        // The transformer cells lie 14 columns apart, with their texts at columns 79 and 93.
        // Blanks fill the line to 106 columns, which is 78 + 2 * 14.
        std::string s2 =
            At(At(At("2002 75 20 0700001", 28, "Dolni"), 79, "T1 400"), 93, "T2 630.5");
        s2.resize(106, ' ');
        dts += s2 + "\r\n";
        std::string s1 = At("2001 75 12 0815010", 28, "Horni-Ves");
        s1.resize(78, ' ');
        dts += s1 + "\r\n";
        dts += At("2003 75 14 0999001", 28, "Konec") + "\r\n";
        dts += At("2004 75 12 0815011", 28, "Horni 2") + "\r\n";
        WriteAll(dir.File("DTS.TXT"), dts);
    }
    // Each step needs the tables of the one before. An ASSERT that fails here ends this helper
    // only, and the calling test goes on.
    void RunAll() {
        ASSERT_EQ(TransformTxtsToDats(folder()), reg::ImportResult::done);
        ASSERT_EQ(GenerateVillagesFromDats(folder()), reg::ImportResult::done);
        ASSERT_EQ(GenerateVuxFromVillages(folder()), reg::ImportResult::done);
    }
    const char* folder() const { return dir.Path().c_str(); }
    // A table being written has ".~" in its name, as in VILLAGE.DAT.~new. The whole path is
    // searched, so the folder's own path must not contain it.
    bool NoTemporaryLeft() const {
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().string().find(".~") != std::string::npos) return false;
        return true;
    }

    // Googletest makes a new fixture for each test, so each one starts with a folder of its own.
    fw::test::TempDir dir;
};

// A village record has 2 + 2 + 64 + 4 * 4 = 84 bytes. The last two fields are byte offsets into
// DTS.DAT (records of 328 bytes) and NN.DAT (164 bytes). Offset 0 means the first record or none
// at all; only the count beside it tells which.
Bytes Village(uint16_t unit, uint16_t code, std::string_view name, int32_t stations,
              int32_t networks, uint32_t firstStation, uint32_t firstNetwork) {
    ByteBuilder b;
    b.U16(unit).U16(code).Text(name, 64).U32(static_cast<uint32_t>(stations));
    b.U32(static_cast<uint32_t>(networks)).U32(firstStation).U32(firstNetwork);
    return b.bytes;
}

// A unit record has room for 128 offsets and is always 2 + 2 + 4 + 512 = 520 bytes long; more than
// 128 would wrap the count of zeros. The offsets point into VILLAGE.DAT, so 252 = 3 * 84 is its
// fourth village.
Bytes Unit(uint16_t number, std::vector<uint32_t> offsets) {
    ByteBuilder b;
    b.U16(number).U16(0).U32(static_cast<uint32_t>(offsets.size()));
    for (uint32_t offset : offsets) b.U32(offset);
    b.Zero(4 * (128 - offsets.size()));
    return b.bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST(NetRegisterRecords, NetworkRecordHasStatedLayout) {
    NNPOL rec;
    // A negative id shows that the sign survives: -2 is stored as FFFFFFFE and must come back as
    // -2.
    rec.lGlobalId = -2;
    rec.wNumber = 3;
    rec.wVillage = 815;
    rec.wUnit = 12;
    std::strcpy(rec.szName, "Ves");
    std::strcpy(rec.szLabel, kLabel03.c_str());
    std::strcpy(rec.szObjNumber, "0815001");
    ByteBuilder golden;
    golden.U32(0xFFFFFFFE).U16(3).U16(815).U16(12).Zero(14).Text("Ves", 64).Text(kLabel03, 64);
    golden.Text("0815001", 12);
    // The buffer starts as 0xAA, so a byte that the encoder leaves out, such as one of the 14
    // zeros after the unit, differs from the expected record.
    Bytes out(reg::kNnPolSize, 0xAA);
    reg::EncodeNnPol(rec, std::span<uint8_t, reg::kNnPolSize>(out.data(), reg::kNnPolSize));
    EXPECT_EQ(out, golden.bytes);

    const NNPOL back =
        reg::DecodeNnPol(std::span<const uint8_t, reg::kNnPolSize>(out.data(), reg::kNnPolSize));
    EXPECT_EQ(back.lGlobalId, -2);
    EXPECT_EQ(back.wVillage, 815);
    EXPECT_STREQ(back.szLabel, kLabel03.c_str());

    // Texts that fill their field come back terminated.
    std::memset(out.data() + 24, 'x', 140);
    // The 140 bytes filled from offset 24 are the three texts, 64 + 64 + 12, up to the record's
    // end at 164. No zero is left in them, so the decoder must keep the last place of each for its
    // own: 63 and 11 characters remain.
    const NNPOL filled =
        reg::DecodeNnPol(std::span<const uint8_t, reg::kNnPolSize>(out.data(), reg::kNnPolSize));
    EXPECT_EQ(std::strlen(filled.szName), 63u);
    EXPECT_EQ(std::strlen(filled.szObjNumber), 11u);
}

TEST(NetRegisterRecords, StationRecordHasStatedLayout) {
    DTSPOL rec;
    rec.lGlobalId = 2002;
    rec.wType = 75;
    rec.wVillage = 700;
    rec.wUnit = 20;
    std::strcpy(rec.szName1, "A");
    std::strcpy(rec.szName2, "B");
    std::strcpy(rec.szObjNumber, "0700001");
    rec.nTrafos = 2;
    std::strcpy(rec.szTrafo[0], "T1");
    std::strcpy(rec.szTrafo[1], "T2");
    rec.fTrafo[0] = 400.0f;
    rec.fTrafo[1] = 630.5f;
    // The two names, the object number and the count are followed by eight transformer names of 16
    // bytes and then eight floats. Places beyond the count are zeros: 6 * 16 and 6 * 4 bytes.
    ByteBuilder golden;
    golden.U32(2002).U16(75).U16(700).U16(20).Zero(14).Text("A", 64).Text("B", 64);
    golden.Text("0700001", 12).U32(2).Text("T1", 16).Text("T2", 16).Zero(6 * 16);
    golden.F32(400.0f).F32(630.5f).Zero(6 * 4);
    Bytes out(reg::kDtsPolSize, 0xAA);
    reg::EncodeDtsPol(rec, std::span<uint8_t, reg::kDtsPolSize>(out.data(), reg::kDtsPolSize));
    EXPECT_EQ(out, golden.bytes);

    // A damaged count comes back within 0-8.
    out[164] = 0xFF;
    // The count lies at offset 164 = 24 + 64 + 64 + 12. With its first and last byte changed, 2
    // becomes 0x7F0000FF, which must be cut to 8, or a loop over the transformers would run past
    // their arrays.
    out[167] = 0x7F;
    const DTSPOL back =
        reg::DecodeDtsPol(std::span<const uint8_t, reg::kDtsPolSize>(out.data(), reg::kDtsPolSize));
    EXPECT_EQ(back.nTrafos, 8);
    EXPECT_FLOAT_EQ(back.fTrafo[1], 630.5f);
    EXPECT_STREQ(back.szTrafo[1], "T2");
}

TEST(NetRegisterLines, NetworkLines) {
    NNPOL rec;
    // The blanks and the tab after the name must not become part of it.
    ASSERT_TRUE(reg::ParseNnLine(At("1001 3 12 0815001", 28, kHorniVes + "  \t"), rec));
    EXPECT_EQ(rec.lGlobalId, 1001);
    EXPECT_EQ(rec.wNumber, 3);
    EXPECT_EQ(rec.wUnit, 12);
    // The village code comes from the first four digits of the object number: 0815001 gives 815.
    EXPECT_EQ(rec.wVillage, 815);
    EXPECT_STREQ(rec.szObjNumber, "0815001");
    EXPECT_EQ(std::string(rec.szName), kHorniVes);
    EXPECT_EQ(std::string(rec.szLabel), kLabel03);

    struct Case {
        std::string line;
        bool parsed;
        std::string name;
        std::string objNumber;
    };
    // A line needs three numbers that fit their fields: id, network number and unit. The object
    // number and the name may be missing and are then empty. Texts too long for their field are
    // cut, not refused: 80 letters become 63 and a zero.
    const Case cases[] = {
        {"1 2 3 0001", true, "", "0001"},                    // ends before the name's column
        {"1 2 3", true, "", ""},                             // no word
        {"1 2", false, "", ""},                              // two numbers only
        {"", false, "", ""},                                 // empty line
        {"1 2 x3 0001", false, "", ""},                      // third is no number
        {"1 70000 3 0001", false, "", ""},                   // network number beyond 16 bits
        {"1 -1 3 0001", false, "", ""},                      // negative network number
        {"99999999999 1 3 0001", false, "", ""},             // id beyond 32 bits
        {"1 2 3 0123456789ABCDEF", true, "", "0123456789A"}, // word cut to 11 characters
        {At("1 2 3 0001", 28, std::string(80, 'n')), true, std::string(63, 'n'), "0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new record for each case, so no text of an earlier line can pass for a result of this
        // one.
        NNPOL r;
        ASSERT_EQ(reg::ParseNnLine(c.line, r), c.parsed);
        if (!c.parsed) continue;
        EXPECT_EQ(std::string(r.szName), c.name);
        EXPECT_EQ(std::string(r.szObjNumber), c.objNumber);
    }
}

TEST(NetRegisterLines, StationNamesAndTransformers) {
    struct Case {
        std::string line;
        std::string name1, name2;
        std::vector<std::pair<std::string, float>> trafos;
    };
    const std::string head = "7 75 1 0815001";
    std::string exact78 = At(head, 28, "Horni - Ves");
    exact78.resize(78, ' ');
    std::string two = At(At(At(head, 28, "Ves"), 79, "T1 400"), 93, "T2 630.5");
    two.resize(106, ' ');
    // Nine cells at columns 79, 93 and so on to 79 + 14 * 8 = 191. The record holds eight
    // transformers, so "N8 8" must be dropped without failing the line.
    std::string nine;
    for (int i = 0; i < 9; ++i)
        nine = At(nine.empty() ? At(head, 28, "V") : nine, 79 + 14 * i,
                  "N" + std::to_string(i) + " " + std::to_string(i));
    std::vector<std::pair<std::string, float>> eight;
    for (int i = 0; i < 8; ++i) eight.push_back({"N" + std::to_string(i), float(i)});
    std::string broken = At(At(At(head, 28, "V"), 79, "T1 400"), 93, "T2 x");
    broken.resize(120, ' ');
    // 1e300 fits a double but is far beyond the largest float, about 3.4e38.
    std::string huge = At(At(head, 28, "V"), 79, "T1 1e300");
    huge.resize(95, ' ');
    // A dash splits the name in two, but only within the name's columns 28 to 77. In the case of
    // 49 letters the dash stands at 28 + 49 = 77, the last of them, so "bbb" lies outside and the
    // second name is empty.
    const Case cases[] = {
        {At(head, 28, "Horni-Ves"), "Horni", "Ves", {}},
        {exact78, "Horni ", " Ves", {}}, // blanks by the dash stay; 78 columns: no cells
        {At(head, 28, "Dolni Ves"), "Dolni Ves", "", {}},
        {At(head, 28, std::string(49, 'a') + "-bbb"), std::string(49, 'a'), "", {}},
        {two, "Ves", "", {{"T1", 400.0f}, {"T2", 630.5f}}},
        {nine, "V", "", eight},
        {broken, "V", "", {{"T1", 400.0f}}}, // the list ends at a cell without a number
        {huge, "V", "", {}},                 // or at a value no float holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DTSPOL r;
        ASSERT_TRUE(reg::ParseDtsLine(c.line, r));
        EXPECT_EQ(r.wType, 75);
        EXPECT_EQ(std::string(r.szName1), c.name1);
        EXPECT_EQ(std::string(r.szName2), c.name2);
        // An ASSERT, since the loop below indexes the record's arrays by the expected count.
        ASSERT_EQ(r.nTrafos, static_cast<int>(c.trafos.size()));
        for (size_t i = 0; i < c.trafos.size(); ++i) {
            EXPECT_EQ(std::string(r.szTrafo[i]), c.trafos[i].first);
            EXPECT_FLOAT_EQ(r.fTrafo[i], c.trafos[i].second);
        }
    }
}

TEST_F(NetRegister, ImportMakesTheFourTables) {
    WriteFixture();
    RunAll();

    const Bytes nn = ReadAll(dir.File("NN.DAT"));
    ASSERT_EQ(nn.size(), 3 * reg::kNnPolSize);
    ByteBuilder first;
    first.U32(1001).U16(3).U16(815).U16(12).Zero(14).Text(kHorniVes, 64).Text(kLabel03, 64);
    first.Text("0815001", 12);
    EXPECT_EQ(Slice(nn, 0, reg::kNnPolSize), first.bytes);

    const Bytes dts = ReadAll(dir.File("DTS.DAT"));
    ASSERT_EQ(dts.size(), 4 * reg::kDtsPolSize);
    // Stations keep the order of the text list, so the first record is 2002, though 2001 has the
    // lower id.
    ByteBuilder station;
    station.U32(2002).U16(75).U16(700).U16(20).Zero(14).Text("Dolni", 64).Text("", 64);
    station.Text("0700001", 12).U32(2).Text("T1", 16).Text("T2", 16).Zero(6 * 16);
    station.F32(400.0f).F32(630.5f).Zero(6 * 4);
    EXPECT_EQ(Slice(dts, 0, reg::kDtsPolSize), station.bytes);

    // The networks give villages 815 and 900; station 700 then adds one before them and 999 one
    // after. Village 815 counts stations 2001 and 2004, though 999 lies between them in DTS.DAT,
    // and points to the first, at 1 * 328. It keeps the name from its network, not from a station.
    const Bytes villages = Concat({
        Village(20, 700, "Dolni", 1, 0, 0, 0),
        Village(12, 815, kHorniVes, 2, 2, 328, 0),
        Village(0, 900, "Nikde", 0, 1, 0, 328),
        Village(14, 999, "Konec", 1, 0, 656, 0),
    });
    EXPECT_EQ(ReadAll(dir.File("VILLAGE.DAT")), villages);
    // Units in ascending order; the unit-0 village is in none.
    EXPECT_EQ(ReadAll(dir.File("VUX.DAT")),
              Concat({Unit(12, {84}), Unit(14, {252}), Unit(20, {0})}));
    EXPECT_TRUE(NoTemporaryLeft());
}

TEST_F(NetRegister, LookupByGlobalId) {
    WriteFixture();
    RunAll();
    DTSPOL station;
    NNPOL network;
    // The result tells which record was filled: 2 a network, 1 a station, 0 none. With TRUE
    // stations are left out, so 2003 is found only with FALSE.
    EXPECT_EQ(GetGlobalIdViaKorvu(1002, &station, &network, folder(), TRUE), 2);
    EXPECT_EQ(network.wNumber, 4);
    EXPECT_STREQ(network.szName, "Horni Ves 2");
    EXPECT_EQ(GetGlobalIdViaKorvu(2003, &station, &network, folder(), FALSE), 1);
    EXPECT_STREQ(station.szName1, "Konec");
    EXPECT_EQ(GetGlobalIdViaKorvu(2003, &station, &network, folder(), TRUE), 0);
    // Both records may be null when only the kind is wanted.
    EXPECT_EQ(GetGlobalIdViaKorvu(1002, nullptr, nullptr, folder(), TRUE), 2);

    // A missing station table counts as "not found", not as an error.
    std::filesystem::remove(dir.File("DTS.DAT"));
    EXPECT_EQ(GetGlobalIdViaKorvu(2003, &station, &network, folder(), FALSE), 0);
}

TEST_F(NetRegister, MissingInputsChangeNothing) {
    EXPECT_EQ(TransformTxtsToDats(folder()), reg::ImportResult::missing);
    EXPECT_EQ(GenerateVillagesFromDats(folder()), reg::ImportResult::missing);
    EXPECT_EQ(GenerateVuxFromVillages(folder()), reg::ImportResult::missing);
    // A step without its input must not leave even an empty table behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));

    // Networks without stations: step 1 makes only NN.DAT, step 2 villages from networks.
    WriteAll(dir.File("NN.TXT"), At("1001 3 12 0815001", 28, "Ves") + "\n");
    EXPECT_EQ(TransformTxtsToDats(folder()), reg::ImportResult::done);
    EXPECT_FALSE(std::filesystem::exists(dir.File("DTS.DAT")));
    EXPECT_EQ(GenerateVillagesFromDats(folder()), reg::ImportResult::done);
    // The station count is 0 here, so the station offset 0 points to nothing, while the network
    // offset 0 is the first record.
    EXPECT_EQ(ReadAll(dir.File("VILLAGE.DAT")), Village(12, 815, "Ves", 0, 1, 0, 0));
}

// A list without one valid line is not a missing list: the step succeeds and writes an empty
// NN.DAT. Step 2 makes of it a single village of 84 zero bytes. Its unit is 0, which goes into no
// unit record, so VUX.DAT is empty.
TEST_F(NetRegister, EmptyNetworkListGivesOneZeroVillage) {
    WriteAll(dir.File("NN.TXT"), "no numbers here\n");
    ASSERT_EQ(TransformTxtsToDats(folder()), reg::ImportResult::done);
    EXPECT_TRUE(ReadAll(dir.File("NN.DAT")).empty());
    ASSERT_EQ(GenerateVillagesFromDats(folder()), reg::ImportResult::done);
    EXPECT_EQ(ReadAll(dir.File("VILLAGE.DAT")), Bytes(reg::kVillageSize, 0));
    ASSERT_EQ(GenerateVuxFromVillages(folder()), reg::ImportResult::done);
    EXPECT_TRUE(ReadAll(dir.File("VUX.DAT")).empty());
}

TEST_F(NetRegister, LongLinesAreCutAndTheNextLineStaysWhole) {
    // The first line has 28 + 1000 characters. What is cut off must be skipped up to the line's
    // end, or the reading of the second line would begin inside the first.
    std::string nn = At("1001 3 12 0815001", 28, std::string(1000, 'n')) + "\n";
    nn += At("1002 4 12 0815002", 28, "Ves") + "\n";
    WriteAll(dir.File("NN.TXT"), nn);
    ASSERT_EQ(TransformTxtsToDats(folder()), reg::ImportResult::done);
    const Bytes table = ReadAll(dir.File("NN.DAT"));
    // An ASSERT, since the second record is read straight from the buffer below.
    ASSERT_EQ(table.size(), 2 * reg::kNnPolSize);
    // A span of fixed extent needs a count equal to that extent, so the 164 here must stay equal
    // to kNnPolSize.
    NNPOL second = reg::DecodeNnPol(
        std::span<const uint8_t, reg::kNnPolSize>(table.data() + reg::kNnPolSize, 164));
    EXPECT_EQ(second.lGlobalId, 1002);
    EXPECT_STREQ(second.szName, "Ves");
}

TEST_F(NetRegister, UnitOfMoreThan128VillagesGoesOnInAnotherRecord) {
    Bytes villages;
    // 130 villages of one unit are two more than a unit record holds. The village table is written
    // by hand, so only step 3 runs.
    for (uint16_t code = 1; code <= 130; ++code) {
        const Bytes v = Village(5, code, "V", 0, 1, 0, 0);
        villages.insert(villages.end(), v.begin(), v.end());
    }
    // The string is built from iterators, which keeps the zero bytes inside the records; a C
    // string would end at the first one.
    WriteAll(dir.File("VILLAGE.DAT"), std::string(villages.begin(), villages.end()));
    ASSERT_EQ(GenerateVuxFromVillages(folder()), reg::ImportResult::done);
    std::vector<uint32_t> first, rest;
    // The offsets go on across the records: the first ends with 127 * 84 = 10668, the second
    // starts with 128 * 84 = 10752 and has a count of 2.
    for (uint32_t i = 0; i < 128; ++i) first.push_back(i * 84);
    rest = {128 * 84, 129 * 84};
    EXPECT_EQ(ReadAll(dir.File("VUX.DAT")), Concat({Unit(5, first), Unit(5, rest)}));
}

TEST_F(NetRegister, CancelLeavesTheOldTable) {
    std::string nn;
    // Enough lines for the step to ask the sink more than once, so the cancel comes in the middle
    // of the work.
    for (int i = 0; i < 2000; ++i) nn += At(std::to_string(i) + " 1 1 0815001", 28, "Ves") + "\n";
    WriteAll(dir.File("NN.TXT"), nn);
    WriteAll(dir.File("NN.DAT"), "old");
    {
        CancellingSink sink(2);
        EXPECT_EQ(TransformTxtsToDats(folder()), reg::ImportResult::cancelled);
        // Exactly 2: after the cancel the step must not ask again.
        EXPECT_EQ(sink.tracks, 2);
    }
    EXPECT_EQ(ReadAll(dir.File("NN.DAT")), Bytes({'o', 'l', 'd'}));
    EXPECT_TRUE(NoTemporaryLeft());

    // A cancel in the station list keeps the old network table too.
    std::string dts;
    for (int i = 0; i < 2000; ++i) dts += At(std::to_string(i) + " 75 1 0815001", 28, "S") + "\n";
    WriteAll(dir.File("DTS.TXT"), dts);
    {
        // 2000 network lines give 7 looks at the sink; the station list is cancelled at its 2nd.
        CancellingSink sink(9);
        EXPECT_EQ(TransformTxtsToDats(folder()), reg::ImportResult::cancelled);
        EXPECT_EQ(sink.tracks, 9);
    }
    // The network list was read to its end before this cancel, yet its table is still the old one:
    // neither table may be replaced until both lists are through.
    EXPECT_EQ(ReadAll(dir.File("NN.DAT")), Bytes({'o', 'l', 'd'}));
    EXPECT_FALSE(std::filesystem::exists(dir.File("DTS.DAT")));
    EXPECT_TRUE(NoTemporaryLeft());
}

TEST_F(NetRegister, DamagedTablesFailWithAClearTextAndKeepTheOldOnes) {
    // 84 + 10 bytes are one whole record and a rest. A length that is no multiple of the record
    // size marks the table as damaged.
    WriteAll(dir.File("VILLAGE.DAT"), std::string(reg::kVillageSize + 10, '\0'));
    WriteAll(dir.File("VUX.DAT"), "old");
    CString error;
    EXPECT_EQ(GenerateVuxFromVillages(folder(), &error), reg::ImportResult::failed);
    EXPECT_NE(error.ToUtf8().find("VILLAGE.DAT is damaged"), std::string::npos) << error.ToUtf8();
    EXPECT_EQ(ReadAll(dir.File("VUX.DAT")), Bytes({'o', 'l', 'd'}));

    WriteAll(dir.File("NN.DAT"), std::string(reg::kNnPolSize - 1, '\0'));
    WriteAll(dir.File("VILLAGE.DAT"), "old");
    // The error text is optional; without a place for it the step fails in the same way.
    EXPECT_EQ(GenerateVillagesFromDats(folder()), reg::ImportResult::failed);
    EXPECT_EQ(ReadAll(dir.File("VILLAGE.DAT")), Bytes({'o', 'l', 'd'}));
    EXPECT_TRUE(NoTemporaryLeft());
}

// A table that cannot be written fails its step; the import stops there and says why.
TEST_F(NetRegister, ImportStopsAtAFailedStepAndShowsTheReason) {
    fw::test::ScriptedMessages messages;
    fw::RegisterResourceModule("NetRegisterTest").AddStrings(NetRegisterStrings());
    // The destructor takes the strings out again even when an ASSERT leaves the test early, so
    // they cannot reach other tests.
    struct Unregister {
        ~Unregister() { fw::UnregisterResourceModule("NetRegisterTest"); }
    } unregister;
    WriteAll(dir.File("NN.TXT"), At("1001 3 12 0815001", 28, "Ves") + "\n");
    // Where the new village table would be written lies a folder.
    std::filesystem::create_directory(dir.File("VILLAGE.DAT.~new"));
    // One answer for the one message box expected. The exact count below also shows that the
    // failure is reported once, not again by each step.
    messages.Answer(IDOK);
    EXPECT_EQ(ImportNetworkRegister(folder()), reg::ImportResult::failed);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Network register");
    const std::string text = messages.Last().TextUtf8();
    EXPECT_EQ(text.rfind("The network register could not be imported: ", 0), 0u) << text;
    EXPECT_NE(text.find("VILLAGE.DAT.~new"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::exists(dir.File("NN.DAT"))); // step 1 went through
    EXPECT_FALSE(std::filesystem::exists(dir.File("VILLAGE.DAT")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("VUX.DAT"))); // step 3 did not run

    // With the folder gone the same import runs through from the start. The count stays at 1,
    // since success shows no message.
    std::filesystem::remove(dir.File("VILLAGE.DAT.~new"));
    EXPECT_EQ(ImportNetworkRegister(folder()), reg::ImportResult::done);
    EXPECT_TRUE(std::filesystem::exists(dir.File("VUX.DAT")));
    EXPECT_EQ(messages.Count(), 1u);
}

TEST_F(NetRegister, TablesBeyondTheirOffsetsAreRefusedUnread) {
    // Sparse files: their length is all that is looked at.
    constexpr uintmax_t kFiveGiB = 5ull << 30;
    WriteAll(dir.File("VILLAGE.DAT"), "");
    std::filesystem::resize_file(dir.File("VILLAGE.DAT"), kFiveGiB);
    EXPECT_EQ(GenerateVuxFromVillages(folder()), reg::ImportResult::failed);
    EXPECT_FALSE(std::filesystem::exists(dir.File("VUX.DAT")));

    WriteAll(dir.File("NN.DAT"), "");
    std::filesystem::resize_file(dir.File("NN.DAT"), kFiveGiB);
    CString error;
    EXPECT_EQ(GenerateVillagesFromDats(folder(), &error), reg::ImportResult::failed);
    // 5 GiB is no multiple of 164 either, so the text shows that the limit refused the table and
    // not the check for damage.
    EXPECT_NE(error.ToUtf8().find("4 GB"), std::string::npos) << error.ToUtf8();
    // The old village table, still 5 GiB long from above, must not be replaced by the failed step.
    EXPECT_EQ(std::filesystem::file_size(dir.File("VILLAGE.DAT")), kFiveGiB);
    EXPECT_TRUE(NoTemporaryLeft());
}

TEST_F(NetRegister, UngroupedListsKeepTheWalkFromTheStart) {
    // Networks out of order give villages out of order: a station goes to the first village of
    // its code, a new one before the first village of a higher code.
    WriteAll(dir.File("NN.TXT"), At("1 1 1 0815001", 28, "A") + "\n" +
                                     At("2 1 2 0700001", 28, "B") + "\n" +
                                     At("3 1 1 0815002", 28, "C") + "\n");
    WriteAll(dir.File("DTS.TXT"),
             At("10 75 1 0815009", 28, "S") + "\n" + At("11 75 3 0750001", 28, "D") + "\n");
    RunAll();
    // The networks give A, B and C in list order; the two villages 815 are not joined, as 700 lies
    // between them. Station 10 goes to A, the first 815. Station 11 has the new code 750 and goes
    // before A, the first higher code, although 700 comes later. It is the second station, hence
    // offset 328.
    EXPECT_EQ(ReadAll(dir.File("VILLAGE.DAT")), Concat({
                                                    Village(3, 750, "D", 1, 0, 328, 0),
                                                    Village(1, 815, "A", 1, 1, 0, 0),
                                                    Village(2, 700, "B", 0, 1, 0, 164),
                                                    Village(1, 815, "C", 0, 1, 0, 328),
                                                }));
    // Unit 1 has its villages at places 1 and 3 of the table, 84 and 3 * 84 = 252, in one record
    // although unit 2 lies between them.
    EXPECT_EQ(ReadAll(dir.File("VUX.DAT")),
              Concat({Unit(1, {84, 252}), Unit(2, {168}), Unit(3, {0})}));
}

TEST_F(NetRegister, CancelInLaterStepsLeavesTheirOldTables) {
    // 2000 networks in 2000 villages (codes 1001-3000) of unit 1.
    std::string nn;
    // A different code for each network keeps them from being joined, so steps 2 and 3 have 2000
    // records to walk and reach a look at the sink.
    for (int i = 1; i <= 2000; ++i)
        nn += At(std::to_string(i) + " 1 1 " + std::to_string(1000 + i) + "001", 28, "Ves") + "\n";
    WriteAll(dir.File("NN.TXT"), nn);
    ASSERT_EQ(TransformTxtsToDats(folder()), reg::ImportResult::done);
    WriteAll(dir.File("VILLAGE.DAT"), "old");
    {
        CancellingSink sink(1);
        EXPECT_EQ(GenerateVillagesFromDats(folder()), reg::ImportResult::cancelled);
    }
    EXPECT_EQ(ReadAll(dir.File("VILLAGE.DAT")), Bytes({'o', 'l', 'd'}));

    // Step 3 needs a real village table, so the "old" one is replaced by an uncancelled run first.
    ASSERT_EQ(GenerateVillagesFromDats(folder()), reg::ImportResult::done);
    WriteAll(dir.File("VUX.DAT"), "old");
    {
        CancellingSink sink(1);
        EXPECT_EQ(GenerateVuxFromVillages(folder()), reg::ImportResult::cancelled);
    }
    EXPECT_EQ(ReadAll(dir.File("VUX.DAT")), Bytes({'o', 'l', 'd'}));
    EXPECT_TRUE(NoTemporaryLeft());
}
