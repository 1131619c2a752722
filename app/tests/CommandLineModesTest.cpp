// The command-line modes: each does its job inside the start step without showing the main
// window, keeps the stored placement and ends the program through command 1002.

#include "AppTestSupport.h"

#include "app/WindowPlacement.h"
#include "kernel/base/PhProfile.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <string>

namespace {

using apptest::ProgramCase;

constexpr const char* kGlobals = "Software\\JVQ Systems\\Kexal32\\Globals";

class CommandLineModes : public ProgramCase {
protected:
    // The program as main runs it; every modal window that comes up goes to `onModal` (which
    // closes it). The exit code; the main window must never show.
    int RunMode(std::vector<CString> arguments, const std::function<void(QDialog&)>& onModal) {
        bool shown = false;
        QTimer watch;
        watch.setInterval(5);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd && main->m_hWnd->isVisible())
                shown = true;
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                onModal(*modal);
                if (modal->isVisible()) modal->reject();
            } else if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the mode did not end in time";
                if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_CLOSE);
            }
        });
        watch.start();
        const int code = Run(std::move(arguments), [] {});
        EXPECT_FALSE(shown);
        return code;
    }

    CString Stored(const char* name) {
        return PhGetProfileString(kexal::kPlacementSection, name, "none");
    }
};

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
