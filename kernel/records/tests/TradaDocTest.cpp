/*
 * Checks the base record document against bytes written out by hand, so that a change of the
 * stored layout shows even when storing and loading still agree with each other. The byte helpers
 * build a record part, with a false size if wanted, and pass it through an archive on a memory
 * file, optionally behind some leading bytes. Further tests cover names, copying, the information
 * block and joined comments on documents in memory. The last group works on real files: a comment
 * may be rewritten in place only where the document knows what lies there, which depends on the
 * data offset set by storing or loading. The upgrade level and the device types are process-wide,
 * so the tests that change them put them back.
 */
#include "kernel/records/TradaDoc.h"

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/look/PhPrintHeader.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/tests/ZuviTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first: 1000 with width 4 becomes E8 03 00 00, and 0x8010 with width 2
// becomes 10 80.
void AppendLe(Bytes& out, uint32_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A length of 255 does not fit this short form, where that byte announces a longer length field,
// so the strings passed here must be shorter.
void AppendString(Bytes& out, const std::string& s) {
    out.push_back(static_cast<uint8_t>(s.size())); // short strings: u8 length, then the bytes
    out.insert(out.end(), s.begin(), s.end());
}

// The record part as stored: name, title, 512 comment bytes, size (4 bytes, or 2 in an old
// archive), information block.
Bytes RecordPart(const std::string& name, const std::string& title, const std::string& comment,
                 const Bytes& info, int sizeWidth = 4, uint32_t sizeField = ~0u) {
    Bytes out;
    AppendString(out, name);
    AppendString(out, title);
    // The comment field has a fixed size whatever the text: the rest stays zero. The text passed
    // in must fit into TRADA_POZN_SIZE bytes.
    Bytes pozn(TRADA_POZN_SIZE, 0);
    std::memcpy(pozn.data(), comment.data(), comment.size());
    out.insert(out.end(), pozn.begin(), pozn.end());
    // ~0u means "write the true size of info". Any other value is written as it is, which lets a
    // test announce more bytes than follow, or a negative size.
    AppendLe(out, sizeField == ~0u ? static_cast<uint32_t>(info.size()) : sizeField, sizeWidth);
    out.insert(out.end(), info.begin(), info.end());
    return out;
}

// The leading filler puts the document at a position other than 0, so a data offset counted from
// the file's start differs from one counted from the record. The filler is cut off again before
// returning.
Bytes StoreToBytes(CTradaDoc& doc, size_t lead = 0) {
    CMemFile file;
    const Bytes head(lead, 0xEE);
    if (lead) file.Write(head.data(), static_cast<uint32_t>(lead));
    {
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        // Closing the archive flushes its buffer into the file. Until then the file's length and
        // contents may be incomplete.
        ar.Close();
    }
    Bytes all(file.GetLength());
    file.SeekToBegin();
    file.Read(all.data(), static_cast<uint32_t>(all.size()));
    return Bytes(all.begin() + static_cast<std::ptrdiff_t>(lead), all.end());
}

void LoadFromBytes(CTradaDoc& doc, const Bytes& bytes, size_t lead = 0) {
    CMemFile file;
    Bytes all(lead, 0xEE);
    all.insert(all.end(), bytes.begin(), bytes.end());
    file.Write(all.data(), static_cast<uint32_t>(all.size()));
    // The archive starts at the current file position, so the filler is skipped here and the
    // document sees the same absolute positions as when it was stored.
    file.Seek(static_cast<int64_t>(lead), CFile::begin);
    CArchive ar(&file, CArchive::load);
    doc.Serialize(ar);
}

// Resets the process-wide upgrade level whatever a test left.
struct UpgradeGuard {
    // The destructor runs even when an ASSERT leaves the test early, so the tests after it do not
    // read 2-byte sizes by accident.
    ~UpgradeGuard() { SetUpgradeFlag(0); }
};

TEST(TradaDocArchive, StoresTheRecordPartByteForByteAndReadsItBack) {
    CTradaDoc doc;
    doc.m_strObjName = "A";
    doc.m_strDocTitle = "T";
    doc.SetPozn("Hi\r\nthere");
    doc.AllocInfo(3);
    doc.GetInfo()[0] = 1;
    doc.GetInfo()[1] = 2;
    doc.GetInfo()[2] = 0xFF;

    const size_t lead = 276; // where the record's block lies in the object file
    const Bytes stored = StoreToBytes(doc, lead);
    EXPECT_EQ(stored, RecordPart("A", "T", "Hi\r\nthere", {1, 2, 0xFF}));
    // Name and title take a length byte and one letter each, 2 + 2 = 4 bytes, so the comment
    // starts at 276 + 4 = 280. This is the position that WritePoznInPlace relies on later.
    EXPECT_EQ(doc.GetDataOffset(), static_cast<int32_t>(lead + 4)); // after both strings

    CTradaDoc back;
    LoadFromBytes(back, stored, lead);
    EXPECT_STREQ(back.m_strObjName, "A");
    EXPECT_STREQ(back.m_strDocTitle, "T");
    EXPECT_STREQ(back.GetPozn(), "Hi\r\nthere");
    ASSERT_EQ(back.GetInfoSize(), 3);
    EXPECT_EQ(Bytes(back.GetInfo(), back.GetInfo() + 3), (Bytes{1, 2, 0xFF}));
    EXPECT_EQ(back.GetDataOffset(), static_cast<int32_t>(lead + 4));
}

TEST(TradaDocArchive, EmptyInformationBlockStoresSizeZeroAndNothingAfter) {
    CTradaDoc doc;
    EXPECT_EQ(StoreToBytes(doc), RecordPart("", "", "", {}));
    CTradaDoc back;
    // The document holds a block of 8 bytes before the load. A stored size of zero must release
    // it, not leave the old block standing.
    back.AllocInfo(8);
    LoadFromBytes(back, RecordPart("", "", "", {}));
    EXPECT_EQ(back.GetInfoSize(), 0);
    EXPECT_EQ(back.GetInfo(), nullptr);
}

TEST(TradaDocArchive, StoredObjectNameIsUsedOnlyWhenTheDocumentHasNone) {
    CTradaDoc named;
    // The object's name belongs to the document that is being filled, so a name already set wins
    // over the stored one. The title is taken from the archive in both cases.
    named.m_strObjName = "Substation 7";
    LoadFromBytes(named, RecordPart("Stored", "Rec", "", {}));
    EXPECT_STREQ(named.m_strObjName, "Substation 7");
    EXPECT_STREQ(named.m_strDocTitle, "Rec");

    CTradaDoc unnamed;
    LoadFromBytes(unnamed, RecordPart("Stored", "Rec", "", {}));
    EXPECT_STREQ(unnamed.m_strObjName, "Stored");
}

TEST(TradaDocArchive, OldSizeWordTellsTheGenerationByBit15) {
    // Bit 15 is a mark and the lower 15 bits are the size, so both words mean 0x10 = 16 bytes.
    // With the bit set the level stays 1; with it clear the load raises it to 3.
    const struct {
        uint16_t word;
        int level;
    } cases[] = {{0x8010, 1}, {0x0010, 3}};
    for (const auto& c : cases) {
        UpgradeGuard guard;
        // A level other than 0 makes the load read the size as two bytes. It must be set before
        // loading, or the first two bytes of the block would be taken as part of the size.
        SetUpgradeFlag(1); // an object file of an older generation is being read
        Bytes info(16);
        // The bytes all differ, so a block read from a shifted position would not compare equal.
        for (size_t i = 0; i < info.size(); ++i) info[i] = static_cast<uint8_t>(0x40 + i);
        CTradaDoc doc;
        LoadFromBytes(doc, RecordPart("A", "T", "x", info, 2, c.word));
        EXPECT_EQ(IsUpgrade(), c.level) << std::hex << c.word;
        ASSERT_EQ(doc.GetInfoSize(), 16);
        EXPECT_EQ(Bytes(doc.GetInfo(), doc.GetInfo() + 16), info);
        EXPECT_STREQ(doc.GetPozn(), "x");
    }
}

TEST(TradaDocArchive, DamagedSizesThrowAndLeaveTheDocumentAsItWas) {
    // The first two archives announce more than they hold: 1000 bytes with 2 present, and
    // 0x7FFFFFFF with none. The huge size must end in an archive error like the other, not in a
    // failed allocation.
    const Bytes tooLong = RecordPart("A", "T", "new", {1, 2}, 4, 1000);
    const Bytes huge = RecordPart("A", "T", "new", {}, 4, 0x7FFFFFFF);
    Bytes cutComment = RecordPart("A", "T", "new", {});
    // Of these 100 bytes 4 belong to the strings, which leaves 96 of the 512 comment bytes.
    cutComment.resize(100);
    for (const Bytes* bytes : std::vector<const Bytes*>{&tooLong, &huge, &cutComment}) {
        CTradaDoc doc;
        doc.SetPozn("old");
        doc.m_strDocTitle = "kept";
        doc.AllocInfo(4);
        EXPECT_THROW(LoadFromBytes(doc, *bytes), CArchiveException);
        EXPECT_STREQ(doc.GetPozn(), "old");
        EXPECT_STREQ(doc.m_strDocTitle, "kept");
        // The name was read without trouble before the damage was met, yet it must not appear in
        // the document: fields are taken over after the whole part has been read.
        EXPECT_TRUE(doc.m_strObjName.IsEmpty());
        EXPECT_EQ(doc.GetInfoSize(), 4);
    }
}

TEST(TradaDocArchive, NegativeSizeReadsNoBlock) {
    CTradaDoc doc;
    // 0xFFFFFFF0 is -16 as a signed 32-bit number. It counts as an empty block and not as damage,
    // unlike the sizes above that are too large.
    LoadFromBytes(doc, RecordPart("A", "T", "", {}, 4, 0xFFFFFFF0u));
    EXPECT_EQ(doc.GetInfoSize(), 0);
}

TEST(TradaDocArchive, CommentWithoutTerminatorIsCutTo511Characters) {
    Bytes bytes = RecordPart("A", "T", "", {});
    // The comment starts at 4, after two strings of 2 bytes. All 512 bytes are filled, so no
    // terminator is left, and the load must give up the last character for one.
    std::memset(bytes.data() + 4, 'z', TRADA_POZN_SIZE);
    CTradaDoc doc;
    LoadFromBytes(doc, bytes);
    EXPECT_EQ(std::strlen(doc.GetPozn()), static_cast<size_t>(TRADA_POZN_MAX_TEXT));
}

TEST(TradaDoc, DefaultNames) {
    CTradaDoc doc;
    doc.m_strNodePath = "C:\\Data\\4711_03.kme";
    doc.m_strObjName = "Substation";
    const struct {
        int kind;
        int result;
        const char* name;
    } cases[] = {
        {KEXAL_NAME_NODE_CODE, 1, "4711"},
        {KEXAL_NAME_RECORD_NUMBER, 1, "1"},
        {KEXAL_NAME_OBJECT, 1, "Substation"},
        {0, 0, ""},
        {4, 0, ""},
    };
    // The node code is the file name up to the underscore, 4711 from 4711_03.kme. Kinds outside
    // the known ones, 0 and 4 here, return 0 and leave the name empty.
    for (const auto& c : cases) {
        CString name;
        EXPECT_EQ(doc.OnDefaultName(name, c.kind), c.result) << c.kind;
        EXPECT_STREQ(name, c.name) << c.kind;
    }
    // Record numbers count from 0 inside and from 1 for the user, so 41 is shown as 42.
    doc.m_nRecordNum = 41;
    CString name;
    doc.OnDefaultName(name, KEXAL_NAME_RECORD_NUMBER);
    EXPECT_STREQ(name, "42");
}

TEST(TradaDoc, FileMoveShiftsTheDataOffsetNeverBelowZero) {
    const struct {
        int32_t offset;
        int32_t distance;
        int32_t result;
    } cases[] = {{200, -500, 0}, {200, 300, 500}, {200, -200, 0}, {1000, -1, 999}};
    // 200 - 500 would be -300 and is held at 0. An offset of 0 also means that no stored comment
    // is known, so the document then refuses to write in place.
    for (const auto& c : cases) {
        CTradaDoc doc;
        doc.SetDataOffset(c.offset);
        doc.OnDocFileMoved(c.distance);
        EXPECT_EQ(doc.GetDataOffset(), c.result) << c.offset << " " << c.distance;
    }
}

TEST(TradaDoc, AllocInfoKeepsSizedBlocksAndTheirBytes) {
    CTradaDoc doc;
    doc.AllocInfo(0);
    EXPECT_EQ(doc.GetInfo(), nullptr);

    doc.AllocInfo(100);
    uint8_t* block = doc.GetInfo();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Bytes(block, block + 100), Bytes(100, 0));
    block[0] = 7;
    block[99] = 9;
    // Asking for the size the block already has must keep the block and its contents; the pointer
    // taken above stays valid.
    doc.AllocInfo(100);
    EXPECT_EQ(doc.GetInfo(), block);

    // A new size may move the block, so GetInfo is asked again from here on. Growing keeps the old
    // 100 bytes, and shrinking to 50 keeps those that still fit.
    doc.AllocInfo(200);
    EXPECT_EQ(doc.GetInfoSize(), 200);
    EXPECT_EQ(doc.GetInfo()[0], 7);
    EXPECT_EQ(doc.GetInfo()[99], 9);
    doc.AllocInfo(50);
    EXPECT_EQ(doc.GetInfo()[0], 7);

    doc.AllocInfo(0);
    EXPECT_EQ(doc.GetInfo(), nullptr);
    EXPECT_EQ(doc.GetInfoSize(), 0);
    // A negative size is refused with an exception and not treated as zero, which would silently
    // drop the block.
    EXPECT_THROW(doc.AllocInfo(-1), CMemoryException);
}

