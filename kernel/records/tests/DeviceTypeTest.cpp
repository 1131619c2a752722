/*
 * Exercises the process-wide table that a CDeviceType enters when it is constructed, along with
 * the variant popup and the menu template built on it. Lookups by id go through the table in
 * construction order, so the order in which a case makes its types decides the results. The
 * fixture owns the types it makes and empties the table around each case. Popups are not shown: a
 * chooser function records their items in globals, which the cases then compare.
 */
#include "kernel/records/DeviceType.h"

#include "framework/gui/Menu.h"
#include "framework/gui/MenuResources.h"
#include "kernel/records/ObjectMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Every case starts and ends with an empty table.
class DeviceTypeTest : public ::testing::Test {
protected:
    void SetUp() override { fw::test::ClearDeviceTypes(); }
    // The table is emptied before m_types is destroyed, while its pointers are still good. The
    // chooser is global as well and would otherwise catch the popups of later tests.
    void TearDown() override {
        fw::test::ClearDeviceTypes();
        fw::SetPopupChooser(nullptr);
    }
    // The type is in the table before its id is set. Lookups by id still find it, because they
    // read the id from the object when asked and keep no copy from construction.
    CDeviceType* Make(int32_t id, const char* name = nullptr) {
        m_types.push_back(std::make_unique<CDeviceType>());
        m_types.back()->m_nTypeId = id;
        m_types.back()->m_pszName = name;
        return m_types.back().get();
    }
    std::vector<std::unique_ptr<CDeviceType>> m_types;
};

// An unknown id gives null or -1. Indexes just outside the table, -1 and DEVTYPE_TABLE_SIZE, give
// null like an unused place inside it.
TEST_F(DeviceTypeTest, EmptyTableFindsNothing) {
    EXPECT_EQ(GetDeviceTypeCount(), 0);
    EXPECT_EQ(GetDeviceType(DEVTYPE_KVT), nullptr);
    EXPECT_EQ(GetDeviceTypeIndex(DEVTYPE_KVT), -1);
    EXPECT_EQ(GetDeviceTypeViaIndex(0), nullptr);
    EXPECT_EQ(GetDeviceTypeViaIndex(-1), nullptr);
    EXPECT_EQ(GetDeviceTypeViaIndex(DEVTYPE_TABLE_SIZE), nullptr);
}

TEST_F(DeviceTypeTest, TypesAreKeptInConstructionOrderAndTheFirstOfAnIdWins) {
    CDeviceType* brixo = Make(DEVTYPE_BRIXO);
    CDeviceType* kvt = Make(DEVTYPE_KVT);
    // A second type with the same id is kept and counted, but it can be reached only by its index
    // 2; both lookups by id stop at the first one, index 1.
    CDeviceType* kvt2 = Make(DEVTYPE_KVT);
    ASSERT_EQ(GetDeviceTypeCount(), 3);
    EXPECT_EQ(GetDeviceTypeViaIndex(0), brixo);
    EXPECT_EQ(GetDeviceTypeViaIndex(1), kvt);
    EXPECT_EQ(GetDeviceTypeViaIndex(2), kvt2);
    EXPECT_EQ(GetDeviceType(DEVTYPE_KVT), kvt);
    EXPECT_EQ(GetDeviceTypeIndex(DEVTYPE_KVT), 1);
    EXPECT_EQ(GetDeviceTypeIndex(DEVTYPE_BRIXO), 0);
    EXPECT_EQ(GetDeviceType(DEVTYPE_WOLBY), nullptr);
    // Deleting a type does not remove its entry: the table only grows.
    EXPECT_EQ(GetDeviceTypeCount(), 3);
}

