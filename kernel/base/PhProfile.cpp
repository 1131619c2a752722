/*
 * Reads and writes registry values by root number and key path, and builds on that the user's
 * profile, the configured folders and the program's version. The profile functions put their
 * section behind PH_PROFILE_KEY and pass it to RegisterString, RegisterInt, GetRegString or
 * GetRegInt, which open the key for one operation and close it again. PhGetProfilePath reads
 * through ReadFolder and falls back from one stored folder to a more general one. The version
 * stands apart in g_version, which is filled at compile time, so the version getters need no
 * earlier call of FindProgVerInfo.
 */
#include "kernel/base/PhProfile.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Folders.h"
#include "framework/core/Path.h"
#include "framework/core/RegistryStore.h"

#include <string>
#include <unistd.h>
#include <vector>

// The build gives the project's version; 1.0 when built outside the project's CMake.
#ifndef KEX_VERSION_MAJOR
#define KEX_VERSION_MAJOR 1
#endif
#ifndef KEX_VERSION_MINOR
#define KEX_VERSION_MINOR 0
#endif

namespace {

// A version of 0.0 would pack to the number 0, which GetProgVersion promises not to return, so
// such a build stops here.
static_assert(KEX_VERSION_MAJOR > 0 || KEX_VERSION_MINOR > 0, "the version is never 0");

// What the system keeps of the program's fixed version record.
struct ProgVersion {
    DWORD signature;
    DWORD productVersionMS; // major << 16 | minor
    DWORD productVersionLS;
};

constexpr DWORD kVersionSignature = 0xFEEF04BD;

constexpr ProgVersion BuildVersion() {
    // Version 2.31 packs to 2 * 65536 + 31 = 131103 (0x0002001F). The minor number has to stay
    // below 65536, or it would run into the major half.
    return {kVersionSignature, DWORD{KEX_VERSION_MAJOR} << 16 | DWORD{KEX_VERSION_MINOR}, 0};
}

ProgVersion g_version = BuildVersion();

// An open registry key, closed at the end of the scope.
class OpenKey {
public:
    OpenKey(int root, const char* key, bool create) {
        // Creating also opens a key that exists already. Readers take the other branch, so that
        // looking up a value does not leave an empty key behind.
        const LONG result =
            create ? RegCreateKeyEx(GetRegRootKey(root), key, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_ALL_ACCESS, nullptr, &key_, nullptr)
                   : RegOpenKeyEx(GetRegRootKey(root), key, 0, KEY_READ, &key_);
        // Null is the one mark of a key that is not open; get() hands it to the callers as the
        // failure, and the destructor skips the close.
        if (result != ERROR_SUCCESS) key_ = nullptr;
    }
    ~OpenKey() {
        if (key_) RegCloseKey(key_);
    }
    // A copy would close the same handle a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

std::string ProfileKey(const char* section) {
    return std::string(PH_PROFILE_KEY) + (section ? section : "");
}

// A folder value that is present and not empty.
bool ReadFolder(int root, const char* section, const char* name, CString& folder) {
    // Read into a local first: a stored empty text must leave `folder` as it was, because
    // PhGetProfilePath relies on the earlier fallback still being there.
    CString value;
    if (!GetRegString(root, ProfileKey(section).c_str(), name, value) || value.IsEmpty())
        return false;
    folder = value;
    return true;
}

// The folder of the running program: in an installation, where the program and its data files
// are; in a build tree, the build's own program folder.
CString ProgramFolder() {
    std::vector<char> buffer(4096);
    // readlink adds no terminating zero, so the path is built from the returned length. A failure
    // (-1) ends in an empty folder.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return CString();
    return fw::FromFsPath(fw::FsDirName(std::string(buffer.data(), static_cast<size_t>(length))));
}

CString UserDataFolder() {
    try {
        return fw::FromFsPath(fw::AppDataDir());
    } catch (const CException&) {
        // Not creatable now: name it anyway; whoever writes there reports the failure.
        return fw::FromFsPath(fw::XdgDataHome() + "/Kexal32");
    }
}

} // namespace

PhProfileBatch::PhProfileBatch() : fw::RegistryBatch(fw::RegRoot::CurrentUser) {}

HKEY GetRegRootKey(int root) {
    return root == PH_ROOT_USER ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

int RegisterString(int root, const char* key, const char* name, const char* text) {
    const OpenKey open(root, key, true);
    if (!open.get()) return 0;
    const CString value(text);
    // The length leaves out the terminating zero; GetRegString makes up for that with a spare zero
    // byte behind what it reads.
    return RegSetValueEx(open.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.GetLength())) == ERROR_SUCCESS
               ? 1
               : 0;
}

int RegisterInt(int root, const char* key, const char* name, const DWORD* value) {
    const OpenKey open(root, key, true);
    if (!open.get()) return 0;
    return RegSetValueEx(open.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(value),
                         sizeof(DWORD)) == ERROR_SUCCESS
               ? 1
               : 0;
}

int GetRegString(int root, const char* key, const char* name, CString& text) {
    const OpenKey open(root, key, false);
    if (!open.get()) return 0;
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first query passes no buffer and only asks for type and size.
    if (RegQueryValueEx(open.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return 0;
    // The size counts the terminating zero; a text of any length is read whole.
    std::vector<BYTE> data(size + 1, 0);
    // The type is checked again because the value may have been replaced since the first query.
    // `size` still excludes the spare last byte, so that byte stays zero.
    if (RegQueryValueEx(open.get(), name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return 0;
    // The text ends at the first zero byte, so values stored with or without a terminating zero
    // read the same.
    text = CString(reinterpret_cast<const char*>(data.data()));
    return 1;
}

int GetRegInt(int root, const char* key, const char* name, DWORD* value) {
    const OpenKey open(root, key, false);
    if (!open.get()) return 0;
    DWORD type = REG_NONE;
    DWORD number = 0;
    DWORD size = sizeof(number);
    // `size` goes in as the room available and comes back as the bytes stored. The caller's number
    // is written only after type and size have both matched.
    if (RegQueryValueEx(open.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&number),
                        &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(number))
        return 0;
    *value = number;
    return 1;
}

int PhWriteProfileString(const char* section, const char* name, const char* text) {
    return RegisterString(PH_ROOT_USER, ProfileKey(section).c_str(), name, text);
}

int PhWriteProfileInt(const char* section, const char* name, int value) {
    // A negative number keeps its bit pattern: -1 is stored as 0xFFFFFFFF, and PhGetProfileInt
    // gives it back as 4294967295, which a caller must convert to int to see -1 again.
    const DWORD number = static_cast<DWORD>(value);
    return RegisterInt(PH_ROOT_USER, ProfileKey(section).c_str(), name, &number);
}

int PhDeleteProfileValue(const char* section, const char* name) {
    HKEY key = nullptr;
    // Opened here directly because OpenKey would either create the key or open it just for
    // reading.
    if (RegOpenKeyEx(GetRegRootKey(PH_ROOT_USER), ProfileKey(section).c_str(), 0, KEY_SET_VALUE,
                     &key) != ERROR_SUCCESS)
        return 1; // no key, no value
    const LONG result = RegDeleteValue(key, name);
    RegCloseKey(key);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND ? 1 : 0;
}

CString PhGetProfileString(const char* section, const char* name, const char* defaultText) {
    CString text;
    // A stored empty text counts as present here and hides the default, unlike in ReadFolder.
    if (GetRegString(PH_ROOT_USER, ProfileKey(section).c_str(), name, text)) return text;
    return CString(defaultText);
}

unsigned PhGetProfileInt(const char* section, const char* name, int defaultValue) {
    DWORD number = 0;
    if (GetRegInt(PH_ROOT_USER, ProfileKey(section).c_str(), name, &number)) return number;
    return static_cast<unsigned>(defaultValue);
}

CString PhGetProfilePath(int kind) {
    CString folder;
    if (kind == PH_PATH_PROGRAM) {
        if (!ReadFolder(PH_ROOT_MACHINE, "Globals", "Executable", folder)) folder = ProgramFolder();
        return folder;
    }
    // From here each read replaces `folder` only when it finds a value, so the most specific
    // folder wins. With "Default Import" missing and "Default Data" set, kind 4 gives the "Default
    // Data" folder.
    if (!ReadFolder(PH_ROOT_USER, "Paths", "Root Data", folder)) folder = UserDataFolder();
    if (kind == PH_PATH_ROOT_DATA) return folder;
    ReadFolder(PH_ROOT_USER, "Paths", "Default Data", folder);
    if (kind == PH_PATH_DEFAULT_DATA) return folder;
    // Kinds 3 to 7 by their own value; any other kind is the export folder.
    static const char* const ownValue[] = {"Default Export", "Default Import", "Default TVL",
                                           "Old DTS", "Old NN"};
    // Kind 5 gives index 2, "Default TVL"; kinds 9 and -1 both give index 0. The order of ownValue
    // must follow the enum.
    const int index = kind >= PH_PATH_EXPORT && kind <= PH_PATH_OLD_NN ? kind - PH_PATH_EXPORT : 0;
    ReadFolder(PH_ROOT_USER, "Paths", ownValue[index], folder);
    return folder;
}

void FindProgVerInfo() {
    g_version = BuildVersion();
}

DWORD GetProgVersion() {
    return g_version.productVersionMS;
}

CString GetProgVersionString() {
    CString text;
    // Two digits keep minor 5 ("2.05") apart from minor 50 ("2.50").
    text.Format("%u.%02u", GetProgVersion() >> 16, GetProgVersion() & 0xFFFF);
    return text;
}
