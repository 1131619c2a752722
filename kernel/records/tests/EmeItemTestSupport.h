#pragma once
// Test support for object-file entries: the entries' strings and a device-type table of fakes.

#include "framework/core/Resources.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/EmeItem.h"

#include <memory>
#include <vector>

namespace emetest {

// A type whose variant names are "Var<n>".
class VariantType : public CDeviceType {
public:
    void GetDeviceTypeName(CString& name, int32_t variant) const override {
        name.Format("Var%d", static_cast<int>(variant));
    }
};

// Registers the entries' strings and starts and ends with an empty device-type table.
class DeviceTypesFixture {
public:
    DeviceTypesFixture() {
        fw::RegisterResourceModule("EmeItemTest").AddStrings(EmeItemStrings());
        fw::test::ClearDeviceTypes();
    }
    ~DeviceTypesFixture() {
        fw::test::ClearDeviceTypes();
        fw::UnregisterResourceModule("EmeItemTest");
    }
    DeviceTypesFixture(const DeviceTypesFixture&) = delete;
    DeviceTypesFixture& operator=(const DeviceTypesFixture&) = delete;

    CDeviceType* Add(int32_t id, const char* name, bool fixedReceive = false,
                     bool fixedStore = false) {
        types_.push_back(std::make_unique<VariantType>());
        CDeviceType* type = types_.back().get();
        type->m_nTypeId = id;
        type->m_pszName = name;
        type->m_bFixedReceiveMode = fixedReceive ? 1 : 0;
        type->m_bFixedStoreMode = fixedStore ? 1 : 0;
        return type;
    }

private:
    std::vector<std::unique_ptr<CDeviceType>> types_;
};

} // namespace emetest
