/*
 * Moves the user's presentation settings between the profile store and an EnvSettings copy.
 * LoadEnvSettings gathers folders, colours, fonts, print templates and company into one value, and
 * StoreEnvSettings takes such a value back into the live colour and font modules and the profile.
 * The colour file functions work on a caller's PhColorSettings alone, so an imported scheme
 * reaches the modules only through a later store.
 */
#include "kernel/look/PhEnvSheet.h"

#include "framework/core/Exceptions.h"
#include "kernel/base/PhProfile.h"
#include "kernel/look/PhDevModes.h"
#include "kernel/look/PhKscFile.h"

namespace ph {
namespace {

constexpr const char* kPaths = "Paths";
// Indexed by folder number and used as the stored value names by loading and storing alike: a
// changed text loses the user's saved folder, a changed order swaps folders on the sheet.
constexpr const char* kFolderNames[PH_ENV_FOLDERS] = {
    "Default Data", "Default Export", "Default Import", "Default TVL", "Old DTS", "Old NN"};

} // namespace

const char* EnvFolderValueName(int folder) {
    return folder >= 0 && folder < PH_ENV_FOLDERS ? kFolderNames[folder] : "";
}

EnvSettings LoadEnvSettings() {
    EnvSettings s;
    for (int i = 0; i < PH_ENV_FOLDERS; ++i)
        s.folders[i] = PhGetProfileString(kPaths, kFolderNames[i], "");
    if (s.folders[0].IsEmpty()) s.folders[0] = PhGetProfilePath(PH_PATH_PROGRAM);
    s.colors = GetPhColorSettings();
    s.fonts = GetPhFontSettings();
    for (int k = 0; k < PH_PRINT_KINDS; ++k)
        s.headers[k] = PhGetProfileString("Printers", PrintTitleValueName(k), "");
    s.company = PhGetProfileString("Globals", "Company", "");
    return s;
}

void StoreEnvSettings(const EnvSettings& s) {
    PhProfileBatch batch;
    for (int i = 0; i < PH_ENV_FOLDERS; ++i)
        PhWriteProfileString(kPaths, kFolderNames[i], s.folders[i]);
    // The save functions take no argument and SavePhFonts writes the module's own settings, so
    // each assignment must come before its save.
    GetPhColorSettings() = s.colors;
    SavePhColors();
    GetPhFontSettings() = s.fonts;
    SavePhFonts();
    for (int k = 0; k < PH_PRINT_KINDS; ++k)
        PhWriteProfileString("Printers", PrintTitleValueName(k), s.headers[k]);
    PhWriteProfileString("Globals", "Company", s.company);
    batch.Commit();
    SaveDevModes();
}

CString ProgramFolderFile(const char* name) {
    CString path = PhGetProfilePath(PH_PATH_PROGRAM);
    path += "\\";
    path += name;
    return path;
}

int ImportEnvColorsFile(const char* path, PhColorSettings& colors) {
    // Loading goes into a copy, so a read that throws leaves the caller's colours alone. The copy
    // starts from the current colours because a short file fills only its first ones: 20 bytes
    // replace five colours and keep the other seventeen.
    PhColorSettings loaded = colors;
    try {
        LoadPhKscFile(path, loaded);
    } catch (const CException&) {
        return 0;
    }
    colors = loaded;
    return 1;
}

int ExportEnvColorsFile(const char* path, const PhColorSettings& colors) {
    try {
        SavePhKscFile(path, colors);
    } catch (const CException&) {
        return 0;
    }
    return 1;
}

int ImportEnvColors(const char* name, PhColorSettings& colors) {
    return ImportEnvColorsFile(ProgramFolderFile(name), colors);
}

int ExportEnvColors(const char* name, const PhColorSettings& colors) {
    return ExportEnvColorsFile(ProgramFolderFile(name), colors);
}

} // namespace ph

std::span<const fw::StringResource> PhEnvSheetStrings() {
    static constexpr fw::StringResource kStrings[] = {
        {22001, "Scale"},
        {22128, "Kexal environment setup"},
        {22129, "Panel background|Lit edge|Dark edge|Values"},
        {22130, "Graph background|Curves|Scale|Grid|Grid zero|Cursor|Pattern|Other data|"
                "Bolded other data"},
        {22163, "Colour setup|*.ksc|"},
        {22164, "Quantity setup|*.ksn|"},
    };
    return kStrings;
}
