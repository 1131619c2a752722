// The command-line modes: each does its job inside the start step without showing the main
// window, keeps the stored placement and ends the program through command 1002.

#include "AppTestSupport.h"

#include "app/CommandLineModes.h"
#include "app/WindowPlacement.h"
#include "framework/core/Path.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwLayer.h"
#include "kernel/records/DtsPol.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/NnPol.h"
#include "kernel/records/TraseDoc.h"
#include "kernel/records/ZuviDoc.h"
#include "kernel/records/tests/KorvuTestSupport.h"
#include "tools/objtest/MemoryRecorder.h"
#include "tools/objtest/RecorderImage.h"
#include "tools/objtest/TestDevice.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace {

using apptest::ProgramCase;

// Looks at the program that main runs every 5 ms: notes whether its main window shows, hands
// the modal window that is up to `onModal`, and with none up past 20 s fails the test and closes
// the main window.
class ModeWatch {
public:
    explicit ModeWatch(std::function<void(QDialog&)> onModal)
        : m_onModal(std::move(onModal)),
          m_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(20)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start();
    }
    bool Shown() const { return m_shown; }

private:
    void Look() {
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd && main->m_hWnd->isVisible())
            m_shown = true;
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            m_onModal(*modal);
        } else if (std::chrono::steady_clock::now() > m_deadline) {
            ADD_FAILURE() << "the mode did not end in time";
            if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_CLOSE);
        }
    }

    std::function<void(QDialog&)> m_onModal;
    std::chrono::steady_clock::time_point m_deadline;
    QTimer m_timer;
    bool m_shown = false;
};

constexpr const char* kGlobals = "Software\\JVQ Systems\\Kexal32\\Globals";

class CommandLineModes : public ProgramCase {
protected:
    // The program as main runs it; every modal window that comes up goes to `onModal` (which
    // closes it). The exit code; the main window must never show.
    int RunMode(std::vector<CString> arguments, const std::function<void(QDialog&)>& onModal) {
        const ModeWatch watch([&](QDialog& modal) {
            onModal(modal);
            if (modal.isVisible()) modal.reject();
        });
        const int code = Run(std::move(arguments), [] {});
        EXPECT_FALSE(watch.Shown());
        return code;
    }

    CString Stored(const char* name) {
        return PhGetProfileString(kexal::kPlacementSection, name, "none");
    }

    // The data folder and the register folder are this case's; the test recorder type is bound.
    void UseFolders() {
        PhWriteProfileString("Paths", "Default Data", CString::FromUtf8(m_files.Path()));
        PhWriteProfileString("Paths", "Default TVL", CString::FromUtf8(m_files.Path()));
    }
    static std::vector<std::function<CDeviceType*()>> TestTypes() {
        return {[] {
            testdev::RegisterClasses();
            return new CTestDeviceType;
        }};
    }
    // An object file in the data folder: a device entry for every name, a record, and a device
    // that is a heading (bit 4 set) before the last device.
    void MakeObject(const char* name, const std::vector<const char*>& devices) {
        ASSERT_TRUE(Start({}, TestTypes()));
        {
            CZuviDoc doc;
            doc.m_bAutoDelete = FALSE;
            doc.m_strNodePath = CString::FromUtf8(m_files.File(name));
            ASSERT_EQ(doc.CreateNewFile(nullptr, 0), 1);
            CEmeItem* record = testdev::NewRecord("Rec", 0, 4);
            ASSERT_EQ(doc.SaveNewTracData(record), 1);
            doc.DeleteSlaveDoc(record);
            for (size_t i = 0; i < devices.size(); ++i) {
                if (i + 1 == devices.size() && i > 0) {
                    auto* hidden = new CEmeItem;
                    hidden->m_wFlags = EMEF_DEVICE | EMEF_HEADING;
                    hidden->SetName("Hidden");
                    hidden->CreateWorkName();
                    doc.AddNewEmeItem(hidden, 0);
                    doc.SecureData();
                }
                CEmeItem* device = testdev::NewDevice(devices[i], devices[i]);
                ASSERT_EQ(doc.SaveNewTracData(device), 1);
                doc.DeleteSlaveDoc(device);
            }
        }
        EXPECT_EQ(Close(), 0);
        m_app.reset();
        m_binding.reset();
    }
    // The names of the entries of an object file.
    std::vector<std::string> Entries(const char* name) {
        std::vector<std::string> names;
        EXPECT_TRUE(Start({}, TestTypes()));
        {
            CZuviDoc doc;
            doc.m_bAutoDelete = FALSE;
            if (doc.OnOpenDocument(CString::FromUtf8(m_files.File(name) + ".kme")))
                for (int i = 0; i < doc.GetEmeCount(); ++i)
                    names.push_back(std::string(doc.GetEme(i)->GetName()) +
                                    (doc.GetEme(i)->IsProfile() ? " (profile)" : ""));
        }
        Close();
        m_app.reset();
        m_binding.reset();
        return names;
    }
    // The program with the test type and these arguments; the settings dialog, when it comes,
    // is ended with `button` (its caption noted).
    int RunWithDialog(std::vector<CString> arguments, int button, std::string* caption = nullptr,
                      const std::function<void()>& beforeButton = {}) {
        int dialogs = 0;
        const auto run = [&] {
            const ModeWatch watch([&](QDialog& modal) {
                if (!modal.isVisible() || dialogs > 0) return;
                ++dialogs;
                if (caption) *caption = modal.windowTitle().toStdString();
                if (beforeButton) beforeButton();
                fw::test::Click(*CWnd::FromHandle(&modal), button);
            });
            const int code = apptest::RunProgram(std::move(arguments), kModeLibrary);
            EXPECT_FALSE(watch.Shown());
            return code;
        };
        const int code = run();
        m_dialogs = dialogs;
        return code;
    }
    int m_dialogs = 0;

