#pragma once
// Archive inputs in the form the archive fuzz targets take them, so that a saved input replays
// in a test: byte 0 chooses how the rest is read.
//   bit 2 (0x04)  set: ReadObject restricted to the class; clear: the class's own Serialize on a
//                 new object
//   bit 0 (0x01)  at upgrade level 1, bit 1 (0x02) at level 3; neither: level 0
// So 00 is Serialize at level 0, 01 at level 1, 04 ReadObject at level 0, 05 at level 1.

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/core/ObArray.h"
#include "framework/core/Object.h"
#include "kernel/base/PhUpgradeLevel.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace phtest {

inline constexpr uint8_t kReadAtLevel1 = 0x01;
inline constexpr uint8_t kReadAtLevel3 = 0x02;
inline constexpr uint8_t kReadByObject = 0x04;

inline int ArchiveInputLevel(uint8_t how) {
    return (how & kReadAtLevel3) ? 3 : (how & kReadAtLevel1) ? 1 : 0;
}

// Sets the upgrade level for one read; level 0 again afterwards.
class UpgradeLevelScope {
public:
    explicit UpgradeLevelScope(int level) { SetUpgradeFlag(level); }
    ~UpgradeLevelScope() { SetUpgradeFlag(0); }
    UpgradeLevelScope(const UpgradeLevelScope&) = delete;
    UpgradeLevelScope& operator=(const UpgradeLevelScope&) = delete;
};

// What a read gave: the object, and what the read made that the object holds without owning it
// (elements of object arrays, at any depth), which the reader owns as well.
struct ArchiveRead {
    std::unique_ptr<CObject> object;
    std::vector<std::unique_ptr<CObject>> held;
    explicit operator bool() const { return object != nullptr; }
    CObject* get() const { return object.get(); }
};

// Reads an input of that form: the object is null when ReadObject read a null tag or the input
// is empty. Throws what the archive and the class throw.
inline ArchiveRead ReadArchiveInput(const CRuntimeClass* cls, std::span<const uint8_t> input) {
    ArchiveRead read;
    if (input.empty()) return read;
    const uint8_t how = input[0];
    CMemFile file(std::vector<uint8_t>(input.begin() + 1, input.end()));
    CArchive ar(&file, CArchive::load);
    const UpgradeLevelScope level(ArchiveInputLevel(how));
    CArchive::LoadScope scope(ar);
    if (how & kReadByObject) {
        CObject* object = ar.ReadObject(cls);
        if (object) scope.TakeOver(object, "the object read");
        read.object.reset(object);
    } else {
        read.object.reset(cls->CreateObject());
        if (read.object) read.object->Serialize(ar);
    }
    // Arrays own nothing: what they hold that this read made and nobody took over is ours.
    std::vector<const CObArray*> arrays;
    if (read.object && read.object->IsKindOf(RUNTIME_CLASS(CObArray)))
        arrays.push_back(static_cast<const CObArray*>(read.object.get()));
    while (!arrays.empty()) {
        const CObArray* array = arrays.back();
        arrays.pop_back();
        for (CObject* element : *array) {
            if (!element || !scope.Holds(element)) continue;
            scope.TakeOver(element, "an element");
            read.held.emplace_back(element);
            if (element->IsKindOf(RUNTIME_CLASS(CObArray)))
                arrays.push_back(static_cast<const CObArray*>(element));
        }
    }
    return read;
}

// The input that stores `object` by its own Serialize (or, `byObject`, by reference).
inline std::vector<uint8_t> MakeArchiveInput(const CObject& object, uint8_t how) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        if (how & kReadByObject) {
            ar.WriteObject(&object);
        } else {
            const_cast<CObject&>(object).Serialize(ar);
        }
        ar.Close();
    }
    std::vector<uint8_t> input{how};
    const std::vector<uint8_t>& bytes = file.Data();
    input.insert(input.end(), bytes.begin(), bytes.end());
    return input;
}

} // namespace phtest