TEST_F(DeviceTypeTest, RemovedTypeLeavesTheTableAndTheOthersKeepTheirOrder) {
    CDeviceType* brixo = Make(DEVTYPE_BRIXO);
    CDeviceType* kvt = Make(DEVTYPE_KVT);
    CDeviceType* zukor = Make(DEVTYPE_ZUKOR);
    // Takes out the middle entry, so the later ones close up: zukor moves from index 2 to 1, and
    // index 2 is empty again.
    EXPECT_TRUE(RemoveDeviceType(kvt));
    ASSERT_EQ(GetDeviceTypeCount(), 2);
    EXPECT_EQ(GetDeviceTypeViaIndex(0), brixo);
    EXPECT_EQ(GetDeviceTypeViaIndex(1), zukor);
    EXPECT_EQ(GetDeviceTypeViaIndex(2), nullptr);
    EXPECT_EQ(GetDeviceType(DEVTYPE_KVT), nullptr);
    EXPECT_EQ(GetDeviceTypeIndex(DEVTYPE_ZUKOR), 1);
    // Not listed (any more), or none: nothing changes.
    EXPECT_FALSE(RemoveDeviceType(kvt));
    EXPECT_FALSE(RemoveDeviceType(nullptr));
    EXPECT_EQ(GetDeviceTypeCount(), 2);
    // The freed place takes a new type at the end.
    CDeviceType* qumar = Make(DEVTYPE_QUMAR);
    EXPECT_EQ(GetDeviceTypeViaIndex(2), qumar);
    // The table now holds brixo, zukor, qumar. The removals take the middle one, then the first,
    // then the only one left.
    EXPECT_TRUE(RemoveDeviceType(zukor));
    EXPECT_TRUE(RemoveDeviceType(brixo));
    EXPECT_TRUE(RemoveDeviceType(qumar));
    EXPECT_EQ(GetDeviceTypeCount(), 0);
}

TEST_F(DeviceTypeTest, NewTypeHasTheStatedDefaults) {
    const CDeviceType* type = Make(0);
    EXPECT_EQ(type->m_nTypeId, 0);
    EXPECT_EQ(type->m_pDocClass, nullptr);
    EXPECT_EQ(type->m_pFrameClass, nullptr);
    EXPECT_EQ(type->m_pViewClass, nullptr);
    EXPECT_EQ(type->m_pSettingsDocClass, nullptr);
    EXPECT_EQ(type->m_pSettingsPageClass, nullptr);
    EXPECT_EQ(type->m_nRecordIcon, 138u);
    EXPECT_EQ(type->m_nDeviceIcon, 137u);
    EXPECT_EQ(type->m_nTemplateId, 0u);
    // The flags are joined by OR, so the result is 0 only if all five are 0.
    EXPECT_EQ(type->m_bInstallation | type->m_bProfiles | type->m_bEventReport |
                  type->m_bFixedReceiveMode | type->m_bFixedStoreMode,
              0);
    EXPECT_EQ(type->m_pszName, nullptr);
    // The length and the array belong together: code that walks the variants reads
    // GetDeviceTypeLen() entries of m_pVariants. The base type has two, the codes 0 and 1.
    ASSERT_EQ(type->GetDeviceTypeLen(), 2);
    ASSERT_NE(type->m_pVariants, nullptr);
    EXPECT_EQ(type->m_pVariants[0], 0);
    EXPECT_EQ(type->m_pVariants[1], 1);
    EXPECT_TRUE(type->IsKindOf(RUNTIME_CLASS(CDeviceType)));
    EXPECT_EQ(RUNTIME_CLASS(CDeviceType)->m_wSchema, 0u);
}

TEST_F(DeviceTypeTest, BaseNamesAndRegistrySection) {
    const CDeviceType* unnamed = Make(0);
    const CDeviceType* kvt = Make(DEVTYPE_KVT, "KVT");
    CString text;
    // Without a name the section is the bare "Settings"; with one, a backslash and the name
    // follow, which gives each named type its own section.
    unnamed->GetSettingsRegs(text);
    EXPECT_STREQ(text, "Settings");
    kvt->GetSettingsRegs(text);
    EXPECT_STREQ(text, "Settings\\KVT");
    const std::pair<int32_t, const char*> names[] = {{0, "None"}, {1, "Unknown"}, {7, "Unknown"}};
    for (const auto& [code, expected] : names) {
        unnamed->GetDeviceTypeName(text, code);
        EXPECT_STREQ(text, expected) << code;
    }
}

