/*
 * Holds the setup of each printer kind in memory and converts it to and from the bytes of its
 * file. InitDevModes reads and decodes the files into the shared array, the getters hand out
 * pointers and references into that array, and SaveDevModes encodes it back. The encoders and
 * decoders touch no shared state. Decoding is all or nothing: a file that fails a check leaves its
 * kind without a setup. Saving has to come before ReleaseDevModes, since a released kind is
 * skipped.
 */
#include "kernel/look/PhDevModes.h"

#include "framework/core/ByteFields.h"
#include "framework/core/DC.h"
#include "framework/core/File.h"
#include "framework/core/Folders.h"
#include "framework/core/Path.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kFileNames[PH_PRINTER_KINDS] = {"Prn_graph.dev", "Prn_rept.dev"};
// Far more than a setup needs; a larger file is not a setup of ours.
constexpr uint64_t kMaxFileSize = 64 * 1024;
// Four i32 margins of 4 bytes each.
constexpr size_t kMarginBytes = 16;

// Mode block offsets.
constexpr size_t kModeSize = 0, kModeOrientation = 2, kModePaper = 4, kModeWidth = 8,
                 kModeHeight = 12, kModeCopies = 16, kModeCollate = 18, kModeDuplex = 20,
                 kModeColor = 22;

std::array<PhPrinterSetup, PH_PRINTER_KINDS>& Setups() {
    static std::array<PhPrinterSetup, PH_PRINTER_KINDS> setups;
    return setups;
}

bool ValidKind(int kind) {
    return kind >= 0 && kind < PH_PRINTER_KINDS;
}

// The write position is computed after the resize, because growing the vector may move its data.
void Append32(std::vector<uint8_t>& out, uint32_t v) {
    out.resize(out.size() + 4);
    fw::le::PutU32(out.data() + out.size() - 4, v);
}

std::optional<std::vector<uint8_t>> ReadSetupFile(const CString& path) {
    try {
        CFile file(path, CFile::modeRead | CFile::typeBinary);
        const uint64_t length = file.GetLength();
        // Checked before the buffer is allocated, so the file's length cannot demand a huge block.
        if (length > kMaxFileSize) return std::nullopt;
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        // A short read counts as no setup. An empty file passes here with zero bytes and is turned
        // down by DecodeDevFile.
        if (file.Read(bytes.data(), static_cast<uint32_t>(length)) != length) return std::nullopt;
        return bytes;
    } catch (const CFileException&) {
        return std::nullopt; // no file: no setup
    }
}

} // namespace

// Neither string may contain a zero byte, since the decoder would end the name there. Device "A"
// with location "B" makes 4 bytes: A, 0, B, 0.
std::vector<uint8_t> ph::EncodeDevNames(const PhDevNames& names) {
    std::vector<uint8_t> out(names.device.begin(), names.device.end());
    out.push_back(0);
    out.insert(out.end(), names.location.begin(), names.location.end());
    out.push_back(0);
    return out;
}

// Both terminators must be present, and bytes after the second are ignored. Two zero bytes alone
// decode to a setup with empty names, which is not the same as no setup.
std::optional<PhDevNames> ph::DecodeDevNames(std::span<const uint8_t> block) {
    const auto end1 = std::find(block.begin(), block.end(), uint8_t(0));
    if (end1 == block.end()) return std::nullopt;
    const auto end2 = std::find(end1 + 1, block.end(), uint8_t(0));
    if (end2 == block.end()) return std::nullopt;
    return PhDevNames{std::string(block.begin(), end1), std::string(end1 + 1, end2)};
}

