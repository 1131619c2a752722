// The file targets: settings files (.reg), quantity schemes (.ksn), colour schemes (.ksc),
// printer setups (.dev), dBase tables, handheld backup databases (.pdb), the memory-card
// mailbox, and the network register's text lists and tables. Each reads the bytes as the
// program reads such a file; where our writer can write what was read, it must read back alike.
#include "fuzz/FuzzTarget.h"

#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "framework/core/Path.h"
#include "framework/core/RegFile.h"
#include "framework/core/RegKey.h"
#include "framework/core/Registry.h"
#include "kernel/base/DbFile.h"
#include "kernel/comm/HwCardInfo.h"
#include "kernel/comm/HwPalmInfo.h"
#include "kernel/comm/MailboxFile.h"
#include "kernel/comm/PdbFile.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhDevModes.h"
#include "kernel/look/PhKscFile.h"
#include "kernel/look/PhKsnFile.h"
#include "kernel/look/PhValClass.h"
#include "kernel/records/DtsPol.h"
#include "kernel/records/NetRegister.h"
#include "kernel/records/NnPol.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace kexfuzz {

namespace {

// Prints the reason and stops the process with a trap, so a broken round trip ends as a crash
// instead of a normal return. It is no C++ exception, so the catch blocks around the checks, as in
// RunKsn, cannot swallow it.
[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    __builtin_trap();
}

// A view of the input, not a copy, so it must not outlive `in`. The length comes from the span, so
// zero bytes stay part of the text; RunRegisterLists splits on one.
std::string_view Text(std::span<const uint8_t> in) {
    return {reinterpret_cast<const char*>(in.data()), in.size()};
}

Bytes ToBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// --- .reg

const fw::RegFileRootName kRoots[] = {{"HKEY_CURRENT_USER", ""},
                                      {"HKEY_CLASSES_ROOT", "Software\\Classes"}};

// Reads, writes, reads and writes again, then compares the two written texts rather than the
// trees. What the first read refuses is ignored, since the input may be anything; our own text
// must be read without one refused line.
void RunRegFile(std::span<const uint8_t> in) {
    fw::RegKeyNode root{CString()};
    fw::ReadRegText(Text(in), kRoots, root);
    const std::string written = fw::WriteRegText(root, "HKEY_CURRENT_USER");
    fw::RegKeyNode again{CString()};
    if (!fw::ReadRegText(written, kRoots, again).empty()) Fault("a written .reg line is refused");
    if (fw::WriteRegText(again, "HKEY_CURRENT_USER") != written) Fault(".reg text not stable");
}

// Values chosen for what the text form has to escape or spell differently: quotes and backslashes,
// a line break, an empty value name, a number and a binary block.
std::vector<Bytes> RegFileSeeds() {
    fw::RegKeyNode root{CString()};
    auto paths = root.AddSubkey("Software")->AddSubkey("JVQ Systems")->AddSubkey("Paths");
    auto text = [](const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); };
    paths->SetValue({"Root Data", REG_SZ, text("C:\\Data \"x\"")});
    paths->SetValue({"", REG_SZ, text("line\r\nbreak")});
    // The data of a REG_DWORD are its bytes with the lowest first, so this is the number 1.
    paths->SetValue({"Selected way", REG_DWORD, {1, 0, 0, 0}});
    std::vector<uint8_t> block(70);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
    paths->SetValue({"Block", REG_BINARY, block});
    root.AddSubkey("Software")
        ->AddSubkey("Classes")
        ->AddSubkey(".kme")
        ->SetValue({"", REG_SZ, text("Kexal.Document")});
    // The second seed is written by hand to reach forms the first does not hold: the other root of
    // kRoots, and a string given as hex bytes (41,42,00 is "AB" with its ending zero).
    return {ToBytes(fw::WriteRegText(root, "HKEY_CURRENT_USER")),
            ToBytes("REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\.ksn]\r\n@=hex(1):41,42,00\r\n")};
}

// --- .ksn and .ksc