    static void LoadModeTypes() { s_types.push_back(TestTypes().front()()); }
    static void EndModeTypes() {
        for (CDeviceType* type : s_types) {
            RemoveDeviceType(type);
            delete type;
        }
        s_types.clear();
    }
    static inline std::vector<CDeviceType*> s_types;
    static constexpr BoundLibrary kModeLibrary[] = {{LoadModeTypes, EndModeTypes}};
};

TEST_F(CommandLineModes, AnObjectNameIsAPathOrLiesInTheDataFolder) {
    fw::test::MemorySettings settings;
    PhWriteProfileString("Paths", "Default Data", "/data");
    struct Case {
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"ABC", "/data\\ABC.kme"},
        {"ABC.x.kme", "/data\\ABC.kme"},
        {"/objects.2024/ABC.x", "/objects.2024/ABC.kme"},
        {"sub\\ABC.kme", "sub\\ABC.kme"},
        {"../up/4711", "../up/4711.kme"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kexal::DeviceSettingsPath(c.name).str(), c.path) << c.name;
    EXPECT_EQ(kexal::DeviceIndexOf("2"), 2);
    EXPECT_EQ(kexal::DeviceIndexOf(""), 0);
    EXPECT_EQ(kexal::DeviceIndexOf("x"), 0);
}

TEST_F(CommandLineModes, TheDeviceIsTheUsableEntryOfItsNumberElseTheFirst) {
    MakeObject("4711", {"D0", "D1", "D2"});
    MakeObject("empty", {});
    ASSERT_TRUE(Start({}, TestTypes()));
    CZuviDoc doc;
    doc.m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(m_files.File("4711.kme"))));
    struct Case {
        int index;
        const char* device;
    };
    // The devices' group and the hidden device do not count, nor does the record.
    const Case cases[] = {{0, "D0"}, {1, "D1"}, {2, "D2"}, {3, "D0"}, {-1, "D0"}};
    for (const Case& c : cases) {
        CEmeItem* entry = kexal::UsableEntry(doc, c.index);
        ASSERT_NE(entry, nullptr) << c.index;
        EXPECT_STREQ(entry->GetName(), c.device) << c.index;
    }
    CZuviDoc none;
    none.m_bAutoDelete = FALSE;
    ASSERT_TRUE(none.OnOpenDocument(CString::FromUtf8(m_files.File("empty.kme"))));
    EXPECT_EQ(kexal::UsableEntry(none, 0), nullptr);
}

