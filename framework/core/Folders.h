#pragma once
// The user's folders after the XDG base-directory rules: settings, data and the runtime folder
// (process locks). Paths are UTF-8 without a trailing slash. An empty or relative value of an
// environment variable is ignored, as the rules ask. Failures to create a folder throw
// CFileException.

#include <string>

namespace fw {

// $XDG_CONFIG_HOME, else $HOME/.config.
std::string XdgConfigHome();
// $XDG_DATA_HOME, else $HOME/.local/share.
std::string XdgDataHome();
// $XDG_RUNTIME_DIR, else a private folder /tmp/kexal-<uid> (created with mode 0700).
std::string XdgRuntimeDir();

// The program's own folders below the two above, created on demand (with their parents).
std::string AppConfigDir();
std::string AppDataDir();

// Creates a folder and its missing parents with `mode` (like mkdir -p); an existing folder is fine.
void MakeFolders(const std::string& path, unsigned mode = 0700);

// Makes sure `path` is a folder that only this user can reach: created with mode 0700 when missing,
// refused when it is a link, not a folder or owned by someone else (a folder in a shared place such
// as /tmp could have been planted); its mode is narrowed to 0700 when it is ours.
void EnsurePrivateFolder(const std::string& path);

} // namespace fw
