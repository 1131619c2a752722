#pragma once
// The archive targets' pieces that the plug-ins' targets share (ArchiveFuzz.cpp): reading an
// input, using what was read as the program uses it, storing it again, and the seeds.

#include "fuzz/FuzzTarget.h"

#include "framework/core/Object.h"
#include "framework/core/WinTypes.h"

#include <functional>
#include <span>
#include <vector>

class CPhPresentation;
class CTradaDoc;

namespace kexfuzz {

// Reads an archive input of the class (kernel/testsupport/PhArchiveInput.h), uses the object
// as the program does (then `more` for what only a plug-in's class has) and stores it again:
// what we store must read back and store to the same bytes.
void RunArchive(const CRuntimeClass* cls, std::span<const uint8_t> input,
                const std::function<void(CObject&)>& more = {});

// The uses by kind: a presentation's texts, copies, painting, paging, maximum and ranges; a
// record's texts, copies, presentations, events and what its commands compute.
void ExercisePresentation(CPhPresentation& pr);
void ExerciseRecord(CTradaDoc& doc);

// Inputs that store `ob` by its own Serialize and by reference (at level 1 for `old` classes).
void AddSeeds(std::vector<Bytes>& out, const CObject& ob, bool old = false);
// Inputs of a record document: by its own Serialize only, as object files hold records.
void AddRecordSeeds(std::vector<Bytes>& out, const CObject& doc);
// A presentation of `count` positions with four values (plain, steps, bits, columns), two
// scales and two panels, its visible part and zoom marks set.
void FillPresentation(CPhPresentation& pr, DWORD count);

} // namespace kexfuzz