TEST(TradaDoc, CreateCopiesTheRecordButNotTheProfileKind) {
    CTradaDoc src;
    src.m_strNodePath = "C:\\Data\\4711.kme";
    src.m_strDocTitle = "Week";
    src.m_strObjName = "Obj";
    src.m_nRecordNum = 3;
    src.SetPozn("note");
    // An offset other than 0 is set so that the 0 expected in the copy shows a deliberate reset.
    src.SetDataOffset(812);
    src.m_bSeparateRecs = 1;
    src.m_nReserved1 = 5;
    src.m_nReserved2 = 6;
    src.m_nProfileKind = 2;
    src.m_wTracType = 0x1234;
    src.m_wTracFirmware = 0x0201;
    src.AllocInfo(4);
    std::memcpy(src.GetInfo(), "abcd", 4);

    CTradaDoc copy;
    ASSERT_EQ(copy.Create(&src, 1), 1);
    EXPECT_STREQ(copy.m_strNodePath, "C:\\Data\\4711.kme");
    EXPECT_STREQ(copy.m_strDocTitle, "Week");
    EXPECT_STREQ(copy.m_strObjName, "Obj");
    EXPECT_EQ(copy.m_nRecordNum, 3);
    EXPECT_STREQ(copy.GetPozn(), "note");
    // The copy's comment lies nowhere in the file: it writes nothing over the source's.
    EXPECT_EQ(copy.GetDataOffset(), 0);
    EXPECT_FALSE(copy.WritePoznInPlace());
    EXPECT_EQ(copy.m_bSeparateRecs, 1);
    EXPECT_EQ(copy.m_nReserved1, 5);
    EXPECT_EQ(copy.m_nReserved2, 6);
    // The source has 2 here. The profile kind is the one field checked below, besides the data
    // offset, that the copy does not take over.
    EXPECT_EQ(copy.m_nProfileKind, 0);
    EXPECT_EQ(copy.m_wTracType, 0x1234);
    EXPECT_EQ(copy.m_wTracFirmware, 0x0201);
    ASSERT_EQ(copy.GetInfoSize(), 4);
    // The copy needs its own block, since both documents release theirs.
    EXPECT_NE(copy.GetInfo(), src.GetInfo());
    EXPECT_EQ(std::memcmp(copy.GetInfo(), "abcd", 4), 0);
    EXPECT_EQ(copy.Create(nullptr, 1), 0);
}