void RunKsn(std::span<const uint8_t> in) {
    // Decoding stands outside the try block: a CException is accepted from the writer and the
    // check after it, but one thrown here leaves the target. The damaged flag of this first scheme
    // is not looked at, so classes kept from a damaged input are written and checked too.
    const ph::KsnScheme scheme = ph::DecodeKsn(in);
    try {
        const Bytes bytes = ph::EncodeKsn(scheme.classes);
        const ph::KsnScheme again = ph::DecodeKsn(bytes);
        // What we wrote must not be read as damaged, and must encode to the same bytes again.
        if (again.damaged || ph::EncodeKsn(again.classes) != bytes) Fault(".ksn not stable");
    } catch (const CException&) {
        // A scheme whose depths cannot be written back is refused by the writer.
    }
}

std::vector<Bytes> KsnSeeds() {
    return {ph::EncodeKsn(ph::ReadValClassTree())};
}

void RunKsc(std::span<const uint8_t> in) {
    PhColorSettings colors = DefaultPhColors();
    // With a result of 0 there is nothing to compare, so the input ends here.
    if (ph::DecodeKsc(in, colors) == 0) return;
    const Bytes bytes = ph::EncodeKsc(colors);
    // Starts from the same defaults as `colors`. A colour missing from the written bytes therefore
    // shows as a difference only where the input had changed it.
    PhColorSettings again = DefaultPhColors();
    ph::DecodeKsc(bytes, again);
    if (!(again == colors)) Fault(".ksc not stable");
}

std::vector<Bytes> KscSeeds() {
    return {ph::EncodeKsc(DefaultPhColors())};
}

// --- .dev

void RunDevFile(std::span<const uint8_t> in) {
    const std::optional<PhPrinterSetup> setup = ph::DecodeDevFile(in);
    if (!setup) return;
    const Bytes bytes = ph::EncodeDevFile(*setup);
    const std::optional<PhPrinterSetup> again = ph::DecodeDevFile(bytes);
    // Compares the decoded parts, not the bytes. A setup we wrote must also decode at all, hence
    // the test of `again` before it is used.
    if (!again || again->names != setup->names || again->mode != setup->mode ||
        again->margins != setup->margins)
        Fault(".dev not stable");
}

std::vector<Bytes> DevFileSeeds() {
    PhPrinterSetup setup;
    setup.names = PhDevNames{"Laser \xC5\x99", "office"};
    // The mode is optional and must be given a value before its orientation can be set through it.
    setup.mode = PhDevMode{};
    setup.mode->orientation = 2;
    setup.margins = {10, 15, 10, 20};
    return {ph::EncodeDevFile(setup)};
}

// --- dBase tables, read as the import and the checks read them

void RunDbFile(std::span<const uint8_t> in) {
    // CDbFile opens a table by its path, so the input has to become a file first. A CException
    // while opening or reading is an accepted end for a broken table.
    const std::string path = WriteFuzzFile("TABLE.DBF", in);
    try {
        CDbFile table(path.c_str(), CFile::modeRead);
        std::vector<CString> names, types;
        int count = 0;
        if (!table.GetDbStruct(names, types, &count, 0)) return;
        // The count comes from the table and may be far larger than the input could hold; the
        // limit keeps one input's run short.
        const DWORD records = std::min<DWORD>(table.GetNRecs(), 4096);
        for (DWORD r = 0; r < records; ++r) {
            // `r` only counts the rounds: GetRecord is given no index, so the table keeps its own
            // place.
            table.GetRecord();
            // Every reader is tried on every field whatever its declared type, so a number is also
            // asked for as a date, and text as a logical value.
            for (int f = 0; f < table.GetNFlds(); ++f) {
                CString text;
                int64_t time = 0;
                float v = 0;
                int on = 0;
                table.GetText(f, text);
                table.GetDate(f, &time);
                table.GetNumber(f, &v);
                table.GetLogical(f, &on);
                table.GetRawField(f);
                table.IsValidField("DATUM", f);
            }
        }
    } catch (const CException&) {
    }
}

