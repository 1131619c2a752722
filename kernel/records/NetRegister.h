#pragma once
// Import of the network register: the text lists "NN.TXT" (low-voltage networks) and "DTS.TXT"
// (transformer stations) of a folder become the tables "NN.DAT" and "DTS.DAT" (step 1), the
// villages "VILLAGE.DAT" (step 2) and the regional units "VUX.DAT" (step 3), run in this order.
//
// A missing input ends a step without a word. Every table is written beside its place and
// renamed over it only when complete: a failure or a cancel (through the current progress sink)
// leaves the old table as it was. A table that cannot be written, or an input table that is
// damaged or too large for the tables' 32-bit offsets, fails the step (result `failed`, 0) with
// a text for the user; nothing is thrown.
//
// The villages' and units' records: VillagePol.h.

#include "framework/core/Resources.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"
#include "kernel/records/DtsPol.h"
#include "kernel/records/NnPol.h"
#include "kernel/records/VillagePol.h"

#include <span>
#include <string_view>

namespace reg {

enum class ImportResult {
    failed = 0, // a table could not be read or written: nothing was changed, the text tells why
    done,       // the step's tables are written
    missing,    // its input is not there: nothing was changed
    cancelled,  // the user cancelled: nothing was changed
};

// "Network register|The network register could not be imported: %s"
inline constexpr unsigned IDS_REG_IMPORT_FAILED = 22199;

// Longest line of a text list; the rest of a longer line is dropped.
inline constexpr size_t kMaxLineLength = 239;

// One line of "NN.TXT" / "DTS.TXT" as a record; false when the line is to be skipped (fewer
// than three numbers, or a number that does not fit its field).
bool ParseNnLine(std::string_view line, NNPOL& rec);
bool ParseDtsLine(std::string_view line, DTSPOL& rec);

} // namespace reg

// The register's strings, texts in UTF-8.
std::span<const fw::StringResource> NetRegisterStrings();

// Each step gives the reason of a failure in *pError (when given).
// Step 1: "NN.DAT" from "NN.TXT" and "DTS.DAT" from "DTS.TXT" in the folder ("%s\%s").
// Without "NN.TXT" nothing is done; without "DTS.TXT" only "NN.DAT" is made.
reg::ImportResult TransformTxtsToDats(const char* folder, CString* pError = nullptr);
// Step 2: "VILLAGE.DAT" from "NN.DAT" and "DTS.DAT" (missing "NN.DAT": nothing is done).
reg::ImportResult GenerateVillagesFromDats(const char* folder, CString* pError = nullptr);
// Step 3: "VUX.DAT" from "VILLAGE.DAT" (missing: nothing is done). A unit of more than 128
// villages goes on in a further unit record of the same number.
reg::ImportResult GenerateVuxFromVillages(const char* folder, CString* pError = nullptr);

// The import of the program's command: the three steps in order on the folder, up to the first
// that does not finish; a failure is shown with its reason. The result of the last step run.
reg::ImportResult ImportNetworkRegister(const char* folder);

// The first record with that global id in "NN.DAT" (bNetwork set) or "DTS.DAT" of the folder,
// copied into *pNetwork or *pStation (either may be null); 2 for a network, 1 for a station, 0
// when the table cannot be opened or holds no such record.
int GetGlobalIdViaKorvu(long lGlobalId, DTSPOL* pStation, NNPOL* pNetwork, const char* folder,
                        BOOL bNetwork);