// A 65th type stays out of the table without a throw (which would end a loading plug-in).
TEST_F(DeviceTypeTest, SixtyFifthTypeStaysOutOfTheTable) {
    // Makes the ids 1 to DEVTYPE_TABLE_SIZE + 1. The id is one more than the index, so the last
    // place holds id DEVTYPE_TABLE_SIZE and the one type that did not fit is found neither by
    // pointer nor by index.
    for (int i = 0; i < DEVTYPE_TABLE_SIZE + 1; ++i) EXPECT_NO_THROW(Make(i + 1));
    EXPECT_EQ(GetDeviceTypeCount(), DEVTYPE_TABLE_SIZE);
    EXPECT_EQ(GetDeviceTypeViaIndex(DEVTYPE_TABLE_SIZE - 1)->m_nTypeId, DEVTYPE_TABLE_SIZE);
    EXPECT_EQ(GetDeviceType(DEVTYPE_TABLE_SIZE + 1), nullptr);
    EXPECT_EQ(GetDeviceTypeIndex(DEVTYPE_TABLE_SIZE + 1), -1);
}

// What the variant popup offered, item by item.
std::vector<std::pair<UINT, CString>> g_offered;
// Counts popups apart from their contents, because g_offered keeps only the latest one and cannot
// show that no popup came up.
int g_popups = 0;

// Stands in for the user at a popup. It is a plain function without an object of its own, so it
// leaves its findings in the globals; returning 0 means that no command was chosen.
UINT RecordPopup(CMenu* menu) {
    ++g_popups;
    g_offered.clear();
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
        CString text;
        menu->GetMenuString(i, text, MF_BYPOSITION);
        g_offered.emplace_back(menu->GetMenuItemID(static_cast<int>(i)), text);
    }
    return 0;
}

// A type without variants, for which no popup should come up.
class NoVariants : public CDeviceType {
public:
    int GetDeviceTypeLen() const override { return 0; }
};

// The codes are out of order on purpose of the comparison: command ids must follow the position,
// while the texts follow the code. Position 1 is code 9, so it reads "Model 9" under 48170.
class ModelNames : public CDeviceType {
public:
    ModelNames() { m_pVariants = kCodes; }
    void GetDeviceTypeName(CString& name, int32_t variant) const override {
        name.Format("Model %d", variant);
    }
    int GetDeviceTypeLen() const override { return 3; }
    static constexpr int32_t kCodes[] = {5, 9, 2};
};

// The base constructor first points m_pVariants at its own three codes; this one then redirects it
// to the 30 held in the object, matching the length it returns.
class ManyVariants : public ModelNames {
public:
    ManyVariants() {
        for (int32_t i = 0; i < 30; ++i) m_codes[i] = i;
        m_pVariants = m_codes;
    }
    int GetDeviceTypeLen() const override { return 30; }
    int32_t m_codes[30] = {};
};

TEST_F(DeviceTypeTest, VariantPopupOffersOneCommandPerVariant) {
    fw::SetPopupChooser(RecordPopup);
    // The counter is global and may still hold the count of an earlier case.
    g_popups = 0;
    Make(0)->SelectDeviceType();
    ASSERT_EQ(g_popups, 1);
    const std::vector<std::pair<UINT, CString>> base = {{48169, "None"}, {48170, "Unknown"}};
    EXPECT_EQ(g_offered, base);

    ModelNames models;
    models.SelectDeviceType();
    ASSERT_EQ(g_popups, 2);
    const std::vector<std::pair<UINT, CString>> named = {
        {48169, "Model 5"}, {48170, "Model 9"}, {48171, "Model 2"}};
    EXPECT_EQ(g_offered, named);

    NoVariants none;
    // The count stays at 2: with no variants the call ends without asking the chooser.
    none.SelectDeviceType();
    EXPECT_EQ(g_popups, 2);

    // The object document serves 24 variant commands; a 25th would fall on the view's commands.
    ManyVariants many;
    many.SelectDeviceType();
    ASSERT_EQ(g_popups, 3);
    // Of 30 variants the first 24 are offered. Their ids run from 48169 to 48169 + 23 = 48192, and
    // the last one is code 23.
    ASSERT_EQ(g_offered.size(), 24u);
    EXPECT_EQ(g_offered.back().first, ID_DEVTYPE_VARIANT_LAST);
    EXPECT_EQ(g_offered.back().second, "Model 23");
}