std::vector<Bytes> DbFileSeeds() {
    const std::string path = FuzzFolder() + "/SEED.DBF";
    {
        // The inner block destroys the table object before the file is read back below.
        CDbFile table(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        // Names and types go together by index: "CAS" is an "A8" field, "POZN" an "A20" one. The
        // Put calls below use the same index.
        const CString names[] = {"DATUM", "CAS", "U1", "OK", "POZN"};
        const CString types[] = {"D", "A8", "N", "S", "A20"};
        table.CreateDbStruct(names, types, 0);
        for (int r = 0; r < 3; ++r) {
            // 86,400,000 milliseconds are one day, so the three records are dated a day apart.
            table.PutDate(0, int64_t{63'800'000'000'000} + r * 86'400'000);
            table.PutText(1, "12:00:00");
            table.PutNumber(2, 230.25 + r);
            table.PutLogical(3, r % 2);
            // The first record has an empty text, the other two one that ends in a carriage
            // return.
            table.PutText(4, r ? "note\r" : "");
            table.AddRecord();
        }
        table.UpdateDbStruct();
        table.CloseDbStruct();
    }
    return {fw::ReadWholeFile(path.c_str())};
}

// --- .pdb, answered as the handheld way answers requests from it

void RunPdb(std::span<const uint8_t> in) {
    const std::string path = WriteFuzzFile("BACKUP.PDB", in);
    CPalmDatabase db;
    if (!db.Open(path.c_str())) return;
    uint8_t buffer[4096];
    for (const int command : {1, 0x14, 0x15, 0x16, 0x1F, 0x26, 0x39, 0x116, 0x216}) {
        // Commands the database does not serve are skipped, so Rac gets only those it claims to
        // answer.
        if (!CPalmDatabase::Serves(command)) continue;
        for (const int send : {0, 2, 6}) {
            // Cleared for each call because the buffer carries both the request and the answer;
            // otherwise one answer would leak into the next request.
            std::memset(buffer, 0, sizeof buffer);
            // Only the low byte fits here: 0x16, 0x116 and 0x216 all give 0x16. The full number
            // goes to Rac as its first argument.
            buffer[0] = static_cast<uint8_t>(command);
            buffer[1] = 3;
            db.Rac(command, buffer, send, sizeof buffer);
        }
    }
    db.Close();
}

// Overwrites four bytes with the highest first, so 0x14 becomes 00 00 00 14. The vector must
// already reach `at` + 4, as nothing is grown here.
void PutBe32(Bytes& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (24 - 8 * i));
}