TEST(TradaDoc, ConcludePoznJoinsWithALineBreakAndStaysWithin511) {
    CTradaDoc doc;
    // Nothing stands in front yet, so no line break is added; the second call puts one between the
    // two texts.
    doc.ConcludePozn("first");
    EXPECT_STREQ(doc.GetPozn(), "first");
    CTradaDoc other;
    other.SetPozn("second");
    doc.ConcludePozn(&other);
    EXPECT_STREQ(doc.GetPozn(), "first\r\nsecond");

    // "first", a break and "second" make 13 characters, and another break makes 15. Of the 600
    // letters 496 fit before the limit of 511, and the rest is dropped. The 17 characters compared
    // next are those 15 and two letters.
    doc.ConcludePozn(std::string(600, 'q').c_str());
    EXPECT_EQ(std::strlen(doc.GetPozn()), static_cast<size_t>(TRADA_POZN_MAX_TEXT));
    EXPECT_EQ(std::strncmp(doc.GetPozn(), "first\r\nsecond\r\nqq", 17), 0);
}

// Binary mode keeps line ends as they are; the comparisons count exact bytes. A file that cannot
// be opened gives an empty result.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class TradaDocComment : public zuvitest::ZuviTest {};

TEST_F(TradaDocComment, RewritesExactlyTheCommentBytesInTheObjectFile) {
    CZuviDoc& object = NewObject();
    CEmeItem* item = testdev::NewRecord("A", 1000, 16);
    auto* stored = static_cast<CTradaDoc*>(item->m_pDoc);
    stored->SetPozn("old text");
    stored->AllocInfo(3);
    std::memcpy(stored->GetInfo(), "\x09\x08\x07", 3);
    ASSERT_EQ(object.SaveNewTracData(item), 1);
    // Dropping the document and opening the record again gives one that was read from the file,
    // with its offset and comment bytes taken from there. The pointer stored must not be used
    // after this.
    object.DeleteSlaveDoc(item);
    ASSERT_EQ(object.OpenTracData(2, 0), 1);
    auto* doc = static_cast<CTradaDoc*>(object.GetEme(2)->m_pDoc);
    // The final 1 + 2 are the two strings in front of the comment: an empty one, which is just its
    // length byte, and one of a single letter.
    const int32_t offset = static_cast<int32_t>(object.GetEme(2)->m_dwOffset) + 280 + 1 + 2;
    ASSERT_EQ(doc->GetDataOffset(), offset);
    const Bytes file = zuvitest::ReadBytes(Path());

    doc->SetPozn("new comment");
    ASSERT_TRUE(doc->WritePoznInPlace());
    Bytes expected = file;
    // The whole field is expected to be rewritten, not just the text. Otherwise a short comment
    // would leave the end of a longer one behind its terminator.
    std::fill_n(expected.begin() + offset, TRADA_POZN_SIZE, 0);
    std::memcpy(expected.data() + offset, "new comment", 11);
    EXPECT_EQ(zuvitest::ReadBytes(Path()), expected);
    doc->SetPozn("newer");
    // The document compares the file with the bytes it knows before writing. After a success these
    // must be the bytes just written, or this second call would be refused.
    ASSERT_TRUE(doc->WritePoznInPlace()); // over what it wrote itself
    std::fill_n(expected.begin() + offset, TRADA_POZN_SIZE, 0);
    std::memcpy(expected.data() + offset, "newer", 5);
    EXPECT_EQ(zuvitest::ReadBytes(Path()), expected);

    // The file changed behind the document's back (another copy wrote): nothing is written over
    // bytes the document does not know.
    expected[offset + 100] = 'X';
    // The changed byte lies 100 into the field, far behind the end of "newer". The refusal below
    // shows that all 512 bytes are compared and not just the visible text.
    zuvitest::WriteBytes(Path(), expected);
    doc->SetPozn("lost?");
    EXPECT_FALSE(doc->WritePoznInPlace());
    EXPECT_EQ(zuvitest::ReadBytes(Path()), expected);
}