TEST_F(DeviceTypeTest, VariantPopupReplacesThePlaceholderOfTheKernelMenu) {
    auto& module = fw::RegisterResourceModule("DeviceTypeTest");
    AddObjectMenu(module);
    fw::SetPopupChooser(RecordPopup);
    g_popups = 0;
    Make(0)->SelectDeviceType();
    // Comes before the assertion, so a failing one does not leave the module registered for later
    // tests.
    fw::UnregisterResourceModule("DeviceTypeTest");
    ASSERT_EQ(g_popups, 1);
    // The same two items as without a loaded template: the placeholder with id 48169 must not
    // remain as a third.
    const std::vector<std::pair<UINT, CString>> base = {{48169, "None"}, {48170, "Unknown"}};
    EXPECT_EQ(g_offered, base);
}

// The object view's context menus: one submenu per kind of entry, then the variant template.
TEST_F(DeviceTypeTest, KernelMenuHoldsTheObjectViewsSubmenus) {
    auto& module = fw::RegisterResourceModule("DeviceTypeTest");
    AddObjectMenu(module);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_DEVTYPE_MENU));
    // The loaded menu stands on its own; its items are read below with the module already gone.
    fw::UnregisterResourceModule("DeviceTypeTest");
    ASSERT_EQ(menu.GetMenuItemCount(), 5u);
    const char* titles[] = {"Devices", "Record", "Record", "Device", "Device types"};
    for (int i = 0; i < 5; ++i) {
        CString title;
        menu.GetMenuString(static_cast<UINT>(i), title, MF_BYPOSITION);
        EXPECT_EQ(title, titles[i]) << i;
    }
    // Lists the ids of one submenu. A separator reads as 0 and an item that opens a submenu as
    // 0xFFFFFFFF. If the submenu is missing, the list is empty and the comparison fails without a
    // null access.
    auto ids = [&](int sub) {
        std::vector<UINT> out;
        CMenu* popup = menu.GetSubMenu(sub);
        for (UINT i = 0; popup && i < popup->GetMenuItemCount(); ++i)
            out.push_back(popup->GetMenuItemID(static_cast<int>(i)));
        return out;
    };
    const UINT popupItem = 0xFFFFFFFF;
    EXPECT_EQ(ids(ZUVI_MENU_DEVICES), (std::vector<UINT>{popupItem, 48076, 57637}));
    EXPECT_EQ(ids(ZUVI_MENU_RECORDS), (std::vector<UINT>{48076, 57637}));
    EXPECT_EQ(ids(ZUVI_MENU_RECORD),
              (std::vector<UINT>{48074, 0, 48076, 0, 57634, 57635, 57637, 0, 48075}));
    EXPECT_EQ(ids(ZUVI_MENU_DEVICE), (std::vector<UINT>{48074, 0, 48165, 48147, 48146, 48078, 0,
                                                        48076, 0, 57634, 57635, 57637, 0, 48075}));
    EXPECT_EQ(ids(DEVTYPE_MENU_SUBMENU), std::vector<UINT>{48169});
    // "Automatic" comes grayed: the object window fills in the device types once.
    CMenu* newDevice = menu.GetSubMenu(ZUVI_MENU_DEVICES)->GetSubMenu(0);
    ASSERT_NE(newDevice, nullptr);
    EXPECT_EQ(newDevice->GetMenuState(ID_ZUVI_NEW_DEVICE_AUTO, MF_BYCOMMAND) & MF_GRAYED,
              MF_GRAYED);
}

} // namespace