// The database layout as the handheld writes it: header, record entries, records.
std::vector<Bytes> PdbSeeds() {
    // Each pair is a record's key and its data. Keys may carry a number in the upper half: (1 <<
    // 16) + 0x16 is 0x10016. The last record's 280 * 17 = 4760 bytes are more than the 4096-byte
    // buffer of RunPdb.
    std::vector<std::pair<uint32_t, Bytes>> records = {
        {1, Bytes(14, 0x11)},
        {0x14, Bytes(hw::PdbWholeRecordSize(0x14), 0x22)},
        {(1u << 16) + 0x16,
         Bytes{0, 0, 0, 0, 0, 0, 0, 8, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {(0u << 16) + 0x216, Bytes(280 * 17, 0x33)},
    };
    // A 78-byte header and 8 bytes for each entry: four records make 110 bytes, so the first
    // record starts at 110.
    Bytes out(78 + 8 * records.size(), 0);
    std::memcpy(&out[60], "JVQD", 4);
    std::memcpy(&out[64], "JVQ1", 4);
    // Only the low byte of the record count is set, which is enough for up to 255 records.
    out[77] = static_cast<uint8_t>(records.size());
    uint32_t at = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < records.size(); ++i) {
        PutBe32(out, 78 + 8 * i, at);
        // A record takes its 4 key bytes and its data. The first starts at 110 with 14 data bytes,
        // so the second starts at 110 + 4 + 14 = 128.
        at += 4 + static_cast<uint32_t>(records[i].second.size());
    }
    // Must append in the order of the entries above, or their offsets would point at the wrong
    // records.
    for (const auto& [key, data] : records) {
        const size_t k = out.size();
        out.resize(k + 4);
        PutBe32(out, k, key);
        out.insert(out.end(), data.begin(), data.end());
    }
    return {out};
}

// --- The memory-card mailbox, answered as the card way answers requests from it

void RunMailbox(std::span<const uint8_t> in) {
    const std::string path = WriteFuzzFile("TRACDATA.JVQ", in);
    CHwCardInfo card;
    card.m_strFileName = fw::FromFsPath(path);
    // Mode 0 answers from the file; MailboxSeeds uses mode 1 to write one. The mode is set before
    // Open in both.
    card.SetSetMode(0);
    if (!card.Open()) return;
    // The number of devices comes from the input, so at most 8 are asked for.
    const int devices = std::min(card.GetConDevsCount(), 8);
    for (int d = 0; d < devices; ++d) {
        TRACTYPE type{};
        WORD object = 0;
        card.AskForDevice(&object);
        card.AskForDeviceEx(&type);
        for (const int typeId : {1, 3, 7}) {
            if (card.FindDevice(typeId, object) < 0) continue;
            // Filled once for each type found and not reset between calls, so what one command
            // leaves in the buffer is the next one's request. Its 1024 bytes leave room for the
            // 300 asked for.
            uint8_t buffer[1024] = {1, 0, 2, 0};
            for (const int command : {1, 2, 0x14, 0x16, 0x26})
                for (const int send : {0, 2, 3}) card.Rac(command, buffer, send, 300);
        }
    }
    card.Close();
}

// A mailbox as the card way writes it in settings mode.
std::vector<Bytes> MailboxSeeds() {
    const std::string path = FuzzFolder() + "/SEEDCARD.JVQ";
    // A mailbox left by an earlier run is removed, so the seed does not build on old contents.
    std::filesystem::remove(path);
    {
        CHwCardInfo card;
        card.m_strFileName = fw::FromFsPath(path);
        card.SetSetMode(1);
        if (card.Open()) {
            // Chooses the device that the two writes below are meant for.
            card.FindDevice(1, 10);
            uint8_t data[64];
            for (size_t i = 0; i < sizeof data; ++i) data[i] = static_cast<uint8_t>(i);
            card.Rac(0x14, data, 40, 0);
            card.Rac(0x26, data, 8, 0);
            card.Close();
        }
    }
    return {fw::ReadWholeFile(path.c_str())};
}

// --- The network register

// Two texts in one input: NN.TXT, a zero byte, DTS.TXT.
void RunRegisterLists(std::span<const uint8_t> in) {
    const std::string dir = FuzzFolder() + "/register";
    // The folder is emptied for each input, so lists or tables of an earlier one cannot change the
    // result.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string_view all = Text(in);
    const size_t split = all.find('\0');
    const std::string_view nn = all.substr(0, split);
    // Without a zero byte the whole input is NN.TXT and DTS.TXT is not made at all. With a zero as
    // the last byte, DTS.TXT exists but is empty; the two cases stay distinct.
    const std::string_view dts = split == std::string_view::npos ? "" : all.substr(split + 1);
    auto write = [&](const char* name, std::string_view text) {
        CFile f(fw::FromFsPath(dir + "/" + name), CFile::modeCreate | CFile::modeWrite);
        f.Write(text.data(), static_cast<uint32_t>(text.size()));
    };
    write("NN.TXT", nn);
    if (split != std::string_view::npos) write("DTS.TXT", dts);
    const CString folder = fw::FromFsPath(dir);
    try {
        // The order matters: the texts become tables, the villages are made from those tables, and
        // the last table from the villages. A CFileException in any step ends the input quietly.
        TransformTxtsToDats(folder);
        GenerateVillagesFromDats(folder);
        GenerateVuxFromVillages(folder);
        DTSPOL station;
        NNPOL network;
        // 1001 and 2001 stand in the seed lists, 7 does not, so lookups that can succeed and one
        // that should find nothing are both tried.
        for (const long id : {1001L, 2001L, 7L})
            for (const int bNetwork : {0, 1})
                GetGlobalIdViaKorvu(id, &station, &network, folder, bNetwork);
    } catch (const CFileException&) {
    }
}

// Pads with spaces up to `column` and appends. "1001 3 12 0815001" has 17 characters, so 11 spaces
// bring the name to column 28. Text already longer than the column is not cut; the new part then
// follows it directly.
std::string At(std::string s, size_t column, const std::string& text) {
    s.resize(std::max(s.size(), column), ' ');
    return s + text;
}

std::vector<Bytes> RegisterListSeeds() {
    // Similar names in different spellings, one with a byte outside ASCII; the last line ends in a
    // bare line feed, the others in CR LF.
    std::string nn = At("1001 3 12 0815001", 28, "Horn\xED Ves") + "\r\n" +
                     At("1002 4 12 0815002", 28, "Horni Ves 2") + "\r\n" +
                     At("1003 1 0 0900001", 28, "Nikde") + "\n";
    // Built from the inside out: the name at column 28, then further parts at 79 and 93.
    std::string dts = At(At(At("2002 75 20 0700001", 28, "Dolni"), 79, "T1 400"), 93, "T2 630.5") +
                      "\r\n" + At("2001 75 12 0815010", 28, "Horni-Ves") + "\r\n";
    Bytes input = ToBytes(nn);
    input.push_back(0);
    const Bytes tail = ToBytes(dts);
    input.insert(input.end(), tail.begin(), tail.end());
    return {input};
}

// The tables: NN.DAT, DTS.DAT, VILLAGE.DAT, VUX.DAT, each behind a u32 length (little-endian).
void RunRegisterTables(std::span<const uint8_t> in) {
    const std::string dir = FuzzFolder() + "/tables";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    size_t at = 0;
    for (const char* name : {"NN.DAT", "DTS.DAT", "VILLAGE.DAT", "VUX.DAT"}) {
        // Too few bytes for another length: this table and those after it are not created.
        if (at + 4 > in.size()) break;
        // Each byte is widened before its shift, so a high top byte does not run into the sign of
        // an int.
        const uint32_t n = uint32_t{in[at]} | uint32_t{in[at + 1]} << 8 |
                           uint32_t{in[at + 2]} << 16 | uint32_t{in[at + 3]} << 24;
        at += 4;
        // A length beyond the input takes what is left: 1000 with 10 bytes remaining gives a
        // 10-byte table, and the next round stops.
        const size_t take = std::min<size_t>(n, in.size() - at);
        CFile f(fw::FromFsPath(dir + "/" + name), CFile::modeCreate | CFile::modeWrite);
        f.Write(in.data() + at, static_cast<uint32_t>(take));
        at += take;
    }
    const CString folder = fw::FromFsPath(dir);
    try {
        DTSPOL station;
        NNPOL network;
        // The lookups come first, while the tables are still the raw input; the calls below then
        // rebuild some of them.
        for (const long id : {1001L, 2001L, 0L})
            for (const int bNetwork : {0, 1})
                GetGlobalIdViaKorvu(id, &station, &network, folder, bNetwork);
        // Runs on the input's own villages first, and again below on those rebuilt from the other
        // tables.
        GenerateVuxFromVillages(folder);
        GenerateVillagesFromDats(folder);
        GenerateVuxFromVillages(folder);
    } catch (const CFileException&) {
    }
}

std::vector<Bytes> RegisterTableSeeds() {
    const Bytes lists = RegisterListSeeds()[0];
    // Has to run before the loop, which picks up the tables this call leaves in the "register"
    // folder.
    RunRegisterLists(lists); // our import writes the tables
    Bytes out;
    for (const char* name : {"NN.DAT", "DTS.DAT", "VILLAGE.DAT", "VUX.DAT"}) {
        const Bytes table = fw::ReadWholeFile((FuzzFolder() + "/register/" + name).c_str());
        const auto n = static_cast<uint32_t>(table.size());
        // Lowest byte first, as RunRegisterTables reads it: 300 becomes 2C 01 00 00.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
        out.insert(out.end(), table.begin(), table.end());
    }
    return {out};
}

} // namespace

// Ties each target's name to its run function and its seed maker. Those functions are local to
// this source file, so a new target can be reached only once it is listed here.
std::vector<Target> FileTargets() {
    return {
        {"regfile", RunRegFile, RegFileSeeds},
        {"ksn", RunKsn, KsnSeeds},
        {"ksc", RunKsc, KscSeeds},
        {"devfile", RunDevFile, DevFileSeeds},
        {"dbase", RunDbFile, DbFileSeeds},
        {"pdb", RunPdb, PdbSeeds},
        {"mailbox", RunMailbox, MailboxSeeds},
        {"register_lists", RunRegisterLists, RegisterListSeeds},
        {"register_tables", RunRegisterTables, RegisterTableSeeds},
    };
}

} // namespace kexfuzz