TEST(TradaDocCommentWithoutObject, RefusesToWriteWhereNoStoredCommentLies) {
    fw::test::TempDir dir;
    const std::string path = dir.File("4711.kme");
    // With 600 bytes, offset 200 would need 200 + 512 = 712 and fails on length alone. Offset 40
    // would fit with 552, so in the last case it is the missing file that causes the refusal.
    const Bytes file(600, 0x11);
    WriteFile(path, file);
    const struct {
        std::string nodePath;
        int32_t offset;
    } cases[] = {
        {path, 0},                     // never read from or stored in the file
        {path, 200},                   // 512 bytes from there pass the file's end
        {dir.File("missing.kme"), 40}, // no such file
    };
    for (const auto& c : cases) {
        CTradaDoc doc;
        doc.m_strNodePath = c.nodePath.c_str();
        doc.SetDataOffset(c.offset);
        doc.SetPozn("x");
        EXPECT_FALSE(doc.WritePoznInPlace()) << c.nodePath << " " << c.offset;
        // A refused call must not have touched the existing file, neither its contents nor its
        // length.
        EXPECT_EQ(ReadFile(path), file);
    }
}

} // namespace

namespace {

TEST(TradaDoc, HeaderTakesTheNamesAndTheRecordTitle) {
    CTradaDoc doc;
    doc.m_strNodePath = "C:\\Data\\4711_03.kme";
    doc.m_strObjName = "Substation";
    doc.m_strDocTitle = "Week 12";
    CPhPrintHeader header;
    // A header may be used for several documents in turn. The old text shows that a document
    // without a type clears the field and does not just skip it.
    header.m_strDevTypeName = "stale";
    doc.OnAssignHeader(&header);
    EXPECT_STREQ(header.m_strNodeCode, "4711");
    EXPECT_STREQ(header.m_strNodeName, "Substation");
    EXPECT_STREQ(header.m_strRecordTitle, "Week 12");
    EXPECT_STREQ(header.m_strDevTypeName, ""); // a document without a registered type

    // A record of a registered type carries the type's own name, not a variant's.
    fw::test::ClearDeviceTypes();
    CDeviceType type;
    type.m_nTypeId = DEVTYPE_KVT;
    type.m_pszName = "KVT";
    // The document finds its type through its template: tmpl carries the same DEVTYPE_KVT as type,
    // and AddDocument ties the document to it.
    CKexalDocTemplate tmpl(20480, RUNTIME_CLASS(CTradaDoc), nullptr, nullptr, DEVTYPE_KVT);
    tmpl.AddDocument(&doc);
    doc.OnAssignHeader(&header);
    EXPECT_STREQ(header.m_strDevTypeName, "KVT");
    // A type without a name must give an empty string, again replacing the name assigned a moment
    // ago.
    type.m_pszName = nullptr;
    doc.OnAssignHeader(&header);
    EXPECT_STREQ(header.m_strDevTypeName, "");
    // The document and the template are both local, so the tie between them is undone while both
    // still exist. The type list is emptied afterwards so that no later test meets this local
    // type.
    tmpl.RemoveDocument(&doc);
    fw::test::ClearDeviceTypes();
}

} // namespace
