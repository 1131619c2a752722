#pragma once
// What the command-line modes "on", "odd" and "odn" decide before they run a dialog.

#include "framework/core/String.h"

class CEmeItem;
class CZuviDoc;

namespace kexal {

// The object file of an object name: a name with "\" or "/" is a path, any other lies in the
// default data folder; the file name is cut at its first "." and gets ".kme".
CString DeviceSettingsPath(const char* name);

// Usable entries are the devices (flag bit 0) that are not headings (flag bit 4), counted in file
// order from 0: the one of that number, else the first; null when there is none.
CEmeItem* UsableEntry(const CZuviDoc& doc, int index);

// A device index as the command line gives it: its leading decimal digits, else 0.
int DeviceIndexOf(const char* text);

} // namespace kexal
