#pragma once
// The registry calls of the system, Win32-style, over the settings store (RegistryStore.h).
//
// Keys and value names are the system's text (Windows-1250) and compare without regard to case,
// Czech letters included; "\" separates the parts of a key path (empty parts are skipped). Values
// are REG_SZ (text), REG_DWORD (32 bits, host order) or REG_BINARY (bytes). A REG_SZ is kept as
// its text: a terminating zero given to RegSetValueEx, and anything after a zero, is not kept,
// and a query gives the text with its terminating zero, whose size it counts. Return codes are the
// Win32 ones. Every call may be made from any thread.
//
// Roots: HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE; HKEY_CLASSES_ROOT is the key
// "Software\Classes" of the machine root. A change is written to the root's file before the call
// returns; when it cannot be written the change is undone and the call fails. Inside a batch
// (fw::RegistryBatch, below) the changes to its root are written together when it ends.

#include "framework/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

typedef DWORD REGSAM;

struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_WRITE_FAULT 29L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_KEY_DELETED 1018L

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_BINARY 3u
#define REG_DWORD 4u

#define REG_OPTION_NON_VOLATILE 0u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

// Opens an existing key below `hKey` (`lpSubKey` null or empty opens `hKey` itself anew).
// ERROR_FILE_NOT_FOUND when it does not exist. The handle allows what `samDesired` asks.
LONG RegOpenKeyEx(HKEY hKey, const char* lpSubKey, DWORD ulOptions, REGSAM samDesired,
                  PHKEY phkResult);
// Opens the key, creating it and its missing parents; `lpdwDisposition` (may be null) tells which.
// `lpClass` and `lpSecurityAttributes` are ignored; keys are always non-volatile.
LONG RegCreateKeyEx(HKEY hKey, const char* lpSubKey, DWORD, char* lpClass, DWORD dwOptions,
                    REGSAM samDesired, const void* lpSecurityAttributes, PHKEY phkResult,
                    DWORD* lpdwDisposition);
LONG RegCloseKey(HKEY hKey);

// A value's type and data; a null or empty name is the key's default value. Without `lpData` only
// the type and the size are given. When `*lpcbData` is too small: ERROR_MORE_DATA, the needed size
// in `*lpcbData`, and nothing written to `lpData`.
LONG RegQueryValueEx(HKEY hKey, const char* lpValueName, DWORD* lpReserved, DWORD* lpType,
                     BYTE* lpData, DWORD* lpcbData);
// Writes a value; REG_DWORD needs exactly 4 bytes. Other types: ERROR_INVALID_PARAMETER.
LONG RegSetValueEx(HKEY hKey, const char* lpValueName, DWORD Reserved, DWORD dwType,
                   const BYTE* lpData, DWORD cbData);
LONG RegDeleteValue(HKEY hKey, const char* lpValueName);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some, as Win32 does); its
// values go with it. Handles still open on it then give ERROR_KEY_DELETED.
LONG RegDeleteKey(HKEY hKey, const char* lpSubKey);

// Subkeys by index, in the order of their names without regard to case; ERROR_NO_MORE_ITEMS past
// the last. `cchName` / `*lpcchName` is the buffer size in bytes with room for the terminating
// zero; on success `*lpcchName` is the name's length without it. Too small: ERROR_MORE_DATA.
LONG RegEnumKey(HKEY hKey, DWORD dwIndex, char* lpName, DWORD cchName);
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, char* lpName, DWORD* lpcchName, DWORD* lpReserved,
                  char* lpClass, DWORD* lpcchClass, void* lpftLastWriteTime);
// Values by index, in the order they were first written. Name as for RegEnumKeyEx; type and data
// as for RegQueryValueEx (each may be null).
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, char* lpValueName, DWORD* lpcchValueName,
                  DWORD* lpReserved, DWORD* lpType, BYTE* lpData, DWORD* lpcbData);

namespace fw {

enum class RegRoot;
class RegistryStore;

// A batch of settings changes to one root, for a step that writes many values together. While it
// lasts, the calls above change that root's tree in memory only and succeed; the outermost batch
// writes the root's file once, atomically, when it ends with Commit, and writes nothing when
// nothing changed. When that write fails, or when a batch is left without Commit (an exception),
// the batch's changes are taken back in memory. Batches nest: an inner one's changes are written
// with the outer one's. Changes to the other root are written at once, as outside a batch.
// A batch covers one synchronous step that shows no window and pumps no events; it keeps the
// settings store locked for its thread while it lasts, so no change from elsewhere falls into it.
class RegistryBatch {
public:
    explicit RegistryBatch(RegRoot root);
    ~RegistryBatch();
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;

    // Ends the batch. The outermost gives ERROR_SUCCESS when written (or nothing to write), else
    // the error of the failed write, which has undone the changes; an inner one gives
    // ERROR_SUCCESS. A second call gives ERROR_SUCCESS and does nothing.
    LONG Commit();

private:
    std::unique_lock<std::recursive_mutex> lock_;
    std::shared_ptr<RegistryStore> store_;
    size_t undoFrom_ = 0; // where this batch's changes begin in the store's list of undo steps
    bool ended_ = false;
};

} // namespace fw
