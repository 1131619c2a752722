#pragma once
// The coordinate columns that the kernel's presentations give the table export
// (kernel/export/PhTableExport.h) through GetDbFieldNames and PutDbCoordFields, by column-name
// mode 0 / 1 / 2:
//   time graph     "DATUM"/"DATE"/"DAT" (D) and "CAS"/"TIME"/"CAS" (A8 "hh:mm:ss"), of
//                  start + p x step
//   value graph    its coordinate name (N), origin + p x step in 32-bit floats
//   event signal   "CAS"/"TIME"/"CAS" (N), (p x period - pre-trigger) / 1000: ms from the trigger
//   other          none
// A plug-in presentation inherits the pair of its kernel base.

// Column-name modes, from the profile value "Globals" "Time export".
inline constexpr int PH_EXPORT_NAMES_CZ = 0;  // "cz" (the default) and any unknown text
inline constexpr int PH_EXPORT_NAMES_EN = 1;  // "en"
inline constexpr int PH_EXPORT_NAMES_ALL = 2; // "vse"
