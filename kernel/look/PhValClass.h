#pragma once
// Value classes: the kinds of measured quantities (voltage, current, power, ...) with their names,
// units, scale, colours and histogram step. Classes form a tree kept in the settings store under
// the profile section "Values"; a sub-class ("Power.Cin") inherits every property it leaves empty.
//
// Store layout: the key "Values" lists the top-level classes in text values "Class1", "Class2", ...
// (the list ends at the first missing or empty number); the key of a class is "Values\" and its
// path with "\" for "." ("Values\Power\Cin"); it holds "Name", "Unit", "Local name", "Scale name",
// "Scale unit", "Scale color" ("%06X"), "Histo step" ("%f"), "Color1".."Color16" ("%06X") and the
// list of its own sub-classes. Names compare without regard to case.

#include "framework/core/Resources.h"
#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr int PH_VALCLASS_COLORS = 16;
inline constexpr size_t VALCLASSID_SIZE = 200;

// One value class. Texts are zero-terminated Windows-1250 within their fields (at most the field's
// size less one characters). Colours are 0x00BBGGRR; colour i belongs to curve number i.
struct VALCLASSID {
    char id[32];        // the class path, components joined by "." ("Power.Cin")
    char name[16];      // the quantity's short name ("P")
    char unit[16];      // "W"
    char localName[32]; // the translated name ("Active power")
    char scaleName[16];
    char scaleUnit[16];
    COLORREF colors[PH_VALCLASS_COLORS];
    COLORREF scaleColor;
    float histoStep;
};

// The stored form of a record: 200 bytes, little-endian.
//   0  32  id            96 16  scale name       192 4  scale colour (u32)
//  32  16  name         112 16  scale unit       196 4  histogram step (IEEE f32)
//  48  16  unit         128 64  16 colours (u32 each)
//  64  32  local name
// Bytes after a text's terminating zero are written as zeros; a text that fills its whole field
// is cut to the field's size less one when read.
void EncodeValClassId(const VALCLASSID& record, std::span<uint8_t, VALCLASSID_SIZE> out);
VALCLASSID DecodeValClassId(std::span<const uint8_t, VALCLASSID_SIZE> in);

// Reads the properties of one class key (its path with "." or "\" between the components, as
// "Power.Cin") into the record: each text present and not empty replaces its field (cut to it);
// colours that are present and read as hexadecimal replace theirs. "Histo step" present and not
// empty replaces the step with its value; afterwards a step that is 0 or less, not finite or
// unreadable is 1.0, so the step is always usable as a divisor.
void FillValclassId(const char* classPath, VALCLASSID* record);

// Finds the class of `id` below the class of `parentPath` ("" for the top), one component at a
// time, without regard to case. With a record, each level found is filled into it on the way (so
// deeper levels override the ones above) and its id becomes the path as stored. 1 when found, else
// 0 (the record then holds what the levels found gave). An id that does not lie below the parent
// path, or that has an empty component, gives 0.
int GetValueSubClassId(const char* id, const char* parentPath, VALCLASSID* record);
int GetValueClassId(const char* id, VALCLASSID* record);

// Registers the record's class unless its parent already lists it (then nothing changes): appends
// the last component to the parent's "Class" list and writes "Name", "Unit", "Local name", the
// scale's "Scale name", "Scale unit" and "Scale color" only when the scale name is not empty, then
// "Histo step" and the sixteen colours. The parent is not created: register a class before its
// sub-classes. 1 when registered or already there; 0 for an id with an empty component or when
// the store cannot be written.
int SetValueClassId(const VALCLASSID* record);

// Registers a class from texts (the local name from the string resource `localNameId` unless it is
// 0); every other field zero: black colours and a step of 0, which reads back as 1.0. A class
// already registered stays as it is, whatever the texts. Null texts are empty. Returns as
// SetValueClassId.
int SetValueClass(const char* id, const char* name, const char* unit, unsigned localNameId,
                  const char* scaleName = nullptr, const char* scaleUnit = nullptr);

// A class for SetValueClasses: the arguments of SetValueClass.
struct ValueClassDef {
    const char* id;
    const char* name;
    const char* unit;
    unsigned localNameId;
    const char* scaleName = nullptr;
    const char* scaleUnit = nullptr;
};

// A device type's classes, registered by SetValueClass in the order given (a class before its
// sub-classes) and written to the store once, all or none. 1 when every class is registered or
// was there; 0 when one cannot be registered or the store cannot be written (then none of them
// is).
int SetValueClasses(std::span<const ValueClassDef> classes);

// The look-up cache of one building of a presentation. EnumValueClassId gives the cached record of
// the id (without regard to case), else the class looked up, cached and given; null when the class
// does not exist. Records stay valid until the outermost EndEnumValClasses: Begin/End pairs may
// nest, and a look-up outside any pair opens the cache until the next End.
void BeginEnumValClasses();
VALCLASSID* EnumValueClassId(const char* id);
void EndEnumValClasses();

// The kernel's local names of value classes, for SetValueClass (22002 "Voltage", ...).
std::span<const fw::StringResource> PhValClassStrings();

namespace ph {

// A class of the tree with its depth (0 at the top, one more per level below).
struct ValClassNode {
    VALCLASSID record;
    int depth;
};

// The profile section of a class path ("Values\Power\Cin"); "Values" for an empty path.
CString ValClassSection(const char* classPath);
// The names of the sub-classes listed at a class ("" for the top), as stored.
std::vector<CString> GetValSubClassNames(const char* classPath);
// The whole tree in pre-order (a class, then its sub-classes and theirs, then the next class),
// each record filled with its inherited properties and its full id as stored. Levels below depth
// 62 are left out.
std::vector<ValClassNode> ReadValClassTree();

} // namespace ph
