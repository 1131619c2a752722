#pragma once
// The environment settings sheet ("Kexal environment setup"): every user setting of the
// presentation library, edited on copies that only OK stores. This is the sheet's model, apart
// from its widgets: the copies, their loading from the store and their storing on OK.

#include "framework/core/String.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhFonts.h"
#include "kernel/look/PhPrintHeader.h"

#include "framework/core/Resources.h"

#include <array>
#include <span>

inline constexpr int IDS_SETENV_CAPTION = 22128;

// Control ids of the paths page (dialog 20160) and the other page (dialog 20161).
inline constexpr int IDD_SETENV_PATHS = 20160;
inline constexpr int IDD_SETENV_OTHER = 20161;
inline constexpr int IDC_ENV_DATA_DIR = 21003;
inline constexpr int IDC_ENV_EXPORT_DIR = 21004;
inline constexpr int IDC_ENV_IMPORT_DIR = 21005;
inline constexpr int IDC_ENV_NQZ_DIR = 21045;
inline constexpr int IDC_ENV_OLD_TS_DIR = 21053;
inline constexpr int IDC_ENV_OLD_LV_DIR = 21054;
inline constexpr int IDC_ENV_COMPANY = 21073;
inline constexpr int IDC_ENV_BASIC_FONT_SIZE = 21188;

inline constexpr int PH_ENV_FOLDERS = 6;
inline constexpr int PH_BASIC_FONT_MIN = 6;
inline constexpr int PH_BASIC_FONT_MAX = 30;
inline constexpr int PH_MARGIN_MAX_MM = 1000;

namespace ph {

// The folders in page order: data, export, import, network register, old stations, old networks.
const char* EnvFolderValueName(int folder);

struct EnvSettings {
    std::array<CString, PH_ENV_FOLDERS> folders;
    PhColorSettings colors;
    PhFontSettings fonts;
    std::array<CString, PH_PRINT_KINDS> headers;
    CString company;
};

// The copies the sheet opens with: the folders from "Paths" (the data folder falls back to the
// program folder when missing or empty, the others are empty then), the module's current colours
// and fonts, the "Printers" templates and "Company" of "Globals".
EnvSettings LoadEnvSettings();
// OK: writes all six folders (empty ones too), assigns and saves the colours and fonts, writes
// the templates and the company, and writes the printer setup files.
void StoreEnvSettings(const EnvSettings& settings);

// The basic font size the colours page accepts on leaving it.
inline bool IsValidBasicFontSize(int size) {
    return size >= PH_BASIC_FONT_MIN && size <= PH_BASIC_FONT_MAX;
}

// Colour files of the colours page: with a name, the file is the program folder, a backslash and
// the name. 1 when the file could be opened (a short file fills only the colours it holds), else
// 0 without a message and the colours unchanged.
int ImportEnvColors(const char* name, PhColorSettings& colors);
int ExportEnvColors(const char* name, const PhColorSettings& colors);
// The same on a whole path (system text). Writing goes aside first: a file that cannot be
// written stays as it was.
int ImportEnvColorsFile(const char* path, PhColorSettings& colors);
int ExportEnvColorsFile(const char* path, const PhColorSettings& colors);
// The program-folder path of a file name.
CString ProgramFolderFile(const char* name);

} // namespace ph

// The sheet's and its pages' texts (caption 22128, colour labels 22129 and 22130, file filters
// 22163 and 22164, the scale button's 22001).
std::span<const fw::StringResource> PhEnvSheetStrings();