TEST_F(CommandLineModes, OnOpensTheSettingsDialogAndEndsWithItsOutcome) {
    UseFolders();
    MakeObject("4711", {"D0", "D1"});
    MakeObject("empty", {});
    fw::test::ScriptedMessages messages;
    // Saved or cancelled: the dialog ran, the program ends with 0, the placement untouched.
    PhWriteProfileString(kexal::kPlacementSection, "Rect", "0010 0020 0310 0220");
    for (int button : {IDOK, IDCANCEL}) {
        EXPECT_EQ(RunWithDialog({"-on", "4711.kme", "1"}, button), 0) << button;
        EXPECT_EQ(m_dialogs, 1) << button;
        EXPECT_EQ(Stored("Rect").str(), "0010 0020 0310 0220") << button;
    }
    EXPECT_EQ(messages.Count(), 0u);
    // No usable device: the program says so and ends with 1.
    messages.Answer(IDOK);
    EXPECT_EQ(RunWithDialog({"/ON", "empty"}, IDCANCEL), 1);
    EXPECT_EQ(m_dialogs, 0);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().TextUtf8(), "Objekt nemá žádný přístroj.");
    // A missing file: the object document says so, the program ends with 1.
    messages.Answer(IDOK);
    EXPECT_EQ(RunWithDialog({"-on", "missing"}, IDCANCEL), 1);
    EXPECT_EQ(messages.Count(), 2u);
    EXPECT_EQ(m_dialogs, 0);
}

TEST_F(CommandLineModes, ReceiveDataInTheDialogReceivesTheRecordedDataNotProfiles) {
    UseFolders();
    MakeObject("4711", {"D0"});
    fw::test::ScriptedMessages messages;
    constexpr uint16_t kObject = 0x1234;
    const auto image = testdev::BuildImage(kObject, {{"Week", 0, 120, 60000, 1, 3}});
    // The recorder behind the connection the layer keeps, put there once the program runs.
    EXPECT_EQ(RunWithDialog({"-on", "4711"}, TRASE_RESULT_RECEIVE_DATA, nullptr,
                            [&] {
                                auto* recorder = new testdev::CMemoryRecorder(kObject);
                                recorder->memory = image;
                                hw::Layer().pKeptConnection = recorder;
                                hw::Layer().nKeep = 1;
                            }),
              0);
    GlobalUnconnect();
    EXPECT_EQ(m_dialogs, 1);
    const std::vector<std::string> entries = Entries("4711");
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Week"), entries.end())
        << ::testing::PrintToString(entries);
    for (const std::string& e : entries) EXPECT_EQ(e.find("(profile)"), std::string::npos) << e;
}

TEST_F(CommandLineModes, OddAndOdnFindTheirObjectInTheRegisterAndMakeItsFileOnce) {
    UseFolders();
    // Station 500 "ABC", code 75; network 600 "NNX", number 3.
    {
        DTSPOL station;
        station.lGlobalId = 500;
        station.wType = 75;
        std::strcpy(station.szName1, "Station");
        std::strcpy(station.szObjNumber, "ABC");
        std::array<uint8_t, reg::kDtsPolSize> dts{};
        reg::EncodeDtsPol(station, dts);
        korvutest::WriteFile(m_files.File("DTS.DAT"), korvutest::Bytes(dts.begin(), dts.end()));
        NNPOL network;
        network.lGlobalId = 600;
        network.wNumber = 3;
        std::strcpy(network.szName, "Network");
        std::strcpy(network.szObjNumber, "NNX");
        std::array<uint8_t, reg::kNnPolSize> nn{};
        reg::EncodeNnPol(network, nn);
        korvutest::WriteFile(m_files.File("NN.DAT"), korvutest::Bytes(nn.begin(), nn.end()));
    }
    const auto exists = [this](const char* name) {
        struct stat st {};
        return ::stat(m_files.File(name).c_str(), &st) == 0;
    };
    fw::test::ScriptedMessages messages;
    // A new object has no device yet: the file is made, the mode ends with 1.
    messages.Answer(IDOK);
    EXPECT_EQ(RunWithDialog({"-odd", "500", "1"}, IDCANCEL), 1);
    EXPECT_TRUE(exists("ABC_75.kme"));
    EXPECT_EQ(messages.Last().TextUtf8(), "Objekt nemá žádný přístroj.");
    // Its file is kept: the second run opens device 1 of it.
    MakeObject("ABC_75", {"D0", "D1"});
    const std::vector<std::string> before = Entries("ABC_75");
    EXPECT_EQ(RunWithDialog({"-odd", "500", "1"}, IDCANCEL), 0);
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_EQ(Entries("ABC_75"), before);

    // "odn" looks among the networks only, "odd" among the stations only.
    EXPECT_EQ(RunWithDialog({"-odn", "500"}, IDCANCEL), 1);
    EXPECT_EQ(RunWithDialog({"-odd", "600"}, IDCANCEL), 1);
    EXPECT_FALSE(exists("NNX_03.kme"));
    messages.Answer(IDOK);
    EXPECT_EQ(RunWithDialog({"-odn", "600"}, IDCANCEL), 1);
    EXPECT_TRUE(exists("NNX_03.kme"));
    // Unknown numbers and numbers that are none do nothing.
    const size_t told = messages.Count();
    for (const char* number : {"999", "5x", ""})
        EXPECT_EQ(RunWithDialog({"-odd", number}, IDCANCEL), 1) << number;
    EXPECT_EQ(messages.Count(), told);
    EXPECT_EQ(m_dialogs, 0);
}