// The 16-bit fields keep only the low half of their ints, so values must fit before they get here;
// TakeDevMode clamps the copies for that reason.
std::vector<uint8_t> ph::EncodeDevMode(const PhDevMode& m) {
    std::vector<uint8_t> out(PH_DEVMODE_SIZE, 0);
    fw::le::PutU16(out.data() + kModeSize, PH_DEVMODE_SIZE);
    fw::le::PutU16(out.data() + kModeOrientation, uint16_t(m.orientation));
    fw::le::PutU32(out.data() + kModePaper, uint32_t(m.paperId));
    fw::le::PutU32(out.data() + kModeWidth, uint32_t(m.paperWidth));
    fw::le::PutU32(out.data() + kModeHeight, uint32_t(m.paperHeight));
    fw::le::PutU16(out.data() + kModeCopies, uint16_t(m.copies));
    fw::le::PutU16(out.data() + kModeCollate, m.collate ? 1 : 0);
    fw::le::PutU16(out.data() + kModeDuplex, uint16_t(m.duplex));
    fw::le::PutU16(out.data() + kModeColor, uint16_t(m.color));
    return out;
}

// The size must match exactly, both as passed and as stored in the block. Odd values are then
// normalised: an orientation other than 2 becomes 1, zero copies become 1, a colour other than 1
// becomes 2. Paper id and duplex pass through as stored, and ApplyDevMode checks their range.
std::optional<PhDevMode> ph::DecodeDevMode(std::span<const uint8_t> b) {
    if (b.size() != PH_DEVMODE_SIZE || fw::le::GetU16(b.data() + kModeSize) != PH_DEVMODE_SIZE)
        return std::nullopt;
    PhDevMode m;
    m.orientation = fw::le::GetU16(b.data() + kModeOrientation) == 2 ? 2 : 1;
    m.paperId = static_cast<int32_t>(fw::le::GetU32(b.data() + kModePaper));
    m.paperWidth = static_cast<int32_t>(fw::le::GetU32(b.data() + kModeWidth));
    m.paperHeight = static_cast<int32_t>(fw::le::GetU32(b.data() + kModeHeight));
    m.copies = std::max<int>(1, static_cast<int>(fw::le::GetU16(b.data() + kModeCopies)));
    m.collate = fw::le::GetU16(b.data() + kModeCollate) != 0;
    m.duplex = static_cast<int>(fw::le::GetU16(b.data() + kModeDuplex));
    m.color = fw::le::GetU16(b.data() + kModeColor) == 1 ? 1 : 2;
    return m;
}

// A missing block is written with default values, so the layout stays complete. With device "A"
// and location "B" the file has 4 + 4 + 4 + 24 + 16 = 52 bytes.
std::vector<uint8_t> ph::EncodeDevFile(const PhPrinterSetup& setup) {
    const std::vector<uint8_t> names = EncodeDevNames(setup.names.value_or(PhDevNames{}));
    const std::vector<uint8_t> mode = EncodeDevMode(setup.mode.value_or(PhDevMode{}));
    std::vector<uint8_t> out;
    Append32(out, uint32_t(names.size()));
    out.insert(out.end(), names.begin(), names.end());
    Append32(out, uint32_t(mode.size()));
    out.insert(out.end(), mode.begin(), mode.end());
    for (int32_t m : setup.margins) Append32(out, uint32_t(m));
    return out;
}

std::optional<PhPrinterSetup> ph::DecodeDevFile(std::span<const uint8_t> bytes) {
    // Each size must fit what remains, in 64 bits, with the margins after the blocks.
    uint64_t pos = 0;
    // Takes the next size-prefixed block and moves pos behind it. Since pos never exceeds the
    // length, comparing with the remainder cannot wrap, even for a size of 0xFFFFFFFF.
    auto block = [&]() -> std::optional<std::span<const uint8_t>> {
        if (bytes.size() - pos < 4) return std::nullopt;
        const uint64_t size = fw::le::GetU32(bytes.data() + pos);
        pos += 4;
        if (size > bytes.size() - pos) return std::nullopt;
        const auto out = bytes.subspan(pos, size);
        pos += size;
        return out;
    };
    const auto names = block();
    if (!names) return std::nullopt;
    const auto mode = block();
    // In the 52-byte example the mode block ends at 36, leaving exactly the 16 margin bytes.
    // Further bytes would be ignored.
    if (!mode || bytes.size() - pos < kMarginBytes) return std::nullopt;
    PhPrinterSetup setup;
    setup.names = DecodeDevNames(*names);
    setup.mode = DecodeDevMode(*mode);
    if (!setup.names || !setup.mode) return std::nullopt;
    for (size_t i = 0; i < setup.margins.size(); ++i) {
        setup.margins[i] = static_cast<int32_t>(fw::le::GetU32(bytes.data() + pos + 4 * i));
    }
    return setup;
}

