#pragma once
// The two printer setups (graph printer and report printer) with their page margins, kept in
// "Prn_graph.dev" and "Prn_rept.dev" in the user's config folder. A setup is a name block (which
// printer) and a mode block (paper, orientation, copies), in layouts of our own:
//
// Setup file, little-endian:
//   0             u32  name size N
//   4             N    name block: printer name, 0, location, 0 (UTF-8)
//   4+N           u32  mode size M (24)
//   8+N           M    mode block
//   8+N+M         4 x i32  margins left, top, right, bottom (millimetres)
// Mode block, little-endian:
//   0  u16 block size (24)     2  u16 orientation (1 portrait, 2 landscape)
//   4  i32 paper id (QPageSize::PageSizeId)
//   8  i32 paper width, 12 i32 paper height (tenths of a millimetre)
//   16 u16 copies              18 u16 collate (0, 1)
//   20 u16 duplex (QPrinter::DuplexMode)   22 u16 colour (1 monochrome, 2 colour)

#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CDC;
class CWnd;
class QPrinter;

inline constexpr int PH_PRINTER_GRAPH = 0;
inline constexpr int PH_PRINTER_REPORT = 1;
inline constexpr int PH_PRINTER_KINDS = 2;

inline constexpr int PH_DEVMODE_SIZE = 24;

struct PhDevNames {
    std::string device;   // UTF-8, as the printing system names it
    std::string location; // shown where an output port was
    bool operator==(const PhDevNames&) const = default;
};

struct PhDevMode {
    int orientation = 1;                       // 1 portrait, 2 landscape
    int paperId = 0;                           // QPageSize::PageSizeId (0: A4)
    int paperWidth = 2100, paperHeight = 2970; // tenths of a millimetre
    int copies = 1;
    bool collate = false;
    int duplex = 0;
    int color = 2; // 1 monochrome, 2 colour
    bool operator==(const PhDevMode&) const = default;
};

// Margins in millimetres: left, top, right, bottom.
using PhMargins = std::array<int32_t, 4>;

struct PhPrinterSetup {
    std::optional<PhDevNames> names;
    std::optional<PhDevMode> mode;
    PhMargins margins{};
};

// At library load: each kind from its file, or without setup (and zero margins) when the file is
// missing or does not hold a whole setup.
void InitDevModes();
// Writes the file of each kind that has a setup; a kind without one keeps its old file.
void SaveDevModes();
// Forgets both setups (margins stay).
void ReleaseDevModes();

// The kind's blocks; null without a setup or for an unknown kind.
const PhDevNames* GetDevNames(int kind);
const PhDevMode* GetDevMode(int kind);
// The kind's whole state, for the printers page (kind outside 0-1: kind 0).
PhPrinterSetup& GetDevSetup(int kind);
// The kind's margins in pixels of the device (not the printable area: the caller insets the page
// by them).
void GetDevRect(CDC* pDC, int kind, RECT* pRect);

// The stored setup put on a printer (its printer named when it is installed), and a printer's
// setup taken into the kind. These, PhPrintSetup and IsPrinterInstalled need the printing system:
// they are built with the windowed kernel (PhDevModesPrinter.cpp).
void ApplyDevMode(int kind, QPrinter& printer);
void TakeDevMode(int kind, const QPrinter& printer, const CString& deviceName);
// The print setup dialog of a kind; a stored printer that is no longer installed drops that
// kind's setup and file, and the dialog runs on the default printer. IDOK or IDCANCEL.
int PhPrintSetup(int kind, CWnd* pParent);
// "%s -> %s": the printer and its location; empty without a setup.
CString GetDevPrinterText(int kind);
// The setup file of a kind (system text).
CString GetDevModesPath(int kind);

namespace ph {
std::vector<uint8_t> EncodeDevNames(const PhDevNames& names);
std::optional<PhDevNames> DecodeDevNames(std::span<const uint8_t> block);
std::vector<uint8_t> EncodeDevMode(const PhDevMode& mode);
std::optional<PhDevMode> DecodeDevMode(std::span<const uint8_t> block);
// A whole setup file; nullopt unless both blocks fit and decode and the margins follow.
std::vector<uint8_t> EncodeDevFile(const PhPrinterSetup& setup);
std::optional<PhPrinterSetup> DecodeDevFile(std::span<const uint8_t> bytes);
// Margin millimetres to pixels: mm * pixels / sizeMm, 0 for a device that reports no size.
int MarginToPixels(int mm, int pixels, int sizeMm);
bool IsPrinterInstalled(const std::string& utf8Name);
} // namespace ph