TEST_F(CommandLineModes, FirstRunSetupOnAFirstAndALaterInstallation) {
    struct Case {
        const char* what;
        bool versionThere;
        DWORD version;
        bool folders; // export and import become the default data folder
    };
    const Case cases[] = {
        {"no version yet", false, 0, true},
        {"version 0", true, 0, true},
        {"an installed version", true, 0x00010000, false},
    };
    for (const Case& c : cases) {
        fw::test::MemorySettings settings;
        if (c.versionThere) RegisterInt(PH_ROOT_MACHINE, kGlobals, "Program version", &c.version);
        PhWriteProfileString("Paths", "Default Export", "/old/export");
        PhWriteProfileString(kexal::kPlacementSection, "Rect", "0010 0010 0300 0300");
        PhWriteProfileInt(kexal::kPlacementSection, "iconic", 1);
        CKexal32App app;
        app.SetRegistryKey("JVQ Systems");
        app.FirstRunSetup();

        const CString data = PhGetProfilePath(PH_PATH_DEFAULT_DATA);
        EXPECT_EQ(PhGetProfileString("Paths", "Default Export", ""),
                  c.folders ? data : CString("/old/export"))
            << c.what;
        EXPECT_EQ(PhGetProfileString("Paths", "Default Import", "none"),
                  c.folders ? data : CString("none"))
            << c.what;
        DWORD written = 0;
        EXPECT_EQ(GetRegInt(PH_ROOT_MACHINE, kGlobals, "Program version", &written), 1) << c.what;
        EXPECT_EQ(written, GetProgVersion()) << c.what;
        // The next start opens maximized over 0, 0, 600, 400.
        EXPECT_EQ(Stored("Rect").str(), "0000 0000 0600 0400") << c.what;
        EXPECT_EQ(PhGetProfileInt(kexal::kPlacementSection, "iconic", -1), 0u) << c.what;
        EXPECT_EQ(PhGetProfileInt(kexal::kPlacementSection, "maxed", -1), 1u) << c.what;
    }
}

TEST_F(CommandLineModes, FirstRunEndsThroughTheEnvironmentSheetAndKeepsItsPlacement) {
    for (const char* option : {"-xs", "/X"}) {
        fw::test::MemorySettings settings;
        int sheets = 0;
        EXPECT_EQ(RunMode({option}, [&](QDialog&) { ++sheets; }), 0) << option;
        EXPECT_EQ(sheets, 1) << option;
        // The placement is the first run's: the hidden window stored none when it went.
        EXPECT_EQ(Stored("Rect").str(), "0000 0000 0600 0400") << option;
        EXPECT_EQ(PhGetProfileInt(kexal::kPlacementSection, "maxed", -1), 1u) << option;
        EXPECT_EQ(AfxGetApp(), nullptr) << option;
    }
}

} // namespace