int ph::MarginToPixels(int mm, int pixels, int sizeMm) {
    return sizeMm > 0 ? MulDiv(mm, pixels, sizeMm) : 0;
}

CString GetDevModesPath(int kind) {
    return fw::FromFsPath(fw::AppConfigDir() + "/" + kFileNames[ValidKind(kind) ? kind : 0]);
}

void InitDevModes() {
    for (int kind = 0; kind < PH_PRINTER_KINDS; ++kind) {
        PhPrinterSetup& s = Setups()[kind];
        // Cleared first, so a failed load does not leave an earlier setup in place.
        s = PhPrinterSetup{};
        if (const auto bytes = ReadSetupFile(GetDevModesPath(kind))) {
            if (auto setup = ph::DecodeDevFile(*bytes)) s = *setup;
        }
    }
}

void SaveDevModes() {
    for (int kind = 0; kind < PH_PRINTER_KINDS; ++kind) {
        const PhPrinterSetup& s = Setups()[kind];
        // The names decide whether a kind has a setup; margins alone are not written.
        if (!s.names) continue;
        const std::vector<uint8_t> bytes = ph::EncodeDevFile(s);
        fw::ReplaceFileContents(GetDevModesPath(kind), bytes.data(), bytes.size());
    }
}

void ReleaseDevModes() {
    for (PhPrinterSetup& s : Setups()) {
        s.names.reset();
        s.mode.reset();
    }
}

// The pointer leads into the shared array and ends with the setup: do not keep it across
// InitDevModes, ReleaseDevModes or PhPrintSetup.
const PhDevNames* GetDevNames(int kind) {
    if (!ValidKind(kind) || !Setups()[kind].names) return nullptr;
    return &*Setups()[kind].names;
}

const PhDevMode* GetDevMode(int kind) {
    if (!ValidKind(kind) || !Setups()[kind].mode) return nullptr;
    return &*Setups()[kind].mode;
}

// Because an unknown kind lands on kind 0, callers that write must check the kind first, as
// TakeDevMode does.
PhPrinterSetup& GetDevSetup(int kind) {
    return Setups()[ValidKind(kind) ? kind : 0];
}

// The four fields are distances from their own page edges, not corners: right is the inset from
// the right edge.
void GetDevRect(CDC* pDC, int kind, RECT* pRect) {
    const PhMargins& m = GetDevSetup(kind).margins;
    const int px = pDC->GetDeviceCaps(HORZRES), mmx = pDC->GetDeviceCaps(HORZSIZE);
    const int py = pDC->GetDeviceCaps(VERTRES), mmy = pDC->GetDeviceCaps(VERTSIZE);
    pRect->left = ph::MarginToPixels(m[0], px, mmx);
    pRect->top = ph::MarginToPixels(m[1], py, mmy);
    pRect->right = ph::MarginToPixels(m[2], px, mmx);
    pRect->bottom = ph::MarginToPixels(m[3], py, mmy);
}

CString GetDevPrinterText(int kind) {
    const PhDevNames* names = GetDevNames(kind);
    if (!names) return CString();
    CString text;
    // The converted strings are temporaries that live until the end of this statement, long enough
    // for Format to read them.
    text.Format("%s -> %s", CString::FromUtf8(names->device).c_str(),
                CString::FromUtf8(names->location).c_str());
    return text;
}
