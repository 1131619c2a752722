// The kernel's start and end: what is current after the start (the application-service object,
// the status-bar sink, a clean environment), and that the end deletes the kernel's own objects
// only, whatever sink an operation left current; which classes files can name.

#include "kernel/KexbaseLib.h"
#include "framework/core/Exceptions.h"
#include "framework/core/ObArray.h"
#include "framework/core/Resources.h"
#include "framework/gui/Menu.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/PhAppServe.h"
#include "kernel/base/PhDayNames.h"
#include "kernel/base/PhFunimSay.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhStatModlMsg.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/records/DeviceType.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The start reads the printer setups from the user's folders: here fresh empty ones.
class KexbaseLibTest : public ::testing::Test {
protected:
    KexbaseLibTest() {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            setenv(name, folders_.Path().c_str(), 1);
        }
    }
    ~KexbaseLibTest() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }

private:
    fw::test::TempDir folders_;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

} // namespace

TEST_F(KexbaseLibTest, StartMakesTheServiceAndTheStatusBarSinkCurrentAndAResetEnvironment) {
    SetUpgradeFlag(3);
    KexbaseStart();
    ASSERT_NE(PhGetAppServe(), nullptr);
    EXPECT_EQ(PhGetAppServe()->m_pApp, nullptr);
    ASSERT_NE(PhGetModlMsg(), nullptr);
    EXPECT_TRUE(PhGetModlMsg()->IsKindOf(RUNTIME_CLASS(CPhStatModlMsg)));
    EXPECT_EQ(IsUpgrade(), 0);
    EXPECT_EQ(GetStatusBarPtr(), nullptr);
    // The kernel's strings are in the chain: the day names and the file filters.
    CString text;
    EXPECT_TRUE(LoadString(text, IDS_PH_FILTER_COLORS));
    EXPECT_EQ(text, "Colour setup|*.ksc|");
    EXPECT_FALSE(GetDayName(1).IsEmpty());
    // Its menus too: the object view's context menus and the variant template.
    CMenu menu;
    EXPECT_TRUE(menu.LoadMenu(IDR_DEVTYPE_MENU));
    menu.DestroyMenu();

    // A second start adds nothing: the same objects stay current.
    CPhAppServe* serve = PhGetAppServe();
    CPhModlMsg* sink = PhGetModlMsg();
    KexbaseStart();
    EXPECT_EQ(PhGetAppServe(), serve);
    EXPECT_EQ(PhGetModlMsg(), sink);

    KexbaseEnd();
    EXPECT_EQ(PhGetAppServe(), nullptr);
    EXPECT_EQ(PhGetModlMsg(), nullptr);
    EXPECT_EQ(fw::FindResourceModule(kKexbaseModule), nullptr);
    EXPECT_FALSE(LoadString(text, IDS_PH_FILTER_COLORS));
}

TEST_F(KexbaseLibTest, EndWithAnOperationsSinkCurrentLeavesThatSinkToItsOwner) {
    KexbaseStart();
    auto own = std::make_unique<CPhModlMsg>();
    CPhModlMsg* kernelSink = PhSetModlMsg(own.get());
    EXPECT_TRUE(kernelSink->IsKindOf(RUNTIME_CLASS(CPhStatModlMsg)));
    KexbaseEnd(); // deletes the status-bar sink (a leak otherwise), not this one
    EXPECT_EQ(PhGetModlMsg(), nullptr);
    own->SetProgresMax(5); // still alive
    EXPECT_EQ(own->GetProgresMax(), 5);
    own.reset(); // its owner deletes it once (a double delete otherwise)
}

TEST_F(KexbaseLibTest, RecordDocumentsViewsAndFramesAreKnownByName) {
    KexbaseStart();
    // The names reach object files and the plug-ins' templates: they are kept as they are.
    for (const char* name :
         {"CTimeTradaDoc", "CSigTradaDoc", "CFourierGraph", "CTimeTradaView", "CHistogramView",
          "CTlgTradaView", "CTimeEventView", "CSigTradaView", "CFourierView", "CTradaFrame",
          "CPresFrame", "CEventFrame", "CReportFrame"}) {
        const CRuntimeClass* cls = CRuntimeClass::FromName(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_STREQ(cls->m_lpszClassName, name);
        std::unique_ptr<CObject> made(cls->CreateObject());
        EXPECT_NE(made, nullptr) << name;
    }
    KexbaseEnd();
}

TEST_F(KexbaseLibTest, AFileNamingADeviceTypeIsAReadErrorAndAddsNoType) {
    KexbaseStart();
    // An object array whose one element names the device-type class.
    phtest::ByteBuilder bytes;
    bytes.U16(1).NewClass("CDeviceType");
    CObArray array;
    EXPECT_THROW(phtest::LoadSerialized(array, bytes.bytes), CArchiveException);
    EXPECT_EQ(array.GetSize(), 0);
    EXPECT_EQ(GetDeviceTypeCount(), 0);
    KexbaseEnd();
}
