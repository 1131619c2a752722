#pragma once
// Paths: the system's text names files Windows-style (Windows-1250, backslashes, drive letters);
// the file system wants UTF-8 with slashes. Conversion happens here and nowhere else.

#include "framework/core/String.h"

#include <string>

namespace fw {

// System text to a UTF-8 file-system path. Backslashes become slashes. A drive "X:" at the start
// is replaced by the folder mapped to its letter (without regard to case), or by "/" when the
// letter is not mapped: "C:\data\a.kme" → "/data/a.kme"; with F mapped to /media/card,
// "F:\TRACDATA.JVQ" → "/media/card/TRACDATA.JVQ". "X:" alone names the drive's root and "X:rel"
// the root joined with "rel". Anything else keeps its form. A null pointer gives "".
std::string ToFsPath(const char* systemText);

// A UTF-8 file-system path as system text (characters the code page lacks become '?').
CString FromFsPath(const std::string& utf8);

// Maps a drive letter to a UTF-8 folder; an empty folder removes the mapping. Anything but a letter
// is ignored. Safe to call from any thread.
void SetDriveRoot(char letter, std::string utf8Folder);
void ClearDriveRoots();

// The file a name stands for, as a file system that ignores letter case would find it: the name
// itself when something is there, else the one entry of its folder whose name equals it without
// regard to case (Czech letters included). With no such entry, or several, the name as given.
CString ResolveFileCase(const char* systemPath);

// The folder part of a file-system path ("/a/b" → "/a", "b" → ".", "/b" → "/").
std::string FsDirName(const std::string& path);

} // namespace fw
