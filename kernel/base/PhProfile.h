#pragma once
// The settings store of the system: registry values by root number, key path and value name; the
// profile of the current user (key "Software\JVQ Systems\Kexal32\<section>") with the caller's
// default for a missing value; the configured folders with their fallbacks; the program's version.

#include "framework/core/Registry.h"
#include "framework/core/String.h"

// Root numbers: 1 the current user; any other number the local machine.
inline constexpr int PH_ROOT_MACHINE = 0;
inline constexpr int PH_ROOT_USER = 1;

// The profile key of the current user, with its trailing backslash.
inline constexpr const char* PH_PROFILE_KEY = "Software\\JVQ Systems\\Kexal32\\";

// Folder kinds of PhGetProfilePath.
enum PhPathKind {
    PH_PATH_PROGRAM = 0,
    PH_PATH_ROOT_DATA = 1,
    PH_PATH_DEFAULT_DATA = 2,
    PH_PATH_EXPORT = 3,
    PH_PATH_IMPORT = 4,
    PH_PATH_NETWORK_REGISTER = 5,
    PH_PATH_OLD_DTS = 6,
    PH_PATH_OLD_NN = 7,
};

HKEY GetRegRootKey(int root);

// Profile writes made together (a settings sheet's OK, a device type's value classes): the current
// user's settings are written once, when the batch ends with Commit (fw::RegistryBatch).
class PhProfileBatch final : public fw::RegistryBatch {
public:
    PhProfileBatch();
};

// Write a text (REG_SZ, without its terminating zero) or a number (REG_DWORD), creating the key
// when missing; 1 on success, else 0.
int RegisterString(int root, const char* key, const char* name, const char* text);
int RegisterInt(int root, const char* key, const char* name, const DWORD* value);
// Read a value; 1 only when it exists with that type (a text is read whole), else 0 with the
// output untouched.
int GetRegString(int root, const char* key, const char* name, CString& text);
int GetRegInt(int root, const char* key, const char* name, DWORD* value);

// The profile of the current user by section ("Paths", "Fonts\Graphics", ...).
int PhWriteProfileString(const char* section, const char* name, const char* text);
int PhWriteProfileInt(const char* section, const char* name, int value);
// Removes a value, so that what is read falls back to its default; 1 when it is gone afterwards.
int PhDeleteProfileValue(const char* section, const char* name);
// The stored text, else the default (an empty text for a null default).
CString PhGetProfileString(const char* section, const char* name, const char* defaultText);
// The stored number, else the default.
unsigned PhGetProfileInt(const char* section, const char* name, int defaultValue);

// The folder of a kind, exactly as stored. Kind 0 is the machine's "Globals" "Executable", else
// the running program's folder; kind 1 the user's "Paths" "Root Data", else the data folder of the
// user (fw::AppDataDir); kind 2 "Default Data", else kind 1; kinds 3-7 their own value, else kind
// 2; any other kind is kind 3. A stored empty folder counts as missing.
CString PhGetProfilePath(int kind);

// The program's version, from the build's version (major.minor).
void FindProgVerInfo();
// Major number in the high 16 bits, minor in the low 16 bits; never 0.
DWORD GetProgVersion();
// "major.minor" with two digits of minor: "1.00", "2.31".
CString GetProgVersionString();
